// Environment readers: every environment option of the suite is read
// through env_get or through platform/environment.h's env_get_into.
//
// env_get copies the value into the request pool (kind 3) of the context and
// returns the copy; env_get_into (no context needed) copies it into a
// caller's buffer. Both treat an empty value like an unset one, and both
// refuse values that are too long rather than cutting them, so an over-long
// option never takes effect half read. The copy itself is env_copy
// (env_copy.h), which the messages use too; env_get adds the report of a
// shortage, which the messages cannot be asked for while they set up.
#include "common/env.h"

#include "common/msg.h"

char* env_get(void* context, const char* name) {
  PoolStatus status = POOL_OK;
  char* copy = env_copy(context, name, &status);
  msg_put_pool_status(context, status);
  return copy;
}
