// In-core output fillers: the sorted records straight from the sort area.
//
// When every input record of a sort stayed in the sort area, the end of
// input sorts the slot pointers in memory (kzr2qsrt) and the output side
// asks for output blocks through output_block_proc. Without equal-key
// handling (no summation, no duplicate suppression, no order check) the
// initialisers store one of these three there, by record form:
//
//   fill_output_block_fixed    - rebuilds each record by calling the restore
//                                routine of every KeyDescriptor (the copy
//                                entries restore the bytes no key carries);
//                                records of output_record_length bytes.
//   fill_output_block_variable - the same; each record is its length word
//                                and data, unpadded, so the block step is
//                                the length word + 4 (the word travels in
//                                the SortRecord at line_offset).
//   fill_output_block_other    - text lines: the line kept at line_offset
//                                (length at line_length_offset), or, when
//                                the whole line is the key, the first
//                                KeyDescriptor's restore routine over the
//                                line; then the record separator.
//
// Each call starts at the block's data start and takes the records
// slot_pointers[output_position], ... while they fit (record_sequence is
// the number of records in the area). The block comes back with its record
// count, current position and end of data set; once the last record is out
// output_ended is set and a further call answers an empty block.
//
// Speed: after the sort the slots are visited in key order, which is a
// random walk over the sort area; every record would cost a wait for main
// memory. Each filler therefore asks for the record kPrefetchAhead places
// further on while it rebuilds the current one, so that many of these
// reads are on their way at once. The fixed-record filler goes further:
// it first copies a batch of whole SortRecords, in key order, into a small
// staging area on the stack (one wide copy per record), and only then
// rebuilds the batch's records from there. The rebuilding, with its
// restore calls and many short loads, then works on data in the nearest
// cache; done straight from the sort area, its loads kept so much of the
// processor waiting for memory that fewer records were on their way at
// once, and the same walk took two to three times as long.
#include "engine/core/merge/incore_fill.h"

#include <cstring>

#include "engine/context/request_codes.h"
#include "engine/context/sort_context.h"

namespace {

constexpr uint64_t kPrefetchAhead = 16;  // records between a prefetch and its use
constexpr uint64_t kCacheLine = 64;
constexpr uint64_t kPrefetchLines = 4;   // at most this many lines of one record are asked for
constexpr uint64_t kStageBytes = 16384;  // the fixed filler's staging area (stays in the nearest cache)
constexpr uint64_t kStageRecords = 64;   // records staged at a time at most

// Starts loading the SortRecord of slot `ahead` (when there is one) into the
// cache: its first `bytes` bytes, line by line, at most kPrefetchLines
// lines, and its last byte (the line-length word of a text record).
// Always inlined: as a call of its own the compiler would find it free of
// effects and drop it.
[[gnu::always_inline]] inline void prefetch_slot(SortSlot* const* slots, uint64_t ahead, uint64_t count, uint64_t bytes) {
  if (ahead >= count) return;
  const uint8_t* record = slots[ahead]->record;
  const uint64_t lines = bytes / kCacheLine < kPrefetchLines ? bytes / kCacheLine : kPrefetchLines;
  for (uint64_t l = 0; l <= lines; l++) __builtin_prefetch(record + l * kCacheLine);
  __builtin_prefetch(record + bytes - 1);
}

// Restores one fixed or variable record at `out` from `record`; false when
// a restore routine failed.
inline bool restore_all(SortContext* ctx, const KeyTable* table, uint8_t* out, const uint8_t* record) {
  for (uint32_t k = 0; k < table->count; k++) {
    const KeyDescriptor& d = table->entries[k];
    if (d.restore == nullptr) continue;
    if (d.restore(ctx, out + d.field_offset, record + d.image_offset, d.length, d.order, d.extra) == -1) return false;
  }
  return true;
}

// Common head: an ended output gives an empty block.
inline bool output_already_ended(SortContext* ctx, RunBlockDescriptor* block) {
  block->status = BLOCKSTAT_DONE;
  if (ctx->output_ended != 1) return false;
  block->record_count = 0;
  block->current = block->data_start;
  block->data_end = block->data_start;
  return true;
}

// Where a filler stands: the slots still to place and the block it fills.
struct FillWalk {
  SortSlot* const* slots;  // the sorted slot pointers (SortContext.slot_pointers)
  uint64_t count;          // records in the sort area (SortContext.record_sequence)
  uint64_t record_bytes;   // bytes of one SortRecord, as far as it is prefetched
  uint64_t i;              // the next slot to place
  uint8_t* at;             // where its record goes in the block
  uint8_t* end;            // end of the block's buffer
  uint32_t placed;         // records placed in this block
};

// The walk from SortContext.output_position at the block's data start, with
// the first kPrefetchAhead records already asked for.
inline FillWalk start_walk(const SortContext* ctx, const RunBlockDescriptor* block) {
  FillWalk w{ctx->slot_pointers, ctx->record_sequence, ctx->sort_record_length, ctx->output_position,
             block->data_start, block->buffer_end, 0};
  for (uint64_t k = 0; k < kPrefetchAhead; k++) prefetch_slot(w.slots, w.i + k, w.count, w.record_bytes);
  return w;
}

// The record of slot w.i, with the one kPrefetchAhead places on asked for.
[[gnu::always_inline]] inline const uint8_t* next_record(const FillWalk& w) {
  prefetch_slot(w.slots, w.i + kPrefetchAhead, w.count, w.record_bytes);
  return w.slots[w.i]->record;
}

// A record of `bytes` bytes placed.
inline void step(FillWalk& w, uint64_t bytes) {
  w.at += bytes;
  w.i++;
  w.placed++;
}

// The block holds what was placed up to `w.at`; the next call goes on at
// slot w.i.
inline RunBlockDescriptor* close_block(SortContext* ctx, RunBlockDescriptor* block, const FillWalk& w) {
  block->record_count = w.placed;
  block->current = w.at;
  block->data_end = w.at;
  ctx->output_position = w.i;
  return block;
}

inline RunBlockDescriptor* finish(SortContext* ctx, RunBlockDescriptor* block, const FillWalk& w) {
  close_block(ctx, block, w);
  if (w.i >= ctx->record_sequence) ctx->output_ended = 1;
  return block;
}

// A restore routine failed on slot w.i: the block holds the records before it.
inline RunBlockDescriptor* failed(SortContext* ctx, RunBlockDescriptor* block, const FillWalk& w) {
  block->status = BLOCKSTAT_FAILED;
  return close_block(ctx, block, w);
}

}  // namespace

