// The copy of an environment option into the request pool, on the pools'
// own floor (pool_core.h): it reports nothing, so that the messages, which
// read their options this way while they set up, report their own
// shortage. Everything else reads options through env_get (env.h), which
// adds the report.
//
//   env_value_bounded  the value as the environment holds it, under the
//                      rule for what counts as set
//   env_copy           a copy of that value in pool kind 3
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "common/pool_core.h"
#include "platform/environment.h"

// What env_copy and env_get answer when the copy cannot be made.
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

// A copy of the variable's value in pool kind 3; nullptr when it is not
// set (env_value_bounded), ENV_NO_MEMORY with the pool's status in *status
// when the copy cannot be made. Area-mode blocks are not zero-filled: the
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
