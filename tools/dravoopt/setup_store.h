// The option tool's view of the machine store: the product key
// SOFTWARE\Talvera\Dravomat read and written through platform/registry.h.
//
// Values are read as text into a 520-byte buffer, NUL included: a longer
// value, or one stored as a number, is kUnreadable. Values are written as
// text ("7" is the two bytes '7' and NUL of a string value). Opening for
// writing refuses a store that this process cannot replace, so that a
// refused save changes nothing.
#pragma once

#include "tools/dravoopt/settings_presenter.h"

class RegistrySetupStore : public SetupStore {
 public:
  ValueRead read(const char* name, std::string* text) override;
  bool open_for_write() override;
  bool write(const char* name, const std::string& text) override;
  void close() override;
};

// The product key's path below the machine root.
extern const char kProductKey[];  // "SOFTWARE\Talvera\Dravomat"
