// The messages of the run-time stand-in: layout, builders, scanner, request
// reader and reply writer (see message.h).
#include "plugins/cobol/runtime/message.h"

#include <cstring>

namespace klx {

namespace {

// Encodes and decodes the request and reply messages in memory that the caller owns. One walk over
// the items checks the mark and every length it passes, and both the request reader and the
// scanner rest on it. Building and scanning each keep their chosen buffer in a file-wide cursor,
// so a start call must come before the item calls, and a later start replaces the buffer. The
// running byte count lives in the message head, so a message is complete after each item added.
constexpr uint8_t kRequestMark[4] = {'K', 'L', 'X', 'Q'};
constexpr uint8_t kReplyMark[4] = {'K', 'L', 'X', 'R'};

uint32_t get32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}

void put32(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
  p[2] = static_cast<uint8_t>(v >> 16);
  p[3] = static_cast<uint8_t>(v >> 24);
}

// The buffer the builders write into and the one the scanner reads.
struct Cursor {
  uint8_t* buffer = nullptr;
  uint32_t size = 0;
};
Cursor g_build;
Cursor g_scan;

// Walks the items of a message with the given mark. Calls fn(item) for
// each; false when the message is malformed or fn asks to stop early
// (returns false).
template <typename Fn>
bool walk(const uint8_t* buffer, uint32_t size, const uint8_t* mark, Fn fn) {
  // The size test comes first: it keeps the compare inside the buffer and the subtraction below
  // from wrapping.
  if (buffer == nullptr || size < kHeadBytes || std::memcmp(buffer, mark, 4) != 0) return false;
  const uint32_t used = get32(buffer + 4);
  if (used > size - kHeadBytes) return false;
  const uint8_t* p = buffer + kHeadBytes;
  const uint8_t* end = p + used;
  while (p < end) {
    if (static_cast<uint32_t>(end - p) < kItemHeadBytes) return false;
    Item item;
    item.code = static_cast<uint32_t>(p[0] | p[1] << 8);
    item.form = p[2];
    item.length = get32(p + 4);
    item.value = static_cast<int32_t>(get32(p + 8));
    p += kItemHeadBytes;
    // Compares with the bytes left instead of advancing p first, so a huge length cannot carry the
    // pointer past the end.
    if (item.length > static_cast<uint32_t>(end - p)) return false;
    item.bytes = p;
    p += item.length;
    // An early stop still answers true, and the items behind it stay unchecked.
    if (!fn(item)) return true;
  }
  return true;
}

}  // namespace

// Reads the head unchecked, so the buffer must hold a message already; a count of 12 gives 20.
uint32_t message_bytes(const uint8_t* buffer) { return kHeadBytes + get32(buffer + 4); }

const Item* Request::find(uint32_t code) const {
  for (uint32_t i = 0; i < count; ++i) {
    if (items[i].code == code) return &items[i];
  }
  return nullptr;
}

bool Request::number(uint32_t code, int32_t* value) const {
  const Item* item = find(code);
  if (item == nullptr || item->form != FORM_NUMBER) return false;
  *value = item->value;
  return true;
}

bool read_request(const uint8_t* buffer, uint32_t size, Request* out) {
  out->count = 0;
  bool too_many = false;
  // The 49th item stops the walk, which then answers true, so too_many carries the refusal. The
  // copied items still point into buffer, which must outlive the Request.
  const bool well_formed = walk(buffer, size, kRequestMark, [&](const Item& item) {
    if (out->count == kMostItems) {
      too_many = true;
      return false;
    }
    out->items[out->count++] = item;
    return true;
  });
  return well_formed && !too_many;
}

// The head is written without a size check, so the buffer needs room for at least kHeadBytes.
ReplyWriter::ReplyWriter(uint8_t* buffer, uint32_t size) : buffer_(buffer), size_(size), used_(0), ok_(true) {
  std::memcpy(buffer_, kReplyMark, 4);
  put32(buffer_ + 4, 0);
}

