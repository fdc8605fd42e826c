// The text-field check: constants that contain the record separator and
// fixed-position fields that reach into it are refused once the separator
// is known; the check acts once per request and only on text records.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/context/request_codes.h"
#include "engine/core/input/text_field_check.h"
#include "engine/keys/keys_test_support.h"

namespace test_text_field_check {
using keytest::Bytes;
using keytest::hex;
using keytest::str;

namespace {

const uint8_t kAsc = ORDER_ASCENDING;

// A text request on 80-byte records (separator included) with one input
// group and one output group, fields at fixed positions.
class TextFieldCheck : public ::testing::Test {
 protected:
  void SetUp() override {
    r.text(hex("0D 0A"));
    ctx()->text_field_mode = FIELDMODE_FIXED;
    ctx()->record_length = 80;
    ctx()->given_record_length = 80;
    ctx()->output_record_length = 80;
    input = r.alloc<FileGroup>(sizeof(FileGroup));
    input->info.record_length = 80;
    output = r.alloc<FileGroup>(sizeof(FileGroup));
    ctx()->input_groups = input;
    ctx()->input_group_count = 1;
    ctx()->output_group = output;
  }
  SortContext* ctx() { return r.ctx; }

  void key(uint32_t offset, uint32_t length) {
    keytest::TableBuilder(r).key({offset, length, FT_ASC, kAsc, length}).build();
    ctx()->keys_given = 1;
  }
  SelectionTable* selection(const Bytes& constant, uint8_t kind = SELKIND_CONSTANT) {
    return selection_in(r, constant, kind);
  }
  static SelectionTable* selection_in(keytest::Request& r, const Bytes& constant, uint8_t kind) {
    auto* t = r.alloc<SelectionTable>(sizeof(SelectionTable) + 2 * sizeof(SelectionEntry));
    t->count = 2;
    // entry 0 is harmless; entry 1 carries the constant
    t->entries[0].operand1_position = 0;
    t->entries[0].operand1_length = 2;
    t->entries[0].operand2_kind = SELKIND_RECORD_NUMBER;
    uint8_t* copy = r.alloc<uint8_t>(constant.size() + 1);
    std::memcpy(copy, constant.data(), constant.size());
    t->entries[1].operand1_position = 0;
    t->entries[1].operand1_length = static_cast<uint32_t>(constant.size());
    t->entries[1].operand2_kind = kind;
    t->entries[1].operand2.constant = copy;
    t->entries[1].operand2_length = static_cast<uint32_t>(constant.size());
    return t;
  }
  ReconstructionTable* recon(std::vector<ReconstructionEntry> items) {
    auto* t = r.alloc<ReconstructionTable>(sizeof(ReconstructionTable) + items.size() * sizeof(ReconstructionEntry));
    t->count = static_cast<uint32_t>(items.size());
    for (size_t i = 0; i < items.size(); ++i) t->entries[i] = items[i];
    return t;
  }
  static ReconstructionEntry field(uint32_t position, uint32_t length) {
    ReconstructionEntry e{};
    e.source.position = position;
    e.length = length;
    e.kind = RECON_FIELD;
    return e;
  }

