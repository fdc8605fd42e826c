// The reporting entries of the request pools: each calls the pools
// (pool_core.cpp) and puts the message of a status that is a shortage or
// a misuse (msg_put_pool_status), so that the pools themselves need no
// messages while the messages allocate from the pools.
//
// pool_free also closes the message control before a release takes pool
// 3's memory (the control and its file name live there); a failed heap
// creation writes the event a result 52 writes.
#include "common/pool.h"

#include "common/msg.h"
#include "common/msgnum.h"
#include "dravonix/dvxcommon.h"

void* pool_create(void* area, uint64_t size, size_t context_size, int /*reserved*/, int* status) {
  int made = 0;
  void* context = pool_make(area, size, context_size, &made);
  if (context == nullptr) {
    if (status != nullptr) *status = made;
    if (made == RC_POOL_EXHAUSTED) msg_event_report(RC_POOL_EXHAUSTED);
  }
  return context;
}

void* pool_alloc(void* context, int kind, uint64_t size) {
  PoolStatus status = POOL_OK;
  void* block = pool_take(context, kind, size, &status);
  msg_put_pool_status(context, status);
  return block;
}

void* pool_alloc_quiet(void* context, int kind, uint64_t size) {
  PoolStatus status = POOL_OK;
  void* block = pool_take(context, kind, size, &status);
  // Only a shortage is the caller's to answer; a misuse is reported still.
  if (status != POOL_SHORT && status != POOL_SYSTEM_SHORT) msg_put_pool_status(context, status);
  return block;
}

void* pool_alloc_most(void* context, int kind, uint64_t upper, uint64_t lower, uint64_t* size_out) {
  PoolStatus status = POOL_OK;
  void* block = pool_take_most(context, kind, upper, lower, size_out, &status);
  msg_put_pool_status(context, status);
  return block;
}

int pool_free(void* context, int kind) {
  bool takes_request = false;
  const PoolStatus status = pool_release_check(context, kind, &takes_request);
  if (status != POOL_OK) {
    msg_put_pool_status(context, status);
    return -1;
  }
  if (takes_request && static_cast<CommonContextHeader*>(context)->message_control != nullptr) msg_close(context);
  pool_release(context, kind);
  return 0;
}

int64_t pool_usable(void* context) {
  PoolStatus status = POOL_OK;
  const int64_t usable = pool_spare(context, &status);
  msg_put_pool_status(context, status);
  return usable;
}
