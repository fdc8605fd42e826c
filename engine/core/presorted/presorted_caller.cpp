// The drivers of a merge whose input records the caller gives through
// drvomrge (DRVOREC record / record_length, request 16 a record of the
// input the merge asked for, 17 the end of that input).
//
// Routines:
//   merge_check_given_record - the checks every given record passes before
//              it is placed in a block: an address, and a length that fits
//              the record length (fixed: exactly it; variable and text: not
//              above it), so that a block sized for the longest record can
//              never be overrun.
//   kzr5iorf - output into files. The given records of one input fill that
//              input's block; while a record of the longest length still
//              fits, the call returns at once and the same input is asked
//              again. A full block, or the end of the input, goes to the
//              merge steps, which run until the merge wants a record of some
//              input: DRVOREC merge_status ' ' and merge_input tell the
//              caller which. Delivered output blocks are written to every
//              output group; at the end merge_status is '!' and the outputs
//              are flushed and closed.
//   kzr5iorr - the caller also takes the output: every input block holds
//              one record and the output block one record, so each call
//              gives at most one record and hands out at most one
//              (merged_record / merged_length).
//
// Records are placed as the input blocks of files hold them: fixed records
// back to back, variable records as a 4-byte length word and the data
// padded to a multiple of 4, text lines as given (each must end with the
// record separator: message 86, result 117).
//
// Example (kzr5iorf, two inputs, records of input 0 fit two to a block):
// the caller gives a0 (asked again), a1 (block full: the merge primes input
// 0 and asks for input 1), b0, then 17 for input 1 (input 1 primed; the
// merge writes what it can and asks for input 0 again once a0, a1 are
// used), 17 for input 0: the merge drains, writes the last block and
// answers 1 with merge_status '!'.
#include <cstring>

#include "common/msg.h"
#include "common/msgnum.h"
#include "engine/context/request_codes.h"
#include "engine/context/sort_context.h"
#include "engine/core/presorted/presorted_internal.h"
#include "engine/core/presorted/presorted_merge.h"

namespace {


inline uint64_t pad4(uint64_t n) { return (n + 3) & ~uint64_t{3}; }

int refuse_request(SortContext* ctx) {
  msg_put(ctx, RC_MERGE_MISUSE, MSG_MERGE_MISUSE, MSGLEVEL_ERROR);
  return -1;
}

// Room a block must still have for one more given record of the longest
// length, as it lies in the block.
uint64_t room_for_one(const SortContext* ctx) {
  const uint64_t r = ctx->record_length;
  return ctx->attributes.record_form == RECORD_FORM_VARIABLE ? pad4(r) + 4 : r;
}

// Places the given record at the block's current position and advances it.
// 0, or -1 after message 86 (a text record without its separator).
int append_record(SortContext* ctx, RunBlockDescriptor* block, const DRVOREC* rec) {
  const auto* data = static_cast<const uint8_t*>(rec->record);
  const uint32_t length = rec->record_length;
  switch (ctx->attributes.record_form) {
    case RECORD_FORM_TEXT: {
      const uint32_t sl = ctx->attributes.separator_length;
      const uint8_t* sep = ctx->attributes.separator;
      if (sl == 0 || sep == nullptr || length < sl || std::memcmp(data + length - sl, sep, sl) != 0) {
        msg_put(ctx, RC_NO_LINE_SEPARATOR, MSG_NO_LINE_SEPARATOR, MSGLEVEL_ERROR, "drvomrge");
        return -1;
      }
      std::memcpy(block->current, data, length);
      block->current += length;
      return 0;
    }
    case RECORD_FORM_VARIABLE:
      std::memcpy(block->current, &length, 4);
      if (length != 0) std::memcpy(block->current + 4, data, length);
      std::memset(block->current + 4 + length, 0, pad4(length) - length);
      block->current += 4 + pad4(length);
      return 0;
    default:
      std::memcpy(block->current, data, length);
      block->current += length;
      return 0;
  }
}

// The block a given record of the wanted input goes into: that input's own
// block (when the merge names it) or a free one.
RunBlockDescriptor* block_for_input(SortContext* ctx, const char* who) {
  MergeControl* mc = ctx->merge_slots;
  RunBlockDescriptor* block = mc->refill_block;
  if (block != nullptr) {
    block->current = block->data_start;
    block->data_end = block->data_start;
    block->record_count = 0;
    block->input_ended = 0;
  } else {
    block = merge_take_free_block(ctx);
  }
  if (block == nullptr) {
    msg_put(ctx, RC_LOGIC_ERROR, MSG_LOGIC_ERROR, MSGLEVEL_ERROR, who, kMergeLineNoFreeBlock);
    return nullptr;
  }
  block->input_number = mc->input_number;
  return block;
}

// The input a given record belongs to: the one the merge asked for.
inline uint32_t wanted_input(const SortContext* ctx) { return ctx->merge_slots->input_number; }

// A filled block goes to the merge: its records from the data start.
void close_input_block(SortContext* ctx, RunBlockDescriptor* block) {
  block->data_end = block->current;
  block->current = block->data_start;
  ctx->input_count += block->record_count;
}

}  // namespace

int merge_check_given_record(SortContext* ctx, const DRVOREC* rec) {
  if (rec->record == nullptr) {
    msg_put(ctx, RC_NO_RECORD_ADDRESS, MSG_NO_RECORD_ADDRESS, MSGLEVEL_ERROR, "drvomrge");
    return -1;
  }
  const bool fixed = ctx->attributes.record_form == RECORD_FORM_FIXED;
  if ((fixed && rec->record_length != ctx->record_length) || (!fixed && rec->record_length > ctx->record_length)) {
    msg_put(ctx, RC_BAD_RECORD_LENGTH, MSG_CALL_RECORD_LENGTH, MSGLEVEL_ERROR, "drvomrge");
    return -1;
  }
  return 0;
}

