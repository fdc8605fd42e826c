// Record put routines, per record form, with and without reconstruction:
// what they copy into the SortRecord, what they answer, and what they
// refuse.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/context/request_codes.h"
#include "engine/core/input/field_split.h"
#include "engine/core/input/put_rebuilt.h"
#include "engine/core/input/put_record.h"
#include "engine/keys/encoder_choice.h"
#include "engine/keys/keys_test_support.h"

namespace test_put_record {
using keytest::Bytes;
using keytest::hex;
using keytest::show;
using keytest::str;

namespace {

const uint8_t kAsc = ORDER_ASCENDING;

uint32_t u32(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

Bytes with_length(const std::string& data) {
  const uint32_t l = static_cast<uint32_t>(data.size());
  Bytes b(4 + ((l + 3) & ~3u), 0x99);  // block padding behind the data
  std::memcpy(b.data(), &l, 4);
  for (uint32_t i = 0; i < l; ++i) b[4 + i] = static_cast<uint8_t>(data[i]);
  return b;
}

// A reconstruction table in the request's pool.
ReconstructionTable* recon(keytest::Request& r, std::vector<ReconstructionEntry> items) {
  auto* t = r.alloc<ReconstructionTable>(sizeof(ReconstructionTable) + items.size() * sizeof(ReconstructionEntry));
  t->count = static_cast<uint32_t>(items.size());
  for (size_t i = 0; i < items.size(); ++i) t->entries[i] = items[i];
  r.ctx->reconstruction_table = t;
  r.ctx->reconstruct_on = 1;
  return t;
}
ReconstructionEntry field(uint32_t position, uint32_t length) {
  ReconstructionEntry e{};
  e.source.position = position;
  e.length = length;
  e.kind = RECON_FIELD;
  return e;
}
ReconstructionEntry constant(const char* text) {
  ReconstructionEntry e{};
  e.source.constant = reinterpret_cast<const uint8_t*>(text);
  e.length = static_cast<uint32_t>(std::strlen(text));
  e.kind = RECON_CONSTANT;
  return e;
}
ReconstructionEntry to_end(uint32_t position) {
  ReconstructionEntry e{};
  e.source.position = position;
  e.kind = RECON_TO_END;
  return e;
}

// ---- fixed and variable ----

TEST(PutRecord, FixedRecordsEncodeFromTheRecordAndNumberThePuts) {
  keytest::Request r;
  r.ctx->attributes.record_form = 'f';
  r.ctx->attributes.code_set = 237;
  r.ctx->record_length = 8;
  keytest::TableBuilder(r).sequence(FT_INPUT_ORDER).key({2, 3, FT_ASC, kAsc, 3}).build();
  ASSERT_EQ(kzr1setf(r.ctx), 0);
  const Bytes rec = str("abcdefgh");
  Bytes out(12, 0xEE);
  EXPECT_EQ(put_record_fixed(r.ctx, rec.data(), out.data()), 8);
  EXPECT_EQ(r.ctx->current_record, rec.data());
  EXPECT_EQ(show(out), show(hex("01 00 00 00 00 00 00 00 65 64 63 EE")));
  put_record_fixed(r.ctx, rec.data(), out.data());
  EXPECT_EQ(out[0], 2);
  EXPECT_EQ(r.ctx->record_sequence, 2u);
}

class PutVariable : public ::testing::Test {
 protected:
  void SetUp() override {
    r.ctx->attributes.record_form = 'v';
    r.ctx->attributes.code_set = 237;
    r.ctx->record_length = 8;
    r.ctx->output_record_length = 8;
    r.ctx->record_work_buffer = r.alloc<uint8_t>(12);
    std::memset(r.ctx->record_work_buffer, 0xEE, 12);
    // a key from data position 3, 5 bytes: it reaches past short records
    keytest::TableBuilder(r).key({4 + 3, 5, FT_ASC, kAsc, 5}).build();
    ASSERT_EQ(kzr1setf(r.ctx), 0);
  }
  keytest::Request r;
};

TEST_F(PutVariable, AKeyPastAShortRecordReadsZerosAndTheStepIsPadded) {
  Bytes out(8, 0);
  const Bytes rec = with_length("hello");
  EXPECT_EQ(put_record_variable(r.ctx, rec.data(), out.data()), 12);
  EXPECT_EQ(show(out.data(), 5), show(hex("00 00 00 6F 6C")));
  EXPECT_EQ(r.ctx->current_record, r.ctx->record_work_buffer + 4);
  // the previous, longer record's bytes never show through
  const Bytes longer = with_length("abcdefgh");
  EXPECT_EQ(put_record_variable(r.ctx, longer.data(), out.data()), 12);
  EXPECT_EQ(put_record_variable(r.ctx, with_length("xyz").data(), out.data()), 8);
  EXPECT_EQ(show(out.data(), 5), show(hex("00 00 00 00 00")));
  EXPECT_EQ(put_record_variable(r.ctx, with_length("").data(), out.data()), 4);
}

TEST_F(PutVariable, ALengthWordAboveTheRecordLengthIsRefused) {
  Bytes out(8, 0);
  EXPECT_EQ(put_record_variable(r.ctx, with_length("12345678").data(), out.data()), 12);
  EXPECT_EQ(put_record_variable(r.ctx, with_length("123456789").data(), out.data()), -1);
  EXPECT_EQ(r.result(), 111);
  EXPECT_TRUE(r.reported("Invalid record length is specified."));
}

// ---- text ----

class PutText : public ::testing::Test {
 protected:
  // Lines of at most 8 bytes + CR LF; one 2-byte key at position 1.
  void SetUp() override {
    r.text(hex("0D 0A"));
    r.ctx->attributes.code_set = 237;
    r.ctx->record_length = 10;
    r.ctx->text_field_mode = FIELDMODE_FIXED;
    keytest::TableBuilder(r).key({1, 2, FT_ASC, kAsc, 2}).build();
    r.ctx->line_offset = 4;
    r.ctx->line_length_offset = 12;
    r.ctx->sort_record_length = 16;
    ASSERT_EQ(kzr1setf(r.ctx), 0);
  }
  keytest::Request r;
};

TEST_F(PutText, TheLineIsCopiedZeroFilledAndMeasured) {
  Bytes out(16, 0xEE);
  EXPECT_EQ(put_record_text(r.ctx, str("abc\r\nxyz").data(), out.data()), 5);
  EXPECT_EQ(show(out), show(hex("63 62 EE EE 61 62 63 00 00 00 00 00 03 00 00 00")));
  EXPECT_EQ(r.ctx->current_record, out.data() + 4);
  EXPECT_EQ(r.ctx->record_sequence, 1u);
}

TEST_F(PutText, ALoneCrIsDataAndTheLongestLineFits) {
  Bytes out(16, 0xEE);
  EXPECT_EQ(put_record_text(r.ctx, str("a\rb\r\n").data(), out.data()), 5);
  EXPECT_EQ(u32(out.data() + 12), 3u);
  EXPECT_EQ(put_record_text(r.ctx, str("12345678\r\n").data(), out.data()), 10);
  EXPECT_EQ(u32(out.data() + 12), 8u);
}

TEST_F(PutText, ALineTooLongOrWithoutSeparatorIsRefused) {
  Bytes out(16, 0xEE);
  EXPECT_EQ(put_record_text(r.ctx, str("123456789\r\n").data(), out.data()), -1);
  EXPECT_EQ(r.result(), 111);
  EXPECT_TRUE(r.reported("Invalid record length is specified."));
  EXPECT_EQ(put_record_text(r.ctx, str("1234567890123").data(), out.data()), -1);
  EXPECT_EQ(r.ctx->record_sequence, 0u);
}

TEST(PutRecordText, Utf16LinesEndAtAUnitBoundary) {
  keytest::Request r;
  r.text(hex("0A 00"));
  r.ctx->attributes.code_set = CODESET_UCS2_LE;
  r.ctx->record_length = 10;
  keytest::TableBuilder(r).key({0, 2, FT_UC2, kAsc, 2}).build();
  r.ctx->line_offset = 4;
  r.ctx->line_length_offset = 16;
  r.ctx->sort_record_length = 20;
  ASSERT_EQ(kzr1setf(r.ctx), 0);
  // U+0A41 and U+0100: the bytes 0A 00 at offset 1 are no separator
  const Bytes line = hex("41 0A 00 01 0A 00");
  Bytes out(20, 0);
  EXPECT_EQ(put_record_text(r.ctx, line.data(), out.data()), 6);
  EXPECT_EQ(u32(out.data() + 16), 4u);
}

TEST(PutRecordText, TheWholeLineBecomesItsOwnImage) {
  keytest::Request r;
  r.text(hex("0A"));
  r.ctx->attributes.code_set = 237;
  r.ctx->record_length = 7;
  r.ctx->whole_record_key = 1;
  keytest::TableBuilder(r).key({0, 6, FT_ASC, kAsc, 6}).build();  // image 8: 6 rounded up
  r.ctx->line_offset = 0;
  r.ctx->line_length_offset = 8;
  r.ctx->sort_record_length = 12;
  ASSERT_EQ(kzr1setf(r.ctx), 0);
  Bytes out(12, 0xEE);
  EXPECT_EQ(put_record_text(r.ctx, str("abc\n").data(), out.data()), 4);
  EXPECT_EQ(show(out), show(hex("00 00 00 00 00 63 62 61 03 00 00 00")));
  Bytes line(3);
  const KeyDescriptor& d = r.ctx->key_table->entries[0];
  EXPECT_EQ(d.restore(r.ctx, line.data(), out.data(), 3, d.order, d.extra), 3);
  EXPECT_EQ(std::string(line.begin(), line.end()), "abc");
}

class PutSplitText : public ::testing::Test {
 protected:
  // Blank-separated fields; one 4-byte key on field 1.
  void SetUp() override {
    r.text(hex("0D 0A"));
    r.ctx->attributes.code_set = 237;
    r.ctx->record_length = 12;
    r.ctx->text_field_mode = FIELDMODE_SPLIT;
    r.ctx->keys_given = 1;
    r.ctx->key_field_max = 1;
    r.ctx->key_spans = r.alloc<FieldSpan>(2 * sizeof(FieldSpan));
    keytest::TableBuilder(r).key({1, 4, FT_ASC, kAsc, 4}).build();
    r.ctx->line_offset = 4;
    r.ctx->line_length_offset = 16;
    r.ctx->sort_record_length = 20;
    ASSERT_EQ(kzr1setf(r.ctx), 0);
    choose_field_splitters(r.ctx, SPLIT_RULE_SORT);
  }
  keytest::Request r;
};

TEST_F(PutSplitText, AShortFieldIsEncodedAtItsRealLength) {
  Bytes out(20, 0xEE);
  EXPECT_EQ(put_record_text_split(r.ctx, str("aa bb cc\r\n").data(), out.data()), 10);
  EXPECT_EQ(show(out.data(), 4), show(hex("00 00 62 62")));
  EXPECT_EQ(std::string(out.begin() + 4, out.begin() + 12), "aa bb cc");
  EXPECT_EQ(u32(out.data() + 16), 8u);
}

TEST_F(PutSplitText, TooFewFieldsOrTooLongALineAreRefused) {
  Bytes out(20, 0xEE);
  EXPECT_EQ(put_record_text_split(r.ctx, str("aa\r\n").data(), out.data()), -1);
  EXPECT_EQ(r.result(), 118);
  EXPECT_TRUE(r.reported("Key field did not exist on the input record."));
  EXPECT_EQ(put_record_text_split(r.ctx, str("aa bbbbbbbbbbbb\r\n").data(), out.data()), -1);
  EXPECT_TRUE(r.reported("Invalid record length is specified."));
}

// ---- reconstruction ----

TEST(PutRebuilt, FixedRecordsAreRebuiltBeforeTheirKeys) {
  keytest::Request r;
  r.ctx->attributes.record_form = 'f';
  r.ctx->attributes.code_set = 237;
  r.ctx->record_length = 8;
  r.ctx->record_work_buffer = r.alloc<uint8_t>(8);
  recon(r, {field(4, 3), constant("XY"), field(0, 2)});
  keytest::TableBuilder(r).key({3, 2, FT_ASC, kAsc, 2}).build();
  ASSERT_EQ(kzr1setf(r.ctx), 0);
  const Bytes rec = str("abcdefgh");
  Bytes out(4, 0xEE);
  EXPECT_EQ(put_rebuilt_fixed(r.ctx, rec.data(), out.data()), 8);
  EXPECT_EQ(std::string(r.ctx->record_work_buffer, r.ctx->record_work_buffer + 7), "efgXYab");
  EXPECT_EQ(show(out.data(), 2), show(str("YX")));
  EXPECT_EQ(r.ctx->current_record, r.ctx->record_work_buffer);
  // copy function: straight to the output, no sequence number
  r.ctx->function = FUNC_COPY;
  Bytes copy(8, 0);
  EXPECT_EQ(put_rebuilt_fixed(r.ctx, rec.data(), copy.data()), 8);
  EXPECT_EQ(std::string(copy.begin(), copy.begin() + 7), "efgXYab");
  EXPECT_EQ(r.ctx->record_sequence, 1u);
}

class PutRebuiltVariable : public ::testing::Test {
 protected:
  void SetUp() override {
    r.ctx->attributes.record_form = 'v';
    r.ctx->attributes.code_set = 237;
    r.ctx->record_length = 8;
    r.ctx->output_record_length = 8;
    r.ctx->record_work_buffer = r.alloc<uint8_t>(12);
    std::memset(r.ctx->record_work_buffer, 0xEE, 12);
    keytest::TableBuilder(r).key({4, 3, FT_ASC, kAsc, 3}).build();
    ASSERT_EQ(kzr1setf(r.ctx), 0);
  }
  keytest::Request r;
};

TEST_F(PutRebuiltVariable, AToEndItemTakesTheRestOfTheData) {
  recon(r, {constant("<"), to_end(2)});
  r.ctx->recon_to_end = 1;
  Bytes out(4, 0);
  EXPECT_EQ(put_rebuilt_variable(r.ctx, with_length("hello").data(), out.data()), 12);
  EXPECT_EQ(u32(r.ctx->record_work_buffer), 4u);
  EXPECT_EQ(show(r.ctx->record_work_buffer + 4, 8), show(hex("3C 6C 6C 6F 00 00 00 00")));
  EXPECT_EQ(show(out.data(), 3), show(str("ll<")));
  r.ctx->function = FUNC_COPY;
  Bytes copy(12, 0xEE);
  EXPECT_EQ(put_rebuilt_variable(r.ctx, with_length("hey").data(), copy.data()), 8);
  EXPECT_EQ(show(copy), show(hex("02 00 00 00 3C 79 EE EE EE EE EE EE")));
}

TEST_F(PutRebuiltVariable, ShortRecordsUnknownKindsAndOverlongRecordsAreRefused) {
  recon(r, {field(2, 3)});
  r.ctx->recon_reads_input = 1;
  r.ctx->recon_max_position = 4;
  Bytes out(4, 0);
  EXPECT_EQ(put_rebuilt_variable(r.ctx, with_length("hello").data(), out.data()), 12);
  EXPECT_EQ(put_rebuilt_variable(r.ctx, with_length("hell").data(), out.data()), -1);
  EXPECT_EQ(r.result(), 67);
  EXPECT_TRUE(r.reported("Reconstruction field did not exist on the input record."));

  keytest::Request r2;
  r2.ctx->attributes.record_form = 'v';
  r2.ctx->record_length = 8;
  r2.ctx->record_work_buffer = r2.alloc<uint8_t>(12);
  ReconstructionEntry typed = field(0, 1);
  typed.kind = RECON_TYPED;
  recon(r2, {typed});
  EXPECT_EQ(put_rebuilt_variable(r2.ctx, with_length("hello").data(), out.data()), -1);
  EXPECT_EQ(r2.result(), 62);
  EXPECT_TRUE(r2.reported("Non-support function is specified."));

  keytest::Request r3;
  r3.ctx->attributes.record_form = 'v';
  r3.ctx->record_length = 4;
  r3.ctx->record_work_buffer = r3.alloc<uint8_t>(8);
  recon(r3, {to_end(0)});
  EXPECT_EQ(put_rebuilt_variable(r3.ctx, with_length("hello").data(), out.data()), -1);
  EXPECT_EQ(r3.result(), 111);
}

// Whether the rebuilt record is long enough for an output's own items is
// for that output's writer to ask, after the output's own selection: the
// put routine passes the record on.
TEST_F(PutRebuiltVariable, ARebuiltRecordIsNotJudgedByAnOutputsItems) {
  recon(r, {field(0, 2)});
  r.ctx->output_reconstruct_on = 1;
  r.ctx->out_recon_reads_input = 1;
  r.ctx->out_recon_max_position = 2;
  Bytes out(4, 0);
  EXPECT_EQ(put_rebuilt_variable(r.ctx, with_length("hello").data(), out.data()), 12);
  EXPECT_EQ(r.result(), 0);
}

class PutRebuiltText : public ::testing::Test {
 protected:
  void SetUp() override {
    r.text(hex("0D 0A"));
    r.ctx->attributes.code_set = 237;
    r.ctx->record_length = 10;
    r.ctx->text_field_mode = FIELDMODE_FIXED;
    keytest::TableBuilder(r).key({0, 2, FT_ASC, kAsc, 2}).build();
    r.ctx->line_offset = 4;
    r.ctx->line_length_offset = 12;
    r.ctx->sort_record_length = 16;
    ASSERT_EQ(kzr1setf(r.ctx), 0);
  }
  keytest::Request r;
};

TEST_F(PutRebuiltText, AToEndItemStopsAtTheLineEnd) {
  recon(r, {to_end(3), constant("!")});
  r.ctx->recon_to_end = 1;
  Bytes out(16, 0xEE);
  EXPECT_EQ(put_rebuilt_text(r.ctx, str("abcdef\r\n").data(), out.data()), 8);
  EXPECT_EQ(show(out), show(hex("65 64 EE EE 64 65 66 21 00 00 00 00 04 00 00 00")));
  r.ctx->function = FUNC_COPY;
  r.ctx->line_offset = 0;
  Bytes copy(12, 0xEE);
  EXPECT_EQ(put_rebuilt_text(r.ctx, str("abcdef\r\n").data(), copy.data()), 8);
  EXPECT_EQ(std::string(copy.begin(), copy.begin() + 6), "def!\r\n");
  EXPECT_EQ(copy[6], 0xEE);
  EXPECT_EQ(r.ctx->copy_line_length, 6u);
  EXPECT_EQ(r.ctx->record_sequence, 1u);
}

// Without a to-end item the rebuilt line is still cleared behind: a key
// that reaches past it reads zeros, not the slot's previous record.
TEST_F(PutRebuiltText, TheLineAreaIsClearedBeforeEveryRebuild) {
  recon(r, {field(0, 1)});
  Bytes out(16, 0xEE);
  EXPECT_EQ(put_rebuilt_text(r.ctx, str("ab\r\n").data(), out.data()), 4);
  EXPECT_EQ(show(out), show(hex("00 61 EE EE 61 00 00 00 00 00 00 00 01 00 00 00")));
}

TEST_F(PutRebuiltText, ShortLinesAndUnknownKindsAreRefused) {
  recon(r, {field(2, 3)});
  r.ctx->recon_reads_input = 1;
  r.ctx->recon_max_position = 4;
  Bytes out(16, 0);
  EXPECT_EQ(put_rebuilt_text(r.ctx, str("abcd\r\n").data(), out.data()), -1);
  EXPECT_EQ(r.result(), 67);
  ReconstructionEntry typed = field(0, 1);
  typed.kind = RECON_CONVERTED;
  recon(r, {typed});
  r.ctx->recon_reads_input = 0;
  EXPECT_EQ(put_rebuilt_text(r.ctx, str("abcd\r\n").data(), out.data()), -1);
  EXPECT_TRUE(r.reported("Non-support function is specified."));
}

class PutRebuiltSplit : public ::testing::Test {
 protected:
  void SetUp() override {
    r.text(hex("0D 0A"));
    r.field_separator(str(","));
    r.ctx->attributes.code_set = 237;
    r.ctx->record_length = 16;
    r.ctx->given_record_length = 12;
    r.ctx->text_field_mode = FIELDMODE_SPLIT;
    r.ctx->keys_given = 1;
    r.ctx->key_field_max = 2;
    r.ctx->key_spans = r.alloc<FieldSpan>(3 * sizeof(FieldSpan));
    r.ctx->reconstruction_spans = r.alloc<FieldSpan>(3 * sizeof(FieldSpan));
    r.ctx->line_offset = 4;
    r.ctx->line_length_offset = 20;
    r.ctx->sort_record_length = 24;
    choose_field_splitters(r.ctx, SPLIT_RULE_SORT);
  }
  void keys(uint32_t field_number) {
    keytest::TableBuilder(r).key({field_number, 3, FT_ASC, kAsc, 3}).build();
    ASSERT_EQ(kzr1setf(r.ctx), 0);
  }
  keytest::Request r;
};

TEST_F(PutRebuiltSplit, ItemIIsFieldIOfTheRebuiltLine) {
  recon(r, {field(2, 9), constant("K"), field(0, 9)});
  r.ctx->reconstruction_field_count = 3;
  keys(0);
  Bytes out(24, 0xEE);
  EXPECT_EQ(put_rebuilt_text_split(r.ctx, str("a,bb,ccc\r\n").data(), out.data()), 10);
  EXPECT_EQ(std::string(out.begin() + 4, out.begin() + 11), "ccc,K,a");
  EXPECT_EQ(u32(out.data() + 20), 7u);
  EXPECT_EQ(show(out.data(), 3), show(str("ccc")));  // field 0 is the first item, "ccc"
  EXPECT_EQ(r.ctx->key_spans[1].offset, 4u);
  EXPECT_EQ(r.ctx->key_spans[2].offset, 6u);
  r.ctx->function = FUNC_COPY;
  r.ctx->line_offset = 0;
  Bytes copy(16, 0xEE);
  EXPECT_EQ(put_rebuilt_text_split(r.ctx, str("a,bb,ccc\r\n").data(), copy.data()), 10);
  EXPECT_EQ(std::string(copy.begin(), copy.begin() + 9), "ccc,K,a\r\n");
  EXPECT_EQ(r.ctx->copy_line_length, 9u);
}

TEST_F(PutRebuiltSplit, AToEndItemMakesTheLineSplitAgain) {
  recon(r, {field(1, 9), to_end(1)});
  r.ctx->reconstruction_field_count = 2;
  r.ctx->recon_to_end = 1;
  keys(2);
  Bytes out(24, 0xEE);
  EXPECT_EQ(put_rebuilt_text_split(r.ctx, str("a,bb,ccc\r\n").data(), out.data()), 10);
  EXPECT_EQ(std::string(out.begin() + 4, out.begin() + 13), "bb,bb,ccc");
  EXPECT_EQ(show(out.data(), 3), show(str("ccc")));
  // a rebuilt line with fewer fields than the keys name
  EXPECT_EQ(put_rebuilt_text_split(r.ctx, str("a,bb\r\n").data(), out.data()), -1);
  EXPECT_EQ(r.result(), 67);
}

TEST_F(PutRebuiltSplit, ALineWithFewerFieldsThanTheItemsNeedIsRefused) {
  recon(r, {field(2, 9)});
  r.ctx->reconstruction_field_count = 3;
  keys(0);
  Bytes out(24, 0);
  EXPECT_EQ(put_rebuilt_text_split(r.ctx, str("a,b\r\n").data(), out.data()), -1);
  EXPECT_EQ(r.result(), 67);
  EXPECT_TRUE(r.reported("Reconstruction field did not exist on the input record."));
}

}  // namespace
}  // namespace test_put_record
