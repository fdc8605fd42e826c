// The classic initialiser and request driver.
//
// kzr5init is the init slot of every classic interface word: the load stub
// calls it with the seven arguments of drvoopen. It creates the request's
// context from the pools, runs the set-up steps in their fixed order, and
// drives the request as far as one call can take it:
//
//   context      create_request_context       (request_run.cpp)
//   messages     kzr5msgini                   (msg_setup.cpp)
//   options      kzr5cati, FileSystemTable    (env_options.cpp)
//   banner       print_banner, one pumped window message
//   parameters   kzr5achk                     (param_check.cpp)
//   plug-ins     bind_request_groups: kzr5aces per input group, then the
//                output group                 (plugin_binding.cpp)
//   files        kzr5fchk                     (file_check.cpp)
//   keys         kzr5xchk                     (key_check.cpp)
//   run          run_request                  (request_run.cpp): the
//                record entries, state 1 (ready), then the sort, merge or
//                copy as far as one call can take it
//
// Results: 0 done; 1 the caller cancelled (SortContext.cancel_requested
// seen after a pumped message); -1 a step failed after reporting, with the
// result code in DRVOREC +4 and, after a run phase, the plug-in's detail
// code in DRVOREC +40. Nothing is released here: drvoclse ends every
// request whose context exists through kzr5term.
#include "engine/api/classic/init_classic.h"

#include "engine/api/classic/env_options.h"
#include "engine/api/classic/file_check.h"
#include "engine/api/classic/key_check.h"
#include "engine/api/classic/msg_setup.h"
#include "engine/api/classic/param_check.h"
#include "engine/api/run/banner.h"
#include "engine/api/run/request_run.h"
#include "engine/api/setup/plugin_binding.h"
#include "engine/context/sort_context.h"
#include "platform/msgpump.h"

namespace {

constexpr uint32_t kSubErrorWordFrom = 0x11200000;  // words from here on have DRVOREC +40 cleared

}  // namespace

int32_t kzr5init(uint32_t word, DRVOFUNC* func, void* prim_record, DRVOREC* rec, DRVOKEY* key, void* file_record,
                 void* opt_record) {
  auto* prim = static_cast<DRVOPRIM*>(prim_record);
  const auto* file = static_cast<const DRVOFILE*>(file_record);
  const auto* opt = static_cast<const DRVOOPT*>(opt_record);
  if (rec == nullptr || prim == nullptr) return -1;

  rec->result_code = 0;
  rec->request_handle = nullptr;
  rec->put_count = 0;
  rec->get_count = 0;
  if (word >= kSubErrorWordFrom) rec->sub_error_code = 0;

  SortContext* ctx = create_request_context(prim->memarea, prim->memsize, word, func, rec);
  if (ctx == nullptr) return -1;

  if (kzr5msgini(ctx, prim, file, word) != 0) return request_failed(ctx, rec);
  if (kzr5cati(ctx, word, func, prim, rec, file) != 0) {
    if (ctx->cancel_requested == 1) return 1;
    return request_failed(ctx, rec);
  }
  print_banner(ctx, 0);
  if (msgpump_once() == 1 && ctx->cancel_requested == 1) return 1;

  if (kzr5achk(ctx, prim, file, opt) != 0) return request_failed(ctx, rec);
  if (bind_request_groups(ctx) != 0) return request_failed(ctx, rec);
  if (kzr5fchk(ctx) != 0) return request_failed(ctx, rec);
  if (kzr5xchk(ctx, prim, key, opt) != 0) return request_failed(ctx, rec);

  return run_request(ctx, func, rec, true);
}
