// The environment option catalogue of a classic request.
//
// kzr5cati reads every tuning and behaviour option of the request from the
// process environment once, during set-up, and keeps the values in the
// context; nothing reads the environment later. Each option exists under
// two names: DVDBG_<option>, looked up first, and DRAVO_<option>, read only
// when the first is unset. Keywords (ON, OFF, NORMAL ...) match exactly. A
// present but bad value stops the set-up with message 93 naming the
// variable that held it (result 226).
//
//   kzr5cati                 the classic step: writes the context's address
//                            and pool limit back into a DRVOPRIM without a
//                            memory area, gives a windowed caller up to 1000
//                            pumped messages to hand over its temporary
//                            folder, reads the options in their fixed order,
//                            builds the FileSystemTable, splits the work
//                            folder list, and stores everything.
//   env_option_value         DVDBG_<option>, else DRAVO_<option>.
//   read_debug_tmpkeep, env_option_on_off, env_option_keyword,
//   parse_open_max           DVDBG_TMPKEEP, the ON/OFF and keyword readers
//                            and the TMPOPENMAX parser, shared with the
//                            extended set-up's option steps.
//   parse_year_pivot         DRAVO_TOPYY: "0".."99" or "AUTO(n)".
//   parse_compress_mark      DRAVO_CMPMARK: four hexadecimal digits.
//   parse_work_directories   a ";"-separated folder list.
//
// Work folders (sort only; merges and copies use none), first source
// present: DVDBG_TMPDIR; the caller's work-file list (then there is no
// folder list at all); DRAVO_TMPDIR; the windowed front end's hand-over
// string; TEMP; TMP; TMPDIR; the system folder /tmp. Example:
// "/w1/;/w2" gives the folders "/w1" and "/w2"; "/w1;;" is a bad value.
#include "engine/api/classic/env_options.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "common/env.h"
#include "common/msg.h"
#include "common/msgnum.h"
#include "common/pool.h"
#include "engine/api/setup/check_refusal.h"
#include "engine/api/setup/plugin_binding.h"
#include "engine/context/code_set.h"
#include "engine/context/request_codes.h"
#include "engine/context/sort_context.h"
#include "platform/msgpump.h"
#include "platform/sysinfo.h"