int kzr5iorf(SortContext* ctx) {
  MergeControl* mc = ctx->merge_slots;
  DRVOREC* rec = ctx->request;
  const uint8_t request = rec->request_status;
  if (request != DRVO_REQUEST_RECORD && request != DRVO_REQUEST_END) return refuse_request(ctx);

  if (request == DRVO_REQUEST_END) {
    RunBlockDescriptor* block = mc->input_block;
    if (block != nullptr) {
      close_input_block(ctx, block);
      block->input_ended = 1;
    }
  } else {
    if (merge_check_given_record(ctx, rec) != 0) return -1;
    RunBlockDescriptor* block = mc->input_block;
    if (block == nullptr) {
      block = block_for_input(ctx, "kzr5iorf");
      if (block == nullptr) return -1;
      mc->input_block = block;
    }
    if (append_record(ctx, block, rec) != 0) return -1;
    block->record_count += 1;
    rec->put_count += 1;
    if (ctx->input_slots != nullptr) ctx->input_slots[wanted_input(ctx)] += 1;
    if (block->buffer_end - block->current >= static_cast<int64_t>(room_for_one(ctx))) {
      rec->merged_record = nullptr;
      rec->merged_length = 0;
      return 0;  // the same input is asked again
    }
    close_input_block(ctx, block);
  }

  for (;;) {
    mc->output_given_back = mc->output_delivered;
    if (ctx->merge_step_proc(ctx) != 0) return -1;
    RunBlockDescriptor* out = mc->output_delivered;
    if (out != nullptr) {
      if (out->record_count == 0) {
        if (mc->input_wanted == 1) {
          msg_put(ctx, RC_LOGIC_ERROR, MSG_LOGIC_ERROR, MSGLEVEL_ERROR, "kzr5iorf", kMergeLineEmptyTooSoon);
          return -1;
        }
        rec->merge_status = DRVO_MERGE_WANTS_NOTHING;
        rec->merged_record = nullptr;
        rec->merged_length = 0;
        return merge_finish_files(ctx, out);
      }
      if (merge_write_delivered(ctx, out) != 0) return -1;
    }
    if (mc->input_wanted != 1) continue;
    mc->input_block = nullptr;
    const RunBlockDescriptor* own = mc->refill_block;
    if (own == nullptr || own->input_ended != 1) {
      rec->merge_status = DRVO_MERGE_WANTS_RECORD;
      rec->merge_input = static_cast<uint16_t>(mc->input_number);
      rec->merged_record = nullptr;
      rec->merged_length = 0;
      return 0;
    }
    // That input has ended: the merge learns it at the next step.
  }
}

int kzr5iorr(SortContext* ctx) {
  MergeControl* mc = ctx->merge_slots;
  DRVOREC* rec = ctx->request;
  if (rec->merge_status == DRVO_MERGE_WANTS_RECORD) {
    const uint8_t request = rec->request_status;
    if (request == DRVO_REQUEST_END) {
      mc->input_block = nullptr;
    } else if (request == DRVO_REQUEST_RECORD) {
      if (merge_check_given_record(ctx, rec) != 0) return -1;
      RunBlockDescriptor* block = block_for_input(ctx, "kzr5iorr");
      if (block == nullptr) return -1;
      if (append_record(ctx, block, rec) != 0) return -1;
      block->record_count = 1;
      block->data_end = block->current;
      block->current = block->data_start;
      rec->put_count += 1;
      ctx->input_count += 1;
      if (ctx->input_slots != nullptr) ctx->input_slots[wanted_input(ctx)] += 1;
      mc->input_block = block;
    } else {
      return refuse_request(ctx);
    }
  }

  mc->output_given_back = mc->output_delivered;
  if (ctx->merge_step_proc(ctx) != 0) return -1;
  RunBlockDescriptor* out = mc->output_delivered;
  if (out != nullptr && out->record_count != 0) {
    if (ctx->attributes.record_form == RECORD_FORM_VARIABLE) {
      uint32_t word;
      std::memcpy(&word, out->data_start, 4);
      rec->merged_record = out->data_start + 4;
      rec->merged_length = word;
    } else {
      rec->merged_record = out->data_start;
      rec->merged_length = static_cast<uint32_t>(out->data_end - out->data_start);
    }
    rec->get_count += 1;
    ctx->output_count += 1;
  } else if (out != nullptr) {
    if (mc->input_wanted == 1) {
      msg_put(ctx, RC_LOGIC_ERROR, MSG_LOGIC_ERROR, MSGLEVEL_ERROR, "kzr5iorr", kMergeLineEmptyTooSoon);
      return -1;
    }
    rec->merged_record = nullptr;
    rec->merged_length = 0;
    rec->merge_status = DRVO_MERGE_WANTS_NOTHING;
    ctx->state = STATE_COMPLETE;
    merge_report_end_time(ctx);
    return 1;
  } else {
    rec->merged_record = nullptr;
    rec->merged_length = 0;
  }
  if (mc->input_wanted == 1) {
    rec->merge_status = DRVO_MERGE_WANTS_RECORD;
    rec->merge_input = static_cast<uint16_t>(mc->input_number);
  } else {
    rec->merge_status = DRVO_MERGE_WANTS_NOTHING;
  }
  return 0;
}
