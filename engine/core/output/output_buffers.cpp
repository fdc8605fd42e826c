// Output buffers of the sort's output phase, for both ways the input can
// end: sorted in memory (kzr2eodc) or merged from work files (kzr23prg).
//
//   runs_prepare_output_buffers  each output group gets its file's I/O
//       block: a group with a selection, reconstruction or summation table
//       of its own, or (text) a line delimiter other than the record
//       separator, gets a buffer of its own of the output block size, taken
//       from sort-work memory; every other group writes the engine's output
//       block itself (the first free I/O buffer) through kzr3multiout. More
//       groups with buffers of their own than the sizing reserved
//       (extra_output_count) is an inconsistency (message 43, 115).
#include "engine/core/output/output_buffers.h"

#include <cstdint>

#include "common/pool.h"
#include "engine/context/sort_context.h"
#include "engine/core/output/output_write.h"
#include "engine/core/storage/storage_prep.h"
#include "engine/core/workfiles/runs_internal.h"

int runs_prepare_output_buffers(SortContext* ctx, const char* where) {
  uint32_t own = 0;
  RunBlockDescriptor* shared = ctx->free_blocks;
  for (FileGroup* group = ctx->output_group; group != nullptr; group = group->next) {
    if (!output_group_needs_own_block(ctx, group)) {
      if (group->file != nullptr) group->file->io_block = shared;
      group->write_block = kzr3multiout;
      continue;
    }
    if (++own > ctx->extra_output_count) return runs_logic_error(ctx, where, 115);
    uint64_t data = (static_cast<uint64_t>(ctx->block_size) + 7) & ~uint64_t{7};
    auto* area = static_cast<uint8_t*>(pool_alloc(ctx, POOL_SORT_WORK, sizeof(RunBlockDescriptor) + data));
    if (area == nullptr) return runs_logic_error(ctx, where, 115);
    auto* block = reinterpret_cast<RunBlockDescriptor*>(area);
    lay_out_block(block, area + sizeof(RunBlockDescriptor), ctx->block_size);
    block->output_group = group;
    if (group->file != nullptr) group->file->io_block = block;
  }
  return 0;
}

