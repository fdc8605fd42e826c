// A shared object that carries its own copy of the registry store and
// exports where that copy finds the machine store, so that a test can
// place it in the folders of an installed tree: code in a shared object
// looks for the store from its own folder.
#include <cstddef>
#include <string>

#include "platform/registry.h"

#define DVX_TEST_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// Copies text into buf (room bytes, NUL included); the text's length.
size_t deliver(const std::string& text, char* buf, size_t room) {
  if (room > 0) {
    const size_t n = text.size() < room - 1 ? text.size() : room - 1;
    text.copy(buf, n);
    buf[n] = '\0';
  }
  return text.size();
}

}  // namespace

DVX_TEST_EXPORT size_t probe_store_path(char* buf, size_t room) {
  return deliver(reg_store_path(REG_MACHINE), buf, room);
}

DVX_TEST_EXPORT size_t probe_resolve_path(const char* value, char* buf, size_t room) {
  return deliver(reg_resolve_path(REG_MACHINE, value), buf, room);
}
