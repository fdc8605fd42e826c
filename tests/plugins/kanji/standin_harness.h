// The stand-in libraries as the engine sees them: loaded by path from the
// build's lib folder and called through the entry points it resolves by
// name. A test reaches nothing else of them.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/dynlib.h"

namespace standin {

// One loaded library, released at the end of the test.
class Library {
 public:
  explicit Library(const char* file) : handle_(dl_open_path((std::string(DVX_TEST_LIB_DIR) + "/" + file).c_str())) {
    EXPECT_NE(handle_, nullptr) << dl_last_error();
  }
  ~Library() { dl_close(handle_); }
  Library(const Library&) = delete;
  Library& operator=(const Library&) = delete;

  template <typename Fn>
  Fn entry(const char* name) const {
    void* e = dl_symbol(handle_, name);
    EXPECT_NE(e, nullptr) << name;
    return reinterpret_cast<Fn>(e);
  }

 private:
  void* handle_;
};

// Bytes written as hex pairs separated by blanks.
inline std::string hex(const std::string& bytes) {
  std::string s;
  char buf[4];
  for (unsigned char c : bytes) {
    std::snprintf(buf, sizeof buf, "%02X", c);
    if (!s.empty()) s += ' ';
    s += buf;
  }
  return s;
}

}  // namespace standin
