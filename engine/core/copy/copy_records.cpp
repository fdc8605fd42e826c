// The copy function's record mover.
//
// Routine:
//   kzr4copy - the record path of the copy (input-side selection or
//              reconstruction on): moves the records of an input buffer one
//              by one into an output buffer, until the input is used up or
//              the output cannot take one more record of the output record
//              length. Per record:
//                1. with selection, the input file's record counter grows
//                   by 1 (the first record of a file is number 1) and
//                   select_input decides; a dropped record is stepped over
//                   by the byte count the selector answers and counted in
//                   SortContext.dropped_by_select;
//                2. the record moves: with reconstruction put_record
//                   rebuilds it straight into the output buffer (text: its
//                   length in SortContext.copy_line_length; the record is
//                   counted in the file's record counter first, so that one
//                   refused as too long is named by its number,
//                   long_record.h); without, it is
//                   copied as it stands (variable records lose the padding
//                   of the input buffer: length word and data only);
//                3. the input buffer's record count drops by 1, the output
//                   buffer's grows by 1.
//              Results: 0 output full, input not used up; 1 input used up,
//              output has room; 2 both; -1 a selector or put routine failed
//              (it reported why). The output's end of data is set at every
//              return but -1.
//
// The record form, the selection and the reconstruction are fixed for the
// run, so each call picks one loop for them and the loop itself makes no
// choice per record.
//
// Example (fixed 4-byte records, output room for 3, an input buffer of 5
// records, no selection): the first call moves 3 records and answers 0; the
// copy writes the output buffer and calls again with the output to restart:
// 2 records move and the answer is 1 (the output keeps its room for the
// next input buffer).
#include <cstring>

#include "common/msg.h"
#include "common/msgnum.h"
#include "engine/context/line_search.h"
#include "engine/context/request_codes.h"
#include "engine/context/sort_context.h"
#include "engine/core/copy/copy_function.h"
#include "engine/core/input/long_record.h"

