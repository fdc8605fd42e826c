// A termination request from outside (SIGTERM, SIGINT, SIGHUP: the desktop
// session ending, a kill, Ctrl+C in the terminal) closes the main window
// the way its close box does, so the state is written back as at any other
// end. The signal handler only writes a byte to a pipe; the event loop
// reads it and calls the given function.
#pragma once

#include <functional>

class QObject;

// Makes the process's signal pipe, which the engine's and the plug-ins'
// copies of the platform find through the environment
// (platform/signal_pipe.h). Naming it there is a setenv, unsafe while
// another thread may read the environment: called first in main, before
// QApplication starts Qt's threads. False when the pipe cannot be made
// (install_term_signal_handler then tries once more).
bool make_term_signal_pipe();

// Installs the handlers; on_request runs on the event loop. Returns false
// when the pipe cannot be made (the signals then keep their default).
bool install_term_signal_handler(QObject* parent, std::function<void()> on_request);
