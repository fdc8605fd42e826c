// Small stand-ins for the output tests: a request context from the pools
// with its messages going to a temporary file, and an output block (a
// RunBlockDescriptor with its data area) whose bytes the tests read back.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "common/msg.h"
#include "common/pool.h"
#include "engine/api/sort_context.h"
#include "support/testenv.h"

namespace output_test {

using Bytes = std::string;

// One request context; messages at every level go to a file of its own,
// in English. reported() looks for a message text there.
class Request {
 public:
  Request()
      : env_level_("DVDBG_MSGLEVEL", nullptr), env_file_("DVDBG_MSGFILE", nullptr), env_lang_("LC_ALL", "C") {
    int status = 0;
    ctx = static_cast<SortContext*>(pool_create(nullptr, 0, sizeof(SortContext), 0, &status));
    EXPECT_NE(ctx, nullptr) << status;
    message_path_ = dir_.file("messages.txt");
    EXPECT_EQ(msg_init(ctx, message_path_.c_str(), 6, 1, 0), 0);
    EXPECT_EQ(msg_open_file(ctx), 0);
  }
  ~Request() {
    msg_close(ctx);
    pool_free(ctx, POOL_DESTROY);
  }
  Request(const Request&) = delete;
  Request& operator=(const Request&) = delete;

  // Everything reported so far.
  std::string messages() const {
    return testenv::read_file(message_path_);
  }
  bool reported(const std::string& prefix) const { return messages().find(prefix) != std::string::npos; }

  template <class T>
  T* alloc(size_t bytes) {
    return static_cast<T*>(pool_alloc(ctx, POOL_REQUEST, bytes));
  }

  const std::string& dir() const { return dir_.path(); }
  std::string file(const std::string& name) const { return dir_.file(name); }

  SortContext* ctx = nullptr;

 private:
  testenv::ScopedEnv env_level_;
  testenv::ScopedEnv env_file_;
  testenv::ScopedEnv env_lang_;  // English texts
  testenv::TempDir dir_;
  std::string message_path_;
};

// A block: descriptor, data area and 16 guard bytes behind its end that
// nothing may touch.
class Block {
 public:
  static constexpr size_t kGuard = 16;
  static constexpr uint8_t kGuardByte = 0xA5;

  explicit Block(size_t capacity) : area_(capacity + kGuard, kGuardByte) {
    desc.data_start = area_.data();
    desc.buffer_end = area_.data() + capacity;
    empty();
  }
  void empty() {
    desc.current = desc.data_start;
    desc.data_end = desc.data_start;
    desc.record_count = 0;
  }
  // Puts bytes in as finished records.
  void load(const Bytes& bytes, uint32_t records) {
    ASSERT_LE(bytes.size(), static_cast<size_t>(desc.buffer_end - desc.data_start));
    std::memcpy(desc.data_start, bytes.data(), bytes.size());
    desc.current = desc.data_start + bytes.size();
    desc.data_end = desc.current;
    desc.record_count = records;
  }
  Bytes data() const {
    return Bytes(reinterpret_cast<const char*>(desc.data_start), reinterpret_cast<const char*>(desc.data_end));
  }
  Bytes written() const {
    return Bytes(reinterpret_cast<const char*>(desc.data_start), reinterpret_cast<const char*>(desc.current));
  }
  bool guard_intact() const {
    for (size_t i = area_.size() - kGuard; i < area_.size(); ++i)
      if (area_[i] != kGuardByte) return false;
    return true;
  }

  RunBlockDescriptor desc{};

 private:
  std::vector<uint8_t> area_;
};

// Bytes from byte values (UTF-16 data, marks).
inline Bytes raw(std::initializer_list<int> values) {
  Bytes out;
  for (int v : values) out.push_back(static_cast<char>(v));
  return out;
}

}  // namespace output_test
