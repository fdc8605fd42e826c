// The extended initialiser and request driver.
//
// kzr5ex_init is the init slot of the extended interface words (0x2010...,
// 0x2020...): the load stub calls it with the seven arguments of drvoopen,
// the records being DRVOPRIM_EX, DRVOREC, DRVOKEY, DRVOFILE_EX and
// DRVOOPT_EX. It has the shape of kzr5init, with the extended readers:
//
//   context      DRVOREC cleared; pool_create; the context's address goes to
//                DRVOREC at once (drvoclse releases a failed request); the
//                current directory and the start time
//   messages     init_request_messages        (extended_messages.cpp)
//   banner       print_banner with the system figures (no window message is
//                pumped here)
//   check level  set_check_level              (extended_env.cpp)
//   plug-ins     all 25 FileSystemTable slots; the year pivot not yet set
//   records      read_cobol_fs_mode, read_main_structures
//                (extended_prim.cpp, extended_files.cpp),
//                read_environment_options
//   binding      kzr5aces for every input group and every output group the
//                engine reads or writes itself
//   files        check_file_status            (extended_messages.cpp)
//   passing      set_record_operations when records pass through the caller;
//                operations on the records the caller gets are refused
//                (message 17, result 62): nothing on the get side would
//                apply them, and records must not come back unfiltered
//   separator    an 8-byte zeroed area when none exists yet
//   checks       cross_check_parameters_ex    (extended_cross_check.cpp)
//   keys         default_record_key, build_key_table, set_kanji_key_limits
//                (key_table_extended.cpp); the run-index entry size
//   memory       default_temp_dirs, size_sort_memory (memory_sizing.cpp)
//   routines     kzr5fscl for every group the engine reads or writes
//   entries      drvoput/drvoget/drvomrge into DRVOFUNC unless check level
//                2 keeps the checked entries; the extended words of the
//                plug-ins' attributes; state 1
//   run          sort: storage preparation, then with input files the input
//                control (state 3) and with output files the output control
//                (state 5); merge: its set-up, the driver, the files opened
//                (a standard input is read by the native reader, which
//                checks its byte-order mark; nothing is read here), the
//                whole merge with files on both sides (state 5), else state
//                6 for drvomrge; copy: its set-up and the whole copy (5).
//
// Results: 0 done (or ready for record passing); -1 a step failed after
// reporting, with the result code in DRVOREC +4 and, after a run phase has
// started, the sub-error code in DRVOREC +40. Unlike kzr5init there is no
// cancelled result: a cancelled phase gives -1 with whatever result code it
// left. Nothing is released here: drvoclse ends every request whose
// context exists through kzr5term.
#include <algorithm>
#include <cstring>
#include <string>

#include "common/msg.h"
#include "common/pool.h"
#include "dravonix/drvo.h"
#include "engine/api/extended_cross_check.h"
#include "engine/api/extended_env.h"
#include "engine/api/extended_messages.h"
#include "engine/api/extended_read.h"
#include "engine/api/init_classic.h"
#include "engine/api/key_table_extended.h"
#include "engine/api/memory_sizing.h"
#include "engine/api/plugin_binding.h"
#include "engine/api/record_ops_extended.h"
#include "engine/api/request_codes.h"
#include "engine/api/result_codes.h"
#include "engine/api/setup_alloc.h"
#include "engine/api/sort_context.h"
#include "engine/core/run_index.h"
#include "engine/core/copy_function.h"
#include "engine/core/output_movers.h"
#include "engine/core/presorted_merge.h"
#include "engine/core/sort_control.h"
#include "engine/core/storage_prep.h"
#include "platform/paths.h"
#include "platform/sysinfo.h"

