// The record-operation tables built from a caller's blocks: what the
// classic and extended builders put into the engine's tables (copies of
// constants, bit masks, to-end lengths, rebuilt record lengths, operand
// buffer sizes and field limits), the refusals of the extended checkers,
// and the tables of records passed through the caller, where a
// block with a count of 0 names nothing.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "common/msg.h"
#include "common/pool.h"
#include "engine/api/classic/record_ops_classic.h"
#include "engine/api/extended/record_ops_extended.h"
#include "setup_harness.h"

namespace test_setup_record_ops {
namespace {

using setup_test::Block;
using setup_test::Environment;
using setup_test::message;
using setup_test::recon;
using setup_test::select_constant;

// Fixture that gives each test a context of its own, holding the few fields the record-operation
// builders read. Tests that loop over rows call TearDown and SetUp by hand for a new context; that
// renews only what SetUp assigns, so prim_, opt_ and printed_ carry over from row to row.
class RecordOps : public ::testing::Test {
 protected:
  // The context lies at the start of the pool's own memory, so ctx_ and memory_ are the same
  // address and there is no separate context to free. The defaults are fixed-length ASCII records;
  // tests for other forms overwrite them after this has run.
  void SetUp() override {
    int status = 0;
    memory_ = pool_create(nullptr, 0, sizeof(SortContext), 0, &status);
    ASSERT_NE(memory_, nullptr);
    ctx_ = static_cast<SortContext*>(memory_);
    ASSERT_EQ(msg_init(ctx_, nullptr, 0, 1, 0), 0);
    ctx_->interface_version = DRVO_WORD_1160;
    ctx_->attributes.record_form = 'f';
    ctx_->attributes.code_set = CODESET_ASCII;
    ctx_->function = 's';
    // The context keeps only a pointer to the separator bytes, so they live in a fixture member
    // that lasts as long as the context.
    separator_[0] = '\n';
    ctx_->attributes.separator = separator_;
    ctx_->attributes.separator_length = 1;
    // Static because the context still points here after SetUp has returned.
    static uint8_t blank[4] = {' '};
    ctx_->field_separator = blank;
    ctx_->field_separator_length = 1;
  }
  // Messages are closed first: msg_close works on the context, and that memory goes away with the
  // pool.
  void TearDown() override {
    msg_close(ctx_);
    pool_free(memory_, POOL_DESTROY);
  }
  // Runs one engine call with descriptor 2 captured, so that expected error messages stay out of
  // the test output, and hands back the call's result. The text is appended to printed_, not put
  // in its place, so a test that wants to prove silence has to clear printed_ first.
  template <typename Fn>
  auto quietly(Fn fn) {
    testenv::CaptureFd capture(2);
    auto r = fn();
    printed_ += capture.text();
    return r;
  }

