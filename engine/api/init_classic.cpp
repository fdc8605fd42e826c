// The classic initialiser and request driver.
//
// kzr5init is the init slot of every classic interface word: the load stub
// calls it with the seven arguments of drvoopen. It creates the request's
// context from the pools, runs the set-up steps in their fixed order, and
// drives the request as far as one call can take it:
//
//   context      pool_create; the context's address goes to DRVOREC at once
//                (so drvoclse can release a failed request), the current
//                directory and the start time are kept
//   messages     kzr5msgini                   (msg_setup.cpp)
//   options      kzr5cati, FileSystemTable    (env_options.cpp)
//   banner       print_banner, one pumped window message
//   parameters   kzr5achk                     (param_check.cpp)
//   plug-ins     kzr5aces per input group, then the output group
//   files        kzr5fchk                     (file_check.cpp)
//   keys         kzr5xchk                     (key_check.cpp)
//   entries      drvoput/drvoget/drvomrge into DRVOFUNC unless check level
//                2 keeps the checked entries; state 1 (ready)
//   run          sort: storage preparation, then with input files the
//                input control (state 3) and with output files the output
//                control (state 5); records the caller puts go through
//                drvoput from state 1, records it takes through drvoget
//                from state 3;
//                merge: its set-up (kzr1mprg), the driver, the files
//                opened; files on both sides run the whole merge (kzr5ioff,
//                state 5), otherwise drvomrge goes on from state 6;
//                copy: its set-up (kzr1cprg) and the whole copy
//                (kzr5cpcl), state 5.
//
// Results: 0 done; 1 the caller cancelled (SortContext.cancel_requested
// seen after a pumped message); -1 a step failed after reporting, with the
// result code in DRVOREC +4 and, after a run phase, the plug-in's detail
// code in DRVOREC +40. Nothing is released here: drvoclse ends every
// request whose context exists through kzr5term.
#include "engine/api/init_classic.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "common/msg.h"
#include "common/pool.h"
#include "engine/api/env_options.h"
#include "engine/api/file_check.h"
#include "engine/api/key_check.h"
#include "engine/api/msg_setup.h"
#include "engine/api/param_check.h"
#include "engine/api/plugin_binding.h"
#include "engine/api/request_codes.h"
#include "engine/api/result_codes.h"
#include "engine/api/setup_alloc.h"
#include "engine/api/sort_context.h"
#include "engine/core/copy_function.h"
#include "engine/core/output_movers.h"
#include "engine/core/presorted_merge.h"
#include "engine/core/sort_control.h"
#include "engine/core/storage_prep.h"
#include "platform/msgpump.h"
#include "platform/paths.h"
#include "platform/sysinfo.h"

