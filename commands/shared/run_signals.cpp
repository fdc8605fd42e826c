// Signals while a command's request runs (run_signals.h).
//
// The handler only records the signal: everything else (the cancel flag,
// the files) happens in ordinary code, in the pump the engine calls from
// its loops. The pump reaches the request context through
// DRVOREC.request_handle, which the engine sets as soon as the context
// exists; until then a recorded signal waits for the next pump.
#include "commands/shared/run_signals.h"

#include <csignal>
#include <string>

#include "engine/api/stub_load.h"
#include "platform/dynlib.h"
#include "platform/signals.h"

namespace {

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGPIPE};

volatile sig_atomic_t g_caught = 0;
void* g_engine = nullptr;
void (*g_set_pump)(int (*)(void*), void*) = nullptr;

void on_signal(int signal_number) {
  if (g_caught != 0 && signal_number != SIGPIPE) {
    signal_raise_default(signal_number);  // asked twice: the default action now
    return;
  }
  if (g_caught == 0) g_caught = signal_number;
}

// The engine's pump: 1 (a message handled) once a signal is recorded and
// the request context exists, after setting its cancel flag.
int pump(void* user) {
  if (g_caught == 0) return 0;
  auto* rec = static_cast<DRVOREC*>(user);
  SortContextPublished* request = rec->request_handle;
  if (request == nullptr) return 0;
  request->cancel_requested = 1;
  return 1;
}

}  // namespace

void run_signals_begin(DRVOREC* rec) {
  g_caught = 0;
  // Holding the library first makes the stub's load reach this copy, the
  // one whose pump is set here. Without it the run has no pump: signals
  // then still wait until the run is over.
  const std::string path = configured_engine_path();
  if (!path.empty()) g_engine = dl_open_path(path.c_str());
  if (g_engine != nullptr) {
    g_set_pump = reinterpret_cast<void (*)(int (*)(void*), void*)>(dl_symbol(g_engine, "dvx_set_message_pump"));
    if (g_set_pump != nullptr) g_set_pump(pump, rec);
  }
  // Interrupted calls resume: a read or write never fails with EINTR
  // because of a signal that only asks for a cancel.
  for (int signal_number : kSignals) signal_catch(signal_number, on_signal);
}

int run_signals_end() {
  for (int signal_number : kSignals) signal_restore(signal_number);
  if (g_set_pump != nullptr) g_set_pump(nullptr, nullptr);
  g_set_pump = nullptr;
  if (g_engine != nullptr) dl_close(g_engine);
  g_engine = nullptr;
  return g_caught;
}

void run_signals_raise(int signal_number) { signal_raise_default(signal_number); }
