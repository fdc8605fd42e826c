// Storage preparation and the sort run set-up: buffer sizes, the
// whole-input decision, slot counts and their memory, the run limit, the
// routine choice (put, selection and summation routines) and the refusals.
// Byte figures are those of the 64-bit layout: a buffer descriptor is
// sizeof(RunBlockDescriptor) = 160 bytes, a slot costs its stride plus a
// 16-byte pointer-array entry.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/core/input/put_rebuilt.h"
#include "engine/core/input/put_record.h"
#include "engine/core/input_phase.h"
#include "engine/core/rungen/run_generation.h"
#include "engine/core/sort_setup.h"
#include "engine/core/sort_test_support.h"
#include "engine/core/storage/storage_prep.h"
#include "engine/records/select.h"
#include "engine/records/sum.h"

namespace test_storage_prep {
namespace {

using sort_test::Request;

// Sizes passed to set_block_sizes cover the descriptor as well as the data, so the rows below add
// this to the data bytes they want: 1000 + 160 leaves 1000 for records.
constexpr uint64_t kDescriptor = sizeof(RunBlockDescriptor);
static_assert(kDescriptor == 160, "the figures below assume the 64-bit descriptor");

// A sort of fixed 100-byte records with a 10-byte key: image 12 bytes,
// SortRecord 12 + 92 copied bytes = 104 (the test form copies all 100:
// 112), index entries 44 bytes.
void fixed_100(SortContext* ctx) {
  // Set field by field instead of through use_key_records, which would make the SortRecord 112
  // bytes long and install test_put_record. Here the set-up has to choose the put routine itself.
  ctx->function = 's';
  ctx->attributes.record_form = 'f';
  ctx->record_length = 100;
  ctx->given_record_length = 100;
  ctx->output_record_length = 100;
  ctx->key_image_length = 12;
  // The slot stride follows from this: 8 bytes for the link word plus 104 gives the 112 that later
  // tests expect.
  ctx->sort_record_length = 104;
  ctx->index_entry_size = 44;
  ctx->keys_given = 1;
}

// Each row gets a new context, so a figure left by one row cannot satisfy the next. An answer of 0
// means the buffer cannot hold what the record form needs.
TEST(SetBlockSizes, Table) {
  struct Row {
    char form;
    // r is the record length and o the output record length. The two are rounded separately: of
    // 1000 data bytes, r = 100 keeps all 1000 for input, while o = 80 keeps 12 * 80 = 960 for
    // output.
    uint32_t r, o;
    uint64_t size;
    // answer is the returned size with the descriptor included. input and output are the data
    // bytes expected in block_records and block_size; both fields hold bytes here, whatever the
    // first one's name suggests.
    uint64_t answer, input, output;
  };
  const Row rows[] = {
      // fixed: whole records; 100-byte records in 1,048,576 data bytes
      {'f', 100, 100, 1048576 + kDescriptor, 1048576 + kDescriptor, 1048500, 1048500},
      {'f', 100, 80, 1000 + kDescriptor, 1000 + kDescriptor, 1000, 960},
      {'f', 100, 100, 99 + kDescriptor, 0, 0, 0},  // not one record
      {'f', 100, 100, kDescriptor - 1, 0, 0, 0},   // not even the descriptor
      // variable: room for the length word
      {'v', 100, 100, 104 + kDescriptor, 104 + kDescriptor, 104, 104},
      {'v', 100, 100, 103 + kDescriptor, 0, 0, 0},
      // text: twice the record length for input
      {'r', 100, 101, 200 + kDescriptor, 200 + kDescriptor, 200, 200},
      {'r', 100, 100, 199 + kDescriptor, 0, 0, 0},
  };
  for (const Row& row : rows) {
    Request r;
    SortContext* ctx = r.ctx;
    ctx->attributes.record_form = static_cast<uint8_t>(row.form);
    ctx->record_length = row.r;
    ctx->output_record_length = row.o;
    EXPECT_EQ(set_block_sizes(ctx, row.size), row.answer) << row.form << " " << row.size;
    // A refused size has no figures to compare; the zeros in such a row are fillers.
    if (row.answer == 0) continue;
    EXPECT_EQ(ctx->block_records, row.input);
    EXPECT_EQ(ctx->block_size, row.output);
    // The text limit lies one record length before the end of the data bytes: 200 - 100 = 100.
    if (row.form == 'r') {
      EXPECT_EQ(ctx->text_block_limit, row.input - row.r);
    }
  }
}

// The figures follow n - (b + 1 - b * b / n) with integer division, n being the slots and b the
// records per work block, and are then kept between 1 and n - 1. For 1000 and 100, b * b / n is
// 10, so the limit is 1000 - 91 = 909.
TEST(NextRunLimit, ExamplesAndClamp) {
  EXPECT_EQ(next_run_limit_for(1000, 10), 989u);   // 1000 - (11 - 0)
  EXPECT_EQ(next_run_limit_for(1000, 100), 909u);  // 1000 - (101 - 10)
  EXPECT_EQ(next_run_limit_for(1000, 0), 999u);
  EXPECT_EQ(next_run_limit_for(2, 1), 1u);     // 2 - (2 - 0) = 0, raised to 1
  EXPECT_EQ(next_run_limit_for(10, 100), 9u);  // 10 - (101 - 1000) = 909, lowered to n - 1
  EXPECT_EQ(next_run_limit_for(20, 10), 14u);  // 20 - (11 - 5)
}

// Storage preparation and the sort run set-up after it, as a sort's run
// takes them: the first input buffer, or null after a failure.
RunBlockDescriptor* prepare_sort(SortContext* ctx) {
  RunBlockDescriptor* first = kzr7spre(ctx);
  // kzr1sprg works from the buffer sizes that kzr7spre sets, so it comes second and is skipped
  // when there is no first buffer.
  if (first == nullptr || kzr1sprg(ctx) != 0) return nullptr;
  return first;
}

// 1000 slots at 112 + 16 bytes take 128,000 bytes. That fits into 8 MB beside a buffer of about 1
// MB, so the sort needs neither work blocks nor a second buffer.
TEST(StoragePrep, FixedRecordsThatFitAreSortedInMemory) {
  Request r;
  SortContext* ctx = r.ctx;
  fixed_100(ctx);
  // Counted in records, not bytes: the same 1000 comes back as slot_count.
  ctx->input_size_total = 1000;
  ctx->work_memory_size = 8 * 1024 * 1024;
  RunBlockDescriptor* first = prepare_sort(ctx);
  ASSERT_NE(first, nullptr) << r.messages();
  EXPECT_EQ(ctx->whole_input_in_memory, 1);
  EXPECT_EQ(ctx->slot_count, 1000u);
  EXPECT_EQ(ctx->block_records, 1048500u);
  EXPECT_EQ(ctx->block_size, 1048500u);
  EXPECT_EQ(first->state, 'r');
  EXPECT_EQ(first->next, nullptr);
  EXPECT_EQ(first->buffer_end - first->data_start, 1048500);
  EXPECT_EQ(ctx->free_blocks, nullptr);  // one buffer, handed out
  EXPECT_EQ(ctx->input_block_proc, &kzr1main);
  EXPECT_EQ(ctx->put_record, &put_record_fixed);
  EXPECT_TRUE(r.reported("Input buffer size is 1048500 bytes."));
  EXPECT_TRUE(r.reported("Output buffer size is 1048500 bytes."));
  EXPECT_FALSE(r.reported("Temp buffer size"));
  EXPECT_TRUE(r.reported("Number of records in virtual storage is 1000."));
  EXPECT_EQ(ctx->records_per_work_block, 0u);  // no merge reserve, no work blocks
  ASSERT_NE(ctx->slot_keys, nullptr);
  // Both arrays start at the same address, so a slot pays for one 16-byte entry and not for two
  // arrays.
  EXPECT_EQ(reinterpret_cast<void*>(ctx->slot_pointers), reinterpret_cast<void*>(ctx->slot_keys));
  EXPECT_EQ(sort_slot_stride(ctx), 112u);
}

// 1000 records of this size would fit into 64 MB many times over, so the zero in
// whole_input_in_memory comes from the record form and not from a lack of memory.
TEST(StoragePrep, VariableAndTextRecordsGoThroughRunsEvenWhenTheyFit) {
  for (char form : {'v', 'r'}) {
    Request r;
    SortContext* ctx = r.ctx;
    fixed_100(ctx);
    ctx->attributes.record_form = static_cast<uint8_t>(form);
    ctx->sort_record_length = 108;
    ctx->input_size_total = 1000;
    ctx->work_memory_size = 64 * 1024 * 1024;
    if (form == 'r') {
      ctx->text_field_mode = 244;
      ctx->output_record_length = 101;
      ctx->line_length_offset = 104;
    }
    RunBlockDescriptor* first = prepare_sort(ctx);
    ASSERT_NE(first, nullptr) << r.messages();
    EXPECT_EQ(ctx->whole_input_in_memory, 0) << form;
    EXPECT_TRUE(r.reported("Temp buffer size is"));
    EXPECT_GT(ctx->work_block_size, 0u);
    EXPECT_EQ(ctx->work_block_count, 3u);
    // A SortRecord takes 108 bytes here and an index entry 44, so the same work block gives two
    // different counts, both rounded down.
    EXPECT_EQ(ctx->records_per_work_block, ctx->work_block_size / 108);
    EXPECT_EQ(ctx->index_entries_per_block, ctx->work_block_size / 44);
    EXPECT_NE(ctx->work_file_area, nullptr);
    // Outside the whole-input case the slot count is not cut down to the 1000 records of the
    // input.
    EXPECT_GT(ctx->slot_count, 1000u);
    EXPECT_EQ(ctx->put_record, form == 'v' ? &put_record_variable : &put_record_text);
  }
}

// 1,500,000 bytes exceed the 1,048,576 data bytes of the usual buffer, so the buffer grows to what
// one record needs: its own length if fixed, 4 bytes more for the length word if variable, twice
// the length if text.
TEST(StoragePrep, ARecordAboveOneMebibyteGetsABufferForOneRecord) {
  struct Row {
    char form;
    uint64_t data;  // data bytes of the buffer
  };
  const uint32_t big = 1500000;
  for (const Row& row : {Row{'f', big}, Row{'v', big + 4}, Row{'r', 2ull * big}}) {
    Request r;
    SortContext* ctx = r.ctx;
    fixed_100(ctx);
    ctx->attributes.record_form = static_cast<uint8_t>(row.form);
    ctx->record_length = big;
    ctx->given_record_length = big;
    ctx->output_record_length = big;
    ctx->sort_record_length = 12 + big + 4;
    // A slot takes about 1.5 MB here and the set-up refuses to run with fewer than two, so this
    // test needs far more memory than the others.
    ctx->work_memory_size = 256 * 1024 * 1024;
    if (row.form == 'r') ctx->text_field_mode = 244;
    ASSERT_NE(prepare_sort(ctx), nullptr) << r.messages();
    EXPECT_EQ(ctx->block_records, row.data) << row.form;
  }
}

// kzr1sprg alone, with the buffers of a work-file sort already sized.
struct SetupRun {
  // memory_above_used is what the set-up may still take, since work_memory_size is a total that
  // includes what the pool has already given out. Tests that pass 0 ignore result, change the
  // context and call kzr1sprg again.
  explicit SetupRun(uint64_t memory_above_used) {
    fixed_100(r.ctx);
    r.ctx->block_records = 1000;
    r.ctx->block_size = 1000;
    r.ctx->io_buffer_count = 1;
    // 4160 bytes hold 40 SortRecords of 104 bytes, or 94 index entries of 44 bytes with 24 bytes
    // left over.
    r.ctx->work_block_size = 104 * 40;
    r.ctx->work_block_count = 3;
    r.ctx->work_memory_size = pool_used(r.ctx) + memory_above_used;
    result = kzr1sprg(r.ctx);
  }
  Request r;
  int result;
};

TEST(SortSetup, EachSlotCostsItsStrideAndOneEntry) {
  // Find the memory that gives exactly two slots; one slot's worth less
  // leaves one slot, which is refused.
  SetupRun probe(200000);
  ASSERT_EQ(probe.result, 0);
  const uint64_t per_slot = sort_slot_stride(probe.r.ctx) + sizeof(SortKeyEntry);
  EXPECT_EQ(per_slot, 128u);
  // Takes away the memory of the slots beyond two and keeps the fixed costs and the remainder. If
  // the probe had 1500 slots, this would be 200000 - 1498 * 128 = 8256. It relies on the other
  // allocations being the same in each SetupRun.
  const uint64_t two = 200000 - (probe.r.ctx->slot_count - 2) * per_slot;
  SetupRun at_two(two);
  ASSERT_EQ(at_two.result, 0);
  EXPECT_EQ(at_two.r.ctx->slot_count, 2u);
  // Memory for ten more slots gives exactly ten more, so no other cost of the set-up grows with
  // the slot count in this range.
  SetupRun at_twelve(two + 10 * per_slot);
  EXPECT_EQ(at_twelve.r.ctx->slot_count, 12u);
  SetupRun at_one(two - per_slot);
  EXPECT_EQ(at_one.result, -1);
  EXPECT_EQ(at_one.r.ctx->header.result_code, 50);
  EXPECT_TRUE(at_one.r.reported("An necessary Dravonix working area cannot be secured."));
}

TEST(SortSetup, RunLimitAndWorkBlockFigures) {
  SetupRun run(200000);
  ASSERT_EQ(run.result, 0);
  SortContext* ctx = run.r.ctx;
  EXPECT_EQ(ctx->records_per_work_block, 40u);
  EXPECT_EQ(ctx->index_entries_per_block, 104u * 40 / 44);
  // The runs' blocks start as the work block.
  EXPECT_EQ(ctx->run_geometry.block_bytes, 104u * 40);
  EXPECT_EQ(ctx->run_geometry.records_per_block, 40u);
  EXPECT_EQ(ctx->run_geometry.index_entries_per_block, 104u * 40 / 44);
  // Worked out from the actual slot count, which depends on what else the set-up takes out of the
  // 200000 bytes.
  EXPECT_EQ(ctx->next_run_limit, next_run_limit_for(ctx->slot_count, 40));
  EXPECT_EQ(ctx->key_work_size, 12u);
  ASSERT_NE(ctx->partition_stack, nullptr);
  // A pointer difference counts elements, so this is room for 32 stack entries, not 32 bytes.
  EXPECT_EQ(ctx->partition_stack_end - ctx->partition_stack, 32);
  EXPECT_EQ(ctx->slots_used, 0u);
  EXPECT_EQ(ctx->next_slot, ctx->sort_area);
  EXPECT_EQ(ctx->runs_started, 0);
}

TEST(SortSetup, AWorkBlockOfOneIndexEntryIsALogicError) {
  Request r;
  fixed_100(r.ctx);
  r.ctx->block_records = r.ctx->block_size = 1000;
  r.ctx->io_buffer_count = 1;
  r.ctx->work_block_size = 60;  // one 44-byte index entry
  // Short enough for one record to fit the block (60 / 52 = 1), so that the refusal comes from the
  // index side, where 60 / 44 = 1 entry is too few.
  r.ctx->sort_record_length = 52;
  r.ctx->work_block_count = 3;
  r.ctx->work_memory_size = pool_used(r.ctx) + 100000;
  EXPECT_EQ(kzr1sprg(r.ctx), -1);
  EXPECT_TRUE(r.reported("Logical error occurred at Dravonix.(kzr1sprg-112)"));
  EXPECT_EQ(r.ctx->header.result_code, 250);
}

// Reconstruction selects the rebuilt variant of the form's routine. In field mode 243 the split
// routine is taken when keys are given; without keys or reconstruction, put_record_text serves.
TEST(SortSetup, PutRoutineByFormFieldModeAndReconstruction) {
  struct Row {
    char form;
    uint8_t field_mode;
    uint8_t keys;
    uint8_t rebuilt;
    PutRecordFn expected;
  };
  const Row rows[] = {
      {'f', 0, 1, 0, put_record_fixed},           {'f', 0, 1, 1, put_rebuilt_fixed},
      {'v', 0, 1, 0, put_record_variable},        {'v', 0, 1, 1, put_rebuilt_variable},
      {'r', 244, 1, 0, put_record_text},          {'r', 244, 1, 1, put_rebuilt_text},
      {'r', 243, 1, 0, put_record_text_split},    {'r', 243, 0, 0, put_record_text},
      {'r', 243, 1, 1, put_rebuilt_text_split},
  };
  for (const Row& row : rows) {
    SetupRun run(0);  // just for the context
    SortContext* ctx = run.r.ctx;
    // These fields change after the constructor's call, so the second kzr1sprg below is the one
    // that makes the choice for the row.
    ctx->attributes.record_form = static_cast<uint8_t>(row.form);
    ctx->text_field_mode = row.field_mode;
    ctx->keys_given = row.keys;
    ctx->reconstruct_on = row.rebuilt;
    ctx->reconstruction_field_count = 3;
    // pool_used is read again because the first set-up may have taken memory, which would
    // otherwise come off the 300000 bytes.
    ctx->work_memory_size = pool_used(ctx) + 300000;
    ASSERT_EQ(kzr1sprg(ctx), 0) << row.form << int(row.field_mode) << run.r.messages();
    EXPECT_EQ(ctx->put_record, row.expected) << row.form << int(row.field_mode) << int(row.keys);
    if (row.field_mode == 243) {
      EXPECT_NE(ctx->split_line, nullptr);
      ASSERT_NE(ctx->key_spans, nullptr);
      // Without keys a single span stands for the line: 100 - 1 = 99 bytes from offset 0.
      if (row.keys == 0 && row.rebuilt == 0) {
        EXPECT_EQ(ctx->key_spans[0].offset, 0u);
        EXPECT_EQ(ctx->key_spans[0].length, 99u);  // the whole line: (0, R - 1)
      }
      if (row.rebuilt) {
        EXPECT_NE(ctx->reconstruction_spans, nullptr);
      }
    }
  }
}

// Text forms use one routine for input and output selection, while fixed and variable records have
// a separate one for output. A format routine is expected for the text forms alone.
TEST(SortSetup, SelectionAndSummationRoutinesByFormAndFieldMode) {
  struct Row {
    char form;
    uint8_t field_mode;
    SelectFn input;
    SelectFn output;
    SumRecordsFn sum;
    FormatSumsFn format;
  };
  const Row rows[] = {
      {'f', 0, kzr0self, kzr0self_out, kzr0sum, nullptr},
      {'v', 0, kzr0selv, kzr0selv_out, kzr0sum, nullptr},
      {'r', 244, kzr0seft, kzr0seft, sum_text_fixed, format_sums_fixed},
      {'r', 243, kzr0sevt, kzr0sevt, kzr0suvt, format_sums_split},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.form);
    SetupRun run(0);
    SortContext* ctx = run.r.ctx;
    ctx->attributes.record_form = static_cast<uint8_t>(row.form);
    ctx->text_field_mode = row.field_mode;
    ctx->select_on = 1;
    ctx->output_select_on = 1;
    // This and sum_work_length give the sizes of the two buffers that the end of the loop expects
    // the set-up to have allocated.
    ctx->selection_buffer_length = 8;
    ctx->summation_mode = 1;
    ctx->sum_work_length = 8;
    ctx->work_memory_size = pool_used(ctx) + 300000;
    ASSERT_EQ(kzr1sprg(ctx), 0) << run.r.messages();
    EXPECT_EQ(ctx->select_input, row.input);
    EXPECT_EQ(ctx->select_output, row.output);
    EXPECT_EQ(ctx->sum_records, row.sum);
    EXPECT_EQ(ctx->format_sums, row.format);
    EXPECT_NE(ctx->select_key_buffer, nullptr);
    EXPECT_NE(ctx->sum_work_area, nullptr);
  }
  // Neither asked for: the slots stay empty.
  SetupRun run(0);
  run.r.ctx->work_memory_size = pool_used(run.r.ctx) + 300000;
  ASSERT_EQ(kzr1sprg(run.r.ctx), 0);
  EXPECT_EQ(run.r.ctx->select_input, nullptr);
  EXPECT_EQ(run.r.ctx->sum_records, nullptr);
}

TEST(SortSetup, HeldRecordForSuppressionAndTheOrderCheck) {
  for (int which = 0; which < 2; which++) {
    SetupRun run(0);
    SortContext* ctx = run.r.ctx;
    // Cleared because the constructor's set-up has already run on this context; a pointer found
    // afterwards then comes from the second call.
    ctx->held_record = nullptr;
    if (which == 0) ctx->summation_mode = 2;
    if (which == 1) ctx->check_level_bit1 = 1;
    ctx->work_memory_size = pool_used(ctx) + 300000;
    ASSERT_EQ(kzr1sprg(ctx), 0);
    EXPECT_NE(ctx->held_record, nullptr);
  }
}

TEST(MfWorkArea, SharedByEveryGroupOnlyForMicroFocusOutputs) {
  for (int mf = 0; mf < 2; mf++) {
    Request r;
    SortContext* ctx = r.ctx;
    fixed_100(ctx);
    FileGroup groups[3] = {};
    PluginStatusBlock status[3] = {};
    for (int i = 0; i < 3; i++) groups[i].status = &status[i];
    // Groups 0 and 1 form the input chain and group 2 is the output, so the area has to reach
    // groups by both routes.
    groups[0].next = &groups[1];
    ctx->input_groups = &groups[0];
    ctx->output_group = &groups[2];
    ctx->mf_indexed_output = static_cast<uint8_t>(mf);
    ASSERT_EQ(alloc_mf_work_area(ctx), 0);
    if (mf == 0) {
      for (auto& s : status) EXPECT_EQ(s.mf_work_area, nullptr);
      continue;
    }
    ASSERT_NE(status[0].mf_work_area, nullptr);
    EXPECT_EQ(status[1].mf_work_area, status[0].mf_work_area);
    EXPECT_EQ(status[2].mf_work_area, status[0].mf_work_area);
    // ((100 + 13) & ~3) + 128 = 240 bytes, all zero
    for (int i = 0; i < 240; i++) ASSERT_EQ(status[0].mf_work_area[i], 0);
  }
}

}  // namespace
}  // namespace test_storage_prep
