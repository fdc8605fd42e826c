// Records the caller puts into a sort.
//
// When a sort names no input file, the caller puts its records through the
// put slot of DRVOFUNC, one call per record or per block of records, and
// ends the input with a call whose request byte is 17. Routines:
//
//   record_put           (drvoput) copies the record or block into the
//                        current input buffer (SortContext.input_block);
//                        when the next record does not fit, the buffer
//                        goes to the sort's input phase (kzr7itnm) and a
//                        fresh one comes back. Every record accepted adds 1
//                        to the buffer's record count, to
//                        SortContext.input_count and to DRVOREC +8. At the
//                        end of the input the last buffer goes over if it
//                        holds records, the sort's end of input runs
//                        (kzr7ieod), and either the caller takes the records
//                        (state 3) or the output control writes them to the
//                        files (kzr5octl, state 5); the put slot then holds
//                        kzr5chkp again, so a later put is refused.
//                        A text request whose separator is not known yet
//                        (the extended records name none) learns it from
//                        the first record put, through either entry.
//   record_put_checked   (kzr5chkp) refuses a put that does not fit the
//                        request (message 18, result 101: wrong request
//                        byte, not a sort, a failure already recorded, input
//                        from files, or not in state 1 or 2; message 21,
//                        result 110: no record address or length), finds the
//                        record separator in the first text record when it
//                        is not known yet, and refuses a text record with a
//                        separator inside (message 22, result 111) or
//                        without one at its end (message 18); then it is
//                        record_put.
//
// The per-record work is one routine for the record form and put bit,
// chosen at the first put (SortContext.put_caller_record):
//
//   one record   fixed: the length must be the record length; variable: at
//                most the record length, stored as a 4-byte length word and
//                the data padded to a multiple of 4; text: at most the
//                record length and ending with the separator (message 86,
//                result 117, when it does not).
//   a block      fixed: a whole number of records, copied as many at a time
//                as the buffer holds; variable: length word and data after
//                each other, unpadded (a word that promises more bytes than
//                remain is a length error); text: lines, the last one ending
//                with the separator too.
//   Length errors are message 22 naming "drvoput", result 111; records of
//   a block copied before the error stay in the sort. Neither or both put
//   bits: message 43 with "drvoput" and 80, result 250.
//
// Example (fixed 4-byte records, an input buffer of 8 bytes, one record per
// call): "aaaa" and "bbbb" fill the buffer; "cccc" finds it full, so the
// buffer (2 records) goes to the input phase and "cccc" starts the next
// one; the end-of-data put hands over that buffer (1 record) and runs the
// end of input.
//
// UTF-16 text (code sets 240, 242) is searched for separators in 2-byte
// units at even offsets (line_search.h). A call in any state other than
// putting is refused with message 18 by both entries, so that a put after
// the end of the input never writes into a buffer the output now owns.
#include <cstring>

#include "common/linesep.h"
#include "common/msg.h"
#include "common/msgnum.h"
#include "engine/api/passing/record_passing.h"
#include "engine/context/line_search.h"
#include "engine/context/request_codes.h"
#include "engine/context/sort_context.h"
#include "engine/core/input/text_field_check.h"
#include "engine/core/plugin_io/block_handover.h"
#include "engine/core/sort_control.h"

