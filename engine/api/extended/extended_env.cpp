// The environment option steps of an extended request.
//
//   build_extended_file_system_table
//                       all 25 plug-in slots: the named ones as the classic
//                       table has them (plug-in and underlying library
//                       names), slots 0-3, 5-7 and 17 as blocks without
//                       names. No code the extended readers accept selects
//                       a slot on which the two tables differ.
//   set_check_level     writes the context's address and the pool limit
//                       back into a DRVOPRIM_EX that names no memory area,
//                       then the check level: DVDBG_CHKLEVEL, DRAVO_CHKLEVEL,
//                       the caller's chklevel, 1 (the environment wins over
//                       the caller here, unlike the classic order). A bad
//                       environment value is reported as "DRAVO_CHKLEVEL"
//                       whichever variable held it.
//   read_cobol_fs_mode  COBFSYS_MODE (before the parameter records are
//                       read: a COBOL sequential group's slot depends on it)
//                       and DRAVO_ZPFSERVER into slots 22 to 24.
//   read_environment_options
//                       the other options, each stored as it is read, in
//                       the fixed order TMPKEEP, TMPOPENMAX, TOPYY, COMPRESS,
//                       ERRCODE, CMPMARK, TMPDIR, USERATTR, SUMOVERCONT,
//                       UNICODEBOM, MINUSZERO, VQL_EMPTY. Work folders
//                       (sort only): DVDBG_TMPDIR replaces the caller's
//                       work-file list; without it the caller's list wins
//                       over DRAVO_TMPDIR. Both text encodings are set to 3
//                       (Shift-JIS style): nothing else sets them and the
//                       cross-checks read them.
//   default_temp_dirs   sort only: when neither a folder list nor work-file
//                       names exist yet, TEMP, TMP, TMPDIR or the system
//                       folder; then one zeroed "full" flag per work
//                       location (folders, else names, at least one).
//
// A bad value stops the set-up with message 93 naming the variable (result
// 226). Example: DRAVO_ERRCODE=255 gives SortContext.error_exit_code 255;
// DRAVO_ERRCODE=256 is refused; unset it stays all ones.
#include "engine/api/extended/extended_env.h"

#include <cstring>

#include "common/env.h"
#include "common/msg.h"
#include "common/msgnum.h"
#include "common/pool.h"
#include "engine/api/classic/env_options.h"
#include "engine/api/setup/check_refusal.h"
#include "engine/api/setup/plugin_binding.h"
#include "engine/context/code_set.h"
#include "engine/context/request_codes.h"
#include "engine/context/setup_alloc.h"
#include "engine/context/sort_context.h"
#include "platform/sysinfo.h"