  Environment env_;
  void* memory_ = nullptr;
  SortContext* ctx_ = nullptr;
  uint8_t separator_[8] = {};
  DRVOPRIM prim_{};
  DRVOOPT opt_{};
  std::string printed_;
};

// Two chained conditions show how the classic builder derives its sizes. The first reads one byte
// at 3, the second reads 20 to 24 and, as its other operand, 30 to 34, so the furthest end, 30 + 5
// = 35, becomes the required length.
TEST_F(RecordOps, ClassicSelectionTable) {
  static const char kConstant[] = "\x0F";
  static const char kZoned[] = "12345";
  Block block(sizeof(SelectionBlock) + 2 * sizeof(SelectionCondition));
  auto* sel = block.as<SelectionBlock>();
  sel->count = 2;
  // For type 193 the second argument is a bit mask, not a length: 0x0F comes out as bit_mask,
  // while the operand length in the table is 1 and not 15.
  SelectionCondition bit = select_constant(3, 0x0F, 193, kConstant, 1);
  bit.action_false = 233;  // go on
  sel->conditions[0] = bit;
  SelectionCondition zoned = select_constant(20, 5, 162, kZoned, 5);
  zoned.operand2_kind = 167;  // a second zoned field
  zoned.operand2.position = 30;
  sel->conditions[1] = zoned;
  opt_.selection = sel;
  ASSERT_EQ(quietly([&] { return build_classic_selection(ctx_, &prim_, &opt_); }), 0) << printed_;

  const SelectionTable* t = ctx_->selection_table;
  ASSERT_NE(t, nullptr);
  ASSERT_EQ(t->count, 2u);
  EXPECT_EQ(t->entries[0].bit_mask, 0x0F);
  EXPECT_EQ(t->entries[0].operand1_length, 1u);
  EXPECT_NE(t->entries[0].operand2.constant, reinterpret_cast<const uint8_t*>(kConstant));  // the engine's copy
  EXPECT_EQ(t->entries[0].operand2.constant[0], 0x0F);
  EXPECT_EQ(t->entries[1].operand2.position, 30u);
  EXPECT_EQ(t->required_length, 35u);              // operand 2 reads up to byte 34
  EXPECT_EQ(ctx_->selection_max_position, 35u);
  EXPECT_EQ(ctx_->selection_buffer_length, 8u);    // a zoned image is L + 1 = 6, rounded up to 8
}

// With split text a position is a field number, not a byte offset. Operands 4 and 6 therefore give
// a field maximum of 6 and add nothing to the required byte length.
TEST_F(RecordOps, ClassicSplitTextSelectionNamesItsFields) {
  ctx_->attributes.record_form = 'r';
  ctx_->text_field_mode = 243;
  ctx_->input_by_caller = 1;  // the selection of put records gets an input group of its own
  static const char kSpaced[] = "  ab";
  Block block(sizeof(SelectionBlock) + sizeof(SelectionCondition));
  auto* sel = block.as<SelectionBlock>();
  sel->count = 1;
  // Built as a comparison with a constant, then turned into one between fields 4 and 6 by the two
  // assignments that follow.
  SelectionCondition c = select_constant(4, 4, 161, kSpaced, 4);
  c.operand2_kind = 161;
  c.operand2.position = 6;
  sel->conditions[0] = c;
  opt_.selection = sel;
  ASSERT_EQ(quietly([&] { return build_classic_selection(ctx_, &prim_, &opt_); }), 0) << printed_;
  EXPECT_EQ(ctx_->selection_field_max, 6u);
  ASSERT_NE(ctx_->input_groups, nullptr);
  EXPECT_EQ(ctx_->input_groups->selection_field_max, 6u);
  EXPECT_EQ(ctx_->input_group_count, 1u);
  EXPECT_EQ(ctx_->selection_table->required_length, 0u);  // no fixed-position field
}

// A to-end item has no length of its own, so the builder works one out from the record length.
// From byte 70 of 80 it is 10, and with the 10 bytes of the first item the rebuilt record has 20.
// Variable records count the same 20 but keep 0 in the entry, as the real end differs by record.
// Split text takes the full 80 as the upper bound for the tail: 10 + 80 + 1 separator = 91.
TEST_F(RecordOps, ClassicReconstruction) {
  struct Row {
    const char* name;
    uint8_t form;
    uint8_t field_mode;
    uint32_t reclen;
    uint32_t rebuilt;      // output record length
    uint32_t to_end_length;  // length kept in the to-end entry
  };
  const Row rows[] = {
      {"fixed 80 bytes: 10 + the last 10", 'f', 0, 80, 20, 10},
      {"variable records: to the end of each record", 'v', 0, 80, 20, 0},
      {"split text: fields joined by the separator", 'r', 243, 80, 10 + 80 + 1, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // A new context for each row, so that tables and lengths from the row before cannot satisfy
    // the checks. The form and field mode must be set after this, since SetUp puts the form back
    // to 'f'.
    TearDown();
    SetUp();
    ctx_->attributes.record_form = row.form;
    ctx_->text_field_mode = row.field_mode;
    prim_.reclen = row.reclen;
    // For split text this is a field number, for the other forms a byte offset.
    const uint32_t to_end_from = row.field_mode == 243 ? 3 : 70;
    Block block(sizeof(ReconstructionBlock) + 2 * sizeof(ReconstructionItem));
    auto* items = block.as<ReconstructionBlock>();
    items->count = 2;
    items->items[0] = recon(240, 0, 10);
    items->items[1] = recon(244, to_end_from, 0);
    opt_.reconstruction = items;
    ASSERT_EQ(quietly([&] { return build_classic_reconstruction(ctx_, &prim_, &opt_); }), 0) << printed_;
    EXPECT_EQ(ctx_->output_record_length, row.rebuilt);
    EXPECT_EQ(ctx_->given_record_length, row.rebuilt);
    EXPECT_EQ(ctx_->reconstruction_table->entries[1].length, row.to_end_length);
    EXPECT_EQ(ctx_->recon_to_end, 1);
    // Fields are counted from 0 here, so a tail starting at field 3 needs 3 + 1 = 4 fields. In the
    // byte forms the tail adds only its start to the highest position: 70, not 80.
    if (row.field_mode == 243) {
      EXPECT_EQ(ctx_->reconstruction_field_count, 4u);
    } else {
      EXPECT_EQ(ctx_->recon_max_position, 70u);
      EXPECT_EQ(ctx_->recon_reads_input, 1);
    }
  }
}

// ---- extended ----

// An extended selection block of n conditions.
struct ExSelection {
  // Reserves the header plus n conditions in one block. Indexing is not checked, so i must stay
  // below n, and the pointer from get() is good only while this object lives.
  explicit ExSelection(uint32_t n) : block(sizeof(ExSelectionBlock) + n * sizeof(ExSelectionCondition)) {
    block.as<ExSelectionBlock>()->count = n;
  }
  ExSelectionCondition& operator[](uint32_t i) { return block.as<ExSelectionBlock>()->conditions[i]; }
  const ExSelectionBlock* get() { return block.as<ExSelectionBlock>(); }
  Block block;
};

// Makes a complete condition against a constant. Only the pointer is stored, so the constant must
// outlive the build. To chain a further condition, a test replaces action_false with 233.
ExSelectionCondition ex_condition(uint32_t position, uint32_t length, uint8_t type, const uint8_t* constant,
                                  uint32_t constant_length) {
  ExSelectionCondition c{};
  c.op = 209;
  c.operand1_position = position;
  c.operand1_length = length;
  c.operand1_type = type;
  c.operand2_kind = 241;
  c.operand2.constant = constant;
  c.operand2_length = constant_length;
  c.action_true = 230;
  c.action_false = 231;
  return c;
}

TEST_F(RecordOps, ExtendedSelectionChecks) {
  static uint8_t long_constant[300];
  std::memset(long_constant, 'x', sizeof long_constant);
  struct Row {
    const char* name;
    uint8_t form;
    ExSelectionCondition condition;
    bool accepted;
  };
  ExSelectionCondition by_number{};
  by_number.op = 209;
  by_number.operand2_kind = 242;
  by_number.action_true = 230;
  by_number.action_false = 231;
  // Copied before the record number is filled in, so this one keeps the number 0 that the checker
  // must refuse.
  ExSelectionCondition number_zero = by_number;
  by_number.operand2.record_number = 1;
  ExSelectionCondition converted = ex_condition(0, 4, 161, long_constant, 4);
  converted.char_form = 1;  // locale collation: refused by every builder
  ExSelectionCondition als_short = ex_condition(0, 1, 163, long_constant, 1);
  const Row rows[] = {
      {"record number 1", 'f', by_number, true},
      {"record number 0", 'f', number_zero, false},
      {"a 300-byte constant on fixed records", 'f', ex_condition(0, 4, 161, long_constant, 300), true},
      {"a 300-byte constant on text records", 'r', ex_condition(0, 4, 161, long_constant, 300), false},
      {"character form 1", 'f', converted, false},
      {"a signed text field of one byte", 'f', als_short, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The rows share one context, so both fields are set every time; otherwise the text row would
    // leak into the fixed rows after it. The last row is fixed, and the builds below the loop run
    // with that setting.
    ctx_->attributes.record_form = row.form;
    ctx_->text_field_mode = row.form == 'r' ? 244 : 0;
    ExSelection sel(1);
    sel[0] = row.condition;
    const int r = quietly([&] { return kzr5ex_sele(ctx_, sel.get()); });
    EXPECT_EQ(r, row.accepted ? 0 : -1);
  }
  // printed_ holds the output of all rows together, so this shows that message 10 came up, not
  // which row caused it.
  EXPECT_NE(printed_.find(message(10, 0)), std::string::npos);

  // The table keeps the record number and nothing else of such a condition.
  ExSelection sel(1);
  sel[0] = by_number;
  const SelectionTable* t = kzr5ex_set_sele(ctx_, sel.get());
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->entries[0].operand2.record_number, 1u);
  EXPECT_EQ(t->entries[0].operand2_kind, 242);
  EXPECT_EQ(t->required_length, 0u);

  // A constant longer than every operand before it: its copy holds all of
  // it, and the operand buffers the selectors fill are long enough for its
  // image.
  ExSelection longer(2);
  longer[0] = ex_condition(0, 4, 161, long_constant, 4);
  longer[0].action_false = 233;
  longer[1] = ex_condition(4, 4, 161, long_constant, 300);
  ASSERT_EQ(quietly([&] { return kzr5ex_sele(ctx_, longer.get()); }), 0) << printed_;
  const SelectionTable* built = kzr5ex_set_sele(ctx_, longer.get());
  ASSERT_NE(built, nullptr);
  EXPECT_NE(built->entries[1].operand2.constant, long_constant);
  EXPECT_EQ(std::memcmp(built->entries[1].operand2.constant, long_constant, 300), 0);
  // A lower bound rather than an exact size, because the buffer length may be rounded up, as 6
  // becomes 8 in the classic test.
  EXPECT_GE(ctx_->selection_buffer_length, 300u);
}

TEST_F(RecordOps, ExtendedSummationAndReconstructionChecks) {
  Block sums(sizeof(SummationBlock) + sizeof(SummationField));
  auto* sum = sums.as<SummationBlock>();
  sum->count = 1;
  sum->fields[0] = setup_test::sum_field(0, 2, 163);
  EXPECT_EQ(quietly([&] { return kzr5ex_sum(ctx_, sum); }), 0);  // accepted here, unlike the classic rules
  // One byte is too short for type 163, the same limit the selection checker applies above.
  sum->fields[0].length = 1;
  EXPECT_EQ(quietly([&] { return kzr5ex_sum(ctx_, sum); }), -1);

  Block items(sizeof(ExReconstructionBlock) + 2 * sizeof(ExReconstructionItem));
  auto* rc = items.as<ExReconstructionBlock>();
  rc->count = 2;
  rc->items[0].kind = 240;
  rc->items[0].length = 10;
  rc->items[1].kind = 243;
  rc->items[1].type = 162;
  rc->items[1].type2 = 197;
  rc->items[1].length = 5;
  // The checker returns the rebuilt length, 10 + 5 = 15. A refusal returns 0, and so does an empty
  // block, so only the printed message tells the two apart.
  EXPECT_EQ(quietly([&] { return kzr5ex_rcon(ctx_, rc, 80); }), 15u);
  rc->items[1].converted_length = 3;  // must be 0
  EXPECT_EQ(quietly([&] { return kzr5ex_rcon(ctx_, rc, 80); }), 0u);
  EXPECT_NE(printed_.find(message(9, 1)), std::string::npos) << printed_;
  rc->count = 0;  // nothing to rebuild: 0 without a message
  // Needed because message 9 from the refused call is still in the collected text.
  printed_.clear();
  EXPECT_EQ(quietly([&] { return kzr5ex_rcon(ctx_, rc, 80); }), 0u);
  EXPECT_TRUE(printed_.empty());
}

// Blocks of records passed through the caller: a count of 0 names
// nothing (no empty selection table switched on, no silent failure).
TEST_F(RecordOps, RecordPassingBlocksWithoutEntries) {
  ExSelection empty_selection(0);
  Block no_items(sizeof(ExReconstructionBlock));
  no_items.as<ExReconstructionBlock>()->count = 0;
  PutSideOperations put{empty_selection.get(), no_items.as<ExReconstructionBlock>()};
  GetSideOperations get{empty_selection.get(), no_items.as<ExReconstructionBlock>(), nullptr};
  DRVOREC rec{};
  rec.put_side_operations = &put;
  rec.get_side_operations = &get;
  // Set beforehand so that the checks below can show the length is left at 80 when nothing is
  // rebuilt.
  ctx_->output_record_length = 80;
  ASSERT_EQ(quietly([&] { return set_record_operations(ctx_, &rec, 80); }), 0) << printed_;
  EXPECT_EQ(ctx_->select_on, 0);
  EXPECT_EQ(ctx_->selection_table, nullptr);
  EXPECT_EQ(ctx_->input_groups, nullptr);
  EXPECT_EQ(ctx_->reconstruct_on, 0);
  EXPECT_EQ(ctx_->given_record_length, 80u);
  EXPECT_EQ(ctx_->output_record_length, 80u);
  // The side tables exist because the caller passed both blocks; only the entries inside them are
  // null, so code using them has to test the entry and not just the table.
  ASSERT_NE(ctx_->input_record_ops, nullptr);
  EXPECT_EQ(ctx_->input_record_ops->selection, nullptr);
  ASSERT_NE(ctx_->output_record_ops, nullptr);
  EXPECT_EQ(ctx_->output_record_ops->reconstruction, nullptr);
}

TEST_F(RecordOps, RecordPassingTables) {
  static const uint8_t kConstant[] = "ab";
  ExSelection sel(1);
  sel[0] = ex_condition(0, 2, 161, kConstant, 2);
  Block items(sizeof(ExReconstructionBlock) + 2 * sizeof(ExReconstructionItem));
  auto* rc = items.as<ExReconstructionBlock>();
  rc->count = 2;
  rc->items[0].kind = 240;
  rc->items[0].length = 10;
  rc->items[1].kind = 244;
  rc->items[1].source.position = 70;
  PutSideOperations put{sel.get(), rc};
  DRVOREC rec{};
  rec.put_side_operations = &put;
  ASSERT_EQ(quietly([&] { return set_record_operations(ctx_, &rec, 80); }), 0) << printed_;
  EXPECT_EQ(ctx_->select_on, 1);
  ASSERT_NE(ctx_->input_groups, nullptr);  // the selection numbers records by their input file
  // The context and the put-side table share one selection table; it is the same pointer, not a
  // second copy.
  EXPECT_EQ(ctx_->selection_table, ctx_->input_record_ops->selection);
  EXPECT_EQ(ctx_->reconstruct_on, 1);
  // The 10 copied bytes plus the tail from byte 70 of 80, another 10.
  EXPECT_EQ(ctx_->given_record_length, 20u);
  EXPECT_EQ(ctx_->reconstruction_table->entries[1].length, 10u);
}

}  // namespace
}  // namespace test_setup_record_ops
