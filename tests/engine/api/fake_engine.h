// What the stand-in engine libraries of the stub tests record. The test
// hands a FakeEngineLog to drvoopen as its last argument (the option
// record, which the stub passes on untouched); the initialiser records its
// call in it and keeps it for the terminator.
#pragma once

#include <cstdint>

#include "dravonix/drvo.h"

struct FakeEngineLog {
  // Set by the test.
  int32_t init_result;                 // what the initialiser returns
  int32_t term_result;                 // what the terminator returns
  SortContextPublished* handle_to_set; // stored as the request handle by the initialiser; nullptr none
  // Recorded by the engine.
  int init_calls;                      // calls of kzr5init
  int ex_init_calls;                   // calls of kzr5ex_init
  int term_calls;                      // calls of kzr5term
  uint32_t word;                       // word the initialiser received
  DRVOFUNC* func;                      // the initialiser's arguments, as received
  void* prim;
  DRVOREC* rec;
  DRVOKEY* key;
  void* file;
  DRVOFUNC func_at_init;               // copy of the table when the initialiser ran
  void* term_prim;                     // the terminator's arguments
  DRVOREC* term_rec;
  DrvoRecordProc own_chkp;             // this library's checked entries, for comparison
  DrvoRecordProc own_chkg;
  DrvoRecordProc own_chkm;
  DrvoTermProc own_term;
};
