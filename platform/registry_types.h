// More of the registry store (platform/registry.h): values of any type,
// binary values, the default (unnamed) value of a key, creating a key, and
// the classes view.
//
// A binary value is the line "Name=hex:80,40,00" (two hexadecimal digits a
// byte, separated by commas). The default value of a key is the one named
// "" (or nullptr) in every call of either header; the store writes it as
// "@=...".
//
// The classes view (HKEY_CLASSES_ROOT) is the user store's
// Software\Classes over the machine store's: a key that the user store
// has is read there, whatever the machine store holds; any other key is
// read from the machine store. It is read-only.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/registry.h"

// Value types, in the registry's numbering.
enum RegValueType {
  REG_TYPE_SZ = 1,      // text; read with its NUL
  REG_TYPE_BINARY = 3,  // bytes
  REG_TYPE_DWORD = 4,   // 32-bit number; read as 4 bytes, low byte first
};

// Reads a value of any type as bytes into buf (size bytes): its type into
// *type, the byte count into *length_out (either may be nullptr); a string
// comes with its NUL. REG_TOO_LONG when the bytes do not fit (buf is then
// left as it was, *length_out holds the size needed).
int reg_read_value(RegRoot root, const char* key, const char* name, uint32_t* type, void* buf, size_t size,
                   size_t* length_out);

// Reads a binary value; REG_WRONG_TYPE for a string or dword.
int reg_read_binary(RegRoot root, const char* key, const char* name, void* buf, size_t size, size_t* length_out);

// Writes (creates or replaces) a binary value of n bytes, as
// reg_write_string does.
int reg_write_binary(RegRoot root, const char* key, const char* name, const void* data, size_t n);

// Creates a key (a section of its own) when it does not exist; REG_OK
// when it exists already. REG_WRITE_FAILED when the store cannot be
// written or the key path cannot be held.
int reg_create_key(RegRoot root, const char* key);

// The classes view: REG_OK when the key exists in the user's or the
// machine's Software\Classes.
int reg_classes_open_key(const char* key);

// Reads a string value of a key of the classes view, as reg_read_string.
int reg_classes_read_string(const char* key, const char* name, char* buf, size_t size, size_t* length_out);
