// The production engine of the run dialog (engine.h): drvoopen and drvoclse
// of the engine load stub, with the dialog's message pump handed to the
// engine library before the request starts (the library is held open here
// first, so the stub's load reaches the copy whose pump hook was set).
#include <string>

#include "engine/api/stub/stub_load.h"
#include "gui/run/engine.h"
#include "gui/run/run_records.h"
#include "platform/dynlib.h"

namespace {

int call_pump(void* user) { return static_cast<EnginePump*>(user)->pump(); }

}  // namespace

StubEngine::~StubEngine() { release(); }

void StubEngine::release() {
  if (set_pump_) set_pump_(nullptr, nullptr);
  set_pump_ = nullptr;
  if (library_) dl_close(library_);
  library_ = nullptr;
}

int StubEngine::open(DRVOFUNC* func, DRVOPRIM* prim, DRVOREC* rec, DRVOKEY* key, DRVOFILE* file, DRVOOPT* opt,
                     EnginePump* pump) {
  release();
  // Holding the library first makes the stub's load reach this copy, whose
  // pump hook is set here. Without it the run goes on without a pump.
  const std::string path = configured_engine_path();
  if (!path.empty()) library_ = dl_open_path(path.c_str());
  if (library_) {
    set_pump_ = reinterpret_cast<void (*)(int (*)(void*), void*)>(dl_symbol(library_, "dvx_set_message_pump"));
    if (set_pump_ && pump) set_pump_(call_pump, pump);
  }
  return drvoopen(kRunInterfaceWord, func, prim, rec, key, file, opt);
}

int StubEngine::close(DRVOFUNC* func, DRVOPRIM* prim, DRVOREC* rec) {
  int r = drvoclse(kRunInterfaceWord, func, prim, rec);
  release();
  return r;
}
