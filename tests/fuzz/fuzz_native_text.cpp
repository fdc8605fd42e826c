// Fuzz target: the native plug-in's text readers, kzrfreadv (ANSI code page
// and UTF-8) and kzrfreadv_ucs2 (UTF-16 in both byte orders), on a file of
// any content, driven as the engine drives them: load, open, read until 0
// or -1, close.
//
// Properties checked on every read: a positive answer is exactly the bytes
// between the block's data start and end of data, which lie inside the
// block and end with the request's separator; the separator, once known,
// never changes; the reader ends within a bounded number of calls; and no
// read ever hands over more bytes than the file held plus one appended
// separator per call.
//
// Input: four control bytes, then the file.
//   byte 0: bits 0-1 code set (ASCII, UTF-8, UTF-16 LE, UTF-16 BE);
//           bits 2-3 separator (judged from the data, LF, CR, CR LF);
//           bit 4 the end-of-file mark option; bits 5-6 the byte-order
//           mark expected (none, UTF-16 LE, UTF-16 BE, UTF-8)
//   byte 1: I/O block capacity (1 .. 256 bytes, or 4096 when 0)
//   byte 2: record length (1 .. 256 bytes, or 4096 when 0)
//   byte 3: not used (room for later controls)
//
// Links: dvxntfs_objects dvx_common
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "common/pool.h"
#include "dravonix/dvxplugin.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::private_environment();
  return 0;
}

namespace {

constexpr int kMaxCalls = 100000;

const uint8_t kCodeSets[4] = {CODESET_ASCII, CODESET_UTF8, CODESET_UCS2_LE, CODESET_UCS2_BE};
const uint8_t kMarks[4] = {BOM_NONE, BOM_UCS2_LE, BOM_UCS2_BE, BOM_UTF8};

// The separator bytes a request names, in the code set's form.
std::vector<uint8_t> separator_of(int choice, uint8_t code_set) {
  std::vector<uint8_t> units;
  if (choice == 1) units = {0x0A};
  if (choice == 2) units = {0x0D};
  if (choice == 3) units = {0x0D, 0x0A};
  if (code_set != CODESET_UCS2_LE && code_set != CODESET_UCS2_BE) return units;
  std::vector<uint8_t> wide;
  for (uint8_t u : units) {
    if (code_set == CODESET_UCS2_LE) wide.push_back(u), wide.push_back(0);
    else wide.push_back(0), wide.push_back(u);
  }
  return wide;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 65536) return 0;
  fuzz::Controls controls(data, size);
  const uint8_t form = controls.byte();
  const uint8_t block_byte = controls.byte();
  const uint8_t length_byte = controls.byte();
  (void)controls.byte();
  const uint8_t code_set = kCodeSets[form & 3];
  const std::vector<uint8_t> given = separator_of((form >> 2) & 3, code_set);
  const bool eof_option = (form & 0x10) != 0;
  const uint8_t mark = kMarks[(form >> 5) & 3];
  const size_t capacity = block_byte == 0 ? 4096 : block_byte;
  const uint32_t record_length = length_byte == 0 ? 4096 : length_byte;
  const std::string path = fuzz::file("input");
  fuzz::write_file(path, controls.rest(), controls.rest_size());
  const uint64_t file_bytes = controls.rest_size();

  int status_word = 0;
  void* context = pool_create(nullptr, 0, 256, 0, &status_word);
  FUZZ_CHECK(context != nullptr);

  PluginAttributes attr{};
  attr.record_form = RECORD_FORM_TEXT;
  attr.code_set = code_set;
  uint8_t separator_area[8] = {};
  if (!given.empty()) {
    std::memcpy(separator_area, given.data(), given.size());
    attr.separator = separator_area;
    attr.separator_length = static_cast<uint32_t>(given.size());
  }
  PluginStatusBlock status{};
  status.context = static_cast<SortContext*>(context);
  FileGroup group{};
  group.info.record_length = record_length;
  group.info.eof_mark_option = eof_option ? 1 : 0;

  // The block with guard bytes behind its capacity.
  std::vector<uint8_t> area(capacity + 16, 0xA5);
  RunBlockDescriptor block{};
  block.data_start = area.data();
  block.buffer_end = area.data() + capacity;
  block.data_end = block.data_start;
  block.current = block.data_start;
  FileControlBlock file{};
  file.path = const_cast<char*>(path.c_str());
  file.open_mode = OPEN_MODE_READ;
  file.io_block = &block;

  const bool wide = code_set == CODESET_UCS2_LE || code_set == CODESET_UCS2_BE;
  KzrfReadProc read = wide ? kzrfreadv_ucs2 : kzrfreadv;
  if (kzrfload(&attr, &group, record_length, &file, &status) == PLUGIN_OK &&
      kzrfopen(&attr, &group, &file, &status) == PLUGIN_OK) {
    file.input_bom_kind = mark;
    std::vector<uint8_t> known;
    uint64_t handed = 0;
    int calls = 0;
    for (; calls < kMaxCalls; ++calls) {
      const PluginResult r = read(&attr, &group.info, &file, &status);
      if (r <= 0) {
        FUZZ_CHECK(r == 0 || r == -1);
        if (r == -1) FUZZ_CHECK(std::memchr(status.error_text, '\0', sizeof status.error_text) != nullptr);
        break;
      }
      FUZZ_CHECK(block.data_start >= area.data() && block.data_end <= block.buffer_end);
      FUZZ_CHECK(block.data_end - block.data_start == r);
      const uint32_t l = attr.separator_length;
      FUZZ_CHECK(l > 0 && attr.separator != nullptr && static_cast<uint32_t>(r) >= l);
      FUZZ_CHECK(std::memcmp(block.data_end - l, attr.separator, l) == 0);
      std::vector<uint8_t> now(attr.separator, attr.separator + l);
      if (known.empty()) known = now;
      FUZZ_CHECK(known == now);
      handed += static_cast<uint64_t>(r);
      FUZZ_CHECK(handed <= file_bytes + static_cast<uint64_t>(calls + 1) * l);
    }
    FUZZ_CHECK(calls < kMaxCalls);
    for (size_t i = capacity; i < area.size(); ++i) FUZZ_CHECK(area[i] == 0xA5);
    if (wide) kzrfclose_ucs2(&attr, &file, &status, &group.info);
    else kzrfclose(&attr, &file, &status, &group.info);
  }
  pool_free(context, POOL_DESTROY);
  return 0;
}
