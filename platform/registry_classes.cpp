// The classes view of the registry store (see registry_types.h): the file
// types registered for the user, over those registered for the machine.
// A key is taken from the user store when that store has it, else from
// the machine store; its values are never mixed from both.
#include <string>

#include "platform/registry.h"
#include "platform/registry_types.h"

namespace {

constexpr char kClassesKey[] = "Software\\Classes\\";

// The root whose Software\Classes holds the key: the user's when it has
// it, else the machine's.
RegRoot classes_root(const std::string& key) {
  return reg_open_key(REG_USER, (kClassesKey + key).c_str()) == REG_OK ? REG_USER : REG_MACHINE;
}

}  // namespace

int reg_classes_open_key(const char* key) {
  const std::string k = key ? key : "";
  return reg_open_key(classes_root(k), (kClassesKey + k).c_str());
}

int reg_classes_read_string(const char* key, const char* name, char* buf, size_t size, size_t* length_out) {
  const std::string k = key ? key : "";
  return reg_read_string(classes_root(k), (kClassesKey + k).c_str(), name, buf, size, length_out);
}
