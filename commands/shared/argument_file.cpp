// Argument-file reader of both commands (module kzr8arga).
//
//   expand_argument_file   reads the whole file into one block of the
//                          temporary pool, drops a closing Ctrl-Z, cuts the
//                          text into tokens in place and refuses a nested
//                          "-a".
//   split_argument_tokens  the token rules, shared by the counting walk and
//                          the cutting walk so that both agree.
//   splice_argument_tokens puts a file's tokens in the place of the words
//                          that named it.
//
// Token rules (those of a command line):
//   - blanks, tabs, CR and LF outside quotes separate tokens;
//   - a double quote opens or closes a quoted stretch and is removed; the
//     token goes on behind it, so  ab"c d"e  is the one token  abc de ;
//     two quotes in a row inside a stretch close and reopen it (nothing);
//   - n backslashes right before a double quote become n/2 backslashes;
//     for odd n the quote is then an ordinary character, for even n it
//     opens or closes a stretch. Backslashes before anything else stay as
//     they are, so  c:\work\in.dat  is untouched;
//   - a stretch that is never closed runs to the end of the text;
//   - nothing else (single quotes, '#', ';') is special.
//
// Failures are reported by the class of the system error: name too long
// (78), not found (27), access denied (37), too many open files (33), a
// path prefix that is no folder (79); any other open failure is message
// 32, any other failure of the size query message 83, each with the
// system error number. A file larger than FILE_CONFIG_MAX_BYTES is refused
// as the value of -a (message 5), with the limit at level 3.
#include "commands/shared/argument_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>

#include "commands/shared/option_file_size.h"
#include "common/msg.h"
#include "common/msgnum.h"
#include "common/pool.h"
#include "platform/fileio.h"
#include "platform/oserror.h"

