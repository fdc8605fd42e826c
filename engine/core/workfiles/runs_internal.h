// Small helpers shared by the work-file layer, the run index and the merge
// of runs (work_files.cpp, work_blocks.cpp, run_index_*.cpp, index_phase.cpp,
// merge_*.cpp). Not used outside those files.
#pragma once

#include <cstdint>
#include <cstring>

#include "common/msg.h"
#include "common/msgnum.h"
#include "engine/context/run_index.h"
#include "engine/context/sort_context.h"
#include "engine/context/work_file.h"
#include "engine/core/helpers/outcome_barrier.h"

// Message 43 "Logical error occurred at Dravonix.(%s-%d)" with result 250
// at level 2, after the write-behind's barrier (a fault found while the
// output's write is under way comes after that write's after-step, as it
// would without helpers; nothing when the write ended the request);
// answers -1 so that callers can `return runs_logic_error(...)`.
inline int runs_logic_error(SortContext* ctx, const char* where, int code) {
  if (barrier_close(ctx) == 0) msg_put(ctx, RC_LOGIC_ERROR, MSG_LOGIC_ERROR, MSGLEVEL_ERROR, where, code);
  return -1;
}

// Unsigned 64-bit number as decimal text (the statistics texts take %s for
// 64-bit counts). `out` holds at least 21 bytes.
inline const char* runs_u64_text(uint64_t value, char* out) {
  char tmp[21];
  int n = 0;
  do {
    tmp[n++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  for (int i = 0; i < n; ++i) out[i] = tmp[n - 1 - i];
  out[n] = '\0';
  return out;
}

// A 64-bit count for a %d field of a statistics text: the value, or the
// largest int when it does not fit.
inline int runs_int_figure(uint64_t value) {
  return value > 0x7FFFFFFFu ? 0x7FFFFFFF : static_cast<int>(value);
}

// Bytes of a data block written whole: run_geometry.records_per_block sort records.
inline uint64_t runs_data_block_bytes(const SortContext* ctx) {
  return static_cast<uint64_t>(ctx->run_geometry.records_per_block) * ctx->sort_record_length;
}

// The on-disk entry at place i of an index block's data area.
inline RunIndexEntry* runs_entry_at(const SortContext* ctx, uint8_t* data, uint64_t i) {
  return reinterpret_cast<RunIndexEntry*>(data + i * ctx->index_entry_size);
}

// Copies one on-disk entry with its key.
inline void runs_copy_entry(const SortContext* ctx, RunIndexEntry* to, const RunIndexEntry* from) {
  std::memcpy(to, from, ctx->index_entry_size);
}

// The head of a link entry to an index block of `count` entries that has
// been placed in a work file (its work file and position set); the head's
// reserved fields become 0, the key is left to the caller.
inline void runs_set_link(const SortContext* ctx, RunIndexEntry* link, const RunBlockDescriptor* written,
                          uint32_t count) {
  std::memset(link, 0, sizeof(RunIndexEntry));
  link->work_file = written->work_file->number;
  link->position = written->position;
  link->kind = INDEX_LINK;
  link->where = INDEX_ON_DISK;
  link->count = count;
  link->disk_bytes = ctx->run_geometry.block_bytes;
}

// The work file whose creation number is `number`; null when there is none
// (0 names no file).
WorkFileEntry* runs_work_file_by_number(SortContext* ctx, uint32_t number);

// Checks an index entry that was read back from a work file before anything
// is done with it: the kind must be `kind`, its file must exist, its block
// must lie inside what was written to that file, and its counts must fit a
// block (data: 1..run_geometry.records_per_block records in at most the full data
// bytes, a multiple of the sort record length; link: 1..entries_per_block
// entries in a whole work block). On success the entry's file is stored in
// *file. false means the work file is inconsistent; the caller reports it.
bool runs_check_disk_entry(SortContext* ctx, const RunIndexEntry* entry, uint8_t kind, WorkFileEntry** file);

// Allocates the pool of work blocks (kzr7tmpp, and the fresh pool of the
// end of input): 0, or -1 after message 43 with `where` and 114.
int runs_allocate_work_pool(SortContext* ctx, const char* where);

// Sizes and carves the entry pool of the index sort (end of input): 0, or
// -1 after message 23 (too little memory) or 43 ("kzr2eodc" 111).
int runs_prepare_index_pool(SortContext* ctx);

// Places a block whose byte count is set at the end of the next usable
// work file (or, when it does not fit, of a further or a new one) and
// queues its write: 0, or -1 when the write failed or no file could be had.
int runs_place_and_queue(SortContext* ctx, RunBlockDescriptor* block);
// The same at the end of `file`, the next work file in turn already taken.
int runs_queue_in_file(SortContext* ctx, RunBlockDescriptor* block, WorkFileEntry* file);

// Appends a block to the end of the completion list.
void runs_completion_append(SortContext* ctx, RunBlockDescriptor* block);
