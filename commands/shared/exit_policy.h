// How the commands turn the outcome of a request into the process exit code
// (ExitCodePolicy), and the installed-version check both commands run at
// start-up.
//
// Every routine takes the command's context; its head is the
// CommonContextHeader, through which failures are reported with msg_put.
// The exit codes of the special outcomes are registry values of the machine
// key SOFTWARE\Talvera\Dravomat that the option tool writes; they are read
// afresh on every call.
#pragma once

#include <cstdint>

// Completion codes the engine leaves in DRVOREC.result_code after a
// successful run whose summation stopped or was marked.
enum {
  COMPLETION_SUM_OVERFLOW = 115,  // 's': a summed field overflowed (DRAVO_SUMOVER)
  COMPLETION_SUM_SHORT = 116,     // 't': a summation field was missing from a record (DRAVO_SUMSHRT)
  COMPLETION_SUM_INVALID = 119,   // 'w': a summation field held invalid data (DRAVO_SUMFILD)
};

// The only installed version the commands run beside.
extern const char kInstalledVersion[];   // "V05.0L10"

// Exit code of a successful request: the configured number for 115, 116 or
// 119, 0 for any other completion code. Reads all three summation values
// first, on every call. A configured number of 256 or more is reported
// (message 93, result code 226) and gives 0.
int exit_code_for_completion(void* context, int32_t completion_code);

// Exit code of a successful request that wrote no record: the number of
// DRAVO_ZEROCOND, 0 when absent or refused as above.
int exit_code_for_zero_records(void* context);

// Exit code of every failed request and every command-line error: 1.
int exit_code_for_failure(void* context);

// Reads DRAVO_SUMOVER, DRAVO_SUMSHRT and DRAVO_SUMFILD, in that order. An
// out-parameter is written only when its value is present and not empty
// (so the caller starts them at 0). The number is the run of digits at the
// start of the text ("12abc" is 12, "abc" is 0), held at 0xFFFFFFFF when it
// grows beyond. 0, or -1 after message 83 when the key cannot be opened.
int read_sum_exit_codes(void* context, uint32_t* sumover, uint32_t* sumshrt, uint32_t* sumfild);

// The same for DRAVO_ZEROCOND alone.
int read_zerocond_exit_code(void* context, uint32_t* zerocond);

// 0 when the value Ver is exactly kInstalledVersion; -1 otherwise (after
// message 83 when the key cannot be opened; silently for a missing, empty
// or different value).
int check_installed_version(void* context);