  keytest::Request r;
  FileGroup* input = nullptr;
  FileGroup* output = nullptr;
};

TEST_F(TextFieldCheck, AKeyReachingIntoTheSeparatorIsRefusedUnlessTheGroupRebuilds) {
  key(76, 4);
  EXPECT_EQ(check_text_field_specs(ctx()), -1);
  EXPECT_EQ(r.result(), 59);
  EXPECT_TRUE(r.reported("The mistake is found in the key-field(0) specification."));
  EXPECT_EQ(ctx()->text_specs_checked, 0);

  r.ctx->header.result_code = 0;
  ctx()->reconstruct_on = 1;
  ctx()->reconstruction_table = recon({field(0, 10)});
  EXPECT_EQ(check_text_field_specs(ctx()), 0);
  EXPECT_EQ(ctx()->text_specs_checked, 1);
}

TEST_F(TextFieldCheck, KeysAreNumberedFromTheFirstCallerKey) {
  // the table holds the keys from the last to the first: key 1 is bad
  keytest::TableBuilder(r)
      .sequence(FT_INPUT_ORDER)
      .key({0, 4, FT_ASC, kAsc, 4})
      .key({70, 9, FT_ASC, kAsc, 9})
      .key({10, 4, FT_ASC, kAsc, 4})
      .build();
  ctx()->keys_given = 1;
  EXPECT_EQ(check_text_field_specs(ctx()), -1);
  EXPECT_TRUE(r.reported("The mistake is found in the key-field(1) specification."));
}

TEST_F(TextFieldCheck, SelectionConstantsMustNotContainTheSeparator) {
  input->selection_table = selection(str(",x\r\n"));
  EXPECT_EQ(check_text_field_specs(ctx()), -1);
  EXPECT_EQ(r.result(), 63);
  EXPECT_TRUE(r.reported("The mistake is found in the selection-field(1) specification."));

  keytest::Request lf;
  lf.text(hex("0A"));
  lf.ctx->text_field_mode = FIELDMODE_FIXED;
  auto* g = lf.alloc<FileGroup>(sizeof(FileGroup));
  g->info.record_length = 80;
  lf.ctx->input_groups = g;
  lf.ctx->input_group_count = 1;
  g->selection_table = selection_in(lf, str(",x\r\n"), SELKIND_CONSTANT);
  EXPECT_EQ(check_text_field_specs(lf.ctx), -1);
  EXPECT_TRUE(lf.reported("The mistake is found in the selection-field(1) specification."));
}

TEST_F(TextFieldCheck, RecordNumberConditionsAndOwnDelimitersAreSkipped) {
  input->selection_table = selection(str(",x\r\n"), SELKIND_RECORD_NUMBER);
  input->selection_table->entries[1].operand1_length = 2;
  output->selection_table = selection(str("\r\n"));
  static const uint8_t own[] = {'|'};
  output->info.delimiter = own;
  output->info.delimiter_length = 1;
  EXPECT_EQ(check_text_field_specs(ctx()), 0);
}

TEST_F(TextFieldCheck, FixedPositionOperandsAndItemsEndBeforeTheSeparator) {
  input->reconstruction_table = recon({field(0, 10), field(70, 9)});
  EXPECT_EQ(check_text_field_specs(ctx()), -1);
  EXPECT_EQ(r.result(), 64);
  EXPECT_TRUE(r.reported("The mistake is found in the reconstruction-field(1) specification."));
  input->reconstruction_table = recon({field(0, 10), field(70, 8)});
  r.ctx->header.result_code = 0;
  EXPECT_EQ(check_text_field_specs(ctx()), 0);
}

TEST_F(TextFieldCheck, OutputsCheckFieldNumbersAgainstTheRebuiltLineInSplitMode) {
  ctx()->text_field_mode = FIELDMODE_SPLIT;
  ctx()->reconstruct_on = 1;
  ctx()->reconstruction_table = recon({field(0, 5), field(2, 5)});
  output->reconstruction_table = recon({field(1, 80), field(2, 80)});
  EXPECT_EQ(check_text_field_specs(ctx()), -1);
  EXPECT_TRUE(r.reported("The mistake is found in the reconstruction-field(1) specification."));
  // with a to-the-end item the rebuilt line may have any number of fields
  r.ctx->header.result_code = 0;
  ctx()->recon_to_end = 1;
  EXPECT_EQ(check_text_field_specs(ctx()), 0);
}

TEST_F(TextFieldCheck, SummationFieldsEndBeforeTheSeparator) {
  auto* t = r.alloc<SummationTable>(sizeof(SummationTable) + 2 * sizeof(SummationField));
  t->count = 2;
  t->entries[0].position = 0;
  t->entries[0].length = 5;
  t->entries[1].position = 75;
  t->entries[1].length = 4;
  ctx()->summation_table = t;
  ctx()->sum_on = 1;
  EXPECT_EQ(check_text_field_specs(ctx()), -1);
  EXPECT_EQ(r.result(), 60);
  EXPECT_TRUE(r.reported("The mistake is found in the summation-field(1) specification."));
}

TEST_F(TextFieldCheck, ActsOnceAndOnlyOnTextRecords) {
  key(76, 4);
  ctx()->text_specs_checked = 1;
  EXPECT_EQ(check_text_field_specs(ctx()), 0);
  ctx()->text_specs_checked = 0;
  ctx()->attributes.record_form = RECORD_FORM_FIXED;
  EXPECT_EQ(check_text_field_specs(ctx()), 0);
  ctx()->attributes.record_form = RECORD_FORM_TEXT;
  key(10, 4);
  EXPECT_EQ(check_text_field_specs(ctx()), 0);
  EXPECT_EQ(ctx()->text_specs_checked, 1);
  key(76, 4);  // a second call in the same request returns at once
  EXPECT_EQ(check_text_field_specs(ctx()), 0);
}

}  // namespace
}  // namespace test_text_field_check