RunBlockDescriptor* fill_output_block_fixed(SortContext* ctx, RunBlockDescriptor* block) {
  if (output_already_ended(ctx, block)) return block;
  const KeyTable* table = ctx->key_table;
  const uint64_t length = ctx->output_record_length;
  const uint64_t record_bytes = ctx->sort_record_length;
  FillWalk w = start_walk(ctx, block);
  if (record_bytes == 0 || record_bytes > kStageBytes / 2) {
    // Records this long gain nothing from a staging copy.
    while (w.i < w.count && static_cast<uint64_t>(w.end - w.at) >= length) {
      if (!restore_all(ctx, table, w.at, next_record(w))) return failed(ctx, block, w);
      step(w, length);
    }
    return finish(ctx, block, w);
  }
  alignas(64) uint8_t stage[kStageBytes];
  const uint64_t batch = kStageBytes / record_bytes < kStageRecords ? kStageBytes / record_bytes : kStageRecords;
  while (w.i < w.count && static_cast<uint64_t>(w.end - w.at) >= length) {
    uint64_t n = w.count - w.i;
    const uint64_t room = static_cast<uint64_t>(w.end - w.at) / length;
    if (n > batch) n = batch;
    if (n > room) n = room;
    for (uint64_t k = 0; k < n; k++) {
      prefetch_slot(w.slots, w.i + k + kPrefetchAhead, w.count, w.record_bytes);
      std::memcpy(stage + k * record_bytes, w.slots[w.i + k]->record, record_bytes);
    }
    for (uint64_t k = 0; k < n; k++) {
      if (!restore_all(ctx, table, w.at, stage + k * record_bytes)) return failed(ctx, block, w);
      step(w, length);
    }
  }
  return finish(ctx, block, w);
}

RunBlockDescriptor* fill_output_block_variable(SortContext* ctx, RunBlockDescriptor* block) {
  if (output_already_ended(ctx, block)) return block;
  const KeyTable* table = ctx->key_table;
  const uint64_t room = uint64_t{ctx->output_record_length} + 4;
  const uint32_t word_at = ctx->line_offset;
  FillWalk w = start_walk(ctx, block);
  while (w.i < w.count && static_cast<uint64_t>(w.end - w.at) >= room) {
    const uint8_t* record = next_record(w);
    uint32_t length;
    std::memcpy(&length, record + word_at, 4);
    if (!restore_all(ctx, table, w.at, record)) return failed(ctx, block, w);
    step(w, uint64_t{length} + 4);
  }
  return finish(ctx, block, w);
}

RunBlockDescriptor* fill_output_block_other(SortContext* ctx, RunBlockDescriptor* block) {
  if (output_already_ended(ctx, block)) return block;
  const uint8_t* separator = ctx->attributes.separator;
  const uint64_t separator_length = ctx->attributes.separator_length;
  const uint32_t line_at = ctx->line_offset;
  const uint32_t length_at = ctx->line_length_offset;
  const KeyDescriptor* key = ctx->key_table != nullptr && ctx->key_table->count != 0 ? &ctx->key_table->entries[0]
                                                                                   : nullptr;
  // The whole line is the key: its restore routine rebuilds the line.
  const bool restore_line = ctx->whole_record_key == 1 && key != nullptr && key->restore != nullptr;
  FillWalk w = start_walk(ctx, block);
  while (w.i < w.count) {
    const uint8_t* record = next_record(w);
    uint32_t length;
    std::memcpy(&length, record + length_at, 4);
    if (static_cast<uint64_t>(w.end - w.at) < length + separator_length) break;
    if (restore_line) {
      if (key->restore(ctx, w.at, record, length, key->order, key->extra) == -1) return failed(ctx, block, w);
    } else {
      std::memcpy(w.at, record + line_at, length);
    }
    if (separator_length != 0) std::memcpy(w.at + length, separator, separator_length);
    step(w, length + separator_length);
  }
  return finish(ctx, block, w);
}