namespace {

constexpr int kHandOverRounds = 1000;
constexpr uint16_t kDefaultPivot = 60;
constexpr uint16_t kDefaultCompressMark = 0xEEEE;
constexpr uint8_t kGuiNoDirectory = 3;    // first byte of a hand-over string without a folder
constexpr const char* kSystemTempFolder = "/tmp";
constexpr const char* kTmpDirName = "DRAVO_TMPDIR/TEMP/TMP";
constexpr const char* kHandOverName = "GuiTmpDirHandOver";

void report_bad(SortContext* ctx, const char* name) {
  msg_put(ctx, RC_BAD_ENVIRONMENT, MSG_BAD_VARIABLE, MSGLEVEL_ERROR, name);
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_blank(char c) { return c == ' ' || c == '\t'; }

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

int current_utc_year() { return clock_utc_year(); }

// An "ON"/"OFF" option: 1 for ON, 0 for OFF, -1 when unset, -2 after
// message 93, -3 after a memory failure.
int read_on_off(SortContext* ctx, const char* option) {
  EnvOptionName name;
  char* value = env_option_value(ctx, option, &name);
  if (value == ENV_NO_MEMORY) return -3;
  if (value == nullptr) return -1;
  if (std::strcmp(value, "OFF") == 0) return 0;
  if (std::strcmp(value, "ON") == 0) return 1;
  report_bad(ctx, name.text);
  return -2;
}

// TMPOPENMAX: blanks and tabs, then decimal digits to the end; anything
// else (or a number beyond 32 bits) counts as 0.
uint32_t open_max_value(const char* value) {
  const char* p = value;
  while (is_blank(*p)) ++p;
  if (!is_digit(*p)) return 0;
  uint64_t n = 0;
  for (; is_digit(*p); ++p) {
    n = n * 10 + static_cast<uint64_t>(*p - '0');
    if (n > 0xFFFFFFFFu) return 0;
  }
  return *p == '\0' ? static_cast<uint32_t>(n) : 0;
}

// Values read by the classic step, stored together at its end.
struct Options {
  uint8_t keep_work_files;        // DVDBG_TMPKEEP: 1 keep the work files
  uint32_t work_open_max;         // TMPOPENMAX: most work files, 0 the default
  uint16_t year_pivot;            // TOPYY: two-digit-year pivot
  uint8_t compress_off;           // COMPRESS=OFF: 1
  uint16_t compress_mark;         // CMPMARK: the compression mark
  uint8_t check_level;            // CHKLEVEL or the caller's: 1..8
  const char* tmpdir_source;      // the folder list to split, or nullptr
  const char* tmpdir_name;        // what message 93 names for a bad list
  char* user_attribute_file;      // USERATTR, or nullptr
  uint8_t cobol_line_sequential;  // COBFSYS_MODE BSAM or LBSAM: 1
  uint8_t sum_overflow_continue;  // SUMOVERCONT=ON: 1
  uint8_t unicode_bom;            // UNICODEBOM: UBOM_PENDING (on) or UBOM_OFF
  uint8_t minus_zero;             // MINUSZERO=ON: 1
  uint8_t vql_empty_mode;         // VQL_EMPTY: 0 CONTINUE, 1 ERROR
  char* zpf_server;               // DRAVO_ZPFSERVER, or nullptr
};

// The windowed front end stores its temporary folder into the context while
// it handles the messages pumped here. Without a pump hook there is no
// front end to wait for.
int wait_for_hand_over(SortContext* ctx) {
  if (!msgpump_present()) return 0;
  for (int round = 0; round < kHandOverRounds && ctx->gui_temp_directory == nullptr; ++round) {
    if (msgpump_once() == 1 && ctx->cancel_requested == 1) return -1;
  }
  return 0;
}

// Check level, classic order: DVDBG_CHKLEVEL, the caller's chklevel when
// nonzero, DRAVO_CHKLEVEL, 1. 0 with the level, or -1 after a message.
int read_check_level(SortContext* ctx, const DRVOPRIM* prim, uint8_t* level) {
  const char* name = "DVDBG_CHKLEVEL";
  char* value = env_get(ctx, name);
  if (value == ENV_NO_MEMORY) return -1;
  if (value == nullptr && prim->chklevel != 0) {
    if (prim->chklevel >= 9) {
      msg_put(ctx, RC_PARAMETER, MSG_DRVOPRIM, MSGLEVEL_ERROR, "chklevel");
      return -1;
    }
    *level = prim->chklevel;
    return 0;
  }
  if (value == nullptr) {
    name = "DRAVO_CHKLEVEL";
    value = env_get(ctx, name);
    if (value == ENV_NO_MEMORY) return -1;
  }
  if (value == nullptr) {
    *level = CHECK_NORMAL;
    return 0;
  }
  // Exactly one digit; the level is the digit + 1 and stays below 9.
  if (!is_digit(value[0]) || value[1] != '\0' || value[0] > '7') {
    report_bad(ctx, name);
    return -1;
  }
  *level = static_cast<uint8_t>(value[0] - '0' + 1);
  return 0;
}

// The source of the work folder list (sort only). 0 with o->tmpdir_source
// (nullptr when the caller's work-file names are used or nothing applies),
// -1 after a memory failure.
int choose_tmpdir_source(SortContext* ctx, const DRVOFILE* file, Options* o) {
  char* value = env_get(ctx, "DVDBG_TMPDIR");
  if (value == ENV_NO_MEMORY) return -1;
  if (value != nullptr) {
    o->tmpdir_source = value;
    o->tmpdir_name = kTmpDirName;
    return 0;
  }
  if (file != nullptr && file->work_file_list != nullptr && file->work_file_list->count > 0) return 0;
  value = env_get(ctx, "DRAVO_TMPDIR");
  if (value == ENV_NO_MEMORY) return -1;
  if (value != nullptr) {
    o->tmpdir_source = value;
    o->tmpdir_name = kTmpDirName;
    return 0;
  }
  const char* gui = ctx->gui_temp_directory;
  if (gui != nullptr && static_cast<uint8_t>(gui[0]) != kGuiNoDirectory && gui[0] != '\0') {
    o->tmpdir_source = gui;
    o->tmpdir_name = kHandOverName;
    return 0;
  }
  for (const char* name : {"TEMP", "TMP", "TMPDIR"}) {
    value = env_get(ctx, name);
    if (value == ENV_NO_MEMORY) return -1;
    if (value != nullptr) {
      o->tmpdir_source = value;
      o->tmpdir_name = kTmpDirName;
      return 0;
    }
  }
  o->tmpdir_source = kSystemTempFolder;
  o->tmpdir_name = kTmpDirName;
  return 0;
}

// A keyword option among the given words: the index of the word, -1 when
// unset, -2 after message 93, -3 after a memory failure.
int read_keyword(SortContext* ctx, const char* option, std::initializer_list<const char*> words) {
  EnvOptionName name;
  char* value = env_option_value(ctx, option, &name);
  if (value == ENV_NO_MEMORY) return -3;
  if (value == nullptr) return -1;
  int index = 0;
  for (const char* word : words) {
    if (std::strcmp(value, word) == 0) return index;
    ++index;
  }
  report_bad(ctx, name.text);
  return -2;
}

int read_options(SortContext* ctx, const DRVOPRIM* prim, const DRVOFILE* file, Options* o) {
  if (read_debug_tmpkeep(ctx, &o->keep_work_files) != 0) return -1;

  EnvOptionName name;
  char* value = env_option_value(ctx, "TMPOPENMAX", &name);
  if (value == ENV_NO_MEMORY) return -1;
  if (value != nullptr) o->work_open_max = open_max_value(value);

  value = env_option_value(ctx, "TOPYY", &name);
  if (value == ENV_NO_MEMORY) return -1;
  if (value != nullptr && parse_year_pivot(value, current_utc_year(), &o->year_pivot) != 0) {
    report_bad(ctx, name.text);
    return -1;
  }

  int r = read_on_off(ctx, "COMPRESS");
  if (r < -1) return -1;
  if (r >= 0) o->compress_off = r == 0 ? 1 : 0;

  value = env_option_value(ctx, "CMPMARK", &name);
  if (value == ENV_NO_MEMORY) return -1;
  if (value != nullptr) o->compress_mark = parse_compress_mark(value);

  if (read_check_level(ctx, prim, &o->check_level) != 0) return -1;

  if (prim->function == FUNC_SORT && choose_tmpdir_source(ctx, file, o) != 0) return -1;

  value = env_option_value(ctx, "USERATTR", &name);
  if (value == ENV_NO_MEMORY) return -1;
  o->user_attribute_file = value;

  r = read_keyword(ctx, "COBFSYS_MODE", {"NORMAL", "BSAM", "LBSAM"});
  if (r < -1) return -1;
  if (r >= 0) o->cobol_line_sequential = r == 0 ? 0 : 1;

  r = read_on_off(ctx, "SUMOVERCONT");
  if (r < -1) return -1;
  if (r >= 0) o->sum_overflow_continue = static_cast<uint8_t>(r);

  r = read_on_off(ctx, "UNICODEBOM");
  if (r < -1) return -1;
  if (r >= 0) o->unicode_bom = r == 0 ? UBOM_OFF : UBOM_PENDING;

  r = read_on_off(ctx, "MINUSZERO");
  if (r < -1) return -1;
  if (r >= 0) o->minus_zero = static_cast<uint8_t>(r);

  r = read_keyword(ctx, "VQL_EMPTY", {"CONTINUE", "ERROR"});
  if (r < -1) return -1;
  if (r >= 0) o->vql_empty_mode = static_cast<uint8_t>(r);

  value = env_get(ctx, "DRAVO_ZPFSERVER");
  if (value == ENV_NO_MEMORY) return -1;
  o->zpf_server = value;
  return 0;
}

}  // namespace

char* env_option_value(SortContext* ctx, const char* option, EnvOptionName* name) {
  std::snprintf(name->text, sizeof name->text, "DVDBG_%s", option);
  char* value = env_get(ctx, name->text);
  if (value != nullptr) return value;
  std::snprintf(name->text, sizeof name->text, "DRAVO_%s", option);
  return env_get(ctx, name->text);
}

int parse_year_pivot(const char* value, int current_year, uint16_t* pivot) {
  if (std::strncmp(value, "AUTO(", 5) == 0) {
    const char* p = value + 5;
    int n = 0;
    int digits = 0;
    while (digits < 2 && is_digit(*p)) {
      n = n * 10 + (*p - '0');
      ++p;
      ++digits;
    }
    if (*p != ')') return -1;
    int y = current_year % 100 - n;
    if (y < 0) y += 100;
    *pivot = static_cast<uint16_t>(y);
    return 0;
  }
  if (!is_digit(value[0])) return -1;
  int n = value[0] - '0';
  if (value[1] != '\0') {
    if (!is_digit(value[1]) || value[2] != '\0') return -1;
    n = n * 10 + (value[1] - '0');
  }
  *pivot = static_cast<uint16_t>(n);
  return 0;
}

uint16_t parse_compress_mark(const char* value) {
  uint16_t mark = 0;
  for (int i = 0; i < 4; ++i) {
    int v = hex_value(value[i]);  // a shorter value meets its terminator here
    if (v < 0) return kDefaultCompressMark;
    mark = static_cast<uint16_t>((mark << 4) | v);
  }
  return mark;
}

int parse_work_directories(SortContext* ctx, const char* list, char*** dirs, uint32_t* count) {
  size_t end = 0;
  while (list[end] != '\0' && list[end] != '\n') ++end;

  // How many folders the list names: one, plus every ";" that is followed
  // (after blanks and tabs) by something that can start a folder. The first
  // ";" that is not ends the counting.
  uint32_t n = 1;
  for (size_t i = 0; i < end; ++i) {
    if (list[i] != ';') continue;
    size_t j = i + 1;
    while (j < end && is_blank(list[j])) ++j;
    bool starts = j < end && list[j] != ':' && list[j] != ';' &&
                  (list[j] != '\\' || (j + 1 < end && list[j + 1] == '\\'));
    if (!starts) break;
    ++n;
  }

  // Cut at every ";": an empty name anywhere (a leading ";", two in a row,
  // a ";" at the end) makes the list bad.
  std::vector<std::pair<size_t, size_t>> names;
  size_t start = 0;
  for (size_t i = 0; i <= end; ++i) {
    if (i < end && list[i] != ';') continue;
    if (i == start) return -1;
    names.emplace_back(start, i - start);
    start = i + 1;
  }
  if (names.size() < n) n = static_cast<uint32_t>(names.size());

  auto* array = static_cast<char**>(pool_alloc(ctx, POOL_REQUEST, sizeof(char*) * n));
  if (array == nullptr) return -2;
  for (uint32_t k = 0; k < n; ++k) {
    size_t len = names[k].second;
    const char* text = list + names[k].first;
    if (len > 1 && (text[len - 1] == '\\' || text[len - 1] == '/')) --len;
    auto* copy = static_cast<char*>(pool_alloc(ctx, POOL_REQUEST, len + 1));
    if (copy == nullptr) return -2;
    std::memcpy(copy, text, len);
    copy[len] = '\0';
    array[k] = copy;
  }
  *dirs = array;
  *count = n;
  return 0;
}

int kzr5cati(SortContext* ctx, uint32_t /*word*/, DRVOFUNC* /*func*/, DRVOPRIM* prim, DRVOREC* /*rec*/,
             const DRVOFILE* file) {
  // Without an area of its own the caller learns where its request lives
  // and how large the pool may grow.
  if (prim->memarea == nullptr) {
    prim->memarea = ctx;
    prim->memsize = static_cast<uint32_t>(pool_limit(ctx));
  }

  if (wait_for_hand_over(ctx) != 0) return -1;

  Options o{};
  o.year_pivot = kDefaultPivot;
  o.compress_mark = kDefaultCompressMark;
  o.check_level = CHECK_NORMAL;
  o.unicode_bom = UBOM_PENDING;
  o.vql_empty_mode = 1;
  if (read_options(ctx, prim, file, &o) != 0) return -1;

  ctx->zpf_server = o.zpf_server;
  ctx->cobol_line_sequential = o.cobol_line_sequential;
  if (build_file_system_table(ctx) != 0) return -1;

  char** dirs = nullptr;
  uint32_t dir_count = 0;
  if (o.tmpdir_source != nullptr) {
    int r = parse_work_directories(ctx, o.tmpdir_source, &dirs, &dir_count);
    if (r == -2) return -1;
    if (r != 0) {
      report_bad(ctx, o.tmpdir_name);
      return -1;
    }
  }

  ctx->keep_work_files = o.keep_work_files;
  ctx->work_open_max = o.work_open_max;
  ctx->year_pivot = o.year_pivot;
  ctx->compress_off = o.compress_off;
  ctx->compress_mark = o.compress_mark;
  ctx->check_api_calls = o.check_level == CHECK_API_CALLS ? 1 : 0;
  ctx->check_level_bit1 = o.check_level == CHECK_OUTPUT_ORDER ? 1 : 0;
  ctx->user_attribute_file = o.user_attribute_file;
  ctx->sum_overflow_continue = o.sum_overflow_continue;
  ctx->unicode_bom = o.unicode_bom;
  ctx->minus_zero = o.minus_zero;
  ctx->attributes.vql_empty_mode = o.vql_empty_mode;
  // Both interfaces read Shift-JIS-style text; nothing else sets these.
  ctx->input_text_encoding = TEXTENC_SHIFT_JIS;
  ctx->output_text_encoding = TEXTENC_SHIFT_JIS;
  if (dirs != nullptr) {
    ctx->work_directories = dirs;
    ctx->work_directory_count = dir_count;
    ctx->work_file_source = WORKSRC_DIRECTORIES;
  }
  return 0;
}

// The shared readers, for the extended set-up's own option steps.
int read_debug_tmpkeep(SortContext* ctx, uint8_t* keep) {
  char* value = env_get(ctx, "DVDBG_TMPKEEP");
  if (value == ENV_NO_MEMORY) return -1;
  if (value == nullptr) return 0;
  if (std::strcmp(value, "OFF") == 0) {
    *keep = 0;
  } else if (std::strcmp(value, "ON") == 0) {
    *keep = 1;
  } else {
    report_bad(ctx, "DVDBG_TMPKEEP");
    return -1;
  }
  return 0;
}

int env_option_on_off(SortContext* ctx, const char* option) { return read_on_off(ctx, option); }

int env_option_keyword(SortContext* ctx, const char* option, std::initializer_list<const char*> words) {
  return read_keyword(ctx, option, words);
}

uint32_t parse_open_max(const char* value) { return open_max_value(value); }