namespace {

constexpr int kLineNoLineEnd = 114;    // message 43: a text record without its separator
constexpr int kLineNoRoom = 116;       // message 43: a record larger than the output buffer's room

inline uint64_t pad4(uint64_t n) { return (n + 3) & ~uint64_t{3}; }

inline uint32_t load_u32(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

int logic_error(SortContext* ctx, int line) {
  msg_put(ctx, RC_LOGIC_ERROR, MSG_LOGIC_ERROR, MSGLEVEL_ERROR, "kzr4copy", line);
  return COPY_FAILED;
}

// Bytes a rebuilding put routine wrote for a record of form F at `record`:
// the line and its separator (SortContext.copy_line_length), the length
// word and data, or the output record length.
template <uint8_t F>
inline uint64_t rebuilt_length(const SortContext* ctx, const uint8_t* record) {
  if constexpr (F == RECORD_FORM_TEXT) {
    return ctx->copy_line_length;
  } else if constexpr (F == RECORD_FORM_VARIABLE) {
    return 4 + uint64_t{load_u32(record)};
  } else {
    return ctx->output_record_length;
  }
}

// One loop per record form (F), input-side selection (Select) and
// reconstruction (Rebuild).
template <uint8_t F, bool Select, bool Rebuild>
int copy_loop(SortContext* ctx, RunBlockDescriptor* in, RunBlockDescriptor* out) {
  const uint8_t* cur = in->current;
  const uint8_t* const in_end = in->data_end;
  uint8_t* dst = out->current;
  const uint8_t* const out_end = out->buffer_end;
  // Room the next record may need in the output buffer.
  const uint64_t room_needed = uint64_t{ctx->output_record_length} + (F == RECORD_FORM_VARIABLE ? 4 : 0);
  const uint64_t record_length = ctx->record_length;
  const PluginAttributes* attr = &ctx->attributes;
  const uint32_t unit = line_search::unit_of(attr);
  FileControlBlock* file = in->input_file;
  const uint32_t highest = ctx->input_groups != nullptr ? ctx->input_groups->selection_field_max : 0;
  int result = COPY_INPUT_USED;

  while (in->record_count > 0) {
    if constexpr (Select) {
      const uint64_t number = file != nullptr ? ++file->record_counter : 0;
      const int64_t step = ctx->select_input(ctx, cur, ctx->selection_table, highest, number);
      if (step < 0) {
        report_long_record(ctx, file, 0);
        result = COPY_FAILED;
        break;
      }
      if (step > 0) {
        ctx->dropped_by_select += 1;
        in->record_count -= 1;
        cur += step;
        continue;
      }
    }

    if constexpr (Rebuild) {
      if constexpr (!Select) {
        if (file != nullptr) ++file->record_counter;
      }
      const int64_t step = ctx->put_record(ctx, cur, dst);
      if (step < 0) {
        report_long_record(ctx, file, 0);
        result = COPY_FAILED;
        break;
      }
      cur += step;
      dst += rebuilt_length<F>(ctx, dst);
    } else if constexpr (F == RECORD_FORM_TEXT) {
      const uint8_t* end = line_search::find(cur, in_end, attr->separator, attr->separator_length, unit);
      if (end == nullptr) {
        result = logic_error(ctx, kLineNoLineEnd);
        break;
      }
      const uint64_t length = static_cast<uint64_t>(end - cur) + attr->separator_length;
      if (length > static_cast<uint64_t>(out_end - dst)) {
        result = logic_error(ctx, kLineNoRoom);
        break;
      }
      std::memcpy(dst, cur, length);
      ctx->copy_line_length = static_cast<uint32_t>(length);
      cur += length;
      dst += length;
    } else if constexpr (F == RECORD_FORM_VARIABLE) {
      const uint64_t length = load_u32(cur);
      if (4 + length > static_cast<uint64_t>(out_end - dst)) {
        result = logic_error(ctx, kLineNoRoom);
        break;
      }
      std::memcpy(dst, cur, 4 + length);
      cur += 4 + pad4(length);
      dst += 4 + length;
    } else {
      std::memcpy(dst, cur, record_length);
      cur += record_length;
      dst += ctx->output_record_length;
    }

    in->record_count -= 1;
    out->record_count += 1;
    if (static_cast<uint64_t>(out_end - dst) < room_needed) {
      result = in->record_count > 0 ? COPY_OUTPUT_FULL : COPY_BOTH_DONE;
      break;
    }
  }

  in->current = const_cast<uint8_t*>(cur);
  out->current = dst;
  if (result != COPY_FAILED) out->data_end = dst;
  return result;
}

typedef int (*CopyLoopFn)(SortContext* ctx, RunBlockDescriptor* in, RunBlockDescriptor* out);

template <uint8_t F>
CopyLoopFn loop_for(bool select, bool rebuild) {
  if (select) return rebuild ? copy_loop<F, true, true> : copy_loop<F, true, false>;
  return rebuild ? copy_loop<F, false, true> : copy_loop<F, false, false>;
}

}  // namespace

int kzr4copy(SortContext* ctx, RunBlockDescriptor* input, RunBlockDescriptor* output) {
  if (input != nullptr) ctx->input_block = input;
  if (output != nullptr) {
    output->current = output->data_start;
    output->data_end = output->data_start;
    output->record_count = 0;
    ctx->output_block = output;
  }
  const bool select = ctx->select_on == 1;
  const bool rebuild = ctx->reconstruct_on == 1;
  CopyLoopFn loop;
  switch (ctx->attributes.record_form) {
    case RECORD_FORM_TEXT: loop = loop_for<RECORD_FORM_TEXT>(select, rebuild); break;
    case RECORD_FORM_VARIABLE: loop = loop_for<RECORD_FORM_VARIABLE>(select, rebuild); break;
    default: loop = loop_for<RECORD_FORM_FIXED>(select, rebuild); break;
  }
  return loop(ctx, ctx->input_block, ctx->output_block);
}
