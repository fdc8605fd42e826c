// Message control: levels, console stream, message file and event log.
//
// msg_init creates the context's MessageControl in pool 3 and fixes the
// configured level (DVDBG_MSGLEVEL, the caller's level, DRAVO_MSGLEVEL, else
// 2) and the message-file name (DVDBG_MSGFILE, the caller's name,
// DRAVO_MSGFILE); it opens nothing. msg_open_file opens the named file for
// appending, with the outputs' rule for symbolic links (a link another
// user planted in a shared sticky folder is not followed, and a link must
// reach a regular file: platform/protected_open.h). msg_put keeps the
// first nonzero result code in the context, hands the code to the
// event-log report, and prints the catalogue text of the message when its
// level is within the configured one: to the console stream (chosen anew
// per message from DVDBG_MSGOUT / DRAVO_MSGOUT) and to the message file,
// as the table in print_text says; at level 6 a failing message is
// followed by two detail lines. msg_close closes the file and drops the
// control. msg_event_report writes an error event for the serious result
// codes when DRAVO_EVENTLOG is "YES". msg_put_plain prints without a
// context.
//
// Catalogue texts are the only formats; the caller's values are arguments
// and are never formatted again. Output is cut at 1023 bytes.
//
// The messages stand on the pools' own floor (pool_core.h): the message
// control and its file name are allocated from pool 3 there, and the
// messages report their own shortage. The pools report nothing: the
// entries of pool.h turn a pool's status into its message through
// msg_put_pool_status.
#include "common/msg.h"
#include "common/msgnum.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <fcntl.h>

#include "common/env_copy.h"
#include "common/msgcat.h"
#include "common/pool_core.h"
#include "dravonix/dvxcommon.h"
#include "platform/environment.h"
#include "platform/eventlog.h"
#include "platform/fileio.h"
#include "platform/show_guard.h"
#include "platform/protected_open.h"

