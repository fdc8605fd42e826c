// The steps kzr5init and kzr5ex_init share around their set-up.
//
//   create_request_context  pool_create over the caller's memory area; the
//                           context's address goes to DRVOREC at once (so
//                           drvoclse can release a failed request), the
//                           current directory and the start time are kept.
//   request_failed          a reported set-up failure: DRVOREC +4 takes the
//                           request's first result code.
//   run_request             the record entries into DRVOFUNC, state 1
//                           (ready), the storage figures, then the run:
//                sort: the output block routine, storage preparation
//                (kzr7spre) and the sort run set-up (kzr1sprg), then with
//                input files the input control
//                (kzr5ictl, state 3) and with output files the output
//                control (kzr5octl, state 5); records the caller puts go
//                through drvoput from state 1, records it takes through
//                drvoget from state 3;
//                merge: its set-up (kzr1mprg), the driver for the sides
//                the caller passes, the files opened (state 6); files on
//                both sides run the whole merge (kzr5ioff, state 5),
//                otherwise drvomrge goes on from state 6;
//                copy: its set-up (kzr1cprg) and the whole copy
//                (kzr5cpcl), state 5.
//
// A failed set-up step of the run gives -1 with the result code and the
// sub-error code; a failed run phase gives the same, or 1 when the caller
// cancelled and the interface reports a cancel (the classic one does, the
// extended one does not). Nothing is released here: drvoclse ends every
// request whose context exists through kzr5term.
#include "engine/api/run/request_run.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "common/msg.h"
#include "common/msgnum.h"
#include "common/pool.h"
#include "engine/context/request_codes.h"
#include "engine/context/setup_alloc.h"
#include "engine/context/sort_context.h"
#include "engine/core/copy/copy_function.h"
#include "engine/core/merge/incore_fill.h"
#include "engine/core/output/output_movers.h"
#include "engine/core/presorted/presorted_merge.h"
#include "engine/core/sort_control.h"
#include "engine/core/sort_setup.h"
#include "engine/core/storage/storage_prep.h"
#include "platform/paths.h"
#include "platform/sysinfo.h"

namespace {

constexpr uint32_t kCurrentDirectoryBytes = 520;

// A failed set-up step of the run: the result code and the plug-in's
// detail code.
int32_t step_failed(SortContext* ctx, DRVOREC* rec) {
  rec->result_code = ctx->header.result_code;
  rec->sub_error_code = ctx->header.sub_error_code;
  return -1;
}

// The way a run phase ends when it fails.
struct RunEnd {
  SortContext* ctx;     // the request
  DRVOREC* rec;         // the caller's request record
  bool cancel_gives_1;  // a cancelled phase returns 1 (classic interface)

