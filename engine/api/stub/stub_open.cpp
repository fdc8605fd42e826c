// The two entry points a front end calls to run a request (the load stub's
// API; the engine library exports them too).
//
//   drvoopen   loads the engine into the caller's DRVOFUNC and runs the
//              initialiser with the caller's seven arguments. The stub's own
//              failures return -2 ("not started") with result code 1 (word
//              refused) or 2 (engine not loadable) in DRVOREC; otherwise the
//              initialiser's outcome: 0 done or ready, 1 cancelled, -1
//              failed (any other value also counts as -1).
//   drvoclse   ends the request through the terminator when there is one,
//              unloads the engine, clears DRVOFUNC and the request handle.
//              -1 with result code 1 (word refused), 104 (nothing to close)
//              or 3 (unloading failed); otherwise the terminator's result.
//
// The stub never looks inside DRVOPRIM, DRVOFILE or DRVOOPT: their layout
// depends on the word, and they are handed on untouched.
#include <cstdint>

#include "dravonix/drvo.h"
#include "engine/api/stub/stub_level.h"
#include "engine/api/stub/stub_load.h"

int32_t drvoopen(uint32_t word, DRVOFUNC* func, void* prim, DRVOREC* rec, DRVOKEY* key,
                 void* file, void* opt) {
  if (func == nullptr || prim == nullptr || rec == nullptr) return -2;

  switch (drvoload(word, func)) {
    case 0:
      break;
    case -2:
      rec->result_code = DRVO_RC_WORD_REFUSED;
      return -2;
    default:
      rec->result_code = DRVO_RC_NO_ENGINE;
      return -2;
  }

  int32_t result = func->init(word, func, prim, rec, key, file, opt);
  if (result == 0 || result == 1) return result;
  return -1;
}

int32_t drvoclse(uint32_t word, DRVOFUNC* func, void* prim, DRVOREC* rec) {
  if (func == nullptr || prim == nullptr || rec == nullptr) return -1;
  if (check_interface_level(word) != 0) {
    rec->result_code = DRVO_RC_WORD_REFUSED;
    return -1;
  }
  if (rec->request_handle == nullptr && func->init == nullptr) {
    rec->result_code = DRVO_RC_NOTHING_TO_CLOSE;
    return -1;
  }

  // A handle with an empty table (a record reused after a failed load)
  // has no terminator to call; skipping it beats calling address 0.
  int32_t result = 0;
  if (rec->request_handle != nullptr && func->term != nullptr) result = func->term(prim, rec);

  if (func->init != nullptr && drvodelt(word, func) != 0) {
    rec->result_code = DRVO_RC_UNLOAD_FAILED;
    result = -1;
  }
  rec->request_handle = nullptr;
  return result;
}
