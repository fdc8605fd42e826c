// What both commands make of the engine's answer to their one request:
// the exit code of a run that succeeded, and the messages of a drvoopen
// that failed where the engine could not speak for itself.
#pragma once

#include "dravonix/drvo.h"

// The exit code of a request whose drvoopen succeeded: the configured code
// of a summation outcome (the completion code in rec), or the zero-record
// code when the run wrote nothing (exit_policy.h).
int exit_code_after_success(void* context, const DRVOREC* rec);

// How a command speaks for a failed drvoopen.
struct RequestFailureSpeech {
  const char* main_routine;    // routine message 43 names for an unknown stub status
  bool startup_file_message;   // result 228 is message 13 (else nothing)
  int file_error;              // number message 32 prints for a message file that did not open
};

// Reports a failed drvoopen where the engine could not:
//   no request context   stub code 2: message 85 "dvxsort.dll"; 50, 52, 53:
//                        message 23; anything else message 43.
//   a context whose message set-up did not complete: its result code picks
//                        message 23, 14, 28, 32, 11 or 13 (or none).
//   a context whose message set-up completed: the engine has reported it.
// Returns true for the second case (dravo then shows its usage text).
bool report_request_failure(void* context, const DRVOREC* rec, const RequestFailureSpeech& speech);
