// The option tool's machine store over the registry store of platform/
// (see setup_store.h). Every call goes to the store file afresh, as every
// reading step of the dialog opens the key anew.
#include "tools/dravoopt/setup_store.h"

#include "platform/registry.h"

const char kProductKey[] = "SOFTWARE\\Talvera\\Dravomat";

namespace {

constexpr size_t kValueBuffer = 520;  // bytes a value is read into, NUL included

}  // namespace

ValueRead RegistrySetupStore::read(const char* name, std::string* text) {
  text->clear();
  char buf[kValueBuffer];
  size_t length = 0;
  switch (reg_read_string(REG_MACHINE, kProductKey, name, buf, sizeof buf, &length)) {
    case REG_OK:
      text->assign(buf, length);
      return ValueRead::kFound;
    case REG_NO_VALUE:
      return ValueRead::kMissing;
    case REG_NO_STORE:
    case REG_NO_KEY:
      return ValueRead::kNoKey;
    default:
      return ValueRead::kUnreadable;
  }
}

bool RegistrySetupStore::open_for_write() { return reg_open_key_for_write(REG_MACHINE, kProductKey) == REG_OK; }

bool RegistrySetupStore::write(const char* name, const std::string& text) {
  return reg_write_string(REG_MACHINE, kProductKey, name, text.c_str()) == REG_OK;
}

void RegistrySetupStore::close() {}