namespace {

constexpr int kLevelMax = MSGLEVEL_DEBUG;       // the highest level a request may ask for
constexpr int kLevelDefault = MSGLEVEL_ERROR;   // a request's level before it asks for one
constexpr uint8_t kStreamStdout = 0;
constexpr uint8_t kStreamStderr = 1;
constexpr int kStdoutFd = 1;
constexpr int kStderrFd = 2;
constexpr int kPoolLineUnknownKind = 116;       // the pools' misuse: an unknown pool kind
constexpr int kPoolLineRequestAfterWork = 117;  // area mode: pool 3 used or freed while pool 4 exists

inline CommonContextHeader* header_of(void* context) {
  return static_cast<CommonContextHeader*>(context);
}

// A copy of an environment option in pool 3, as env_get makes it, its
// shortage reported here (env_get itself stands above the messages).
char* option_copy(void* context, const char* name) {
  PoolStatus status = POOL_OK;
  char* copy = env_copy(context, name, &status);
  msg_put_pool_status(context, status);
  return copy;
}

inline MessageControl* control_of(void* context) {
  return context != nullptr ? header_of(context)->message_control : nullptr;
}

// A level option: decimal digits only, value 0 to 5, giving level 1 to 6.
// -1 for anything else.
int level_from_option(const char* value) {
  if (*value == '\0') return -1;
  int n = 0;
  for (const char* p = value; *p != '\0'; ++p) {
    if (*p < '0' || *p > '9') return -1;
    n = n * 10 + (*p - '0');
    if (n >= kLevelMax) return -1;
  }
  return n + 1;
}

// Chooses the level; 0, or the result code of the failure.
int choose_level(void* context, MessageControl* mc, int caller_level) {
  char* value = option_copy(context, "DVDBG_MSGLEVEL");
  if (value == ENV_NO_MEMORY) return RC_POOL_EXHAUSTED;
  if (value == nullptr) {
    if (caller_level != 0) {
      if (caller_level < 1 || caller_level > kLevelMax) return RC_PARAMETER;
      mc->level = caller_level;
      return 0;
    }
    value = option_copy(context, "DRAVO_MSGLEVEL");
    if (value == ENV_NO_MEMORY) return RC_POOL_EXHAUSTED;
    if (value == nullptr) {
      mc->level = kLevelDefault;
      return 0;
    }
  }
  int level = level_from_option(value);
  if (level < 0) return RC_BAD_ENVIRONMENT;
  mc->level = level;
  return 0;
}

// Chooses the message-file name; 0, or the result code of the failure.
int choose_file(void* context, MessageControl* mc, const char* caller_name) {
  char* name = option_copy(context, "DVDBG_MSGFILE");
  if (name == ENV_NO_MEMORY) return RC_POOL_EXHAUSTED;
  if (name == nullptr && caller_name != nullptr && *caller_name != '\0') {
    size_t length = std::strlen(caller_name);
    PoolStatus status = POOL_OK;
    name = static_cast<char*>(pool_take(context, POOL_REQUEST, length + 1, &status));
    msg_put_pool_status(context, status);
    if (name == nullptr) return RC_POOL_EXHAUSTED;
    std::memcpy(name, caller_name, length + 1);
  }
  if (name == nullptr) {
    name = option_copy(context, "DRAVO_MSGFILE");
    if (name == ENV_NO_MEMORY) return RC_POOL_EXHAUSTED;
  }
  mc->file_name = name;
  return 0;
}

// The console stream of this message: DVDBG_MSGOUT, else DRAVO_MSGOUT;
// unset means standard error, "STDOUT" / "STDERR" choose, any other value
// keeps what the control holds.
void decide_stream(MessageControl* mc) {
  char value[11];
  if (env_get_into("DVDBG_MSGOUT", value, sizeof value) == 0 &&
      env_get_into("DRAVO_MSGOUT", value, sizeof value) == 0) {
    mc->stream = kStreamStderr;
  } else if (std::strcmp(value, "STDOUT") == 0) {
    mc->stream = kStreamStdout;
  } else if (std::strcmp(value, "STDERR") == 0) {
    mc->stream = kStreamStderr;
  }
}

void write_out(int fd, const char* text, size_t length) {
  if (fd < 0 || length == 0) return;
  file_write_full(fd, text, length, nullptr);  // output errors are ignored
}

// Formats text with the arguments and writes it where it belongs:
//
//   stream           message file   level 2            levels 1, 3..6
//   standard error   no             standard error     standard error
//   standard error   yes            file + std error   file
//   standard output  yes            file + std output  file
//   standard output  no             standard output    standard output
//
// At configured level 6 a message with a nonzero result code is followed by
// the kept result code and the sub-error code, written to the message file
// when one is open, and to the console when that is standard error or when
// there is no file.
void print_text_v(CommonContextHeader* header, MessageControl* mc, int result_code, int level,
                  const char* text, va_list args) {
  decide_stream(mc);
  char out[MSG_BUFFER_SIZE] = {};
  std::vsnprintf(out, sizeof out, text, args);
  size_t length = std::strlen(out);

  const bool have_file = mc->file_fd >= 0;
  const int console = mc->stream == kStreamStdout ? kStdoutFd : mc->stderr_fd;
  if (have_file) write_out(mc->file_fd, out, length);
  if (!have_file || level == MSGLEVEL_ERROR) write_out(console, out, length);

  if (result_code != 0 && mc->level == kLevelMax) {
    char detail[96];
    int n = std::snprintf(detail, sizeof detail, "errdetail is %d.\r\n", header->result_code);
    int m = std::snprintf(detail + n, sizeof detail - static_cast<size_t>(n),
                          "sub_error_code is %d.\r\n", header->sub_error_code);
    size_t detail_length = static_cast<size_t>(n + m);
    if (have_file) write_out(mc->file_fd, detail, detail_length);
    if (mc->stream == kStreamStderr || !have_file) write_out(console, detail, detail_length);
  }
}

void print_text(CommonContextHeader* header, MessageControl* mc, int result_code, int level,
                const char* text, ...) {
  va_list args;
  va_start(args, text);
  print_text_v(header, mc, result_code, level, text, args);
  va_end(args);
}

void put_v(CommonContextHeader* header, int result_code, int msg_no, int level, va_list args) {
  if (header == nullptr) return;
  if (result_code != 0 && header->result_code == 0) header->result_code = result_code;
  MessageControl* mc = header->message_control;
  if (mc == nullptr) return;
  msg_event_report(result_code);
  if (level < 1 || level > mc->level || mc->level > kLevelMax) return;

  msg_catalogue_select(header);
  int number = msg_no > 1000 ? msg_no - 1000 : msg_no;
  const char* text = msg_catalogue_text(header->catalogue, number);
  if (text == nullptr) {
    // An unknown number (or an entry without text) prints message 0 with
    // the number, once; the code has been kept and reported above.
    print_text(header, mc, result_code, level, msg_catalogue_text(header->catalogue, 0), number);
    return;
  }
  print_text_v(header, mc, result_code, level, text, args);
}

}  // namespace

