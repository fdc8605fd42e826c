// Environment readers through which every environment option is read:
// env_get into the request pool here, env_get_into into a caller's buffer
// in platform/environment.h.
#pragma once

#include "common/env_copy.h"

// A copy of the variable's value in pool kind 3; nullptr when unset, empty or
// 1,048,575 characters long or longer; ENV_NO_MEMORY when the copy cannot be
// allocated (message 23 has been reported).
char* env_get(void* context, const char* name);
