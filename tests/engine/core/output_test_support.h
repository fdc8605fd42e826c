// Small stand-ins for the output tests: a request context from the pools
// with its messages going to a temporary file, and an output block (a
// RunBlockDescriptor with its data area) whose bytes the tests read back.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/context/sort_context.h"
#include "engine/core/request_test_support.h"

namespace output_test {

using Bytes = std::string;

// One request context; reported() looks for a message text.
using Request = reqtest::PoolRequest;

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
