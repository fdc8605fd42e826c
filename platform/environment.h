// Environment variables: how the common library's environment readers
// (common/env.h) and its message and pool set-up see the process
// environment. No request context is needed to read a variable.
#pragma once

#include <cstddef>

// The value of the variable, nullptr when it is unset or empty. The text
// belongs to the environment: copy it before the environment changes.
const char* env_value(const char* name);

// Copies the value into buf (size bytes); returns the characters copied,
// or 0 when the variable is unset or empty, or when the value and its
// terminator do not leave a byte to spare (length + 1 >= size: with an
// 11-byte buffer, values of up to 9 characters are taken). buf[0] is NUL
// whenever nothing was copied.
size_t env_get_into(const char* name, char* buf, size_t size);
