// Buffer hand-overs between the input and output sides and the sort.
//
// Routines:
//   kzr7itnm - a full input buffer goes to the input phase: it is marked
//              'i' (in use), its current position is reset to its data start
//              when the caller puts the records, and input_block_proc
//              (kzr1main or kzr1rton) takes its records. The buffer that
//              comes back is marked 'r' (ready to be filled again).
//   kzr7iblk - the next output buffer: marked 'i', filled by
//              output_block_proc (an in-core filler, kzr3ioot or the merge),
//              marked 'w' (ready to be written or taken). A record count of 0
//              means the output has ended.
// Each answers null when the routine it called failed (that routine has
// reported why). The end of input (kzr7ieod), which runs the sort's own end
// of input, is in sort_control.cpp, above every phase.
#include "engine/core/plugin_io/block_handover.h"

#include "engine/context/request_codes.h"
#include "engine/context/sort_context.h"

RunBlockDescriptor* kzr7itnm(SortContext* ctx, RunBlockDescriptor* block) {
  block->state = BLOCK_IN_USE;
  if (ctx->input_by_caller == 1) block->current = block->data_start;
  block->status = 0;
  RunBlockDescriptor* back = ctx->input_block_proc(ctx, block);
  if (back == nullptr || back->status == BLOCKSTAT_FAILED) return nullptr;
  back->state = BLOCK_READ;
  return back;
}

RunBlockDescriptor* kzr7iblk(SortContext* ctx, RunBlockDescriptor* block) {
  block->state = BLOCK_IN_USE;
  block->status = 0;
  RunBlockDescriptor* back = ctx->output_block_proc(ctx, block);
  if (back == nullptr || back->status == BLOCKSTAT_FAILED) return nullptr;
  back->state = BLOCK_WRITE;
  return back;
}
