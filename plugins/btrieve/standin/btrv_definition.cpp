// The create data of the Btrieve interface library: reading a file's
// definition (the layout is described at the top of btrv_entry.cpp), for a
// create from the caller's bytes and for an open from the copy a file
// keeps.
//
//   parse_definition   checks and reads the header, the key segments and
//                      the owner area; the first fault gives its status.
//   definition_bytes   the header and segments alone, as a file keeps them.
//
// Checks, in order: the header is there (26 when the data are shorter than
// 16 bytes, since nothing at all can be read); record length 1..65535 and
// no unknown file flags or reserved bytes (28); page size a power of two
// from 512 to 32768 (24); at most 119 keys (26); each segment there (26),
// with no unknown flags or reserved bytes and inside the record's fixed
// part (27), of length at least 1, each key at most 255 bytes (29), all
// segments of one key agreeing on duplicates and order (27); then the
// owner area: a length of at most 24 and a name without NUL (51); nothing
// behind it (28).
#include <cstring>

#include "plugins/btrieve/btrv_interface.h"
#include "plugins/btrieve/standin/btrv_standin.h"

namespace btrv {

namespace {

uint16_t u16_at(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t u32_at(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}

bool power_of_two_page(uint32_t size) {
  return size >= kMinPageSize && size <= kMaxPageSize && (size & (size - 1)) == 0;
}

// The segments of the keys from `at` on; *used gets the bytes they take.
int32_t parse_keys(const uint8_t* data, size_t length, uint32_t key_count, FileSpec* spec, size_t* used) {
  size_t at = kHeaderSize;
  uint32_t segments = 0;
  for (uint32_t k = 0; k < key_count; ++k) {
    Key key{};
    bool more = true;
    while (more) {
      if (length - at < kSegmentSize || segments == kMaxSegments) return BTRV_KEY_COUNT;
      const uint8_t* s = data + at;
      const uint16_t position = u16_at(s);
      const uint16_t segment_length = u16_at(s + 2);
      const uint16_t flags = u16_at(s + 4);
      if ((flags & ~kKeyFlagsKnown) != 0 || u16_at(s + 6) != 0 || u32_at(s + 8) != 0 || u32_at(s + 12) != 0)
        return BTRV_KEY_POSITION;
      if (segment_length == 0) return BTRV_KEY_LENGTH;
      if (position == 0 || static_cast<uint32_t>(position) - 1 + segment_length > spec->record_length)
        return BTRV_KEY_POSITION;
      if (!key.segments.empty() &&
          (key.segments.front().flags & (kKeyDuplicates | kKeyDescending)) != (flags & (kKeyDuplicates | kKeyDescending)))
        return BTRV_KEY_POSITION;
      key.segments.push_back(Segment{static_cast<uint32_t>(position) - 1, segment_length, flags});
      key.length += segment_length;
      if (key.length > kMaxKeyLength) return BTRV_KEY_LENGTH;
      const uint32_t end = static_cast<uint32_t>(position) - 1 + segment_length;
      if (end > key.end) key.end = end;
      more = (flags & kKeySegmented) != 0;
      at += kSegmentSize;
      ++segments;
    }
    key.unique = (key.segments.front().flags & kKeyDuplicates) == 0;
    if (key.end > spec->key_end) spec->key_end = key.end;
    spec->keys.push_back(std::move(key));
  }
  *used = at;
  return BTRV_OK;
}

}  // namespace

int32_t parse_definition(const uint8_t* data, size_t length, FileSpec* spec, std::string* owner) {
  *spec = FileSpec{};
  if (owner != nullptr) owner->clear();
  if (data == nullptr || length < kHeaderSize) return BTRV_KEY_COUNT;
  spec->record_length = u16_at(data);
  spec->page_size = u16_at(data + 2);
  const uint16_t key_count = u16_at(data + 4);
  spec->flags = u16_at(data + 6);
  if (spec->record_length == 0 || (spec->flags & ~kFileVariable) != 0 || u32_at(data + 8) != 0 ||
      u32_at(data + 12) != 0)
    return BTRV_RECORD_LENGTH;
  if (!power_of_two_page(spec->page_size)) return BTRV_PAGE_SIZE;
  if (key_count > kMaxKeys) return BTRV_KEY_COUNT;

  size_t at = 0;
  if (int32_t status = parse_keys(data, length, key_count, spec, &at); status != BTRV_OK) return status;

  if (owner != nullptr && at < length) {
    const size_t name_length = data[at];
    if (name_length > kMaxOwnerLength || length - at - 1 < name_length) return BTRV_OWNER_MISMATCH;
    const char* name = reinterpret_cast<const char*>(data + at + 1);
    if (std::memchr(name, 0, name_length) != nullptr) return BTRV_OWNER_MISMATCH;
    owner->assign(name, name_length);
    at += 1 + name_length;
  }
  if (at != length) return BTRV_RECORD_LENGTH;
  return BTRV_OK;
}

std::vector<uint8_t> definition_bytes(const uint8_t* data, const FileSpec& spec) {
  size_t segments = 0;
  for (const Key& key : spec.keys) segments += key.segments.size();
  const size_t length = kHeaderSize + segments * kSegmentSize;
  return std::vector<uint8_t>(data, data + length);
}

}  // namespace btrv