namespace {

constexpr uint32_t kCurrentDirectoryBytes = 520;
constexpr uint32_t kSeparatorArea = 8;
constexpr uint16_t kPivotNotSet = 0xFFFF;
constexpr int kMsgNoSupport = 17;          // "Non-support function is specified."
constexpr int kRcNoSupport = 62;
constexpr int kMsgWorkingStorage = 1071;   // "Working storage size is %dKB."
constexpr int kMsgInternalLength = 1068;   // "Internal record length is %u bytes."

// A reported failure: the request's first result code goes to the caller.
int32_t fail(SortContext* ctx, DRVOREC* rec) {
  rec->result_code = ctx->header.result_code;
  return -1;
}

// A failed run phase: the result code and the plug-in's detail code.
int32_t run_failed(SortContext* ctx, DRVOREC* rec) {
  rec->result_code = ctx->header.result_code;
  rec->sub_error_code = ctx->header.sub_error_code;
  return -1;
}

bool allocate_input_slots(SortContext* ctx, uint32_t inputs) {
  ctx->input_slots = static_cast<uint64_t*>(setup_alloc_zeroed(ctx, sizeof(uint64_t) * static_cast<uint64_t>(inputs)));
  return ctx->input_slots != nullptr;
}

// Binds the groups the engine reads and writes itself; the counts tell the
// request end which groups to release.
int bind_groups(SortContext* ctx) {
  if (!ctx->input_by_caller) {
    for (FileGroup* group = ctx->input_groups; group != nullptr; group = group->next) {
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

int choose_file_routines(SortContext* ctx) {
  if (!ctx->input_by_caller) {
    for (FileGroup* group = ctx->input_groups; group != nullptr; group = group->next) {
      if (kzr5fscl(ctx, group) != 0) return -1;
    }
  }
  if (!ctx->output_by_caller) {
    for (FileGroup* group = ctx->output_group; group != nullptr; group = group->next) {
      if (kzr5fscl(ctx, group) != 0) return -1;
    }
  }
  return 0;
}

// Operations on the records the caller gets are checked and built, but the
// get side has nothing that applies them.
bool get_side_operations_given(const SortContext* ctx) {
  const GetSideTables* tables = ctx->output_record_ops;
  return tables != nullptr &&
         (tables->selection != nullptr || tables->reconstruction != nullptr || tables->summation != nullptr);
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
  if (ctx->input_block == nullptr) return run_failed(ctx, rec);
  ctx->input_block->record_count = 0;
  ctx->input_block->current = ctx->input_block->data_start;

  if (!ctx->input_by_caller) {
    ctx->input_groups->file->io_block = ctx->input_block;
    if (kzr5ictl(ctx) != 0) return run_failed(ctx, rec);
    ctx->state = STATE_INPUT_ENDED;
    if (!ctx->output_by_caller) {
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

int32_t run_merge(SortContext* ctx, DRVOREC* rec) {
  if (!allocate_input_slots(ctx, ctx->merge_input_count)) return fail(ctx, rec);
  if (kzr1mprg(ctx) != 0) return run_failed(ctx, rec);
  if (!ctx->input_by_caller) {
    ctx->merge_proc = ctx->output_by_caller ? kzr5iofr : kzr5ioff;
  } else {
    ctx->merge_proc = ctx->output_by_caller ? kzr5iorr : kzr5iorf;
    rec->merge_status = DRVO_MERGE_WANTS_RECORD;
    rec->merge_input = 0;
  }
  // Standard input is taken as it stands: its byte-order mark, when one is
  // expected, is checked by the native reader at the first read.
  if (merge_open_files(ctx) != 0) return run_failed(ctx, rec);
  ctx->state = STATE_MERGE_OPEN;
  if (ctx->input_by_caller || ctx->output_by_caller) return 0;
  if (kzr5ioff(ctx) == -1) return run_failed(ctx, rec);
  ctx->state = STATE_COMPLETE;
  return 0;
}

int32_t run_copy(SortContext* ctx, DRVOREC* rec) {
  if (!allocate_input_slots(ctx, ctx->input_group_count)) return fail(ctx, rec);
  if (kzr1cprg(ctx) != 0) return run_failed(ctx, rec);
  if (kzr5cpcl(ctx) != 0) return run_failed(ctx, rec);
  ctx->state = STATE_COMPLETE;
  return 0;
}

// Steps up to the record entries; 0, or -1 with the failure reported and
// DRVOREC +4 set.
int32_t set_up(SortContext* ctx, uint32_t word, DRVOFUNC* func, DRVOPRIM_EX* prim, DRVOREC* rec, const DRVOKEY* key,
               const DRVOFILE_EX* file, const DRVOOPT_EX* opt) {
  if (init_request_messages(ctx, prim, file, word) != 0) return fail(ctx, rec);
  print_banner(ctx, 0);
  if (set_check_level(ctx, word, func, prim, rec, file) != 0) return fail(ctx, rec);
  if (build_extended_file_system_table(ctx) != 0) {
    rec->result_code = RC_NO_WORK_AREA;
    return -1;
  }
  ctx->year_pivot = kPivotNotSet;

  if (read_cobol_fs_mode(ctx) != 0) return fail(ctx, rec);
  if (read_main_structures(ctx, prim, key, opt, file, rec) != 0) return fail(ctx, rec);
  if (read_environment_options(ctx, prim, file) != 0) return fail(ctx, rec);
  if (bind_groups(ctx) != 0) return fail(ctx, rec);
  if (check_file_status(ctx) != 0) return fail(ctx, rec);

  if (ctx->input_by_caller || ctx->output_by_caller) {
    if (set_record_operations(ctx, rec, prim->reclen) != 0) return fail(ctx, rec);
    if (get_side_operations_given(ctx)) {
      msg_put(ctx, kRcNoSupport, kMsgNoSupport, MSGLEVEL_ERROR);
      return fail(ctx, rec);
    }
  }
  if (ctx->attributes.separator == nullptr) {
    ctx->attributes.separator = static_cast<uint8_t*>(setup_alloc_zeroed(ctx, kSeparatorArea));
    if (ctx->attributes.separator == nullptr) {
      rec->result_code = RC_NO_WORK_AREA;
      return -1;
    }
  }
  if (cross_check_parameters_ex(ctx, prim, key, opt, file, rec) != 0) return fail(ctx, rec);

  if (ctx->keys_given == 0 && default_record_key(ctx) != 0) return fail(ctx, rec);
  if (build_key_table(ctx) != 0) return fail(ctx, rec);
  if (set_kanji_key_limits(ctx) != 0) return fail(ctx, rec);
  if (ctx->function == FUNC_SORT) ctx->index_entry_size = run_index_entry_size(ctx->key_image_length);

  if (default_temp_dirs(ctx, rec) != 0) return -1;
  if (size_sort_memory(ctx) != 0) return fail(ctx, rec);
  if (choose_file_routines(ctx) != 0) return fail(ctx, rec);
  // What the set-up needed only for a while goes now.
  pool_free(ctx, POOL_TEMP);
  return 0;
}

}  // namespace

int32_t kzr5ex_init(uint32_t word, DRVOFUNC* func, void* prim_record, DRVOREC* rec, DRVOKEY* key_record,
                    void* file_record, void* opt_record) {
  auto* prim = static_cast<DRVOPRIM_EX*>(prim_record);
  const auto* file = static_cast<const DRVOFILE_EX*>(file_record);
  const auto* opt = static_cast<const DRVOOPT_EX*>(opt_record);
  const DRVOKEY* key = key_record;
  if (rec == nullptr || prim == nullptr) return -1;

  rec->request_handle = nullptr;
  rec->result_code = 0;
  rec->put_count = 0;
  rec->get_count = 0;
  rec->sub_error_code = 0;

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

  if (set_up(ctx, word, func, prim, rec, key, file, opt) != 0) return -1;

  if (!ctx->check_api_calls && func != nullptr) {
    func->put = drvoput;
    func->get = drvoget;
    func->merge = drvomrge;
  }
  ctx->attributes.reconstruct_on = ctx->reconstruct_on;
  ctx->attributes.key_table = ctx->key_table;
  ctx->attributes.output_record_length = &ctx->output_record_length;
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
