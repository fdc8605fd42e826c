// Environment readers through which every environment option is read:
// env_get into the request pool here, env_get_into into a caller's buffer
// in platform/environment.h.
#pragma once

#include <cstddef>
#include <cstdint>

// A copy of the variable's value in pool kind 3; nullptr when unset, empty or
// 1,048,575 characters long or longer; ENV_NO_MEMORY when the copy cannot be
// allocated (the pool has reported message 23).
char* env_get(void* context, const char* name);
#define ENV_NO_MEMORY (reinterpret_cast<char*>(~static_cast<uintptr_t>(0)))
