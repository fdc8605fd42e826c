// Signals while a command's request runs.
//
// SIGINT, SIGTERM, SIGHUP and SIGPIPE must not end a run in the middle of a
// write: the engine would leave a torn output and the process would skip
// the request's end. While a request runs, these signals only set a flag
// and put a byte into the process's signal pipe (platform/signal_pipe.h).
// The engine hears of the flag through its message pump, which it turns
// at every block it reads or writes: the pump registered here sets the
// request's cancel flag, so the run ends through the engine's own cancel
// path (the output's temporary removed, the target left as it was, the
// work files gone). The byte ends every wait on a pipe, FIFO, socket or
// terminal, in any thread (platform/file_wait.h): such a wait fails as a
// cancel, and the engine, pumping before it reports the failure, finds the
// cancel and reports nothing.
//
// A second SIGINT, SIGTERM or SIGHUP ends the process at once (the user
// insists; the work files have no names, so nothing stays behind but an
// output's temporary). Further SIGPIPEs add nothing: a broken pipe answers
// every write with EPIPE as well.
//
//   run_signals_begin  before drvoopen: hold the engine library the stub
//                      will load, register the pump with it, make the
//                      signal pipe, catch the four signals.
//   run_signals_end    after drvoclse: the pump off, the library let go,
//                      the former dispositions back, the pipe drained.
//                      When a signal was caught during the run and the
//                      request did not succeed (failed, or cancelled: the
//                      signal's own doing), the process ends as that
//                      signal would have ended it (its default action,
//                      whose status the caller of the command sees). A
//                      request that succeeded (drvoopen 0, drvoclse not
//                      failing) keeps its exit code: the output is
//                      complete and in place, and a signal that came too
//                      late to cancel anything changes nothing. Returns the
//                      signal caught (0 for none) when the process goes on.
#pragma once

#include "dravonix/drvo.h"

void run_signals_begin(DRVOREC* rec);
int run_signals_end(bool request_succeeded);