void ReplyWriter::put(uint32_t code, uint8_t form, int32_t value, const uint8_t* data, uint32_t length) {
  // After one item fails to fit, later ones are dropped too, even if they would fit.
  if (!ok_) return;
  // The sum is 64-bit: in 32 bits a length of 0xFFFFFFFC plus 12 would wrap to 8 and pass.
  if (kItemHeadBytes + static_cast<uint64_t>(length) > size_ - kHeadBytes - used_) {
    ok_ = false;
    return;
  }
  uint8_t* p = buffer_ + kHeadBytes + used_;
  p[0] = static_cast<uint8_t>(code);
  p[1] = static_cast<uint8_t>(code >> 8);
  p[2] = form;
  p[3] = 0;
  put32(p + 4, length);
  put32(p + 8, static_cast<uint32_t>(value));
  if (length != 0) std::memcpy(p + kItemHeadBytes, data, length);
  used_ += kItemHeadBytes + length;
  put32(buffer_ + 4, used_);
}

void ReplyWriter::status(uint8_t status, int32_t detail) { put(1, FORM_STRING, detail, &status, 1); }

void ReplyWriter::number(uint32_t code, int32_t value) {
  uint8_t bytes[4];
  put32(bytes, static_cast<uint32_t>(value));
  put(code, FORM_NUMBER, value, bytes, 4);
}

void ReplyWriter::byte_item(uint32_t code, uint8_t value) { put(code, FORM_NUMBER, value, &value, 1); }

void ReplyWriter::bytes(uint32_t code, const uint8_t* data, uint32_t length) {
  put(code, FORM_STRING, 0, data, length);
}

void build_start(uint8_t* buffer, uint32_t size) {
  g_build.buffer = buffer;
  // Size 0 stands for no usable buffer, and build_item then refuses every item.
  g_build.size = buffer != nullptr && size >= kHeadBytes ? size : 0;
  if (g_build.size == 0) return;
  std::memcpy(buffer, kRequestMark, 4);
  put32(buffer + 4, 0);
}

uint8_t build_item(uint32_t code, uint8_t form, int32_t value, const uint8_t* bytes, uint32_t length) {
  // Only two bytes of the code are stored, so 0x10001 would otherwise go out as 1.
  if (g_build.size == 0 || code > 0xFFFF || (length != 0 && bytes == nullptr)) return 0;
  uint8_t* buffer = g_build.buffer;
  const uint32_t used = get32(buffer + 4);
  if (kItemHeadBytes + static_cast<uint64_t>(length) > g_build.size - kHeadBytes - used) return 0;
  uint8_t* p = buffer + kHeadBytes + used;
  p[0] = static_cast<uint8_t>(code);
  p[1] = static_cast<uint8_t>(code >> 8);
  p[2] = form;
  p[3] = 0;
  put32(p + 4, length);
  put32(p + 8, static_cast<uint32_t>(value));
  if (length != 0) std::memcpy(p + kItemHeadBytes, bytes, length);
  put32(buffer + 4, used + kItemHeadBytes + length);
  return 1;
}

uint8_t scan_start(uint8_t* buffer, uint32_t /*mode*/, uint32_t size) {
  // Cleared first, so a refused reply does not leave the previous one open to scan_item.
  g_scan.buffer = nullptr;
  g_scan.size = 0;
  if (!walk(buffer, size, kReplyMark, [](const Item&) { return true; })) return 0;
  g_scan.buffer = buffer;
  g_scan.size = size;
  return 1;
}

// Each call searches from the first item, so codes may be asked for in any order. When the code is
// missing, the outputs stay untouched.
uint8_t scan_item(uint32_t code, uint32_t* length, uint8_t** bytes, int32_t* value) {
  if (g_scan.buffer == nullptr) return 0;
  bool found = false;
  walk(g_scan.buffer, g_scan.size, kReplyMark, [&](const Item& item) {
    if (item.code != code) return true;
    if (length != nullptr) *length = item.length;
    if (bytes != nullptr) *bytes = const_cast<uint8_t*>(item.bytes);
    if (value != nullptr) *value = item.value;
    found = true;
    // Stops at the first match, so the earliest of several items with one code wins.
    return false;
  });
  return found ? 1 : 0;
}

}  // namespace klx
