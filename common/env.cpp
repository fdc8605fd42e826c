// Environment readers: every environment option of the suite is read
// through env_get or through platform/environment.h's env_get_into.
//
// env_get copies the value into the request pool (kind 3) of the context and
// returns the copy; env_get_into (no context needed) copies it into a
// caller's buffer. Both treat an empty value like an unset one, and both
// refuse values that are too long rather than cutting them, so an over-long
// option never takes effect half read.
#include "common/env.h"

#include <cstring>

#include "common/pool.h"
#include "platform/environment.h"

namespace {

// Values of this many characters or more are not taken by env_get.
constexpr size_t kEnvValueMax = 1048575;

}  // namespace

char* env_get(void* context, const char* name) {
  const char* value = env_value(name);
  if (value == nullptr) return nullptr;
  size_t length = strnlen(value, kEnvValueMax);
  if (length >= kEnvValueMax) return nullptr;
  // Area-mode blocks are not zero-filled: the terminator is copied too.
  auto* copy = static_cast<char*>(pool_alloc(context, POOL_REQUEST, length + 1));
  if (copy == nullptr) return ENV_NO_MEMORY;
  std::memcpy(copy, value, length + 1);
  return copy;
}