namespace {

constexpr int kLevelError = 2;

constexpr char kOptionName[] = "-a";
constexpr char kEndOfFileMark = 0x1A;   // Ctrl-Z, dropped when it is the file's last byte

bool is_separator(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The system error number of err, in decimal, for messages that print it
// as text.
void error_text(int err, const char* path, char (&out)[16]) {
  std::snprintf(out, sizeof out, "%d", win_error_from_errno(err, path));
}

void report_open_failure(void* context, const char* name, int err) {
  switch (err) {
    case ENAMETOOLONG:
      msg_put(context, 0, MSG_NAME_TOO_LONG, kLevelError, name);
      return;
    case ENOENT:
      msg_put(context, 0, MSG_NO_FILE, kLevelError, name);
      return;
    case EACCES:
    case EPERM:
      msg_put(context, 0, MSG_NO_READ_PERMISSION, kLevelError, name);
      return;
    case EMFILE:
    case ENFILE:
      msg_put(context, 0, MSG_TOO_MANY_FILES, kLevelError);
      return;
    case ENOTDIR:
      msg_put(context, 0, MSG_NOT_FOLDER, kLevelError, name);
      return;
    default: {
      char code[16];
      error_text(err, name, code);
      msg_put(context, 0, MSG_FILE_OPEN, kLevelError, name, code);
      return;
    }
  }
}

void report_size_failure(void* context, const char* name, int err) {
  switch (err) {
    case ENAMETOOLONG:
      msg_put(context, 0, MSG_NAME_TOO_LONG, kLevelError, name);
      return;
    case ENOENT:
      msg_put(context, 0, MSG_VALUE_INVALID, kLevelError, kOptionName);
      return;
    case EACCES:
    case EPERM:
      msg_put(context, 0, MSG_NO_READ_PERMISSION, kLevelError, name);
      return;
    case ENOTDIR:
      msg_put(context, 0, MSG_NOT_FOLDER, kLevelError, name);
      return;
    default:
      msg_put(context, 0, MSG_SYSTEM_CALL, kLevelError, "GetFileSize", win_error_from_errno(err, name));
      return;
  }
}

// Closes the file; false after message 34 when closing fails.
bool close_file(void* context, const char* name, int fd) {
  if (file_close(fd) == 0) return true;
  char code[16];
  error_text(errno, name, code);
  msg_put(context, 0, MSG_FILE_CLOSE, kLevelError, name, code);
  return false;
}

// Reads the whole file into a zero-filled block of pool kind 5 with at
// least one zero byte behind the text. nullptr after the failure has been
// reported; the file is closed either way.
char* read_whole_file(void* context, const char* name, int fd) {
  struct stat st;
  if (file_fstat(fd, &st) != 0) {
    report_size_failure(context, name, errno);
    close_file(context, name, fd);
    return nullptr;
  }
  const uint64_t size = static_cast<uint64_t>(st.st_size);
  if (!S_ISREG(st.st_mode) || size > FILE_CONFIG_MAX_BYTES) {
    // the name was given another file since it was looked at
    if (S_ISREG(st.st_mode)) {
      report_option_file_too_large(context, kOptionName, FILE_CONFIG_MAX_BYTES);
    } else {
      msg_put(context, 0, MSG_BAD_ATTRIBUTE, kLevelError, name);
    }
    close_file(context, name, fd);
    return nullptr;
  }
  const uint64_t block_size = (size + 4) & ~static_cast<uint64_t>(3);
  auto* text = static_cast<char*>(pool_alloc(context, POOL_TEMP, block_size));
  if (text == nullptr) {
    close_file(context, name, fd);
    return nullptr;
  }
  std::memset(text, 0, block_size);

  uint64_t done = 0;
  while (done < size) {
    ssize_t n = file_read(fd, text + done, static_cast<size_t>(size - done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      char code[16];
      error_text(errno, name, code);
      msg_put(context, 0, MSG_FILE_READ, kLevelError, name, code);
      close_file(context, name, fd);
      return nullptr;
    }
    if (n == 0) break;   // the file ended early: the text is what was read
    done += static_cast<uint64_t>(n);
  }
  text[done] = '\0';
  if (!close_file(context, name, fd)) return nullptr;

  if (done > 0 && text[done - 1] == kEndOfFileMark) text[done - 1] = '\0';
  return text;
}

}  // namespace

uint32_t split_argument_tokens(char* text, char** tokens) {
  uint32_t count = 0;
  char* p = text;
  for (;;) {
    while (is_separator(*p)) ++p;
    if (*p == '\0') break;

    // The token's bytes are written back from its start; every byte written
    // stands for at least one byte read, so the writer never passes p.
    char* const start = p;
    char* out = p;
    auto put = [&out, tokens](char c) {
      if (tokens != nullptr) *out = c;
      ++out;
    };
    bool quoted = false;
    while (*p != '\0' && (quoted || !is_separator(*p))) {
      if (*p == '\\') {
        size_t run = 0;
        while (p[run] == '\\') ++run;
        if (p[run] == '"') {
          for (size_t k = 0; k < run / 2; ++k) put('\\');
          if (run % 2 != 0) {
            put('"');
          } else {
            quoted = !quoted;
          }
          p += run + 1;
        } else {
          for (size_t k = 0; k < run; ++k) put('\\');
          p += run;
        }
      } else if (*p == '"') {
        quoted = !quoted;
        ++p;
      } else {
        put(*p);
        ++p;
      }
    }
    const bool at_end = *p == '\0';
    if (tokens != nullptr) {
      *out = '\0';
      tokens[count] = start;
    }
    ++count;
    if (!at_end) ++p;
  }
  return count;
}

int expand_argument_file(void* context, const char* file_name, ArgumentTokens* out) {
  out->count = 0;
  out->tokens = nullptr;

  struct stat st;
  if (file_stat(file_name, &st) != 0) {
    msg_put(context, 0, MSG_NO_FILE, kLevelError, file_name);
    return -1;
  }
  if (S_ISDIR(st.st_mode)) {
    msg_put(context, 0, MSG_BAD_FORMAT, kLevelError, file_name);
    return -1;
  }
  // Only a regular file of a sane size is read: a FIFO would hang the
  // command, a device such as /dev/zero would fill memory. (Opened without
  // waiting, should the name have become a FIFO since.)
  if (!S_ISREG(st.st_mode)) {
    msg_put(context, 0, MSG_BAD_ATTRIBUTE, kLevelError, file_name);
    return -1;
  }
  if (static_cast<uint64_t>(st.st_size) > FILE_CONFIG_MAX_BYTES) {
    report_option_file_too_large(context, kOptionName, FILE_CONFIG_MAX_BYTES);
    return -1;
  }
  int fd = file_open(file_name, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    report_open_failure(context, file_name, errno);
    return -1;
  }
  char* text = read_whole_file(context, file_name, fd);
  if (text == nullptr) return -1;

  const uint32_t count = split_argument_tokens(text, nullptr);
  char** tokens = nullptr;
  if (count > 0) {
    tokens = static_cast<char**>(pool_alloc(context, POOL_TEMP, sizeof(char*) * static_cast<uint64_t>(count)));
    if (tokens == nullptr) return -1;
    split_argument_tokens(text, tokens);
  }
  for (uint32_t i = 0; i < count; ++i) {
    if (std::strncmp(tokens[i], kOptionName, 2) == 0) {
      msg_put(context, 0, MSG_OPTION_DUPLICATE, kLevelError, kOptionName);
      return -1;
    }
  }
  out->count = count;
  out->tokens = tokens;
  return 0;
}

char** splice_argument_tokens(void* context, char* const* words, uint32_t count, uint32_t at, uint32_t taken,
                              char* const* tokens, uint32_t token_count) {
  const uint64_t total = static_cast<uint64_t>(count) - taken + token_count;
  auto* list = static_cast<char**>(pool_alloc(context, POOL_TEMP, sizeof(char*) * total));
  if (list == nullptr) return nullptr;
  char** out = list;
  for (uint32_t k = 0; k < at; ++k) *out++ = words[k];
  for (uint32_t k = 0; k < token_count; ++k) *out++ = tokens[k];
  for (uint32_t k = at + taken; k < count; ++k) *out++ = words[k];
  return list;
}
