// Output record movers with equal-key handling.
//
// When the output has to look at neighbouring records (duplicate
// suppression, summation, the output order check), the records leave the
// sort through one of these two movers instead of the plain ones:
//
//   kzr3woot   the record mover of the merge phase (move_output_record):
//              the merge hands it one winning SortRecord per call.
//   kzr3ioot   the output_block_proc of a sort that ended in memory: each
//              call fills one output block from the sorted slot pointers.
//   output_movers_prepare
//              once per run: checks that the routine slots the handling
//              calls are filled (summation is another module's; an empty
//              slot is refused, never called) and chooses the rebuild.
//
// Both hold one record back (SortContext.held_record) and compare it with
// the next one on the key images; the low 8 bytes (the first/last sequence
// key) are left out of that comparison when a first/last choice was given.
// Equal keys:
//   suppression (summation_mode 2)  the next record is dropped and counted;
//   summation (summation_mode 1)    sum_records folds the next record into
//                                   the held one (0), stops summation for
//                                   the rest of the request (1), or cannot
//                                   add without overflow and goes on (2);
//   then the first/last choice: 161 keeps the lower sequence number, 162
//   the higher; otherwise the held record stays.
// A held record whose key is higher than the next one's is an order fault
// (message 43, "kzr3woot"/"kzr3ioot" 90).
//
// Worked example (suppression, first_last 162, keys A A A B, sequence
// numbers 1 2 3 4): A1 is held; A2 equal, replaces it (higher number); A3
// equal, replaces it; B4 differs: A3 is written and B4 held; at the end B4
// is flushed. Output A3 B4, suppressed_by_suppress = 2.
//
// Text lines with formatted sums: before a held line is written its summed
// fields are rewritten by format_sums, which may make the line longer. The
// line is formatted exactly once (held_finished), the room is checked at
// its final length, and a held record that was finished but found no room
// is written first on the next call without a second comparison
// (held_ready), so nothing is summed or formatted twice.
//
// Room checks follow the output form (output_record.h): a record is
// written only when buffer end - current position is at least its room;
// otherwise the mover sets the block's end of data and answers 1 (kzr3woot)
// or returns the block it has filled (kzr3ioot).
#include "engine/core/output/output_movers.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "common/msg.h"
#include "common/msgnum.h"
#include "engine/context/request_codes.h"
#include "engine/context/sort_context.h"
#include "engine/context/sort_slot.h"
#include "engine/core/output/output_record.h"
#include "engine/keys/key_compare.h"

