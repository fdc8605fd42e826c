// Environment readers through which every environment option is read:
// env_get into the request pool here, env_get_into into a caller's buffer
// in platform/environment.h.
//
//   env_value_bounded  the value as the environment holds it, under
//                      env_get's rule for what counts as set
//   env_copy           the copy env_get makes, through the pools' own
//                      floor: it reports nothing (for the messages, which
//                      report their own shortage)
//   env_get            env_copy, with a shortage reported as message 23
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "common/pool_core.h"
#include "platform/environment.h"

#define ENV_NO_MEMORY (reinterpret_cast<char*>(~static_cast<uintptr_t>(0)))

// Values of this many characters or more are not taken.
constexpr size_t ENV_VALUE_MAX = 1048575;

// The variable's value; nullptr when unset, empty or ENV_VALUE_MAX
// characters long or longer. The text belongs to the environment.
inline const char* env_value_bounded(const char* name) {
  const char* value = env_value(name);
  if (value == nullptr || strnlen(value, ENV_VALUE_MAX) >= ENV_VALUE_MAX) return nullptr;
  return value;
}

// A copy of the variable's value in pool kind 3, as env_get makes it;
// ENV_NO_MEMORY with the pool's status in *status when the copy cannot be
// made (nothing is reported). Area-mode blocks are not zero-filled: the
// terminator is copied too.
inline char* env_copy(void* context, const char* name, PoolStatus* status) {
  *status = POOL_OK;
  const char* value = env_value_bounded(name);
  if (value == nullptr) return nullptr;
  const size_t length = std::strlen(value);
  auto* copy = static_cast<char*>(pool_take(context, POOL_REQUEST, length + 1, status));
  if (copy == nullptr) return ENV_NO_MEMORY;
  std::memcpy(copy, value, length + 1);
  return copy;
}

// A copy of the variable's value in pool kind 3; nullptr when unset, empty or
// 1,048,575 characters long or longer; ENV_NO_MEMORY when the copy cannot be
// allocated (message 23 has been reported).
char* env_get(void* context, const char* name);