int msg_init(void* context, const char* file_name, int level, int stream, int /*reserved*/) {
  CommonContextHeader* header = header_of(context);
  if (header == nullptr) return -1;
  // A second set-up replaces the first (a command changing its level).
  if (header->message_control != nullptr) msg_close(context);

  PoolStatus status = POOL_OK;
  auto* mc = static_cast<MessageControl*>(pool_take(context, POOL_REQUEST, sizeof(MessageControl), &status));
  msg_put_pool_status(context, status);
  if (mc == nullptr) {
    header->result_code = RC_POOL_EXHAUSTED;
    return -1;
  }
  std::memset(mc, 0, sizeof *mc);
  mc->file_fd = -1;
  mc->stderr_fd = -1;
  header->message_control = mc;

  int failure = choose_level(context, mc, level);
  if (failure == 0) {
    if (stream != 0) mc->stream = kStreamStderr;
    failure = choose_file(context, mc, file_name);
  }
  if (failure != 0) {
    header->result_code = failure;
    return -1;
  }
  mc->stderr_fd = kStderrFd;
  return 0;
}

int msg_open_file(void* context) {
  CommonContextHeader* header = header_of(context);
  if (header == nullptr) return -1;
  MessageControl* mc = header->message_control;
  if (mc != nullptr && mc->file_fd >= 0) return 0;
  if (mc != nullptr && mc->file_name != nullptr) {
    int fd = file_open_protected(mc->file_name, O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
    if (fd >= 0) {
      mc->file_fd = fd;
      return 0;
    }
    mc->file_name = nullptr;
  }
  header->result_code = RC_OPEN_FAILED;
  return -1;
}

void msg_put(void* context, int result_code, int msg_no, int level, ...) {
  show_guard_check("msg_put");  // a message shows, also one below the level
  va_list args;
  va_start(args, level);
  put_v(header_of(context), result_code, msg_no, level, args);
  va_end(args);
}

void msg_put_plain(int result_code, int msg_no, int level, ...) {
  MessageControl mc{};
  mc.file_fd = -1;
  mc.stream = kStreamStderr;
  mc.level = MSGLEVEL_ERROR;
  mc.stderr_fd = kStderrFd;
  CommonContextHeader header{};
  header.message_control = &mc;
  va_list args;
  va_start(args, level);
  put_v(&header, result_code, msg_no, level, args);
  va_end(args);
}

void msg_put_pool_status(void* context, PoolStatus status) {
  switch (status) {
    case POOL_OK:
    case POOL_NO_CONTEXT:
      return;
    case POOL_SHORT:
      msg_put(context, RC_POOL_EXHAUSTED, MSG_NO_WORK_AREA, MSGLEVEL_ERROR);
      return;
    case POOL_SYSTEM_SHORT:
      msg_put(context, RC_POOL_EXHAUSTED, MSG_NO_WORK_AREA, MSGLEVEL_ERROR);
      msg_event_report(header_of(context)->result_code);
      return;
    case POOL_UNKNOWN_KIND:
      msg_put(context, RC_LOGIC_ERROR, MSG_LOGIC_ERROR, MSGLEVEL_ERROR, "kzr0malcr", kPoolLineUnknownKind);
      return;
    case POOL_REQUEST_AFTER_WORK:
      msg_put(context, RC_LOGIC_ERROR, MSG_LOGIC_ERROR, MSGLEVEL_ERROR, "kzr0malcr", kPoolLineRequestAfterWork);
      return;
  }
}

void msg_close(void* context) {
  CommonContextHeader* header = header_of(context);
  if (header == nullptr || header->message_control == nullptr) return;
  MessageControl* mc = header->message_control;
  if (mc->file_fd >= 0) file_close(mc->file_fd);
  std::memset(mc, 0, sizeof *mc);
  mc->file_fd = -1;
  header->message_control = nullptr;
}

const char* msg_file_name(void* context) {
  MessageControl* mc = control_of(context);
  return mc != nullptr ? mc->file_name : nullptr;
}

void msg_mark_file_requested(void* context) {
  MessageControl* mc = control_of(context);
  if (mc != nullptr) mc->ready = 1;
}

int msg_file_requested(void* context) {
  MessageControl* mc = control_of(context);
  return mc != nullptr && mc->ready == 1 ? 1 : 0;
}

void msg_event_report(int result_code) {
  switch (result_code) {
    case 52: case 200: case 201: case 224: case 225: case 231:
    case 242: case 243: case 250: case 600: case 601: case 602:
      break;
    default:
      return;
  }
  char value[8];
  if (env_get_into("DRAVO_EVENTLOG", value, sizeof value) != 3) return;
  for (int i = 0; i < 3; ++i) {
    char c = value[i];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c != "YES"[i]) return;
  }
  eventlog_report_error(static_cast<uint32_t>(result_code) | 0xC0000000u);
}
