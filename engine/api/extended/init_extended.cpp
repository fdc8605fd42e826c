// The extended initialiser and request driver.
//
// kzr5ex_init is the init slot of the extended interface words (0x2010...,
// 0x2020...): the load stub calls it with the seven arguments of drvoopen,
// the records being DRVOPRIM_EX, DRVOREC, DRVOKEY, DRVOFILE_EX and
// DRVOOPT_EX. It has the shape of kzr5init, with the extended readers:
//
//   context      DRVOREC cleared; create_request_context (request_run.cpp):
//                the context's address goes to DRVOREC at once (drvoclse
//                releases a failed request); the current directory and the
//                start time
//   messages     init_request_messages        (extended_messages.cpp)
//   banner       print_banner with the system figures (no window message is
//                pumped here)
//   check level  set_check_level              (extended_env.cpp)
//   plug-ins     all 25 FileSystemTable slots; the year pivot not yet set
//   records      read_cobol_fs_mode, read_main_structures
//                (extended_prim.cpp, extended_files.cpp),
//                read_environment_options
//   binding      bind_request_groups: kzr5aces for every input group and
//                every output group the engine reads or writes itself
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
//   attributes   the extended words of the plug-ins' attributes
//   run          run_request                  (request_run.cpp): the
//                record entries (unless check level 2 keeps the checked
//                ones), state 1, then the sort, merge or copy as far as one
//                call can take it (a merge's standard input is read by the
//                native reader, which checks its byte-order mark; nothing
//                is read here)
//
// Results: 0 done (or ready for record passing); -1 a step failed after
// reporting, with the result code in DRVOREC +4 and, after a run phase has
// started, the sub-error code in DRVOREC +40. Unlike kzr5init there is no
// cancelled result: a cancelled phase gives -1 with whatever result code it
// left. Nothing is released here: drvoclse ends every request whose
// context exists through kzr5term.
#include "common/msg.h"
#include "common/msgnum.h"
#include "common/pool.h"
#include "dravonix/drvo.h"
#include "engine/api/extended/extended_cross_check.h"
#include "engine/api/extended/extended_env.h"
#include "engine/api/extended/extended_messages.h"
#include "engine/api/extended/extended_read.h"
#include "engine/api/extended/key_table_extended.h"
#include "engine/api/extended/memory_sizing.h"
#include "engine/api/extended/record_ops_extended.h"
#include "engine/api/run/banner.h"
#include "engine/api/run/request_run.h"
#include "engine/api/setup/check_refusal.h"
#include "engine/api/setup/plugin_binding.h"
#include "engine/context/request_codes.h"
#include "engine/context/run_index.h"
#include "engine/context/setup_alloc.h"
#include "engine/context/sort_context.h"

namespace {

constexpr uint32_t kSeparatorArea = 8;
constexpr uint16_t kPivotNotSet = 0xFFFF;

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

// Steps up to the record entries; 0, or -1 with the failure reported and
// DRVOREC +4 set.
int32_t set_up(SortContext* ctx, uint32_t word, DRVOFUNC* func, DRVOPRIM_EX* prim, DRVOREC* rec, const DRVOKEY* key,
               const DRVOFILE_EX* file, const DRVOOPT_EX* opt) {
  if (init_request_messages(ctx, prim, file, word) != 0) return request_failed(ctx, rec);
  print_banner(ctx, 0);
  if (set_check_level(ctx, word, func, prim, rec, file) != 0) return request_failed(ctx, rec);
  if (build_extended_file_system_table(ctx) != 0) {
    rec->result_code = RC_NO_WORK_AREA;
    return -1;
  }
  ctx->year_pivot = kPivotNotSet;

  if (read_cobol_fs_mode(ctx) != 0) return request_failed(ctx, rec);
  if (read_main_structures(ctx, prim, key, opt, file, rec) != 0) return request_failed(ctx, rec);
  if (read_environment_options(ctx, prim, file) != 0) return request_failed(ctx, rec);
  if (bind_request_groups(ctx) != 0) return request_failed(ctx, rec);
  if (check_file_status(ctx) != 0) return request_failed(ctx, rec);

  if (ctx->input_by_caller || ctx->output_by_caller) {
    if (set_record_operations(ctx, rec, prim->reclen) != 0) return request_failed(ctx, rec);
    if (get_side_operations_given(ctx)) {
      msg_put(ctx, RC_NOT_SUPPORTED, MSG_NOT_SUPPORTED, MSGLEVEL_ERROR);
      return request_failed(ctx, rec);
    }
  }
  if (ctx->attributes.separator == nullptr) {
    ctx->attributes.separator = static_cast<uint8_t*>(setup_alloc_zeroed(ctx, kSeparatorArea));
    if (ctx->attributes.separator == nullptr) {
      rec->result_code = RC_NO_WORK_AREA;
      return -1;
    }
  }
  if (cross_check_parameters_ex(ctx, prim, key, opt, file, rec) != 0) return request_failed(ctx, rec);

  if (ctx->keys_given == 0 && default_record_key(ctx) != 0) return request_failed(ctx, rec);
  if (build_key_table(ctx) != 0) return request_failed(ctx, rec);
  if (set_kanji_key_limits(ctx) != 0) return request_failed(ctx, rec);
  if (ctx->function == FUNC_SORT) ctx->index_entry_size = run_index_entry_size(ctx->key_image_length);

  if (default_temp_dirs(ctx, rec) != 0) return -1;
  if (size_sort_memory(ctx) != 0) return request_failed(ctx, rec);
  if (choose_file_routines(ctx) != 0) return request_failed(ctx, rec);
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

  SortContext* ctx = create_request_context(prim->memarea, prim->memsize, word, func, rec);
  if (ctx == nullptr) return -1;

  if (set_up(ctx, word, func, prim, rec, key, file, opt) != 0) return -1;

  ctx->attributes.reconstruct_on = ctx->reconstruct_on;
  ctx->attributes.key_table = ctx->key_table;
  ctx->attributes.output_record_length = &ctx->output_record_length;
  return run_request(ctx, func, rec, false);
}
