// Signal dispositions: how the programs catch the signals that ask them to
// stop, give the former handling back, and end as a signal would have.
//
// A program that writes files must not be cut off in the middle of a write
// by SIGINT, SIGTERM or SIGHUP: its handler only records the signal, and
// ordinary code acts on it. These calls keep the system's signal records
// out of the programs' code.
//
//   signal_catch(signal, handler)
//       handler runs for the signal; other signals are not blocked while it
//       runs, and a call it interrupts resumes (a read or write never fails
//       with EINTR because of it). The disposition it replaces is kept
//       until signal_restore; catching a signal again keeps the first one.
//   signal_restore(signal)
//       puts back the disposition the first signal_catch replaced; nothing
//       when the signal is not caught.
//   signal_raise_default(signal)
//       ends the process as the signal's default action does: the default
//       disposition, the signal unblocked, then raised. Returns only when
//       that action does not end a process. Safe inside a handler.
//   signal_hold_begin()
//       for a step that no signal may cut short (the copy of a result over
//       the file it replaces, which a signal would leave torn): from now
//       on SIGINT, SIGTERM, SIGHUP and SIGPIPE, the signals that ask a
//       program to stop, only wait. Whichever thread one reaches, it is
//       recorded (the first 16, in the order they came) and nothing else
//       happens; calls it interrupts resume. Holds do not nest: a second
//       begin before the end does nothing.
//   signal_hold_end()
//       the dispositions of before the hold back, then every signal
//       recorded meanwhile raised again, in the order they came, in this
//       thread: the program's own handling (or the default action) meets
//       them as if they had come now.
#pragma once

// 0, or -1 with errno (an invalid signal or one that cannot be caught).
int signal_catch(int signal_number, void (*handler)(int));
void signal_restore(int signal_number);
void signal_raise_default(int signal_number);
void signal_hold_begin();
void signal_hold_end();
