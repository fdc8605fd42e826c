// The procedure-definition file reader (kzr8pdef) and the option -P.
//
//   option_procdef     -P ProcDef-file: reads the file at once; the command
//                      line may hold no more than two words with it.
//   read_procdef_file  sets up the work area, proves the file readable and
//                      not empty, runs the five passes and prints the
//                      notice of the pass that failed.
//
// The passes, in order, each 0 or -1:
//   1 read_procdef_prim     DRVOPRIM: process, formats, options of the run
//   2 (DRVOREC)             nothing to read
//   3 read_procdef_keys     DRVOKEY from the key "Keys"
//   4 read_procdef_files    DRVOFILE: names, file systems, the index
//   5 read_procdef_options  DRVOOPT: summation, reconstruction, selection
//
// A failed pass prints, on the standard output and in English (the file
// belongs to the windowed front end, not to the catalogue):
//   In the [Sort] section in the file, key Keys does not exist.
//   In the key Order in the file, value (Upward) is incident.
// or nothing; the option then reports message 4 naming "-P".
//
// Before the passes, a file in which some key's value holds a NUL byte is
// refused with the invalid-value notice (the value shown up to the NUL):
// the passes read values as C strings and would take a cut one, while the
// windowed front end reads the whole value; neither runs such a file.
//
// The work area is DRAVO_PDEFWORK kilobytes (only that name, no DVDBG_
// twin; the leading digits of its value), else 512 KB. Every value is read
// into a buffer of the file's size, so a file must fit the area a few
// times over; a larger one needs the variable. A file whose buffer does not
// fit (or one over 16 MiB) is refused as the value of -P (message 5), with
// the largest size the area takes at level 3.
#include "commands/dravo/procdef_reader.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "commands/dravo/command_messages.h"
#include "commands/dravo/option_table.h"
#include "commands/dravo/procdef_state.h"
#include "commands/shared/option_file_size.h"
#include "common/env.h"
#include "common/msgnum.h"
#include "common/pool.h"
#include "platform/fileio.h"
#include "platform/inifile.h"
#include "platform/oserror.h"
#include "platform/paths.h"

