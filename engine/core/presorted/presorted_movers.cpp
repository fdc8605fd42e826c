// The record movers of the merge of pre-sorted inputs (move_output_record).
//
// Routines:
//   merge_move_fixed, merge_move_variable, merge_move_text
//       the plain movers: rebuild the chain's head record into the output
//       block, make it the current record (the old current node becomes
//       the free node) and take it off the chain.
//   kzr4outc
//       the plain mover with the output order check: the current record
//       must not be higher than the head (message 43, "kzr4outc" 90).
//   kzr4otcp
//       summation and duplicate suppression (and the order check with
//       them): the current record is held back and written only when a
//       record with another key comes, so it can absorb equal ones.
//
// Every mover is called only while the output block has room for one more
// record, and answers 1 when it has no room left after placing one (room =
// SortContext.merge_room_needed, the output record length, + 4 for
// variable records), so a block is delivered full and never overfilled.
// A call with no head (the chain is empty) ends the merge: the current
// record becomes null and the answer is 1, so the last block is delivered.
//
// Which record of an equal-key group survives under suppression or
// summation: the last in chain order (the held record is replaced by each
// newcomer), except with first/last 161 (keep the first), where the
// record with the lowest sequence number is kept aside in
// SortContext.merge_first_copy. With summation the survivor carries the
// sums (with a first/last choice the summation writes them into both
// records).
//
// Worked example (suppression, no first/last choice): inputs 0, 1 and 2
// each give one record with key K, then input 0 gives L. K(0) is held;
// K(1) equal: counted, K(1) held instead; K(2) likewise; L differs: K(2) is
// written and L held; at the end L is written. Output K(2) L, two records
// suppressed.
//
// Text lines with formatted sums: the line written is formatted (format_sums)
// exactly once, just before it is rebuilt; the room for it was checked at
// the longest output record, which a formatted line never exceeds.
#include <cstring>

#include "common/msg.h"
#include "common/msgnum.h"
#include "engine/context/request_codes.h"
#include "engine/context/sort_context.h"
#include "engine/core/output/output_record.h"
#include "engine/core/presorted/presorted_merge.h"
#include "engine/keys/key_compare.h"

namespace {

constexpr int kLineOrderFault = 90;    // message 43 line: a lower key after a higher one
constexpr int kLineBadSumResult = 91;  // message 43 line: an answer sum_records never gives
constexpr uint32_t kSequenceBytes = 8; // the first/last sequence key at the image's low end

inline MergeNode* node_of(uint8_t* record) { return reinterpret_cast<MergeNode*>(record - sizeof(MergeNode)); }

inline uint64_t sequence_of(const MergeNode* node) {
  uint64_t v;
  std::memcpy(&v, node->record, sizeof v);  // low 32 bits at 0, high at 4: one little-endian word
  return v;
}

// The node moves: the old current node becomes the free node, the head the
// current record, and the head leaves the chain.
inline void advance(SortContext* ctx, MergeNode* head) {
  ctx->merge_free = ctx->merge_current;
  ctx->merge_current = head;
  merge_chain_take_head(ctx);
}

inline int room_answer(const SortContext* ctx, const RunBlockDescriptor* block) {
  return block->buffer_end - block->current < static_cast<int64_t>(ctx->merge_room_needed) ? 1 : 0;
}

template <int64_t (*Rebuild)(SortContext*, uint8_t*, const uint8_t*)>
inline int place(SortContext* ctx, RunBlockDescriptor* block, const uint8_t* record) {
  const int64_t written = Rebuild(ctx, block->current, record);
  if (written < 0) return -1;
  block->current += written;
  block->record_count += 1;
  return 0;
}

inline int64_t rebuild_by_slot(SortContext* ctx, uint8_t* out, const uint8_t* record) {
  return ctx->output_rebuild(ctx, out, record);
}

template <int64_t (*Rebuild)(SortContext*, uint8_t*, const uint8_t*)>
int move_plain(SortContext* ctx, RunBlockDescriptor* block, uint8_t* head) {
  if (head == nullptr) {
    ctx->merge_current = nullptr;
    return 1;
  }
  if (place<Rebuild>(ctx, block, head) != 0) return -1;
  advance(ctx, node_of(head));
  return room_answer(ctx, block);
}

// Reference record against the head: -1 lower, 0 equal, 1 higher. With a
// first/last choice the sequence key is left out.
inline int compare_keys(const SortContext* ctx, const MergeNode* a, const MergeNode* b) {
  const uint32_t low = ctx->first_last_given == 1 ? kSequenceBytes : 0;
  const uint32_t length = ctx->key_image_length > low ? ctx->key_image_length - low : 0;
  return compare_key_images(a->record + low, b->record + low, length);
}

// The summed fields of a text line about to be written, formatted once:
// while summation is on, or when it stopped at this very record.
int format_written(SortContext* ctx, uint8_t* record) {
  const bool just_stopped = ctx->merge_sum_stopped == 1;
  ctx->merge_sum_stopped = 0;
  if (ctx->merge_format_sums != 1 || (ctx->summation_mode != SUMMODE_SUM && !just_stopped)) return 0;
  const int formatted = ctx->format_sums(ctx, record);
  if (formatted == 1) ctx->summation_mode = SUMMODE_NONE;
  return formatted < 0 ? -1 : 0;
}

// With first/last 161: the head replaces the kept first record when it came
// earlier.
inline void keep_earliest(SortContext* ctx, MergeNode* head) {
  MergeNode* first = ctx->merge_first_copy;
  if (ctx->first_last != FIRSTLAST_FIRST || first == nullptr) return;
  if (sequence_of(head) < sequence_of(first)) {
    std::memcpy(first, head, merge_node_stride(ctx));
    ctx->merge_first_in_use = 1;
  }
}

}  // namespace

