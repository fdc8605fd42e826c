// Shared driver of the fuzz targets of the COBOL run-time stand-in's
// readers (fuzz_klx_*.cpp): writes the input as a file in the private
// folder, opens it through one organisation's routines (runtime_files.h)
// with the request items a caller sends, and reads every record, checking
// what any reader promises:
//   - a record is written only inside the caller's area (the area is a
//     vector of exactly that size, so an overrun shows under the
//     sanitizers) and its length is within the area;
//   - the reads end: every successful read takes at least one byte of the
//     file, so there are never more than its size plus one of them;
//   - the end of the file, once answered, is answered again at the next
//     read (10, or 96 for an indexed file) and no record follows it;
//   - nothing is left open (close after every open that succeeded).
// The target checks what its organisation's format promises on top, from
// the records read (ReadLog).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "common/cobol_protocol.h"
#include "fuzz_support.h"
#include "plugins/cobol/runtime/runtime_files.h"

namespace klxfuzz {

// The items of an open request: numbers only (what the readers need).
struct OpenRequest {
  klx::Request request{};
  void number(uint32_t code, int32_t value) {
    klx::Item& item = request.items[request.count++];
    item.code = code;
    item.form = klx::FORM_NUMBER;
    item.length = 0;
    item.value = value;
    item.bytes = nullptr;
  }
};

// What one run of the reader gave.
struct ReadLog {
  bool opened = false;
  uint8_t open_status = 0;
  std::vector<uint32_t> lengths;     // of the records read, in order
  uint64_t record_bytes = 0;         // their bytes together
  uint8_t last_status = 0;           // the status that ended the reads
  bool reached_end = false;          // the reads ended with the end of the file
};

inline ReadLog read_all(const klx::OrganisationOps& ops, const std::string& path, const OpenRequest& open,
                        const klx::OpenFlags& flags, uint32_t room, uint64_t file_size) {
  ReadLog log;
  void* state = nullptr;
  const klx::SessionInfo session{1, 2};
  const klx::Outcome opened = ops.open(&state, path, open.request, flags, session);
  log.open_status = opened.status;
  if (opened.status != 0) {
    FUZZ_CHECK(state == nullptr);
    return log;
  }
  log.opened = true;
  std::vector<uint8_t> area(room);
  const uint8_t end_status = ops.organisation == cobfs::ORG_INDEXED ? cobfs::ST_AFTER_END : cobfs::ST_END;
  for (uint64_t reads = 0;; ++reads) {
    FUZZ_CHECK(reads <= file_size + 1);
    uint32_t got = 0xFFFFFFFFu;
    const klx::Outcome r = ops.read(state, area.data(), room, &got);
    if (r.status != 0) {
      log.last_status = r.status;
      log.reached_end = r.status == cobfs::ST_END;
      break;
    }
    FUZZ_CHECK(got <= room);
    log.lengths.push_back(got);
    log.record_bytes += got;
  }
  if (log.reached_end) {
    // The end stays the end.
    uint32_t got = 0;
    const klx::Outcome again = ops.read(state, area.data(), room, &got);
    FUZZ_CHECK(again.status == end_status);
  }
  FUZZ_CHECK(ops.close(state).status == 0);
  return log;
}

}  // namespace klxfuzz