  int32_t failed() const {
    if (cancel_gives_1 && ctx->cancel_requested == 1) return 1;
    return step_failed(ctx, rec);
  }
};

// One zeroed record counter per input.
bool allocate_input_slots(SortContext* ctx, uint32_t inputs) {
  ctx->input_slots = static_cast<uint64_t*>(setup_alloc_zeroed(ctx, sizeof(uint64_t) * static_cast<uint64_t>(inputs)));
  return ctx->input_slots != nullptr;
}

int32_t run_sort(const RunEnd& end) {
  SortContext* ctx = end.ctx;
  if (ctx->summation_mode == SUMMODE_SUM || ctx->summation_mode == SUMMODE_SUPPRESS || ctx->check_level_bit1) {
    ctx->output_block_proc = kzr3ioot;
  } else if (ctx->attributes.record_form == RECORD_FORM_FIXED) {
    ctx->output_block_proc = fill_output_block_fixed;
  } else if (ctx->attributes.record_form == RECORD_FORM_VARIABLE) {
    ctx->output_block_proc = fill_output_block_variable;
  } else {
    ctx->output_block_proc = fill_output_block_other;
  }
  if (!ctx->input_by_caller && !allocate_input_slots(ctx, ctx->input_group_count)) return request_failed(ctx, end.rec);

  RunBlockDescriptor* first = kzr7spre(ctx);
  if (first == nullptr || kzr1sprg(ctx) != 0) return step_failed(ctx, end.rec);
  ctx->input_block = first;
  ctx->input_block->record_count = 0;
  ctx->input_block->current = ctx->input_block->data_start;

  if (!ctx->input_by_caller) {
    ctx->input_groups->file->io_block = ctx->input_block;
    if (kzr5ictl(ctx) != 0) return end.failed();
    ctx->state = STATE_INPUT_ENDED;
    // The end of input has given every output group's file its I/O block.
    if (!ctx->output_by_caller) {
      if (kzr5octl(ctx) != 0) return end.failed();
      ctx->state = STATE_COMPLETE;
    }
  } else if (ctx->select_on && ctx->input_groups != nullptr && ctx->input_groups->file != nullptr) {
    // The selection numbers the records it is given by their input file.
    ctx->input_groups->file->io_block = ctx->input_block;
    ctx->input_block->input_file = ctx->input_groups->file;
  }
  return 0;
}

int32_t run_merge(const RunEnd& end) {
  SortContext* ctx = end.ctx;
  DRVOREC* rec = end.rec;
  if (!allocate_input_slots(ctx, ctx->merge_input_count)) return request_failed(ctx, rec);
  if (kzr1mprg(ctx) != 0) return step_failed(ctx, rec);
  if (!ctx->input_by_caller) {
    ctx->merge_proc = ctx->output_by_caller ? kzr5iofr : kzr5ioff;
  } else {
    ctx->merge_proc = ctx->output_by_caller ? kzr5iorr : kzr5iorf;
    rec->merge_status = DRVO_MERGE_WANTS_RECORD;
    rec->merge_input = 0;
  }
  // Standard input is taken as it stands: its byte-order mark, when one is
  // expected, is checked by the native reader at the first read.
  if (merge_open_files(ctx) != 0) return step_failed(ctx, rec);
  ctx->state = STATE_MERGE_OPEN;
  if (ctx->input_by_caller || ctx->output_by_caller) return 0;
  if (kzr5ioff(ctx) == -1) return end.failed();
  ctx->state = STATE_COMPLETE;
  return 0;
}

int32_t run_copy(const RunEnd& end) {
  SortContext* ctx = end.ctx;
  if (!allocate_input_slots(ctx, ctx->input_group_count)) return request_failed(ctx, end.rec);
  if (kzr1cprg(ctx) != 0) return step_failed(ctx, end.rec);
  if (kzr5cpcl(ctx) != 0) return end.failed();
  ctx->state = STATE_COMPLETE;
  return 0;
}

}  // namespace

int32_t request_failed(SortContext* ctx, DRVOREC* rec) {
  rec->result_code = ctx->header.result_code;
  return -1;
}

SortContext* create_request_context(void* memarea, uint32_t memsize, uint32_t word, DRVOFUNC* func, DRVOREC* rec) {
  int status = 0;
  void* block = pool_create(memarea, memsize, sizeof(SortContext), 0, &status);
  if (block == nullptr) {
    rec->result_code = status;
    return nullptr;
  }
  auto* ctx = static_cast<SortContext*>(block);
  rec->request_handle = ctx;
  ctx->request = rec;
  ctx->function_table = func;
  ctx->interface_version = word;

  ctx->current_directory = static_cast<char*>(setup_alloc_zeroed(ctx, kCurrentDirectoryBytes));
  if (ctx->current_directory == nullptr) {
    rec->result_code = RC_NO_WORK_AREA;
    return nullptr;
  }
  const std::string cwd = path_current_directory();
  std::memcpy(ctx->current_directory, cwd.c_str(), std::min<size_t>(cwd.size(), kCurrentDirectoryBytes - 1));
  ctx->start_ns = clock_monotonic_ns();
  return ctx;
}

int32_t run_request(SortContext* ctx, DRVOFUNC* func, DRVOREC* rec, bool cancel_gives_1) {
  if (!ctx->check_api_calls && func != nullptr) {
    func->put = drvoput;
    func->get = drvoget;
    func->merge = drvomrge;
  }
  ctx->state = STATE_READY;

  msg_put(ctx, 0, msg_statistics(MSG_WORKING_STORAGE), MSGLEVEL_SYSTEM, static_cast<int>(pool_limit(ctx) / 1024));
  msg_put(ctx, 0, msg_statistics(MSG_WORKING_STORAGE), MSGLEVEL_SYSTEM, static_cast<int>(ctx->work_memory_size / 1024));
  msg_put(ctx, 0, msg_statistics(MSG_INTERNAL_LENGTH), MSGLEVEL_DEBUG, static_cast<unsigned>(ctx->sort_record_length));

  const RunEnd end{ctx, rec, cancel_gives_1};
  int32_t result = 0;
  switch (ctx->function) {
    case FUNC_SORT: result = run_sort(end); break;
    case FUNC_MERGE: result = run_merge(end); break;
    case FUNC_COPY: result = run_copy(end); break;
    default: break;
  }
  if (result != 0) return result;
  ctx->final_output_count = ctx->output_count;
  return 0;
}
