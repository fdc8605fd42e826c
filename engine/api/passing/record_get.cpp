// Records the caller takes from a sort.
//
// When a sort names no output file, the caller takes the sorted records
// through the get slot of DRVOFUNC once the input has ended (state 3), one
// record or one whole output buffer per call. Routines:
//
//   record_get           (drvoget) hands out the next record of the current
//                        output buffer (SortContext.output_block). When the
//                        buffer has none left, the output phase fills the
//                        next one (kzr7iblk); a buffer without records is
//                        the end of the data: +24 = 17, +16 = 0, state 5,
//                        result 1, and the get slot holds kzr5chkg again so
//                        that a later get is refused. Every record handed
//                        out adds 1 to DRVOREC +12 and to
//                        SortContext.output_count.
//   record_get_checked   (kzr5chkg) refuses a get that does not fit the
//                        request (message 19, result 102: not a sort, a
//                        failure already recorded, output to files, or not
//                        in state 3 or 4); then it is record_get.
//
// The per-record work is one routine for the record form and get bit,
// chosen at the first get (SortContext.get_caller_record):
//
//   one record   fixed: the record at the current position, output record
//                length bytes; variable: the data behind the 4-byte length
//                word, the word's value as the length; text: the line up to
//                and including its separator. The position moves past the
//                record once.
//   a buffer     the whole buffer from its data start to its end of data,
//                all its records counted at once; no copy is made.
//   Neither or both get bits, or another record form: message 19, result
//   102.
//
// A record or buffer handed out stays valid until the next get: the
// buffer it lies in is refilled only when its last record has been taken.
//
// Example (text, three lines "a\n", "b\n", "c\n" in one output buffer, one
// record per call): the gets answer "a\n" (2 bytes), "b\n", "c\n"; the
// fourth finds the buffer empty, the output phase answers a buffer without
// records, and the get answers 1 with +24 = 17.
#include <cstring>

#include "common/msg.h"
#include "common/msgnum.h"
#include "engine/api/passing/record_passing.h"
#include "engine/context/line_search.h"
#include "engine/context/request_codes.h"
#include "engine/context/sort_context.h"
#include "engine/core/plugin_io/block_handover.h"

