// Buffer hand-overs between the input and output sides and the sort.
//
// Routines:
//   kzr7itnm - a full input buffer goes to the input phase: it is marked
//              'i' (in use), its current position is reset to its data start
//              when the caller puts the records, and input_block_proc
//              (kzr1main or kzr1rton) takes its records. The buffer that
//              comes back is marked 'r' (ready to be filled again).
//   kzr7ieod - end of input: the last input buffer goes back on the free
//              list, the sort's end of input runs (kzr2eodc: in-memory sort,
//              or the end of run generation and the run index), every free
//              buffer is turned into an output buffer of block_size data
//              bytes, and the first of them is answered.
//   kzr7iblk - the next output buffer: marked 'i', filled by
//              output_block_proc (an in-core filler, kzr3ioot or the merge),
//              marked 'w' (ready to be written or taken). A record count of 0
//              means the output has ended.
// Each answers null when the routine it called failed (that routine has
// reported why).
#include "engine/core/plugin_io/block_handover.h"

#include "common/msg.h"
#include "common/msgnum.h"
#include "engine/context/request_codes.h"
#include "engine/context/sort_context.h"
#include "engine/core/index_phase.h"


RunBlockDescriptor* kzr7itnm(SortContext* ctx, RunBlockDescriptor* block) {
  block->state = BLOCK_IN_USE;
  if (ctx->input_by_caller == 1) block->current = block->data_start;
  block->status = 0;
  RunBlockDescriptor* back = ctx->input_block_proc(ctx, block);
  if (back == nullptr || back->status == BLOCKSTAT_FAILED) return nullptr;
  back->state = BLOCK_READ;
  return back;
}

RunBlockDescriptor* kzr7ieod(SortContext* ctx, RunBlockDescriptor* block) {
  if (block != nullptr) {
    block->state = BLOCK_FREE;
    block->next = nullptr;
    RunBlockDescriptor** tail = &ctx->free_blocks;
    while (*tail != nullptr) tail = &(*tail)->next;
    *tail = block;
  }
  if (kzr2eodc(ctx) == -1) return nullptr;
  for (RunBlockDescriptor* b = ctx->free_blocks; b != nullptr; b = b->next) {
    b->buffer_end = b->data_start + ctx->block_size;
    b->state = BLOCK_FREE;
    b->io_state = BLOCK_FREE;
  }
  RunBlockDescriptor* first = ctx->free_blocks;
  if (first == nullptr) {
    msg_put(ctx, RC_LOGIC_ERROR, MSG_LOGIC_ERROR, MSGLEVEL_ERROR, "kzr7ieod", 1);
    return nullptr;
  }
  ctx->free_blocks = first->next;
  first->next = nullptr;
  first->current = first->data_start;
  first->data_end = first->data_start;
  return first;
}

RunBlockDescriptor* kzr7iblk(SortContext* ctx, RunBlockDescriptor* block) {
  block->state = BLOCK_IN_USE;
  block->status = 0;
  RunBlockDescriptor* back = ctx->output_block_proc(ctx, block);
  if (back == nullptr || back->status == BLOCKSTAT_FAILED) return nullptr;
  back->state = BLOCK_WRITE;
  return back;
}