namespace {

constexpr int kLineNoPutBit = 80;      // message 43: neither or both put bits
constexpr const char* kEntry = "drvoput";

inline uint64_t pad4(uint64_t n) { return (n + 3) & ~uint64_t{3}; }

inline uint32_t load_u32(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

// A reported failure: the request's first result code goes to the caller.
int32_t failed(SortContext* ctx, DRVOREC* rec) {
  rec->result_code = ctx->header.result_code;
  return -1;
}

// A failed run phase also passes on the plug-in's detail code.
int32_t run_failed(SortContext* ctx, DRVOREC* rec) {
  rec->sub_error_code = ctx->header.sub_error_code;
  return failed(ctx, rec);
}

int32_t misuse(SortContext* ctx, DRVOREC* rec) {
  msg_put(ctx, RC_PUT_MISUSE, MSG_PUT_MISUSE, MSGLEVEL_ERROR);
  return failed(ctx, rec);
}

int32_t bad_length(SortContext* ctx, DRVOREC* rec) {
  msg_put(ctx, RC_BAD_RECORD_LENGTH, MSG_CALL_RECORD_LENGTH, MSGLEVEL_ERROR, kEntry);
  return failed(ctx, rec);
}

int32_t no_separator(SortContext* ctx, DRVOREC* rec) {
  msg_put(ctx, RC_NO_LINE_SEPARATOR, MSG_NO_LINE_SEPARATOR, MSGLEVEL_ERROR, kEntry);
  return failed(ctx, rec);
}

// The current input buffer goes to the input phase with its data so far;
// the buffer to fill next becomes SortContext.input_block. false after a
// reported failure (the input block is then null).
bool hand_over(SortContext* ctx) {
  RunBlockDescriptor* block = ctx->input_block;
  FileControlBlock* file = block->input_file;
  block->data_end = block->current;
  RunBlockDescriptor* next = kzr7itnm(ctx, block);
  ctx->input_block = next;
  if (next == nullptr) return false;
  next->record_count = 0;
  next->current = next->data_start;
  next->input_file = file;  // the selection numbers the records by their input
  return true;
}

// The input buffer with room for `bytes` more, handing the full one over
// first; null after a reported failure.
inline RunBlockDescriptor* buffer_with_room(SortContext* ctx, uint64_t bytes) {
  RunBlockDescriptor* block = ctx->input_block;
  if (static_cast<uint64_t>(block->buffer_end - block->current) >= bytes) return block;
  return hand_over(ctx) ? ctx->input_block : nullptr;
}

inline void count_records(SortContext* ctx, DRVOREC* rec, RunBlockDescriptor* block, uint32_t n) {
  block->record_count += n;
  ctx->input_count += n;
  rec->put_count += n;
}

inline const uint8_t* record_of(const DRVOREC* rec) { return static_cast<const uint8_t*>(rec->record); }

// One record into the input buffer, handing a full one over first: the
// copy bytes at data, the buffer advanced by step (copy, or the copy padded
// to 4). 0, or -1 after a reported failure.
inline int32_t store_record(SortContext* ctx, DRVOREC* rec, const uint8_t* data, uint64_t copy, uint64_t step) {
  RunBlockDescriptor* block = buffer_with_room(ctx, step);
  if (block == nullptr) return failed(ctx, rec);
  std::memcpy(block->current, data, copy);
  block->current += step;
  count_records(ctx, rec, block, 1);
  return 0;
}

// Whether the last separator-length bytes of data[0 .. length) are the
// record separator.
inline bool ends_with_separator(const PluginAttributes* attr, const uint8_t* data, uint64_t length) {
  const uint32_t sl = attr->separator_length;
  return sl != 0 && attr->separator != nullptr && length >= sl &&
         std::memcmp(data + length - sl, attr->separator, sl) == 0;
}

// --- One record per call ----------------------------------------------------

int32_t put_fixed_record(SortContext* ctx, DRVOREC* rec) {
  const uint32_t length = rec->record_length;
  if (length != ctx->record_length || length == 0) return bad_length(ctx, rec);
  return store_record(ctx, rec, record_of(rec), length, length);
}

int32_t put_variable_record(SortContext* ctx, DRVOREC* rec) {
  const uint32_t length = rec->record_length;
  if (length > ctx->record_length) return bad_length(ctx, rec);
  const uint64_t step = pad4(length) + 4;
  RunBlockDescriptor* block = buffer_with_room(ctx, step);
  if (block == nullptr) return failed(ctx, rec);
  std::memcpy(block->current, &length, 4);
  if (length != 0) std::memcpy(block->current + 4, record_of(rec), length);
  block->current += step;
  count_records(ctx, rec, block, 1);
  return 0;
}

int32_t put_text_record(SortContext* ctx, DRVOREC* rec) {
  const uint32_t length = rec->record_length;
  if (length > ctx->record_length) return bad_length(ctx, rec);
  if (!ends_with_separator(&ctx->attributes, record_of(rec), length)) return no_separator(ctx, rec);
  return store_record(ctx, rec, record_of(rec), length, length);
}

// --- A block of records per call ------------------------------------------------

int32_t put_fixed_block(SortContext* ctx, DRVOREC* rec) {
  const uint64_t rl = ctx->record_length;
  const uint64_t length = rec->record_length;
  if (rl == 0 || length % rl != 0) return bad_length(ctx, rec);
  const uint8_t* from = record_of(rec);
  uint64_t left = length / rl;
  while (left > 0) {
    RunBlockDescriptor* block = buffer_with_room(ctx, rl);
    if (block == nullptr) return failed(ctx, rec);
    const uint64_t room = static_cast<uint64_t>(block->buffer_end - block->current) / rl;
    const uint64_t n = left < room ? left : room;
    std::memcpy(block->current, from, n * rl);
    block->current += n * rl;
    from += n * rl;
    left -= n;
    count_records(ctx, rec, block, static_cast<uint32_t>(n));
    // A full buffer goes over at once, so the end of data never finds a
    // full buffer that still waits.
    if (static_cast<uint64_t>(block->buffer_end - block->current) < rl && !hand_over(ctx)) return failed(ctx, rec);
  }
  return 0;
}

int32_t put_variable_block(SortContext* ctx, DRVOREC* rec) {
  const uint8_t* p = record_of(rec);
  const uint8_t* const end = p + rec->record_length;
  while (p != end) {
    const uint64_t left = static_cast<uint64_t>(end - p);
    if (left < 4) return bad_length(ctx, rec);
    const uint32_t length = load_u32(p);
    if (length > ctx->record_length || left - 4 < length) return bad_length(ctx, rec);
    if (store_record(ctx, rec, p, 4 + static_cast<uint64_t>(length), pad4(length) + 4) != 0) return -1;
    p += 4 + static_cast<uint64_t>(length);
  }
  return 0;
}

int32_t put_text_block(SortContext* ctx, DRVOREC* rec) {
  const PluginAttributes* attr = &ctx->attributes;
  const uint8_t* p = record_of(rec);
  const uint8_t* const end = p + rec->record_length;
  if (!ends_with_separator(attr, p, rec->record_length)) return no_separator(ctx, rec);
  const uint32_t sl = attr->separator_length;
  const uint32_t unit = line_search::unit_of(attr);
  while (p < end) {
    const uint8_t* hit = line_search::find(p, end, attr->separator, sl, unit);
    if (hit == nullptr) return no_separator(ctx, rec);  // UTF-16: the last separator is not on a unit boundary
    const uint64_t length = static_cast<uint64_t>(hit - p) + sl;
    if (length > ctx->record_length) return bad_length(ctx, rec);
    if (store_record(ctx, rec, p, length, length) != 0) return -1;
    p += length;
  }
  return 0;
}

int32_t put_unknown_form(SortContext* ctx, DRVOREC* rec) { return misuse(ctx, rec); }

// Whether the request's record separator is known: named by the caller, or
// found in the first data.
inline bool separator_known(const PluginAttributes* attr) {
  return attr->separator_length != 0 || (attr->separator != nullptr && attr->separator[0] != 0);
}

// The first text record a caller puts decides the separator, as the first
// data of a text file would. 0, or -1 after message 18 (no separator found
// and no room to add one) or a field definition the separator breaks.
int32_t judge_separator(SortContext* ctx, DRVOREC* rec) {
  PluginAttributes* attr = &ctx->attributes;
  const uint8_t* data = record_of(rec);
  const uint32_t length = rec->record_length;
  const uint32_t* capacity =
      ctx->input_groups != nullptr ? &ctx->input_groups->info.record_length : &ctx->record_length;
  const int judged = line_search::unit_of(attr) == 2 ? judge_line_separator_ucs2(attr, capacity, data, length)
                                                     : judge_line_separator(attr, capacity, data, length);
  if (judged != 0) return misuse(ctx, rec);
  if (check_text_field_specs(ctx) != 0) return failed(ctx, rec);
  return 0;
}

CallerRecordFn choose_put(const SortContext* ctx);

// drvoput's first text put while the separator is still unknown (a request
// that names none, records put without the checked entry): the record
// decides it, as kzr5chkp would have made it, and the routine for the form
// and put bit takes over. Without it every line would be refused for want
// of a separator, or copied with none to split the lines by. An empty put
// decides nothing: it has no separator.
int32_t put_text_judging(SortContext* ctx, DRVOREC* rec) {
  if (rec->record == nullptr || rec->record_length == 0) return no_separator(ctx, rec);
  if (judge_separator(ctx, rec) != 0) return -1;
  ctx->put_caller_record = choose_put(ctx);
  return ctx->put_caller_record(ctx, rec);
}

int32_t put_without_bit(SortContext* ctx, DRVOREC* rec) {
  msg_put(ctx, RC_LOGIC_ERROR, MSG_LOGIC_ERROR, MSGLEVEL_ERROR, kEntry, kLineNoPutBit);
  return failed(ctx, rec);
}

CallerRecordFn choose_put(const SortContext* ctx) {
  const uint8_t bits = ctx->record_passing & (PASS_PUT_RECORD | PASS_PUT_BLOCK);
  const bool block = bits == PASS_PUT_BLOCK;
  if (bits != PASS_PUT_RECORD && !block) return put_without_bit;
  switch (ctx->attributes.record_form) {
    case RECORD_FORM_FIXED: return block ? put_fixed_block : put_fixed_record;
    case RECORD_FORM_VARIABLE: return block ? put_variable_block : put_variable_record;
    case RECORD_FORM_TEXT:
      if (!separator_known(&ctx->attributes)) return put_text_judging;
      return block ? put_text_block : put_text_record;
    default: return put_unknown_form;
  }
}

// The put slot goes back to the checked entry once the input has ended.
void restore_checked_put(SortContext* ctx) {
  if (ctx->function_table != nullptr) ctx->function_table->put = kzr5chkp;
}

// Request 17: the input ends.
int32_t end_of_input(SortContext* ctx, DRVOREC* rec) {
  if (ctx->input_block->record_count > 0 && !hand_over(ctx)) return failed(ctx, rec);
  RunBlockDescriptor* out = kzr7ieod(ctx, ctx->input_block);
  ctx->output_block = out;
  if (out == nullptr) return run_failed(ctx, rec);
  rec->get_count = 0;
  out->record_count = 0;
  ctx->state = STATE_INPUT_ENDED;
  if (ctx->output_by_caller) {
    restore_checked_put(ctx);
    return 1;
  }
  ctx->output_group->file->io_block = out;
  if (kzr5octl(ctx) != 0) return run_failed(ctx, rec);
  ctx->state = STATE_COMPLETE;
  restore_checked_put(ctx);
  return 1;
}

// A sort whose caller puts the records, with an input buffer to fill.
inline bool accepting_puts(const SortContext* ctx) {
  return ctx->function == FUNC_SORT && ctx->input_by_caller == 1 &&
         (ctx->state == STATE_READY || ctx->state == STATE_PUTTING) && ctx->input_block != nullptr;
}

// kzr5chkp's checks of a text record (request 16). 0, or -1 after the
// refusal has been reported.
int32_t check_text_record(SortContext* ctx, DRVOREC* rec) {
  PluginAttributes* attr = &ctx->attributes;
  const uint8_t* data = record_of(rec);
  const uint32_t length = rec->record_length;
  const uint32_t unit = line_search::unit_of(attr);
  if (!separator_known(attr) && judge_separator(ctx, rec) != 0) return -1;
  const uint32_t sl = attr->separator_length;
  if ((ctx->record_passing & PASS_PUT_RECORD) != 0 && length > unit) {
    // A separator that starts before the record's last separator.
    if (line_search::find(data, data + length - unit, attr->separator, sl, unit) != nullptr) {
      msg_put(ctx, RC_BAD_RECORD_LENGTH, MSG_CALL_RECORD_LENGTH, MSGLEVEL_ERROR, kEntry);
      return failed(ctx, rec);
    }
  }
  if (!ends_with_separator(attr, data, length)) return misuse(ctx, rec);
  return 0;
}

}  // namespace

int32_t record_put(DRVOREC* rec) {
  if (rec == nullptr) return -1;
  SortContext* ctx = passing_request(rec, RC_PUT_MISUSE);
  if (ctx == nullptr) return -1;
  if (!accepting_puts(ctx)) return misuse(ctx, rec);
  if (rec->request_status == DRVO_REQUEST_END) return end_of_input(ctx, rec);
  if (rec->request_status != DRVO_REQUEST_RECORD) return misuse(ctx, rec);
  ctx->state = STATE_PUTTING;
  CallerRecordFn put = ctx->put_caller_record;
  if (put == nullptr) put = ctx->put_caller_record = choose_put(ctx);
  return put(ctx, rec);
}

int32_t record_put_checked(DRVOREC* rec) {
  if (rec == nullptr) return -1;
  SortContext* ctx = passing_request(rec, RC_PUT_MISUSE);
  if (ctx == nullptr) return -1;
  const uint8_t request = rec->request_status;
  if ((request != DRVO_REQUEST_RECORD && request != DRVO_REQUEST_END) || ctx->function != FUNC_SORT ||
      ctx->header.result_code != 0 || ctx->input_by_caller != 1 ||
      (ctx->state != STATE_READY && ctx->state != STATE_PUTTING))
    return misuse(ctx, rec);
  if (request == DRVO_REQUEST_RECORD) {
    if (rec->record == nullptr || rec->record_length == 0) {
      msg_put(ctx, RC_NO_RECORD_ADDRESS, MSG_NO_RECORD_ADDRESS, MSGLEVEL_ERROR, kEntry);
      return failed(ctx, rec);
    }
    if (ctx->attributes.record_form == RECORD_FORM_TEXT && check_text_record(ctx, rec) != 0) return -1;
  }
  return record_put(rec);
}
