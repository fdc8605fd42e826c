// How the set-up checks of both interfaces refuse a request.
//
// A check that finds a fault puts one catalogue message at error level
// (msg_put keeps the first nonzero result code in the context) and answers
// -1, which every caller passes up unchanged. The helpers below are that
// pair of steps, so a check reads as `return refuse(...)`:
//
//   refuse        the message alone, or with the one %s text it names;
//   refuse_index  the message with a 0-based index for its %d (the key,
//                 field, entry or item the fault is in);
//   refuse_prim   message 14 (result 56) naming the DRVOPRIM field;
//   refuse_key    message 7 (result 59) for the key with that index.
//
// The message and result numbers are the names of common/msgnum.h.
//
// Header only: no routine of its own beyond these inline forwarders.
#pragma once

#include <cstdint>

#include "common/msg.h"
#include "common/msgnum.h"

struct SortContext;

inline int refuse(SortContext* ctx, int rc, int msg) {
  msg_put(ctx, rc, msg, MSGLEVEL_ERROR);
  return -1;
}

inline int refuse(SortContext* ctx, int rc, int msg, const char* text) {
  msg_put(ctx, rc, msg, MSGLEVEL_ERROR, text);
  return -1;
}

inline int refuse_index(SortContext* ctx, int rc, int msg, uint32_t index) {
  msg_put(ctx, rc, msg, MSGLEVEL_ERROR, static_cast<int>(index));
  return -1;
}

inline int refuse_prim(SortContext* ctx, const char* field) { return refuse(ctx, RC_PARAMETER, MSG_DRVOPRIM, field); }

inline int refuse_key(SortContext* ctx, uint32_t index) {
  return refuse_index(ctx, RC_KEY_FIELD, MSG_KEY_FIELD, index);
}