namespace {

constexpr char kWorkAreaVariable[] = "DRAVO_PDEFWORK";
constexpr uint64_t kDefaultWorkArea = 512 * 1024;   // bytes
constexpr uint64_t kBytesPerKilobyte = 1024;
constexpr uint64_t kLargestKilobytes = uint64_t{1} << 40;   // keeps the product in range; the pool refuses it anyway
constexpr size_t kFullPathRoom = 520;                 // bytes for the absolute name, more when it needs them
constexpr int kStandardOutput = 1;
constexpr int kErrorAccessDenied = 5;                 // a folder named as the file
constexpr uint32_t kMostWordsWithP = 2;               // the -P word and its file name, or one more word
constexpr char kOptionName[] = "-P";

// The work area's size in bytes; 0 when memory for the variable ran out
// (reported by the pool).
bool work_area_size(CommandContext* ctx, uint64_t* size) {
  char* value = env_get(ctx, kWorkAreaVariable);
  if (value == ENV_NO_MEMORY) return false;
  if (value == nullptr) {
    *size = kDefaultWorkArea;
    return true;
  }
  uint64_t kilobytes = 0;
  for (const char* p = value; *p >= '0' && *p <= '9'; ++p) {
    kilobytes = kilobytes * 10 + static_cast<uint64_t>(*p - '0');
    if (kilobytes > kLargestKilobytes) kilobytes = kLargestKilobytes;
  }
  *size = kilobytes * kBytesPerKilobyte;
  return true;
}

void report_file_error(CommandContext* ctx, int msg_no, const char* path, const char* detail) {
  msg_put(ctx, 0, msg_no, kCommandMessageLevel, path, detail);
}

void report_open_error(CommandContext* ctx, const char* path, int error) {
  char number[16];
  std::snprintf(number, sizeof number, "%d", error);
  report_file_error(ctx, MSG_FILE_OPEN, path, number);
}

// The largest file the reader takes: its value buffer (the file's size)
// must fit what is left of the work area, and no configuration file is
// read past FILE_CONFIG_MAX_BYTES.
uint64_t largest_file(const ProcdefReader& r) {
  const uint64_t fits = procdef_largest_alloc(&r);
  return fits < FILE_CONFIG_MAX_BYTES ? fits : FILE_CONFIG_MAX_BYTES;
}

// Opening steps: the work area, the full name, the file proved readable
// and not empty, the value buffer. 0 or -1 (reported where the steps say).
int open_procdef_file(ProcdefReader* r, const char* file_name) {
  CommandContext* ctx = r->ctx;
  uint64_t area_size = 0;
  if (!work_area_size(ctx, &area_size)) return -1;
  auto* area = static_cast<uint8_t*>(pool_alloc(ctx, POOL_TEMP, area_size));
  if (area == nullptr) return -1;
  r->area_next = area;
  r->area_left = area_size;

  const std::string absolute = path_absolute(file_name);
  const size_t room = absolute.size() + 1 > kFullPathRoom ? absolute.size() + 1 : kFullPathRoom;
  auto* path = static_cast<char*>(procdef_alloc(r, room));
  if (path == nullptr) return -1;
  std::memcpy(path, absolute.c_str(), absolute.size() + 1);
  r->path = path;

  // Only a regular file of a sane size is read: a FIFO would hang the
  // command, a device such as /dev/zero would fill memory.
  struct stat st {};
  const int fd = file_open_regular(path, FILE_CONFIG_MAX_BYTES, &st);
  if (fd < 0) {
    if (errno == EINVAL) {
      msg_put(ctx, 0, MSG_BAD_ATTRIBUTE, kCommandMessageLevel, path);
    } else if (errno == EFBIG) {
      report_option_file_too_large(ctx, kOptionName, largest_file(*r));
    } else {
      report_open_error(ctx, path, errno == EISDIR ? kErrorAccessDenied : win_error_from_errno(errno, path));
    }
    return -1;
  }
  const uint64_t size = static_cast<uint64_t>(st.st_size);
  r->file_size = size > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(size);

  const uint64_t largest = largest_file(*r);
  r->value = static_cast<char*>(procdef_alloc(r, r->file_size));
  if (r->value == nullptr) report_option_file_too_large(ctx, kOptionName, largest);
  auto* content = r->value != nullptr
                      ? static_cast<uint8_t*>(pool_alloc(ctx, POOL_TEMP, (uint64_t{r->file_size} + 4) & ~uint64_t{3}))
                      : nullptr;
  if (content == nullptr) {
    file_close(fd);
    return -1;
  }
  const ssize_t got = file_read_full(fd, content, r->file_size);
  file_close(fd);
  if (got <= 0) {
    report_file_error(ctx, MSG_FILE_READ, path, "size 0");
    return -1;
  }
  return 0;
}

void print_notice(const ProcdefReader& r) {
  std::string text;
  if (r.missing) {
    text = std::string("In the [") + r.last_section + "] section in the file, key " + r.last_key +
           " does not exist.\n";
  } else if (r.invalid) {
    text = std::string("In the key ") + r.last_key + " in the file, value (" + r.value + ") is incident.\n";
  } else {
    return;
  }
  file_write_full(kStandardOutput, text.data(), text.size(), nullptr);
}

// A value holding a NUL byte (platform/inifile.h) refuses the file: true
// with the notice's key and value set.
bool holds_nul_value(ProcdefReader* r) {
  IniNulValue nul;
  if (!ini_find_nul_value(r->path, &nul)) return false;
  r->invalid = true;
  auto* key = static_cast<char*>(procdef_alloc(r, nul.key.size() + 1));
  if (key != nullptr) {
    std::memcpy(key, nul.key.c_str(), nul.key.size() + 1);
    r->last_key = key;
  }
  // The value buffer holds the file's size, more than any value's head.
  std::memset(r->value, 0, r->file_size);
  std::memcpy(r->value, nul.head.data(), nul.head.size() < r->file_size ? nul.head.size() : r->file_size - 1);
  return true;
}

}  // namespace

int read_procdef_file(CommandContext* ctx, const char* file_name) {
  ProcdefReader reader{};
  reader.ctx = ctx;
  reader.process_section = "";
  reader.last_section = "";
  reader.last_key = "";
  if (open_procdef_file(&reader, file_name) != 0) return -1;
  if (holds_nul_value(&reader)) {
    print_notice(reader);
    return -1;
  }

  int (*const passes[])(ProcdefReader*) = {read_procdef_prim, read_procdef_keys, read_procdef_files,
                                            read_procdef_options};
  for (auto pass : passes) {
    if (pass(&reader) != kPassOk) {
      print_notice(reader);
      return -1;
    }
  }
  return 0;
}

int option_procdef(CommandContext* ctx, const OptionSpec& spec, const OptionUse& use) {
  // Alone, -P takes the whole request from the file: no checks and no
  // usage text after a failure. With more words the usage text follows.
  const bool alone = ctx->word_count <= kMostWordsWithP;
  ctx->procdef_used = alone ? 1 : 0;
  if (read_procdef_file(ctx, use.operand) != 0 || !alone) {
    return option_error(ctx, MSG_OPTION_INVALID, spec.name);
  }
  return STEP_OK;
}
