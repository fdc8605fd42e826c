// The plain record movers of the merge of runs.
//
//   move_record_fixed     fixed records: every KeyDescriptor's restorer
//                         rebuilds the record (output_rebuild_keys); it
//                         occupies the output record length.
//   move_record_variable  variable records: the same, with room for the
//                         length word; the record occupies 4 + its length.
//   move_record_other     text: the line and the record separator (or the
//                         line restored from a whole-line key), through the
//                         rebuild chosen once per run (output_rebuild).
// The merge passes the winning record; each mover checks the room first,
// so a record that does not fit is never half written.
#include "engine/core/merge/merge_movers.h"

#include <cstdint>

#include "engine/context/sort_context.h"
#include "engine/core/output/output_record.h"

namespace {

inline bool no_room(RunBlockDescriptor* block, uint64_t needed) {
  if (block->buffer_end - block->current >= static_cast<int64_t>(needed)) return false;
  block->data_end = block->current;
  return true;
}

inline int placed(RunBlockDescriptor* block, int64_t bytes) {
  if (bytes < 0) return -1;
  block->current += bytes;
  ++block->record_count;
  return 0;
}

}  // namespace

int move_record_fixed(SortContext* ctx, RunBlockDescriptor* block, uint8_t* record) {
  if (record == nullptr) return 0;
  if (no_room(block, ctx->output_record_length)) return 1;
  return placed(block, output_rebuild_keys(ctx, block->current, record));
}

int move_record_variable(SortContext* ctx, RunBlockDescriptor* block, uint8_t* record) {
  if (record == nullptr) return 0;
  if (no_room(block, static_cast<uint64_t>(ctx->output_record_length) + 4)) return 1;
  return placed(block, output_rebuild_variable(ctx, block->current, record));
}

int move_record_other(SortContext* ctx, RunBlockDescriptor* block, uint8_t* record) {
  if (record == nullptr) return 0;
  if (no_room(block, output_room_text(ctx, record))) return 1;
  return placed(block, ctx->output_rebuild(ctx, block->current, record));
}
