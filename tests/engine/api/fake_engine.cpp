// Stand-in engine library for the load stub tests. Built in variants: with
// every entry point, without kzr5ex_init (DVX_FAKE_NO_EX_INIT) and without
// kzr5term (DVX_FAKE_NO_TERM). The initialisers record their call in the
// FakeEngineLog the test passes as the option record.
#include "fake_engine.h"

namespace {

FakeEngineLog* g_log = nullptr;

int32_t record_init(uint32_t word, DRVOFUNC* func, void* prim, DRVOREC* rec, DRVOKEY* key,
                    void* file, void* opt) {
  g_log = static_cast<FakeEngineLog*>(opt);
  g_log->word = word;
  g_log->func = func;
  g_log->prim = prim;
  g_log->rec = rec;
  g_log->key = key;
  g_log->file = file;
  g_log->func_at_init = *func;
  g_log->own_chkp = kzr5chkp;
  g_log->own_chkg = kzr5chkg;
  g_log->own_chkm = kzr5chkm;
#ifndef DVX_FAKE_NO_TERM
  g_log->own_term = kzr5term;
#endif
  if (g_log->handle_to_set != nullptr) rec->request_handle = g_log->handle_to_set;
  return g_log->init_result;
}

}  // namespace

int32_t kzr5init(uint32_t word, DRVOFUNC* func, void* prim, DRVOREC* rec, DRVOKEY* key,
                 void* file, void* opt) {
  int32_t result = record_init(word, func, prim, rec, key, file, opt);
  ++g_log->init_calls;
  return result;
}

#ifndef DVX_FAKE_NO_EX_INIT
int32_t kzr5ex_init(uint32_t word, DRVOFUNC* func, void* prim, DRVOREC* rec, DRVOKEY* key,
                    void* file, void* opt) {
  int32_t result = record_init(word, func, prim, rec, key, file, opt);
  ++g_log->ex_init_calls;
  return result;
}
#endif

int32_t kzr5chkp(DRVOREC*) { return 0; }
int32_t kzr5chkg(DRVOREC*) { return 0; }
int32_t kzr5chkm(DRVOREC*) { return 0; }

#ifndef DVX_FAKE_NO_TERM
int32_t kzr5term(void* prim, DRVOREC* rec) {
  if (g_log == nullptr) return -1;
  ++g_log->term_calls;
  g_log->term_prim = prim;
  g_log->term_rec = rec;
  return g_log->term_result;
}
#endif