namespace {

constexpr uint16_t kDefaultPivot = 60;
constexpr uint16_t kPivotNotSet = 0xFFFF;
constexpr uint16_t kDefaultCompressMark = 0xEEEE;
constexpr uint32_t kNoErrorCode = 0xFFFFFFFFu;
constexpr uint32_t kErrorCodeMax = 255;
constexpr const char* kSystemTempFolder = "/tmp";

// Slots the classic table leaves unbuilt; the extended one gives them
// blocks without names.
constexpr uint32_t kUnnamedSlots[] = {1, 2, 3, 5, 6, 7, 17};

int report_bad(SortContext* ctx, const char* name) {
  msg_put(ctx, RC_BAD_ENVIRONMENT, MSG_BAD_VARIABLE, MSGLEVEL_ERROR, name);
  return -1;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

int current_utc_year() { return clock_utc_year(); }

// A CHKLEVEL value: exactly one digit; the level is digit + 1 (below 9).
bool parse_check_level(const char* value, uint8_t* level) {
  if (!is_digit(value[0]) || value[1] != '\0' || value[0] > '7') return false;
  *level = static_cast<uint8_t>(value[0] - '0' + 1);
  return true;
}

// ERRCODE: decimal digits only, 0 to 255.
bool parse_error_code(const char* value, uint32_t* code) {
  if (!is_digit(value[0])) return false;
  uint32_t n = 0;
  for (const char* p = value; *p != '\0'; ++p) {
    if (!is_digit(*p)) return false;
    n = n * 10 + static_cast<uint32_t>(*p - '0');
    if (n > kErrorCodeMax) return false;
  }
  *code = n;
  return true;
}

// A folder list into the context: 0, -1 after a reported failure (bad list
// reported under `name`).
int take_folders(SortContext* ctx, const char* list, const char* name) {
  char** dirs = nullptr;
  uint32_t count = 0;
  const int r = parse_work_directories(ctx, list, &dirs, &count);
  if (r == -2) return -1;
  if (r != 0) return report_bad(ctx, name);
  ctx->work_directories = dirs;
  ctx->work_directory_count = count;
  ctx->work_file_source = WORKSRC_DIRECTORIES;
  // A folder list replaces the caller's work-file names.
  ctx->work_file_count = 0;
  return 0;
}

// The work folders from the option names (sort only). The caller's
// work-file list, read with the file record, wins over DRAVO_TMPDIR but not
// over DVDBG_TMPDIR.
int read_tmpdir(SortContext* ctx, const DRVOFILE_EX* file) {
  char* value = env_get(ctx, "DVDBG_TMPDIR");
  if (value == ENV_NO_MEMORY) return -1;
  if (value != nullptr) return take_folders(ctx, value, "DRAVO_TMPDIR");
  if (file != nullptr && file->temporary_files != nullptr && file->temporary_files->count > 0) return 0;
  value = env_get(ctx, "DRAVO_TMPDIR");
  if (value == ENV_NO_MEMORY) return -1;
  if (value != nullptr) return take_folders(ctx, value, "DRAVO_TMPDIR");
  return 0;
}

}  // namespace

int build_extended_file_system_table(SortContext* ctx) {
  if (build_file_system_table(ctx) != 0) return -1;
  for (uint32_t slot : kUnnamedSlots) {
    auto* block = static_cast<PluginSlot*>(setup_alloc_zeroed(ctx, sizeof(PluginSlot)));
    if (block == nullptr) return -1;
    block->table.library_name = "";
    ctx->plugin_tables[slot] = &block->table;
    ctx->plugin_status[slot] = &block->status;
  }
  // Slot 0 has no name on this path either.
  ctx->plugin_tables[FS_SLOT_NATIVE_0]->library_name = "";
  ctx->plugin_status[FS_SLOT_NATIVE_0]->library_name = nullptr;
  return 0;
}

int set_check_level(SortContext* ctx, uint32_t /*word*/, DRVOFUNC* /*func*/, DRVOPRIM_EX* prim, DRVOREC* rec,
                    const DRVOFILE_EX* /*file*/) {
  if (prim->memarea == nullptr) {
    prim->memarea = ctx;
    prim->memsize = static_cast<uint32_t>(pool_limit(ctx));
  }

  uint8_t level = CHECK_NORMAL;
  char* value = env_get(ctx, "DVDBG_CHKLEVEL");
  if (value == ENV_NO_MEMORY) return -1;
  if (value == nullptr) {
    value = env_get(ctx, "DRAVO_CHKLEVEL");
    if (value == ENV_NO_MEMORY) return -1;
  }
  if (value != nullptr) {
    if (!parse_check_level(value, &level)) {
      report_bad(ctx, "DRAVO_CHKLEVEL");
      rec->result_code = ctx->header.result_code;
      return -1;
    }
  } else if (prim->chklevel != 0) {
    if (prim->chklevel >= 9) {
      msg_put(ctx, RC_PARAMETER, MSG_DRVOPRIM, MSGLEVEL_ERROR, "chklevel");
      rec->result_code = ctx->header.result_code;
      return -1;
    }
    level = prim->chklevel;
  }
  ctx->check_api_calls = level == CHECK_API_CALLS ? 1 : 0;
  ctx->check_level_bit1 = level == CHECK_OUTPUT_ORDER ? 1 : 0;
  return 0;
}

int read_cobol_fs_mode(SortContext* ctx) {
  const int r = env_option_keyword(ctx, "COBFSYS_MODE", {"NORMAL", "BSAM", "LBSAM"});
  if (r < -1) return -1;
  if (r >= 0) ctx->cobol_line_sequential = r == 0 ? 0 : 1;

  char* value = env_get(ctx, "DRAVO_ZPFSERVER");
  if (value == ENV_NO_MEMORY) return -1;
  ctx->zpf_server = value;
  for (uint32_t slot = FS_SLOT_ZPF_FIRST; slot < FS_SLOT_COUNT; ++slot) {
    if (ctx->plugin_status[slot] != nullptr) ctx->plugin_status[slot]->server = value;
  }
  return 0;
}

int read_environment_options(SortContext* ctx, const DRVOPRIM_EX* prim, const DRVOFILE_EX* file) {
  if (read_debug_tmpkeep(ctx, &ctx->keep_work_files) != 0) return -1;

  EnvOptionName name;
  char* value = env_option_value(ctx, "TMPOPENMAX", &name);
  if (value == ENV_NO_MEMORY) return -1;
  if (value != nullptr) ctx->work_open_max = parse_open_max(value);

  ctx->year_pivot = kDefaultPivot;
  value = env_option_value(ctx, "TOPYY", &name);
  if (value == ENV_NO_MEMORY) return -1;
  if (value != nullptr) {
    uint16_t pivot = kPivotNotSet;
    if (parse_year_pivot(value, current_utc_year(), &pivot) != 0) return report_bad(ctx, name.text);
    ctx->year_pivot = pivot;
  }

  int r = env_option_on_off(ctx, "COMPRESS");
  if (r < -1) return -1;
  ctx->compress_off = r == 0 ? 1 : 0;

  ctx->error_exit_code = kNoErrorCode;
  value = env_option_value(ctx, "ERRCODE", &name);
  if (value == ENV_NO_MEMORY) return -1;
  if (value != nullptr && !parse_error_code(value, &ctx->error_exit_code)) return report_bad(ctx, name.text);

  ctx->compress_mark = kDefaultCompressMark;
  value = env_option_value(ctx, "CMPMARK", &name);
  if (value == ENV_NO_MEMORY) return -1;
  if (value != nullptr) ctx->compress_mark = parse_compress_mark(value);

  if (prim->function == FUNC_SORT && read_tmpdir(ctx, file) != 0) return -1;

  value = env_option_value(ctx, "USERATTR", &name);
  if (value == ENV_NO_MEMORY) return -1;
  ctx->user_attribute_file = value;

  r = env_option_on_off(ctx, "SUMOVERCONT");
  if (r < -1) return -1;
  if (r >= 0) ctx->sum_overflow_continue = static_cast<uint8_t>(r);

  r = env_option_on_off(ctx, "UNICODEBOM");
  if (r < -1) return -1;
  ctx->unicode_bom = r == 0 ? UBOM_OFF : UBOM_PENDING;

  r = env_option_on_off(ctx, "MINUSZERO");
  if (r < -1) return -1;
  if (r >= 0) ctx->minus_zero = static_cast<uint8_t>(r);

  r = env_option_keyword(ctx, "VQL_EMPTY", {"CONTINUE", "ERROR"});
  if (r < -1) return -1;
  ctx->attributes.vql_empty_mode = r == 1 ? 1 : 0;

  // The key and selection checks read both encodings; every request reads
  // Shift-JIS-style text.
  ctx->input_text_encoding = TEXTENC_SHIFT_JIS;
  ctx->output_text_encoding = TEXTENC_SHIFT_JIS;
  return 0;
}

int default_temp_dirs(SortContext* ctx, DRVOREC* rec) {
  if (ctx->function != FUNC_SORT) return 0;
  if (ctx->work_file_source == WORKSRC_NONE && ctx->work_directory_count == 0 && ctx->work_file_count == 0) {
    const char* list = nullptr;
    for (const char* name : {"TEMP", "TMP", "TMPDIR"}) {
      char* value = env_get(ctx, name);
      if (value == ENV_NO_MEMORY) {
        rec->result_code = RC_NO_WORK_AREA;
        return -1;
      }
      if (value != nullptr) {
        list = value;
        break;
      }
    }
    if (list == nullptr) list = kSystemTempFolder;
    if (take_folders(ctx, list, "TMPDIR") != 0) {
      rec->result_code = ctx->header.result_code != 0 ? ctx->header.result_code : RC_NO_WORK_AREA;
      return -1;
    }
  }
  uint32_t n = ctx->work_directory_count;
  if (n == 0) n = ctx->work_file_count;
  if (n == 0) n = 1;
  ctx->work_location_full = static_cast<uint32_t*>(setup_alloc_zeroed(ctx, sizeof(uint32_t) * static_cast<uint64_t>(n)));
  if (ctx->work_location_full == nullptr) {
    rec->result_code = RC_NO_WORK_AREA;
    return -1;
  }
  return 0;
}
