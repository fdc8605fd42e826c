// SortContext concern: the per-run routine slots.
//
// Owner: the run set-ups of the sort, merge and copy functions (kzr1sprg,
// kzr1mprg, kzr1cprg) and, for output_block_proc and merge_proc, the
// initialisers. Each slot is filled once per run by the set-up that chooses
// it, by record form, field mode and options; the record loops call
// through the slots and never switch on the record form per record. Each
// output FileGroup carries its own write_block (in the public FileGroup).
//
// Declarations only: no routine lives here.
#pragma once

#include <cstdint>

struct SortContext;
struct RunBlockDescriptor;
struct SelectionTable;
struct FieldSpan;
struct FieldPtr;
struct MergeNode;

// put_record: turns one input record into the SortRecord at `destination`
// (copy function: the rebuilt output record). Result: bytes the record
// occupies in the input block, or -1 after a reported error.
typedef int64_t (*PutRecordFn)(SortContext* ctx, const uint8_t* record, uint8_t* destination);

// split_line: splits the front of a line ending with the record separator
// into its first n fields (n >= 1). Result: the line length including the
// separator, or -1 when the line has fewer than n fields.
typedef int64_t (*SplitLineFn)(SortContext* ctx, const uint8_t* line, FieldSpan* spans, uint32_t n);

// split_field_ptrs / split_field_spans: split a buffer of `length` bytes
// (no record separator inside) into fields 0..n. Result: 0, or -1 when the
// buffer holds fewer than n + 1 fields.
typedef int (*SplitFieldPtrsFn)(SortContext* ctx, uint8_t* buffer, FieldPtr* table, uint32_t n,
                                uint64_t length);
typedef int (*SplitFieldSpansFn)(SortContext* ctx, const uint8_t* buffer, FieldSpan* table, uint32_t n,
                                 uint64_t length);

// select_input / select_output: decide whether a record is kept.
// `highest_field` is the owning group's highest split-text field number
// used by the table; `record_number` counts from 1 per input file (input
// side) or per output group (output side). Result: 0 keep; n > 0 drop, n
// being the bytes from the record's start to the next record; -1 failure.
typedef int64_t (*SelectFn)(SortContext* ctx, const uint8_t* record, const SelectionTable* table,
                            uint32_t highest_field, uint64_t record_number);

// sum_records: folds two SortRecords with equal keys. Result: SumResult.
typedef int (*SumRecordsFn)(SortContext* ctx, uint8_t* kept, uint8_t* other);

// format_sums: rewrites the summed numeric-text fields of a line about to
// be written. Result: SumResult (0, 1 stopped, 2 too wide and going on).
typedef int (*FormatSumsFn)(SortContext* ctx, uint8_t* record);

// input_block_proc / output_block_proc: consume a full input block, or
// fill an output block; the block comes back with its status word set
// (0 done, -1 failed).
typedef RunBlockDescriptor* (*BlockProcFn)(SortContext* ctx, RunBlockDescriptor* block);

// move_output_record: places one record into an output block. Result:
// MoverResult (0 taken, 1 block full: end of data set, offer again, -1).
// The sort's merge phase passes the winning SortRecord; the merge of
// pre-sorted inputs passes its chain head's record, or null when the chain
// is empty (the merge is over), and its movers keep their node bookkeeping
// (current, free, chain) in the context. Both pass SortContext.output_block
// or the block being filled.
typedef int (*MoveRecordFn)(SortContext* ctx, RunBlockDescriptor* block, uint8_t* record);

// merge_proc: one driver call of the merge of pre-sorted inputs (0 more to
// come, 1 complete, -1). merge_step_proc: one merge step on MergeControl
// (0, -1). merge_fetch: the next record of input `input` into `node`
// (0 fetched, 1 the input's block holds no further record, -1).
typedef int (*MergeProcFn)(SortContext* ctx);
typedef int (*MergeStepFn)(SortContext* ctx);
typedef int (*MergeFetchFn)(SortContext* ctx, uint32_t input, MergeNode* node);

struct RoutineSlots {
  PutRecordFn put_record;             // record put routine (put_record_fixed, put_rebuilt_text, ...)
  SplitLineFn split_line;             // field splitter, FieldSpan form from the line start
  SplitFieldPtrsFn split_field_ptrs;  // field splitter, FieldPtr form (summation of split text)
  SplitFieldSpansFn split_field_spans;  // field splitter, FieldSpan form from a buffer start
  SelectFn select_input;              // input-side selector (kzr0self, kzr0selv, kzr0seft, kzr0sevt)
  SelectFn select_output;             // output-side selector (kzr0self_out, kzr0selv_out, kzr0seft, kzr0sevt)
  SumRecordsFn sum_records;           // kzr0sum, sum_text_fixed or kzr0suvt (summation mode 1)
  FormatSumsFn format_sums;           // format_sums_fixed or format_sums_split (text summation)
  BlockProcFn input_block_proc;       // kzr1main, then kzr1rton once runs are written
  BlockProcFn runs_start_proc;        // the switch to runs at the first full sort area, chosen by the request's
                                      // run set-up: null for kzr1main's own (replacement selection on the request's
                                      // thread), or run_parts_start (divided into parts on the helpers)
  BlockProcFn output_block_proc;      // in-core filler, kzr3ioot, or merge_get_record
  MoveRecordFn move_output_record;    // merge movers (move_record_*, kzr3woot; merge_move_*, kzr4outc, kzr4otcp)
  MergeProcFn merge_proc;             // merge driver: kzr5ioff, kzr5iofr, kzr5iorf or kzr5iorr
  MergeStepFn merge_step_proc;        // kzr4mgpr until every input is primed, then merge_chain_next
  MergeFetchFn merge_fetch;           // merge_next_record or merge_next_record_sel
};
