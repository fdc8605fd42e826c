/* Head of every context that the common runtime library works on.
 *
 * The engine's request context, the commands' contexts and (inside a
 * plug-in call) the engine's context as seen by a plug-in all begin with
 * this record, so the message, memory and environment routines of every
 * deliverable's copy of the common library can work on any of them. Its
 * layout is therefore shared between deliverables. */
#ifndef DRAVONIX_DVXCOMMON_H
#define DRAVONIX_DVXCOMMON_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

struct PoolControl;
struct MessageControl;

typedef struct CommonContextHeader {
  struct PoolControl *pool_control;       /* the context's pools; set by pool_create */
  struct MessageControl *message_control; /* 0 until msg_init */
  int32_t result_code;                    /* first nonzero result code of the request */
  int32_t sub_error_code;                 /* detail code of the last plug-in failure */
  const char *const *catalogue;           /* message table in use (175 texts) */
  void *heap;                             /* private heap; 0 when the pools live in a caller's area */
} CommonContextHeader;

/* The 64-bit layout that every deliverable's copy of the library shares. */
#ifdef __cplusplus
#define DVX_COMMON_STATIC_ASSERT(cond, text) static_assert(cond, text)
#else
#define DVX_COMMON_STATIC_ASSERT(cond, text) _Static_assert(cond, text)
#endif
DVX_COMMON_STATIC_ASSERT(sizeof(CommonContextHeader) == 40, "CommonContextHeader size");
DVX_COMMON_STATIC_ASSERT(offsetof(CommonContextHeader, message_control) == 8, "message_control");
DVX_COMMON_STATIC_ASSERT(offsetof(CommonContextHeader, result_code) == 16, "result_code");
DVX_COMMON_STATIC_ASSERT(offsetof(CommonContextHeader, sub_error_code) == 20, "sub_error_code");
DVX_COMMON_STATIC_ASSERT(offsetof(CommonContextHeader, catalogue) == 24, "catalogue");
DVX_COMMON_STATIC_ASSERT(offsetof(CommonContextHeader, heap) == 32, "heap");
#undef DVX_COMMON_STATIC_ASSERT

#ifdef __cplusplus
}
#endif

#endif
