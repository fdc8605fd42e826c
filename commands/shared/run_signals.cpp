// Signals while a command's request runs (run_signals.h).
//
// The handler only records the signal and notes it in the signal pipe:
// everything else (the cancel flag, the files) happens in ordinary code,
// in the pump the engine calls from its loops. The pump reaches the
// request context through DRVOREC.request_handle, which the engine sets as
// soon as the context exists; until then a recorded signal waits for the
// next pump. The record is an atomic: the handler runs in whichever thread
// the signal reaches (a helper's write brings its own SIGPIPE), the pump
// in the request's thread.
#include "commands/shared/run_signals.h"

#include <atomic>
#include <csignal>
#include <string>

#include "engine/api/stub/stub_load.h"
#include "platform/dynlib.h"
#include "platform/signal_pipe.h"
#include "platform/signals.h"

namespace {

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGPIPE};

std::atomic<int> g_caught{0};
static_assert(std::atomic<int>::is_always_lock_free, "the handler may only touch a lock-free atomic");
void* g_engine = nullptr;
void (*g_set_pump)(int (*)(void*), void*) = nullptr;

void on_signal(int signal_number) {
  int none = 0;
  if (!g_caught.compare_exchange_strong(none, signal_number) && signal_number != SIGPIPE) {
    signal_raise_default(signal_number);  // asked twice: the default action now
    return;
  }
  signal_pipe_note();
}

// The engine's pump: 1 (a message handled) once a signal is recorded and
// the request context exists, after setting its cancel flag.
int pump(void* user) {
  if (g_caught.load() == 0) return 0;
  auto* rec = static_cast<DRVOREC*>(user);
  SortContextPublished* request = rec->request_handle;
  if (request == nullptr) return 0;
  request->cancel_requested = 1;
  return 1;
}

}  // namespace

void run_signals_begin(DRVOREC* rec) {
  g_caught.store(0);
  // Holding the library first makes the stub's load reach this copy, the
  // one whose pump is set here. Without it the run has no pump: signals
  // then still end waits, but the run is cancelled only when it is over.
  const std::string path = configured_engine_path();
  if (!path.empty()) g_engine = dl_open_path(path.c_str());
  if (g_engine != nullptr) {
    g_set_pump = reinterpret_cast<void (*)(int (*)(void*), void*)>(dl_symbol(g_engine, "dvx_set_message_pump"));
    if (g_set_pump != nullptr) g_set_pump(pump, rec);
  }
  // Made before the request starts any thread. Without a pipe the waits on
  // pipes and terminals cannot be ended by a signal; the run still cancels
  // at its next block.
  const int pipe = signal_pipe_make();
  if (pipe >= 0) signal_pipe_drain(pipe);
  // Interrupted calls resume: a read or write of a regular file never
  // fails with EINTR because of a signal that only asks for a cancel.
  for (int signal_number : kSignals) signal_catch(signal_number, on_signal);
}

int run_signals_end(bool request_succeeded) {
  for (int signal_number : kSignals) signal_restore(signal_number);
  if (g_set_pump != nullptr) g_set_pump(nullptr, nullptr);
  g_set_pump = nullptr;
  if (g_engine != nullptr) dl_close(g_engine);
  g_engine = nullptr;
  const int pipe = signal_pipe_reader();
  if (pipe >= 0) signal_pipe_drain(pipe);
  const int caught = g_caught.load();
  if (caught != 0 && !request_succeeded) signal_raise_default(caught);
  return caught;
}
