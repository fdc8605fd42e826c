// One key and value of the registry store, as the viewer reads and writes
// its saved state: a small class over platform/registry.h whose
// operations answer 0 on success and -1 on failure.
//
//   open_for_read   opens `name` below `root` (REG_MACHINE when root is
//                   not set) for reading.
//   read            reads a value of the open key into `data` (at most
//                   260 bytes): its type into read_type, its size into
//                   data_size. A string comes with its NUL, a dword as 4
//                   bytes in machine order, binary data as stored.
//   open_for_write  creates or opens `name` below `root`.
//   write           writes data_size bytes of `data` as the value `name`
//                   with write_type (string, dword or binary).
//   close           closes the key.
// `name` is the key path when opening and the value name when writing.
#pragma once

#include <cstdint>
#include <string>

#include "platform/registry.h"
#include "platform/registry_types.h"

class RegistryValue {
 public:
  static constexpr size_t kDataRoom = 260;  // bytes of `data`

  RegRoot root = REG_MACHINE;   // store the key lies in
  uint32_t data_size = 0;       // bytes of data read or to write
  uint8_t data[kDataRoom] = {}; // value bytes: a dword in the first 4, tree_mask in the first 8
  uint32_t read_type = 0;       // type a read found (REG_TYPE_*)
  uint32_t write_type = 0;      // type a write gives (REG_TYPE_*)
  std::string name;             // key path when opening; value name when writing

  int open_for_read();
  int read(const std::string& value_name);
  int open_for_write();
  int write();
  int close();

 private:
  std::string key_;   // the open key's path; empty when none is open
  bool open_ = false;
};
