// Environment readers: every environment option of the suite is read
// through one of these two.
//
// env_get copies the value into the request pool (kind 3) of the context and
// returns the copy; env_get_into copies it into a caller's buffer. Both treat
// an empty value like an unset one, and both refuse values that are too
// long rather than cutting them, so an over-long option never takes effect
// half read.
#include "common/env.h"

#include <cstdlib>
#include <cstring>

#include "common/pool.h"

namespace {

// Values of this many characters or more are not taken by env_get.
constexpr size_t kEnvValueMax = 1048575;

}  // namespace

char* env_get(void* context, const char* name) {
  if (name == nullptr) return nullptr;
  const char* value = std::getenv(name);
  if (value == nullptr || *value == '\0') return nullptr;
  size_t length = strnlen(value, kEnvValueMax);
  if (length >= kEnvValueMax) return nullptr;
  // Area-mode blocks are not zero-filled: the terminator is copied too.
  auto* copy = static_cast<char*>(pool_alloc(context, POOL_REQUEST, length + 1));
  if (copy == nullptr) return ENV_NO_MEMORY;
  std::memcpy(copy, value, length + 1);
  return copy;
}

size_t env_get_into(void* /*context*/, const char* name, char* buf, size_t size) {
  if (buf != nullptr && size > 0) buf[0] = '\0';
  if (name == nullptr || buf == nullptr) return 0;
  const char* value = std::getenv(name);
  if (value == nullptr || *value == '\0') return 0;
  size_t length = strnlen(value, size);
  // Taken only when the value and its terminator leave room to spare: with
  // an 11-byte buffer, values of up to 9 characters.
  if (length + 1 >= size) return 0;
  std::memcpy(buf, value, length + 1);
  return length;
}
