// Builds the create data of a Btrieve file in the interface library's
// layout, for tests that create Btrieve files: a 16-byte file
// header, 16 bytes per key segment, then the owner area (a length
// byte and the name) when an owner is named. The layout is described with
// the library (plugins/btrieve/standin/btrv_entry.cpp); the builder writes
// every byte itself so that a test fails when the two part ways.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace btrvtest {

struct Segment {
  uint16_t position;     // first byte in the record, counted from 1
  uint16_t length;       // bytes
  uint16_t flags = 0;    // 0x0001 duplicates, 0x0040 descending (0x0010 is set by the builder)
};

struct Definition {
  uint16_t record_length = 80;
  uint16_t page_size = 4096;
  uint16_t file_flags = 0;                  // 0x0001 variable-length records
  std::vector<std::vector<Segment>> keys;   // each key's segments
  std::string owner;                        // "" none
  bool owner_area = true;                   // false: no owner area even without owner
};

inline void put16(std::string* out, uint16_t v) {
  out->push_back(static_cast<char>(v & 0xFF));
  out->push_back(static_cast<char>(v >> 8));
}

// The create data of a definition.
inline std::string create_data(const Definition& d) {
  std::string out;
  put16(&out, d.record_length);
  put16(&out, d.page_size);
  put16(&out, static_cast<uint16_t>(d.keys.size()));
  put16(&out, d.file_flags);
  out.append(8, '\0');
  for (const auto& key : d.keys) {
    for (size_t i = 0; i < key.size(); ++i) {
      put16(&out, key[i].position);
      put16(&out, key[i].length);
      put16(&out, static_cast<uint16_t>(key[i].flags | (i + 1 < key.size() ? 0x0010 : 0)));
      out.append(10, '\0');
    }
  }
  if (!d.owner.empty() || d.owner_area) {
    out.push_back(static_cast<char>(d.owner.size()));
    out += d.owner;
  }
  return out;
}

// Fixed records of `record_length` bytes with one unique key at bytes
// 1..key_length: the usual definition of the tests.
inline Definition keyed(uint16_t record_length, uint16_t key_length, const std::string& owner = "") {
  Definition d;
  d.record_length = record_length;
  d.keys = {{Segment{1, key_length, 0}}};
  d.owner = owner;
  return d;
}

}  // namespace btrvtest