namespace {

constexpr int kLineOrderFault = 90;      // message 43 line of an output order fault
constexpr int kLineBadSumResult = 91;    // message 43 line of an answer sum_records never gives
constexpr int kLineNoHeldBuffer = 92;    // message 43 line of a run without a held-record buffer
constexpr uint32_t kSequenceBytes = 8;   // the first/last sequence key at the image's low end

enum StepResult { kConsumed, kDifferent, kFailed };

// Held record against the next record: -1 lower, 0 equal, 1 higher.
inline int compare_held(const SortContext* ctx, const uint8_t* next) {
  const uint32_t low = ctx->first_last_given == 1 ? kSequenceBytes : 0;
  const uint32_t length = ctx->key_image_length > low ? ctx->key_image_length - low : 0;
  return compare_key_images(ctx->held_record + low, next + low, length);
}

inline uint64_t sequence_of(const uint8_t* record) {
  uint64_t v;
  std::memcpy(&v, record, sizeof v);  // low 32 bits at 0, high at 4: one little-endian word
  return v;
}

inline void hold(SortContext* ctx, const uint8_t* record) {
  std::memcpy(ctx->held_record, record, ctx->sort_record_length);
  ctx->record_held = 1;
  ctx->held_finished = 0;
  ctx->held_ready = 0;
}

// First/last choice after an equal-key comparison: the next record takes
// the held one's place when its sequence number is lower (161) or higher
// (162).
inline void apply_first_last(SortContext* ctx, const uint8_t* next) {
  if (ctx->first_last_given != 1) return;
  const uint64_t held = sequence_of(ctx->held_record);
  const uint64_t other = sequence_of(next);
  if ((ctx->first_last == FIRSTLAST_FIRST && other < held) || (ctx->first_last == FIRSTLAST_LAST && other > held))
    hold(ctx, next);
}

// The equal-key step on the held record and `next` (keys equal).
StepResult equal_key_step(SortContext* ctx, uint8_t* next, const char* who) {
  switch (ctx->summation_mode) {
    case 2:
      ctx->suppressed_by_suppress += 1;
      apply_first_last(ctx, next);
      return kConsumed;
    case 1: {
      const int summed = ctx->sum_records(ctx, ctx->held_record, next);
      if (summed == 0) {
        ctx->suppressed_by_sum += 1;
        apply_first_last(ctx, next);
        return kConsumed;
      }
      if (summed == 1) {
        // Summation is over for the request; the held record keeps the
        // sums so far and is still formatted once when it is written.
        ctx->summation_mode = 0;
        ctx->sum_just_stopped = 1;
        return kDifferent;
      }
      if (summed == 2) return kDifferent;  // overflow, going on: both records are written
      if (summed != -1) msg_put(ctx, RC_LOGIC_ERROR, MSG_LOGIC_ERROR, MSGLEVEL_ERROR, who, kLineBadSumResult);
      return kFailed;
    }
    default:
      return kDifferent;  // order check only
  }
}

// Finishes the held record before it is written: formats its summed text
// fields once, while summation is on or has just stopped. 0, or -1 when
// format_sums failed (reported by it).
int finish_held(SortContext* ctx) {
  if (ctx->held_finished == 1) return 0;
  ctx->held_finished = 1;
  const bool just_stopped = ctx->sum_just_stopped == 1;
  ctx->sum_just_stopped = 0;
  if (ctx->format_held_sums != 1 || (ctx->summation_mode != 1 && !just_stopped)) return 0;
  const int formatted = ctx->format_sums(ctx, ctx->held_record);
  if (formatted == 1) ctx->summation_mode = 0;
  return formatted < 0 ? -1 : 0;
}

// Writes one SortRecord at the block's current position when it has room.
// 0 written, 1 no room (end of data := current position), -1 failed.
inline int place(SortContext* ctx, RunBlockDescriptor* block, const uint8_t* record) {
  const int64_t room = block->buffer_end - block->current;
  if (room < static_cast<int64_t>(ctx->output_room(ctx, record))) {
    block->data_end = block->current;
    return 1;
  }
  const int64_t written = ctx->output_rebuild(ctx, block->current, record);
  if (written < 0) return -1;
  block->current += written;
  block->record_count += 1;
  return 0;
}

inline bool plain_output(const SortContext* ctx) {
  return ctx->summation_mode == 0 && ctx->check_level_bit1 != 1;
}

// kzr3ioot's answer: the records placed, positions at the last one.
RunBlockDescriptor* deliver(SortContext* ctx, RunBlockDescriptor* block, uint64_t next, int32_t status) {
  block->data_end = block->current;
  block->status = status;
  ctx->output_position = next;
  return block;
}

void count_message(SortContext* ctx, int number, uint64_t count) {
  char text[24];
  std::snprintf(text, sizeof text, "%" PRIu64, count);
  msg_put(ctx, 0, number, MSGLEVEL_SUMMARY, text);
}

}  // namespace

int output_movers_prepare(SortContext* ctx) {
  const bool summing = ctx->summation_mode == 1;
  ctx->format_held_sums = summing && ctx->attributes.record_form == RECORD_FORM_TEXT &&
                                  ctx->whole_record_key != 1 && ctx->sum_format_given == 1
                              ? 1
                              : 0;
  if ((summing && ctx->sum_records == nullptr) || (ctx->format_held_sums == 1 && ctx->format_sums == nullptr)) {
    // Summation is not available in this build of the engine.
    msg_put(ctx, RC_NOT_SUPPORTED, MSG_NOT_SUPPORTED, MSGLEVEL_ERROR);
    return -1;
  }
  if (!plain_output(ctx) && ctx->held_record == nullptr) {
    msg_put(ctx, RC_LOGIC_ERROR, MSG_LOGIC_ERROR, MSGLEVEL_ERROR, "output_movers_prepare", kLineNoHeldBuffer);
    return -1;
  }
  if (output_rebuild_choose(ctx) != 0) return -1;
  ctx->movers_ready = 1;
  return 0;
}

