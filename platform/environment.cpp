// Environment variables (environment.h).
//
//   env_value     the raw value (secure_getenv), empty taken as unset
//   env_get_into  a bounded copy that never takes part of a value
#include "platform/environment.h"

#include <cstdlib>
#include <cstring>

const char* env_value(const char* name) {
  if (name == nullptr) return nullptr;
  // Variables choose files, folders and libraries (DRAVO_*, DVDBG_*): in a
  // set-user-ID or set-group-ID program they are not taken at all.
  const char* value = secure_getenv(name);
  if (value == nullptr || *value == '\0') return nullptr;
  return value;
}

size_t env_get_into(const char* name, char* buf, size_t size) {
  if (buf != nullptr && size > 0) buf[0] = '\0';
  if (name == nullptr || buf == nullptr) return 0;
  const char* value = env_value(name);
  if (value == nullptr) return 0;
  size_t length = strnlen(value, size);
  // Taken only when the value and its terminator leave room to spare.
  if (length + 1 >= size) return 0;
  std::memcpy(buf, value, length + 1);
  return length;
}
