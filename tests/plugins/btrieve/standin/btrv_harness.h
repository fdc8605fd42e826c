// Calls of the Btrieve interface library (its objects linked into the test)
// through its entry point, with one position block per file and byte
// strings throughout.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "plugins/btrieve/btrv_interface.h"
#include "support/btrieve_create.h"
#include "support/testenv.h"

extern "C" int32_t BTRV(int32_t operation, void* position_block, void* data, uint32_t* data_length,
                        void* key_buffer, int32_t key_number);

namespace btrv_test {

using btrvtest::create_data;
using btrvtest::Definition;
using btrvtest::keyed;
using btrvtest::Segment;

// One position block and the calls on it.
class Handle {
 public:
  Handle() { std::memset(block_, 0, sizeof block_); }
  ~Handle() {
    if (open_) close();
  }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;

  int32_t create(const std::string& path, const std::string& data) {
    std::string bytes = data;
    uint32_t length = static_cast<uint32_t>(bytes.size());
    return BTRV(BTRV_CREATE, block_, bytes.data(), &length, const_cast<char*>(path.c_str()), BTRV_MODE_ACCELERATED);
  }
  // Opens with an owner name given with its NUL (nullptr: none).
  int32_t open(const std::string& path, int32_t mode, const char* owner = nullptr) {
    std::string name = owner != nullptr ? std::string(owner) + '\0' : std::string();
    return open_raw(path, mode, name);
  }
  // Opens with the owner data exactly as given (length = its bytes).
  int32_t open_raw(const std::string& path, int32_t mode, std::string owner) {
    uint32_t length = static_cast<uint32_t>(owner.size());
    const int32_t status = BTRV(BTRV_OPEN, block_, owner.empty() ? nullptr : owner.data(), &length,
                                const_cast<char*>(path.c_str()), mode);
    if (status == BTRV_OK) open_ = true;
    return status;
  }
  int32_t close() {
    open_ = false;
    return BTRV(BTRV_CLOSE, block_, nullptr, nullptr, nullptr, 0);
  }
  int32_t insert(const std::string& record, uint8_t* key_buffer = nullptr) {
    std::string bytes = record;
    uint32_t length = static_cast<uint32_t>(bytes.size());
    return BTRV(BTRV_INSERT, block_, bytes.data(), &length, key_buffer, 0);
  }
  // The next record, with `room` bytes of room; *status gets the status.
  std::string step(int32_t* status, uint32_t room = 65536) {
    std::vector<char> buffer(room + 1, '#');
    uint32_t length = room;
    *status = BTRV(BTRV_STEP_NEXT, block_, buffer.data(), &length, nullptr, 0);
    last_length = length;
    guard_intact = buffer[room] == '#';
    return *status == BTRV_OK ? std::string(buffer.data(), length) : std::string();
  }
  // Every record to the end (at most 10000).
  std::vector<std::string> all(int32_t* last_status) {
    std::vector<std::string> out;
    for (int i = 0; i < 10000; ++i) {
      std::string r = step(last_status);
      if (*last_status != BTRV_OK) break;
      out.push_back(r);
    }
    return out;
  }
  uint8_t* block() { return block_; }

  uint32_t last_length = 0;    // data length the last step returned
  bool guard_intact = true;    // the byte behind the last step's room is untouched

 private:
  uint8_t block_[kBtrvPositionBlockSize];
  bool open_ = false;
};

// A file made with the given definition and records, closed again; the
// status of the first failing call, or 0.
inline int32_t make_file(const std::string& path, const Definition& d, const std::vector<std::string>& records) {
  Handle h;
  int32_t status = h.create(path, create_data(d));
  if (status != BTRV_OK) return status;
  status = h.open(path, BTRV_MODE_ACCELERATED);
  for (size_t i = 0; status == BTRV_OK && i < records.size(); ++i) status = h.insert(records[i]);
  const int32_t closed = h.close();
  return status != BTRV_OK ? status : closed;
}

// The names in a folder, sorted.
inline std::vector<std::string> names_in(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace btrv_test
