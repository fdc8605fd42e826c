// Signals while a command's request runs.
//
// SIGINT, SIGTERM, SIGHUP and SIGPIPE must not end a run in the middle of a
// write: the engine would leave a torn output and the process would skip
// the request's end. While a request runs, these signals only set a flag.
// The engine hears of it through its message pump, which it turns at every
// block it reads or writes: the pump registered here sets the request's
// cancel flag, so the run ends through the engine's own cancel path (the
// output's temporary removed, the target left as it was, the work files
// gone). After drvoclse the command ends with the signal's usual status.
//
// A second SIGINT, SIGTERM or SIGHUP ends the process at once (the user
// insists; the work files have no names, so nothing stays behind but an
// output's temporary). Further SIGPIPEs add nothing: a broken pipe answers
// every write with EPIPE as well.
//
//   run_signals_begin  before drvoopen: hold the engine library the stub
//                      will load, register the pump with it, catch the four
//                      signals.
//   run_signals_end    after drvoclse: the pump off, the library let go,
//                      the former dispositions back; the signal caught
//                      during the run, 0 for none.
//   run_signals_raise  ends the process as the signal would have (its
//                      default action); returns only when that action does
//                      not end a process.
#pragma once

#include "dravonix/drvo.h"

void run_signals_begin(DRVOREC* rec);
int run_signals_end();
void run_signals_raise(int signal_number);
