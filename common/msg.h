// Numbered messages: levels, outputs (console, message file, event log).
//
// msg_put reports one catalogue message with a level on any context that
// begins with a CommonContextHeader. The first nonzero result code passed to
// it is kept in the context. Texts come from the two-language catalogue
// (msgcat.h); arguments fill the text's printf fields and are never used as
// a format themselves. A message shows, also one below the level: msg_put
// is a sink of the show guard (platform/show_guard.h).
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/pool_core.h"

// Message control of a context, in pool kind 3. Plug-ins running on the
// engine's context read it through their own copy of this library, so the
// layout is shared. file_fd is -1 when no message file is open.
struct MessageControl {
  int32_t file_fd;             // open message file; -1 when none is open
  uint8_t stream;              // console stream: 0 standard output, 1 standard error
  uint8_t spare1;              // spare, 0
  uint8_t _pad0[2];            // alignment
  int32_t level;               // configured level 1..6 (0 after a failed level choice)
  uint8_t _pad1[4];            // alignment
  char* file_name;             // copy of the message-file name in pool kind 3, or nullptr
  uint32_t spare2;             // spare, 0
  int32_t ready;               // 1 once the engine's message set-up has completed
  int32_t stderr_fd;           // standard-error descriptor taken at creation
  uint8_t _pad2[4];            // alignment
};
static_assert(sizeof(MessageControl) == 40, "MessageControl size");
static_assert(offsetof(MessageControl, stream) == 4, "MessageControl.stream");
static_assert(offsetof(MessageControl, level) == 8, "MessageControl.level");
static_assert(offsetof(MessageControl, file_name) == 16, "MessageControl.file_name");
static_assert(offsetof(MessageControl, ready) == 28, "MessageControl.ready");
static_assert(offsetof(MessageControl, stderr_fd) == 32, "MessageControl.stderr_fd");

// Size of the buffer a message is formatted into; longer texts are cut.
enum { MSG_BUFFER_SIZE = 1024 };

// Creates the MessageControl of the context. file_name may be nullptr, level
// 0 for none, stream 1 standard error / 0 standard output. 0, or -1 with the
// result code 52, 56 or 226 stored straight into the context.
int msg_init(void* context, const char* file_name, int level, int stream, int reserved);

// Opens the message file named in the control (append); 0, or -1 with
// result 208 stored in the context and the name dropped.
int msg_open_file(void* context);

// Reports message number msg_no (0..174, or 1000 + n) at the given level.
// The arguments fill the text's fields in order and must match them: %d and
// %02d take an int, %u an unsigned int (32 bits each), %s a const char*. A
// 64-bit count is passed as a decimal text (the statistics texts that print
// counts take %s for that reason).
void msg_put(void* context, int result_code, int msg_no, int level, ...);

// Reports without a context through a temporary control of level 2,
// standard error, no file.
void msg_put_plain(int result_code, int msg_no, int level, ...);

// Reports what a pool call met (pool_core.h): a shortage as message 23
// with result 52 (a shortage of the system's memory also writes the event
// of the kept result code), a misuse as message 43 with result 250, naming
// the pools' module "kzr0malcr" and line 116 (unknown kind) or 117 (area
// mode: pool 3 after pool 4). POOL_OK and POOL_NO_CONTEXT report nothing.
void msg_put_pool_status(void* context, PoolStatus status);

void msg_close(void* context);
const char* msg_file_name(void* context);
void msg_mark_file_requested(void* context);
int msg_file_requested(void* context);

// Writes an error event for the serious result codes when DRAVO_EVENTLOG is
// "YES" in any case.
void msg_event_report(int result_code);
