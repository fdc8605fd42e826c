// Drives one Micro Focus reader over a file of any content, as the engine
// drives it (load, open, read until 0 or -1, close), and checks on every
// read what must hold whatever the file holds:
//   - a positive answer is exactly the bytes from the block's data start
//     to its end of data, inside the block, and the guard bytes behind the
//     block are untouched;
//   - fixed blocks hold record_count records of the record length;
//     variable blocks hold record_count records, each a length word of at
//     most the record length, its data and zero padding to a multiple of 4;
//   - a failure leaves a NUL-terminated text of at most 31 characters;
//   - the reading ends within a bounded number of calls, and the records
//     delivered never hold more data bytes than the file.
// Used by the fuzz targets of the header readers and the slot readers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "common/pool.h"
#include "dravonix/dvxplugin.h"
#include "fuzz_support.h"
#include "plugins/mfcobol/mf_internal.h"

namespace fuzz {

// The six readers of the three plug-ins.
enum MfReader { IDX_FIXED, IDX_VARIABLE, SEQ_FIXED, SEQ_VARIABLE, REL_FIXED, REL_VARIABLE, MF_READERS };

inline bool mf_reader_is_variable(int reader) {
  return reader == IDX_VARIABLE || reader == SEQ_VARIABLE || reader == REL_VARIABLE;
}

inline PluginResult mf_read(int reader, RecordInfo* info, FileControlBlock* file, PluginStatusBlock* status) {
  switch (reader) {
    case IDX_FIXED: return mf::read_indexed_fixed(info, file, status);
    case IDX_VARIABLE: return mf::read_header_and_records(info, file, status, false);
    case SEQ_FIXED: return mf::read_sequential_fixed(info, file, status);
    case SEQ_VARIABLE: return mf::read_header_and_records(info, file, status, true);
    case REL_FIXED: return mf::read_relative_fixed(info, file, status);
    default: return mf::read_relative_variable(info, file, status);
  }
}

inline void mf_check_reader(int reader, uint32_t record_length, size_t capacity, const uint8_t* bytes, size_t size) {
  const std::string path = file("mf_input");
  write_file(path, bytes, size);

  int status_word = 0;
  void* context = pool_create(nullptr, 0, 256, 0, &status_word);
  FUZZ_CHECK(context != nullptr);
  PluginStatusBlock status{};
  status.context = static_cast<SortContext*>(context);
  // The engine's work area: (record length + 13) rounded down to 4, + 128,
  // with guard bytes behind it.
  const size_t work_size = ((size_t{record_length} + 13) & ~size_t{3}) + 128;
  std::vector<uint8_t> work(work_size + 16, 0x5A);
  status.mf_work_area = work.data();
  FileGroup group{};
  group.info.record_length = record_length;

  std::vector<uint8_t> area(capacity + 16, 0xA5);
  RunBlockDescriptor block{};
  block.data_start = area.data();
  block.buffer_end = area.data() + capacity;
  block.data_end = block.data_start;
  block.current = block.data_start;
  FileControlBlock fcb{};
  fcb.path = const_cast<char*>(path.c_str());
  fcb.open_mode = OPEN_MODE_READ;
  fcb.io_block = &block;

  const uint8_t code = reader == IDX_FIXED || reader == IDX_VARIABLE ? FS_TYPE_MF_INDEXED
                       : reader == SEQ_FIXED || reader == SEQ_VARIABLE ? FS_TYPE_MF_SEQUENTIAL
                                                                       : FS_TYPE_MF_RELATIVE;
  FUZZ_CHECK(mf::load(code, &group, record_length, &fcb, &status) == PLUGIN_OK);
  FUZZ_CHECK(mf::open_file(&fcb, &status) == PLUGIN_OK);
  uint64_t data_bytes = 0;
  int calls = 0;
  for (; calls < 100000; ++calls) {
    const PluginResult r = mf_read(reader, &group.info, &fcb, &status);
    for (size_t i = capacity; i < area.size(); ++i) FUZZ_CHECK(area[i] == 0xA5);
    for (size_t i = work_size; i < work.size(); ++i) FUZZ_CHECK(work[i] == 0x5A);
    if (r <= 0) {
      FUZZ_CHECK(r == 0 || r == -1);
      if (r == -1) FUZZ_CHECK(std::memchr(status.error_text, '\0', sizeof status.error_text) != nullptr);
      break;
    }
    FUZZ_CHECK(block.data_start == area.data() && block.data_end <= block.buffer_end);
    FUZZ_CHECK(block.data_end - block.data_start == r);
    const uint8_t* p = block.data_start;
    if (mf_reader_is_variable(reader)) {
      uint32_t records = 0;
      while (p < block.data_end) {
        FUZZ_CHECK(block.data_end - p >= 4);
        uint32_t n = 0;
        std::memcpy(&n, p, 4);
        FUZZ_CHECK(n <= record_length);
        const uint32_t padded = (n + 3) & ~3u;
        FUZZ_CHECK(static_cast<uint64_t>(block.data_end - p) >= 4 + uint64_t{padded});
        for (uint32_t k = n; k < padded; ++k) FUZZ_CHECK(p[4 + k] == 0);
        data_bytes += n;
        p += 4 + padded;
        records += 1;
      }
      FUZZ_CHECK(records == block.record_count);
    } else {
      FUZZ_CHECK(record_length != 0 && static_cast<uint64_t>(r) % record_length == 0);
      FUZZ_CHECK(static_cast<uint64_t>(r) / record_length == block.record_count);
      data_bytes += static_cast<uint64_t>(r);
    }
    FUZZ_CHECK(data_bytes <= size);
  }
  FUZZ_CHECK(calls < 100000);
  mf::close_file(&fcb, &status);
  pool_free(context, POOL_DESTROY);
}

}  // namespace fuzz
