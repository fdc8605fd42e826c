// Counting the records of a buffer just read and stepping over the leading
// records an input still has to skip: per record form, with text searched
// in bytes or in UTF-16 units, and buffers that are dropped whole.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/core/input/input_skip.h"
#include "engine/keys/keys_test_support.h"

namespace test_input_skip {
using keytest::Bytes;
using keytest::hex;

namespace {

// Variable records as they lie in a buffer: a length word, the data, the
// data padded to 4 bytes.
Bytes variable(const std::vector<std::string>& records) {
  Bytes out;
  for (const std::string& r : records) {
    const uint32_t l = static_cast<uint32_t>(r.size());
    const size_t at = out.size();
    out.resize(at + 4 + ((l + 3) & ~3u), 0x99);
    std::memcpy(out.data() + at, &l, 4);
    std::memcpy(out.data() + at + 4, r.data(), l);
  }
  return out;
}

struct SkipCase {
  const char* name;
  uint8_t form;               // RECORD_FORM_*
  Bytes separator;            // text only
  uint32_t unit;              // text search step, bytes
  Bytes data;                 // the buffer's data
  uint32_t plugin_count;      // fixed and variable: the plug-in's record count
  uint32_t skip;              // records the file still has to skip
  uint64_t counted;           // records_in_buffer
  uint64_t kept;              // skip_leading_records; 0: dropped whole
  ptrdiff_t first;            // offset of the first record kept (when kept)
  uint32_t skip_left;         // FileControlBlock.skip_records afterwards
};

TEST(InputSkip, CountsAndStepsOverLeadingRecords) {
  const Bytes lf = hex("0A");
  const Bytes crlf = hex("0D 0A");
  const Bytes utf16_lf = hex("0A 00");
  const std::vector<SkipCase> cases = {
      {"fixed, part skipped", RECORD_FORM_FIXED, {}, 1, Bytes(20, 'x'), 5, 2, 5, 3, 8, 0},
      {"fixed, fewer than to skip", RECORD_FORM_FIXED, {}, 1, Bytes(8, 'x'), 2, 3, 2, 0, 0, 1},
      {"fixed, exactly the skip", RECORD_FORM_FIXED, {}, 1, Bytes(12, 'x'), 3, 3, 3, 0, 0, 0},
      // lengths 1, 5 and 0: 8 + 12 + 4 bytes with padding
      {"variable, past the padding", RECORD_FORM_VARIABLE, {}, 1, variable({"a", "bcdef", ""}), 3, 2, 3, 1, 20, 0},
      {"variable, dropped", RECORD_FORM_VARIABLE, {}, 1, variable({"a"}), 1, 4, 1, 0, 0, 3},
      {"text, one-byte separator", RECORD_FORM_TEXT, lf, 1, Bytes{'a', 0x0A, 'b', 'b', 0x0A, 'c', 0x0A}, 0, 1, 3,
       2, 2, 0},
      {"text, two-byte separator", RECORD_FORM_TEXT, crlf, 1, hex("61 0D 0D 0A 0D 0A 62 0D 0A"), 0, 2, 3, 1, 6, 0},
      {"text, dropped", RECORD_FORM_TEXT, lf, 1, Bytes{'a', 0x0A, 'b', 0x0A}, 0, 5, 2, 0, 0, 3},
      // 0A 00 at an odd offset is the end of one character and the start of
      // the next: a separator only when the search goes byte by byte
      {"UTF-16 searched in units", RECORD_FORM_TEXT, utf16_lf, 2, hex("41 0A 00 42 0A 00"), 0, 0, 1, 1, 0, 0},
      {"UTF-16 searched in bytes", RECORD_FORM_TEXT, utf16_lf, 1, hex("41 0A 00 42 0A 00"), 0, 1, 2, 1, 3, 0},
      {"UTF-16, part skipped", RECORD_FORM_TEXT, utf16_lf, 2, hex("41 00 0A 00 42 00 0A 00"), 0, 1, 2, 1, 4, 0},
  };
  for (const SkipCase& c : cases) {
    SCOPED_TRACE(c.name);
    keytest::Request r;
    r.ctx->attributes.record_form = c.form;
    r.ctx->record_length = 4;
    if (c.form == RECORD_FORM_TEXT) r.text(c.separator);
    Bytes data = c.data;
    RunBlockDescriptor block{};
    block.data_start = data.data();
    block.data_end = data.data() + data.size();
    block.record_count = c.plugin_count;
    FileControlBlock file{};
    file.skip_records = c.skip;

    const uint64_t counted = records_in_buffer(r.ctx, &block, c.unit);
    EXPECT_EQ(counted, c.counted);
    if (c.skip == 0) continue;  // nothing to step over
    uint8_t untouched = 0;
    uint8_t* first = &untouched;
    EXPECT_EQ(skip_leading_records(r.ctx, &file, &block, counted, c.unit, &first), c.kept);
    EXPECT_EQ(file.skip_records, c.skip_left);
    if (c.kept == 0) {
      EXPECT_EQ(first, &untouched);  // a dropped buffer leaves the caller's start alone
    } else {
      EXPECT_EQ(first - data.data(), c.first);
    }
  }
}

}  // namespace
}  // namespace test_input_skip