int merge_move_fixed(SortContext* ctx, RunBlockDescriptor* block, uint8_t* head) {
  return move_plain<output_rebuild_keys>(ctx, block, head);
}

int merge_move_variable(SortContext* ctx, RunBlockDescriptor* block, uint8_t* head) {
  return move_plain<output_rebuild_variable>(ctx, block, head);
}

int merge_move_text(SortContext* ctx, RunBlockDescriptor* block, uint8_t* head) {
  return move_plain<rebuild_by_slot>(ctx, block, head);
}

int kzr4outc(SortContext* ctx, RunBlockDescriptor* block, uint8_t* head) {
  if (head != nullptr && ctx->check_level_bit1 == 1 && ctx->merge_current != nullptr &&
      compare_key_images(ctx->merge_current->record, head, ctx->key_image_length) > 0) {
    msg_put(ctx, RC_LOGIC_ERROR, MSG_LOGIC_ERROR, MSGLEVEL_ERROR, "kzr4outc", kLineOrderFault);
    return -1;
  }
  return move_plain<rebuild_by_slot>(ctx, block, head);
}

int kzr4otcp(SortContext* ctx, RunBlockDescriptor* block, uint8_t* head) {
  MergeNode* current = ctx->merge_current;
  MergeNode* first = ctx->merge_first_copy;

  // The merge is over: the held record (or the kept first one) goes out.
  if (head == nullptr) {
    MergeNode* last = current;
    if (ctx->merge_first_in_use == 1) {
      last = first;
      ctx->merge_first_in_use = 0;
    }
    if (last != nullptr) {
      if (format_written(ctx, last->record) != 0) return -1;
      if (place<rebuild_by_slot>(ctx, block, last->record) != 0) return -1;
    }
    ctx->merge_current = nullptr;
    return 1;
  }

  MergeNode* next = node_of(head);
  if (ctx->summation_mode != SUMMODE_NONE || ctx->check_level_bit1 == 1) {
    if (ctx->first_last == FIRSTLAST_FIRST && first != nullptr && ctx->record_held == 0) {
      std::memcpy(first, current, merge_node_stride(ctx));
      ctx->merge_first_in_use = 1;
      ctx->record_held = 1;
    }
    const MergeNode* reference = ctx->first_last == FIRSTLAST_FIRST && first != nullptr ? first : current;
    const int order = compare_keys(ctx, reference, next);
    if (order > 0) {
      msg_put(ctx, RC_LOGIC_ERROR, MSG_LOGIC_ERROR, MSGLEVEL_ERROR, "kzr4otcp", kLineOrderFault);
      return -1;
    }
    if (order == 0) {
      if (ctx->summation_mode == SUMMODE_SUPPRESS) {
        keep_earliest(ctx, next);
        ctx->suppressed_by_suppress += 1;
        advance(ctx, next);
        return 0;
      }
      if (ctx->summation_mode == SUMMODE_SUM) {
        const bool keep_first = ctx->first_last == FIRSTLAST_FIRST && first != nullptr;
        const int summed = keep_first ? ctx->sum_records(ctx, first->record, next->record)
                                       : ctx->sum_records(ctx, next->record, current->record);
        if (summed == -1) return -1;
        if (summed == 0) {
          keep_earliest(ctx, next);
          ctx->suppressed_by_sum += 1;
          advance(ctx, next);
          return 0;
        }
        if (summed == 1) {
          // Summation is over for the request; what is held keeps the sums
          // so far and is formatted once more when it is written.
          ctx->summation_mode = SUMMODE_NONE;
          ctx->merge_sum_stopped = 1;
        } else if (summed != 2) {
          msg_put(ctx, RC_LOGIC_ERROR, MSG_LOGIC_ERROR, MSGLEVEL_ERROR, "kzr4otcp", kLineBadSumResult);
          return -1;
        }
      }
    }
  }

  // Write the held record (or the kept first one); the head becomes the
  // held record.
  if (ctx->merge_first_in_use != 1) {
    advance(ctx, next);
    if (format_written(ctx, current->record) != 0) return -1;
    if (place<rebuild_by_slot>(ctx, block, current->record) != 0) return -1;
  } else {
    if (format_written(ctx, first->record) != 0) return -1;
    if (place<rebuild_by_slot>(ctx, block, first->record) != 0) return -1;
    ctx->record_held = 0;
    ctx->merge_first_in_use = 0;
    advance(ctx, next);
  }
  return room_answer(ctx, block);
}