namespace {

constexpr uint32_t kCurrentDirectoryBytes = 520;
constexpr uint32_t kSubErrorWordFrom = 0x11200000;  // words from here on have DRVOREC +40 cleared
constexpr int kMsgWorkingStorage = 1071;            // "Working storage size is %dKB."
constexpr int kMsgInternalLength = 1068;            // "Internal record length is %u bytes."

// A reported failure: the request's first result code goes to the caller.
int32_t fail(SortContext* ctx, DRVOREC* rec) {
  rec->result_code = ctx->header.result_code;
  return -1;
}

// A failed run phase: cancelled (1), or failed with the result code and the
// plug-in's detail code.
int32_t run_failed(SortContext* ctx, DRVOREC* rec) {
  if (ctx->cancel_requested == 1) return 1;
  rec->result_code = ctx->header.result_code;
  rec->sub_error_code = ctx->header.sub_error_code;
  return -1;
}

// One zeroed record counter per input.
bool allocate_input_slots(SortContext* ctx, uint32_t inputs) {
  ctx->input_slots = static_cast<uint64_t*>(setup_alloc_zeroed(ctx, sizeof(uint64_t) * static_cast<uint64_t>(inputs)));
  return ctx->input_slots != nullptr;
}

int32_t run_sort(SortContext* ctx, DRVOREC* rec) {
  if (ctx->summation_mode == SUMMODE_SUM || ctx->summation_mode == SUMMODE_SUPPRESS || ctx->check_level_bit1) {
    ctx->output_block_proc = kzr3ioot;
  } else if (ctx->attributes.record_form == RECORD_FORM_FIXED) {
    ctx->output_block_proc = fill_output_block_fixed;
  } else if (ctx->attributes.record_form == RECORD_FORM_VARIABLE) {
    ctx->output_block_proc = fill_output_block_variable;
  } else {
    ctx->output_block_proc = fill_output_block_other;
  }

  if (!ctx->input_by_caller && !allocate_input_slots(ctx, ctx->input_group_count)) return fail(ctx, rec);

  ctx->input_block = kzr7spre(ctx);
  if (ctx->input_block == nullptr) {
    rec->result_code = ctx->header.result_code;
    rec->sub_error_code = ctx->header.sub_error_code;
    return -1;
  }
  ctx->input_block->record_count = 0;
  ctx->input_block->current = ctx->input_block->data_start;

  if (!ctx->input_by_caller) {
    ctx->input_groups->file->io_block = ctx->input_block;
    if (kzr5ictl(ctx) != 0) return run_failed(ctx, rec);
    ctx->state = STATE_INPUT_ENDED;
    if (!ctx->output_by_caller) {
      ctx->output_group->file->io_block = ctx->output_block;
      if (kzr5octl(ctx) != 0) return run_failed(ctx, rec);
      ctx->state = STATE_COMPLETE;
    }
  } else if (ctx->select_on && ctx->input_groups != nullptr && ctx->input_groups->file != nullptr) {
    // The selection numbers the records it is given by their input file.
    ctx->input_groups->file->io_block = ctx->input_block;
    ctx->input_block->input_file = ctx->input_groups->file;
  }
  return 0;
}

// The merge of pre-sorted inputs: its set-up, the driver for the sides the
// caller passes, the files opened; with files on both sides the whole
// merge runs here, otherwise drvomrge takes over in state 6.
int32_t run_merge(SortContext* ctx, DRVOREC* rec) {
  if (!allocate_input_slots(ctx, ctx->merge_input_count)) return fail(ctx, rec);
  if (kzr1mprg(ctx) != 0) {
    rec->result_code = ctx->header.result_code;
    rec->sub_error_code = ctx->header.sub_error_code;
    return -1;
  }
  if (!ctx->input_by_caller) {
    ctx->merge_proc = ctx->output_by_caller ? kzr5iofr : kzr5ioff;
  } else {
    ctx->merge_proc = ctx->output_by_caller ? kzr5iorr : kzr5iorf;
    rec->merge_status = DRVO_MERGE_WANTS_RECORD;
    rec->merge_input = 0;
  }
  if (merge_open_files(ctx) != 0) {
    rec->result_code = ctx->header.result_code;
    rec->sub_error_code = ctx->header.sub_error_code;
    return -1;
  }
  ctx->state = STATE_MERGE_OPEN;
  if (ctx->input_by_caller || ctx->output_by_caller) return 0;
  if (kzr5ioff(ctx) == -1) return run_failed(ctx, rec);
  ctx->state = STATE_COMPLETE;
  return 0;
}

int32_t run_copy(SortContext* ctx, DRVOREC* rec) {
  if (!allocate_input_slots(ctx, ctx->input_group_count)) return fail(ctx, rec);
  if (kzr1cprg(ctx) != 0) {
    rec->result_code = ctx->header.result_code;
    rec->sub_error_code = ctx->header.sub_error_code;
    return -1;
  }
  if (kzr5cpcl(ctx) != 0) return run_failed(ctx, rec);
  ctx->state = STATE_COMPLETE;
  return 0;
}

// Binds every input group (unless the caller puts the records) and the
// output group (unless the caller takes them). The counts tell the request
// end which groups to release.
int bind_groups(SortContext* ctx) {
  if (!ctx->input_by_caller) {
    FileGroup* group = ctx->input_groups;
    for (uint32_t g = 0; g < ctx->input_group_count && group != nullptr; ++g, group = group->next) {
      ctx->input_groups_bound += 1;
      if (kzr5aces(ctx, group) != 0) return -1;
    }
  }
  if (!ctx->output_by_caller) {
    for (FileGroup* group = ctx->output_group; group != nullptr; group = group->next) {
      ctx->output_groups_bound += 1;
      if (kzr5aces(ctx, group) != 0) return -1;
    }
  }
  return 0;
}

}  // namespace

