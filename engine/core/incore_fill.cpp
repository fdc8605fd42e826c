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
// reads are on their way at once.
#include "engine/core/storage_prep.h"

#include <cstring>

#include "engine/api/request_codes.h"
#include "engine/api/sort_context.h"

namespace {

constexpr uint64_t kPrefetchAhead = 16;  // records between a prefetch and its use
constexpr uint64_t kCacheLine = 64;
constexpr uint64_t kPrefetchLines = 4;   // at most this many lines of one record are asked for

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

inline RunBlockDescriptor* finish(SortContext* ctx, RunBlockDescriptor* block, uint8_t* at, uint64_t next,
                                  uint32_t placed) {
  block->record_count = placed;
  block->current = at;
  block->data_end = at;
  ctx->output_position = next;
  if (next >= ctx->record_sequence) ctx->output_ended = 1;
  return block;
}

inline RunBlockDescriptor* failed(SortContext* ctx, RunBlockDescriptor* block, uint8_t* at, uint64_t next,
                                  uint32_t placed) {
  block->record_count = placed;
  block->current = at;
  block->data_end = at;
  block->status = BLOCKSTAT_FAILED;
  ctx->output_position = next;
  return block;
}

}  // namespace

RunBlockDescriptor* fill_output_block_fixed(SortContext* ctx, RunBlockDescriptor* block) {
  if (output_already_ended(ctx, block)) return block;
  const KeyTable* table = ctx->key_table;
  const uint64_t length = ctx->output_record_length;
  const uint64_t count = ctx->record_sequence;
  SortSlot* const* slots = ctx->slot_pointers;
  uint8_t* at = block->data_start;
  uint8_t* const end = block->buffer_end;
  const uint64_t record_bytes = ctx->sort_record_length;
  uint64_t i = ctx->output_position;
  uint32_t placed = 0;
  for (uint64_t k = 0; k < kPrefetchAhead; k++) prefetch_slot(slots, i + k, count, record_bytes);
  while (i < count && static_cast<uint64_t>(end - at) >= length) {
    prefetch_slot(slots, i + kPrefetchAhead, count, record_bytes);
    if (!restore_all(ctx, table, at, slots[i]->record)) return failed(ctx, block, at, i, placed);
    at += length;
    i++;
    placed++;
  }
  return finish(ctx, block, at, i, placed);
}

RunBlockDescriptor* fill_output_block_variable(SortContext* ctx, RunBlockDescriptor* block) {
  if (output_already_ended(ctx, block)) return block;
  const KeyTable* table = ctx->key_table;
  const uint64_t room = uint64_t{ctx->output_record_length} + 4;
  const uint32_t word_at = ctx->line_offset;
  const uint64_t count = ctx->record_sequence;
  SortSlot* const* slots = ctx->slot_pointers;
  uint8_t* at = block->data_start;
  uint8_t* const end = block->buffer_end;
  const uint64_t record_bytes = ctx->sort_record_length;
  uint64_t i = ctx->output_position;
  uint32_t placed = 0;
  for (uint64_t k = 0; k < kPrefetchAhead; k++) prefetch_slot(slots, i + k, count, record_bytes);
  while (i < count && static_cast<uint64_t>(end - at) >= room) {
    prefetch_slot(slots, i + kPrefetchAhead, count, record_bytes);
    const uint8_t* record = slots[i]->record;
    uint32_t length;
    std::memcpy(&length, record + word_at, 4);
    if (!restore_all(ctx, table, at, record)) return failed(ctx, block, at, i, placed);
    at += uint64_t{length} + 4;
    i++;
    placed++;
  }
  return finish(ctx, block, at, i, placed);
}

RunBlockDescriptor* fill_output_block_other(SortContext* ctx, RunBlockDescriptor* block) {
  if (output_already_ended(ctx, block)) return block;
  const uint8_t* separator = ctx->attributes.separator;
  const uint64_t separator_length = ctx->attributes.separator_length;
  const uint32_t line_at = ctx->line_offset;
  const uint32_t length_at = ctx->line_length_offset;
  const bool whole_line = ctx->whole_record_key == 1;
  const KeyDescriptor* key = ctx->key_table != nullptr && ctx->key_table->count != 0 ? &ctx->key_table->entries[0]
                                                                                   : nullptr;
  const uint64_t count = ctx->record_sequence;
  SortSlot* const* slots = ctx->slot_pointers;
  uint8_t* at = block->data_start;
  uint8_t* const end = block->buffer_end;
  const uint64_t record_bytes = ctx->sort_record_length;
  uint64_t i = ctx->output_position;
  uint32_t placed = 0;
  for (uint64_t k = 0; k < kPrefetchAhead; k++) prefetch_slot(slots, i + k, count, record_bytes);
  while (i < count) {
    prefetch_slot(slots, i + kPrefetchAhead, count, record_bytes);
    const uint8_t* record = slots[i]->record;
    uint32_t length;
    std::memcpy(&length, record + length_at, 4);
    if (static_cast<uint64_t>(end - at) < length + separator_length) break;
    if (whole_line && key != nullptr && key->restore != nullptr) {
      if (key->restore(ctx, at, record, length, key->order, key->extra) == -1) return failed(ctx, block, at, i, placed);
    } else {
      std::memcpy(at, record + line_at, length);
    }
    if (separator_length != 0) std::memcpy(at + length, separator, separator_length);
    at += length + separator_length;
    i++;
    placed++;
  }
  return finish(ctx, block, at, i, placed);
}
