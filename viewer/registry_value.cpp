// The viewer's registry value class (see registry_value.h). Every call
// goes to the store afresh; "open" only checks (or, for writing, creates)
// the key and remembers its path.
#include "viewer/registry_value.h"

#include <cstring>

int RegistryValue::open_for_read() {
  open_ = reg_open_key(root, name.c_str()) == REG_OK;
  key_ = open_ ? name : std::string();
  return open_ ? 0 : -1;
}

int RegistryValue::read(const std::string& value_name) {
  if (!open_) return -1;
  data_size = kDataRoom;
  size_t length = 0;
  uint32_t type = 0;
  if (reg_read_value(root, key_.c_str(), value_name.c_str(), &type, data, kDataRoom, &length) != REG_OK) {
    return -1;
  }
  read_type = type;
  data_size = static_cast<uint32_t>(length);
  return 0;
}

int RegistryValue::open_for_write() {
  open_ = reg_create_key(root, name.c_str()) == REG_OK;
  key_ = open_ ? name : std::string();
  return open_ ? 0 : -1;
}

int RegistryValue::write() {
  if (!open_ || data_size > kDataRoom) return -1;
  int status = REG_WRITE_FAILED;
  switch (write_type) {
    case REG_TYPE_DWORD: {
      if (data_size != 4) return -1;
      uint32_t v = 0;
      std::memcpy(&v, data, 4);
      status = reg_write_dword(root, key_.c_str(), name.c_str(), v);
      break;
    }
    case REG_TYPE_BINARY:
      status = reg_write_binary(root, key_.c_str(), name.c_str(), data, data_size);
      break;
    case REG_TYPE_SZ: {
      // The bytes up to the first NUL are the text.
      size_t n = strnlen(reinterpret_cast<const char*>(data), data_size);
      status = reg_write_string(root, key_.c_str(), name.c_str(), std::string(reinterpret_cast<const char*>(data), n).c_str());
      break;
    }
    default:
      return -1;
  }
  return status == REG_OK ? 0 : -1;
}

int RegistryValue::close() {
  open_ = false;
  key_.clear();
  return 0;
}