namespace {

constexpr int kLineNoLineEnd = 91;   // message 43: a text output record without its separator
constexpr const char* kEntry = "drvoget";

int32_t failed(SortContext* ctx, DRVOREC* rec) {
  rec->result_code = ctx->header.result_code;
  return -1;
}

int32_t misuse(SortContext* ctx, DRVOREC* rec) {
  msg_put(ctx, RC_GET_MISUSE, MSG_GET_MISUSE, MSGLEVEL_ERROR);
  return failed(ctx, rec);
}

inline void took_one(SortContext* ctx, DRVOREC* rec, RunBlockDescriptor* block) {
  block->record_count -= 1;
  ctx->output_count += 1;
  rec->get_count += 1;
}

int32_t get_fixed_record(SortContext* ctx, DRVOREC* rec) {
  RunBlockDescriptor* block = ctx->output_block;
  rec->record = block->current;
  rec->record_length = ctx->output_record_length;
  block->current += ctx->output_record_length;
  took_one(ctx, rec, block);
  return 0;
}

int32_t get_variable_record(SortContext* ctx, DRVOREC* rec) {
  RunBlockDescriptor* block = ctx->output_block;
  uint32_t length;
  std::memcpy(&length, block->current, 4);
  rec->record = block->current + 4;
  rec->record_length = length;
  block->current += 4 + static_cast<uint64_t>(length);
  took_one(ctx, rec, block);
  return 0;
}

int32_t get_text_record(SortContext* ctx, DRVOREC* rec) {
  RunBlockDescriptor* block = ctx->output_block;
  const PluginAttributes* attr = &ctx->attributes;
  const uint32_t sl = attr->separator_length;
  const uint8_t* hit =
      line_search::find(block->current, block->data_end, attr->separator, sl, line_search::unit_of(attr));
  if (hit == nullptr) {
    msg_put(ctx, RC_LOGIC_ERROR, MSG_LOGIC_ERROR, MSGLEVEL_ERROR, kEntry, kLineNoLineEnd);
    return failed(ctx, rec);
  }
  const uint64_t length = static_cast<uint64_t>(hit - block->current) + sl;
  rec->record = block->current;
  rec->record_length = static_cast<uint32_t>(length);
  block->current += length;
  took_one(ctx, rec, block);
  return 0;
}

int32_t get_buffer(SortContext* ctx, DRVOREC* rec) {
  RunBlockDescriptor* block = ctx->output_block;
  rec->record = block->data_start;
  rec->record_length = static_cast<uint32_t>(block->data_end - block->data_start);
  rec->get_count += block->record_count;
  ctx->output_count += block->record_count;
  block->record_count = 0;
  return 0;
}

int32_t get_refused(SortContext* ctx, DRVOREC* rec) { return misuse(ctx, rec); }

CallerRecordFn choose_get(const SortContext* ctx) {
  const uint8_t bits = ctx->record_passing & (PASS_GET_RECORD | PASS_GET_BLOCK);
  const uint8_t form = ctx->attributes.record_form;
  if (form != RECORD_FORM_FIXED && form != RECORD_FORM_VARIABLE && form != RECORD_FORM_TEXT) return get_refused;
  if (bits == PASS_GET_BLOCK) return get_buffer;
  if (bits != PASS_GET_RECORD) return get_refused;
  if (form == RECORD_FORM_FIXED) return get_fixed_record;
  return form == RECORD_FORM_VARIABLE ? get_variable_record : get_text_record;
}

// A sort whose caller takes the records, with its input ended and an
// output buffer in hand.
inline bool giving_records(const SortContext* ctx) {
  return ctx->function == FUNC_SORT && ctx->output_by_caller == 1 &&
         (ctx->state == STATE_INPUT_ENDED || ctx->state == STATE_GETTING) && ctx->output_block != nullptr;
}

}  // namespace

int32_t record_get(DRVOREC* rec) {
  if (rec == nullptr) return -1;
  SortContext* ctx = passing_request(rec, RC_GET_MISUSE);
  if (ctx == nullptr) return -1;
  if (!giving_records(ctx)) return misuse(ctx, rec);
  rec->request_status = DRVO_REQUEST_RECORD;
  rec->record_length = 0;
  ctx->state = STATE_GETTING;

  RunBlockDescriptor* block = ctx->output_block;
  if (block->record_count == 0) {
    block = kzr7iblk(ctx, block);
    ctx->output_block = block;
    if (block == nullptr) {
      rec->sub_error_code = ctx->header.sub_error_code;
      return failed(ctx, rec);
    }
    if (block->record_count == 0) {
      rec->record = nullptr;
      rec->request_status = DRVO_REQUEST_END;
      ctx->state = STATE_COMPLETE;
      if (ctx->function_table != nullptr) ctx->function_table->get = kzr5chkg;
      return 1;
    }
    block->current = block->data_start;
  }
  CallerRecordFn get = ctx->get_caller_record;
  if (get == nullptr) get = ctx->get_caller_record = choose_get(ctx);
  return get(ctx, rec);
}

int32_t record_get_checked(DRVOREC* rec) {
  if (rec == nullptr) return -1;
  SortContext* ctx = passing_request(rec, RC_GET_MISUSE);
  if (ctx == nullptr) return -1;
  rec->request_status = DRVO_REQUEST_RECORD;
  rec->record_length = 0;
  if (ctx->function != FUNC_SORT || ctx->header.result_code != 0 || ctx->output_by_caller != 1 ||
      (ctx->state != STATE_INPUT_ENDED && ctx->state != STATE_GETTING))
    return misuse(ctx, rec);
  return record_get(rec);
}