int kzr3woot(SortContext* ctx, RunBlockDescriptor* block, uint8_t* record) {
  if (ctx->movers_ready != 1 && output_movers_prepare(ctx) != 0) return -1;

  // The end: flush the held record.
  if (ctx->output_ended == 1 || record == nullptr) {
    if (ctx->record_held != 1) return 0;
    if (finish_held(ctx) != 0) return -1;
    const int placed = place(ctx, block, ctx->held_record);
    if (placed != 0) return placed;
    ctx->record_held = 0;
    ctx->held_ready = 0;
    return 0;
  }

  // Nothing to compare (summation has stopped and no order check): write
  // what is held, then the record itself.
  if (plain_output(ctx)) {
    if (ctx->record_held == 1) {
      if (finish_held(ctx) != 0) return -1;
      const int placed = place(ctx, block, ctx->held_record);
      if (placed != 0) return placed;
      ctx->record_held = 0;
      ctx->held_ready = 0;
    }
    return place(ctx, block, record);
  }

  if (ctx->record_held != 1) {
    hold(ctx, record);
    return 0;
  }

  if (ctx->held_ready != 1) {
    // No room for the held record as it stands: write the block first,
    // before anything is compared or summed.
    if (block->buffer_end - block->current < static_cast<int64_t>(ctx->output_room(ctx, ctx->held_record))) {
      block->data_end = block->current;
      return 1;
    }
    const int order = compare_held(ctx, record);
    if (order > 0) {
      msg_put(ctx, RC_LOGIC_ERROR, MSG_LOGIC_ERROR, MSGLEVEL_ERROR, "kzr3woot", kLineOrderFault);
      return -1;
    }
    if (order == 0) {
      const StepResult step = equal_key_step(ctx, record, "kzr3woot");
      if (step == kFailed) return -1;
      if (step == kConsumed) return 0;
    }
    if (finish_held(ctx) != 0) return -1;
    ctx->held_ready = 1;  // decided: the held record goes out before `record`
  }
  // Room at the finished length; without it the same record comes again
  // and the held one is written first, as decided.
  const int placed = place(ctx, block, ctx->held_record);
  if (placed != 0) return placed;
  ctx->held_ready = 0;

  if (!plain_output(ctx)) {
    hold(ctx, record);
    return 0;
  }
  // Summation stopped here: from now on every record goes straight out.
  ctx->record_held = 0;
  return place(ctx, block, record);
}

RunBlockDescriptor* kzr3ioot(SortContext* ctx, RunBlockDescriptor* block) {
  block->record_count = 0;
  block->current = block->data_start;
  block->data_end = block->data_start;
  block->status = 0;
  if (ctx->output_ended == 1) {
    if (ctx->suppress_on == 1) count_message(ctx, msg_statistics(MSG_SUPPRESS_DROPS), ctx->suppressed_by_suppress);
    if (ctx->sum_on == 1) count_message(ctx, msg_statistics(MSG_SUM_DROPS), ctx->suppressed_by_sum);
    return block;
  }
  if (ctx->movers_ready != 1 && output_movers_prepare(ctx) != 0) {
    block->status = -1;
    return block;
  }

  uint64_t i = ctx->output_position;
  const uint64_t count = ctx->record_sequence;
  SortSlot* const* slots = ctx->slot_pointers;

  if (!plain_output(ctx)) {
    if (ctx->record_held != 1 && i < count) {
      hold(ctx, slots[i]->record);
      i += 1;
    }
    while (i < count) {
      uint8_t* next = slots[i]->record;
      if (ctx->held_ready != 1) {
        const int order = compare_held(ctx, next);
        if (order > 0) {
          msg_put(ctx, RC_LOGIC_ERROR, MSG_LOGIC_ERROR, MSGLEVEL_ERROR, "kzr3ioot", kLineOrderFault);
          return deliver(ctx, block, i, -1);
        }
        if (order == 0) {
          const StepResult step = equal_key_step(ctx, next, "kzr3ioot");
          if (step == kFailed) return deliver(ctx, block, i, -1);
          if (step == kConsumed) {
            i += 1;
            continue;
          }
          if (plain_output(ctx)) break;  // summation stopped: the rest goes out plainly
        }
        if (finish_held(ctx) != 0) return deliver(ctx, block, i, -1);
        if (plain_output(ctx)) break;  // formatting stopped summation
        ctx->held_ready = 1;
      }
      const int placed = place(ctx, block, ctx->held_record);
      if (placed != 0) return deliver(ctx, block, i, placed < 0 ? -1 : 0);
      hold(ctx, next);
      i += 1;
    }
  }

  // Plain output: the held record (finished once), then the slots as they are.
  if (ctx->record_held == 1) {
    if (finish_held(ctx) != 0) return deliver(ctx, block, i, -1);
    const int placed = place(ctx, block, ctx->held_record);
    if (placed != 0) return deliver(ctx, block, i, placed < 0 ? -1 : 0);
    ctx->record_held = 0;
    ctx->held_ready = 0;
  }
  while (i < count) {
    const int placed = place(ctx, block, slots[i]->record);
    if (placed != 0) return deliver(ctx, block, i, placed < 0 ? -1 : 0);
    i += 1;
  }
  ctx->output_ended = 1;
  return deliver(ctx, block, i, 0);
}
