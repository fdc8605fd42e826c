// The engine as the run dialog calls it: the load stub's drvoopen and
// drvoclse at the classic interface, with a pump that the engine calls from
// its long loops while the run is inside open(). The production engine
// (StubEngine) installs the pump into the engine library's own hook; tests
// use a scripted fake that calls the pump and fills the records.
//
//   StubEngine::open   holds the engine library named by the machine
//                      registry (so the stub's load reaches the same copy),
//                      installs the pump there, then calls drvoopen.
//   StubEngine::close  calls drvoclse, removes the pump and lets the
//                      library go.
#pragma once

#include <cstdint>

#include "dravonix/drvo.h"

// Called by the engine from its loops: handles waiting window events and
// returns 1 when it handled some, 0 when none were handled.
class EnginePump {
 public:
  virtual ~EnginePump() = default;
  virtual int pump() = 0;
};

class Engine {
 public:
  virtual ~Engine() = default;
  virtual int open(DRVOFUNC* func, DRVOPRIM* prim, DRVOREC* rec, DRVOKEY* key, DRVOFILE* file, DRVOOPT* opt,
                   EnginePump* pump) = 0;
  virtual int close(DRVOFUNC* func, DRVOPRIM* prim, DRVOREC* rec) = 0;
};

class StubEngine : public Engine {
 public:
  ~StubEngine() override;
  int open(DRVOFUNC* func, DRVOPRIM* prim, DRVOREC* rec, DRVOKEY* key, DRVOFILE* file, DRVOOPT* opt,
           EnginePump* pump) override;
  int close(DRVOFUNC* func, DRVOPRIM* prim, DRVOREC* rec) override;

 private:
  void release();
  void* library_ = nullptr;
  void (*set_pump_)(int (*)(void*), void*) = nullptr;
};
