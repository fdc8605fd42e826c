// Fuzz target: the Btrieve interface library's open of a file of any
// content, then every record stepped through and the file closed, as the
// Btrieve plug-in reads an input; a writable open also inserts a record.
//
// Properties checked: every call ends with one of the library's statuses;
// a step never writes past the room it was given (guard bytes behind it),
// reports a length within that room when it succeeds, and ends within a
// bounded number of calls; a file that opens also closes; the input file
// is never replaced or removed.
//
// Input: one control byte, then the file.
//   bit 0: open read-only as the plug-in's inputs (-66), else normally (0)
//   bit 1: give the owner name "USR1"
//   bits 2-3: room of each step: 65536, 1, 80 or 4096 bytes
//   bit 4: insert an 8-byte record after the steps (normal opens)
// The corpus holds files the library made (with and without keys and an
// owner), so that mutations start from valid databases.
//
// Links: dvxbtrv_objects
#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <set>
#include <vector>

#include "fuzz_support.h"
#include "plugins/btrieve/btrv_interface.h"

extern "C" int32_t BTRV(int32_t operation, void* position_block, void* data, uint32_t* data_length,
                        void* key_buffer, int32_t key_number);

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::private_environment();
  return 0;
}

namespace {

constexpr int kMaxSteps = 200000;
constexpr uint32_t kRooms[4] = {65536, 1, 80, 4096};
constexpr uint32_t kGuard = 16;

const std::set<int32_t> kStatuses = {
    BTRV_OK,          BTRV_IO_ERROR,       BTRV_FILE_NOT_OPEN,     BTRV_DUPLICATE_KEY,  BTRV_END_OF_FILE,
    BTRV_FILE_NOT_FOUND, BTRV_DISK_FULL,   BTRV_DATA_BUFFER_SHORT, BTRV_NOT_A_BTRIEVE_FILE,
    BTRV_ACCESS_DENIED, BTRV_OWNER_MISMATCH, BTRV_FILE_LOCKED};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  fuzz::Controls controls(data, size);
  const uint8_t control = controls.byte();
  const std::string path = fuzz::file("input.btr");
  fuzz::write_file(path, controls.rest(), controls.rest_size());

  const int32_t mode = (control & 1) ? BTRV_MODE_INPUT : BTRV_MODE_NORMAL;
  char owner[] = "USR1";
  uint32_t owner_length = (control & 2) ? sizeof owner : 0;
  const uint32_t room = kRooms[(control >> 2) & 3];
  uint8_t block[kBtrvPositionBlockSize] = {};

  const int32_t opened =
      BTRV(BTRV_OPEN, block, owner_length ? owner : nullptr, &owner_length, const_cast<char*>(path.c_str()), mode);
  FUZZ_CHECK(kStatuses.count(opened) == 1);
  if (opened == BTRV_OK) {
    std::vector<uint8_t> buffer(room + kGuard, 0xA5);
    int steps = 0;
    int32_t status = BTRV_OK;
    for (; steps < kMaxSteps; ++steps) {
      uint32_t length = room;
      status = BTRV(BTRV_STEP_NEXT, block, buffer.data(), &length, nullptr, 0);
      FUZZ_CHECK(kStatuses.count(status) == 1);
      for (uint32_t i = room; i < room + kGuard; ++i) FUZZ_CHECK(buffer[i] == 0xA5);
      if (status == BTRV_OK) {
        FUZZ_CHECK(length <= room);
        continue;
      }
      if (status != BTRV_DATA_BUFFER_SHORT) break;
      FUZZ_CHECK(length > room);
      // The record comes again with room enough (bounded, as a reader would).
      if (length > (1u << 24)) break;
      std::vector<uint8_t> big(length + kGuard, 0x5A);
      uint32_t again = length;
      status = BTRV(BTRV_STEP_NEXT, block, big.data(), &again, nullptr, 0);
      FUZZ_CHECK(kStatuses.count(status) == 1);
      if (status == BTRV_OK) FUZZ_CHECK(again == length);
      for (uint32_t i = length; i < length + kGuard; ++i) FUZZ_CHECK(big[i] == 0x5A);
      if (status != BTRV_OK) break;
    }
    FUZZ_CHECK(steps < kMaxSteps);
    if ((control & 0x10) && mode == BTRV_MODE_NORMAL) {
      char record[] = "ABCDEFGH";
      uint32_t length = 8;
      uint8_t key[256];
      FUZZ_CHECK(kStatuses.count(BTRV(BTRV_INSERT, block, record, &length, key, 0)) == 1);
    }
    const int32_t closed = BTRV(BTRV_CLOSE, block, nullptr, nullptr, nullptr, 0);
    FUZZ_CHECK(kStatuses.count(closed) == 1);
    uint32_t length = room;
    FUZZ_CHECK(BTRV(BTRV_STEP_NEXT, block, buffer.data(), &length, nullptr, 0) == BTRV_FILE_NOT_OPEN);
  }
  struct stat st;
  FUZZ_CHECK(::stat(path.c_str(), &st) == 0);
  return 0;
}
