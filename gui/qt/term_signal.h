// A termination request from outside (SIGTERM, SIGINT, SIGHUP: the desktop
// session ending, a kill, Ctrl+C in the terminal) closes the main window
// the way its close box does, so the state is written back as at any other
// end. The signal handler only writes a byte to a pipe; the event loop
// reads it and calls the given function.
#pragma once

#include <functional>

class QObject;

// Installs the handlers; on_request runs on the event loop. Returns false
// when the pipe cannot be made (the signals then keep their default).
bool install_term_signal_handler(QObject* parent, std::function<void()> on_request);