int32_t kzr5init(uint32_t word, DRVOFUNC* func, void* prim_record, DRVOREC* rec, DRVOKEY* key, void* file_record,
                 void* opt_record) {
  auto* prim = static_cast<DRVOPRIM*>(prim_record);
  const auto* file = static_cast<const DRVOFILE*>(file_record);
  const auto* opt = static_cast<const DRVOOPT*>(opt_record);
  if (rec == nullptr || prim == nullptr) return -1;

  rec->result_code = 0;
  rec->request_handle = nullptr;
  rec->put_count = 0;
  rec->get_count = 0;
  if (word >= kSubErrorWordFrom) rec->sub_error_code = 0;

  int status = 0;
  void* block = pool_create(prim->memarea, prim->memsize, sizeof(SortContext), 0, &status);
  if (block == nullptr) {
    rec->result_code = status;
    return -1;
  }
  auto* ctx = static_cast<SortContext*>(block);
  rec->request_handle = ctx;
  ctx->request = rec;
  ctx->function_table = func;
  ctx->interface_version = word;

  ctx->current_directory = static_cast<char*>(setup_alloc_zeroed(ctx, kCurrentDirectoryBytes));
  if (ctx->current_directory == nullptr) {
    rec->result_code = RC_NO_WORK_AREA;
    return -1;
  }
  const std::string cwd = path_current_directory();
  std::memcpy(ctx->current_directory, cwd.c_str(), std::min<size_t>(cwd.size(), kCurrentDirectoryBytes - 1));
  ctx->start_ns = clock_monotonic_ns();

  if (kzr5msgini(ctx, prim, file, word) != 0) return fail(ctx, rec);
  if (kzr5cati(ctx, word, func, prim, rec, file) != 0) {
    if (ctx->cancel_requested == 1) return 1;
    return fail(ctx, rec);
  }
  print_banner(ctx, 0);
  if (msgpump_once() == 1 && ctx->cancel_requested == 1) return 1;

  if (kzr5achk(ctx, prim, file, opt) != 0) return fail(ctx, rec);
  if (bind_groups(ctx) != 0) return fail(ctx, rec);
  if (kzr5fchk(ctx) != 0) return fail(ctx, rec);
  if (kzr5xchk(ctx, prim, key, opt) != 0) return fail(ctx, rec);

  if (!ctx->check_api_calls && func != nullptr) {
    func->put = drvoput;
    func->get = drvoget;
    func->merge = drvomrge;
  }
  ctx->state = STATE_READY;

  msg_put(ctx, 0, kMsgWorkingStorage, MSGLEVEL_SYSTEM, static_cast<int>(pool_limit(ctx) / 1024));
  msg_put(ctx, 0, kMsgWorkingStorage, MSGLEVEL_SYSTEM, static_cast<int>(ctx->work_memory_size / 1024));
  msg_put(ctx, 0, kMsgInternalLength, MSGLEVEL_DEBUG, static_cast<unsigned>(ctx->sort_record_length));

  int32_t result = 0;
  switch (ctx->function) {
    case FUNC_SORT: result = run_sort(ctx, rec); break;
    case FUNC_MERGE: result = run_merge(ctx, rec); break;
    case FUNC_COPY: result = run_copy(ctx, rec); break;
    default: break;
  }
  if (result != 0) return result;
  ctx->final_output_count = ctx->output_count;
  return 0;
}
