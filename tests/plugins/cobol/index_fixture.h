// Small indexed-file heads for the tests: the 256-byte header and the key
// information blocks, laid out from a description, ready to be written to
// a file or damaged byte by byte.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace cobol_test {

struct KeyEntry {
  uint16_t position;
  uint16_t length;
  uint8_t attributes;   // bit 0 duplicates, bit 1 continued, bit 2 national
};

struct HeadSpec {
  uint16_t min_length = 80;
  uint16_t max_length = 80;
  uint8_t data_compression = 1;
  uint8_t key_compression = 1;
  uint16_t block_size_a = 1024;
  uint16_t block_size_b = 0;
  uint8_t selector = 0;
  uint8_t code_set = 2;
  uint8_t collating = 0;
  std::vector<KeyEntry> entries = {{0, 8, 0}};
  int key_count = -1;              // -1: the number of entries
  int64_t highest_block = -1;      // -1: the last key block
};

inline void put_be(std::string& s, size_t at, uint64_t v, int bytes) {
  for (int i = bytes - 1; i >= 0; --i, v >>= 8) s[at + static_cast<size_t>(i)] = static_cast<char>(v & 0xFF);
}

// The head: block 0 with the header and entries from byte 256, further key
// blocks with entries from byte 6, each naming the next in bytes 2-5.
inline std::string indexed_head(const HeadSpec& spec) {
  // Blocks too small to hold the header are laid out as 256 bytes (the
  // readers refuse them anyway).
  uint32_t bs = spec.selector & 1 ? spec.block_size_b : spec.block_size_a;
  if (bs < 256) bs = 256;
  std::string out(bs, '\0');
  uint32_t block = 0;
  uint32_t at = 256;
  for (const KeyEntry& e : spec.entries) {
    if (at + 36 > bs) {
      put_be(out, static_cast<size_t>(block) * bs + 2, block + 1, 4);
      ++block;
      out.resize(static_cast<size_t>(block + 1) * bs, '\0');
      out[static_cast<size_t>(block) * bs + 1] = 1;
      at = 6;
    }
    const size_t p = static_cast<size_t>(block) * bs + at;
    put_be(out, p, e.position, 2);
    put_be(out, p + 2, e.length, 2);
    out[p + 4] = static_cast<char>(e.attributes);
    at += 36;
  }
  out[1] = 1;
  out.replace(6, 4, "RMKF");
  put_be(out, 16, spec.min_length, 2);
  put_be(out, 18, spec.max_length, 2);
  out[20] = static_cast<char>(spec.data_compression);
  out[23] = static_cast<char>(spec.key_compression);
  out[25] = static_cast<char>(spec.key_count < 0 ? spec.entries.size() : static_cast<size_t>(spec.key_count));
  put_be(out, 26, spec.block_size_a, 2);
  put_be(out, 30, spec.block_size_b, 2);
  out[32] = static_cast<char>(spec.selector);
  put_be(out, 42, spec.highest_block < 0 ? block : static_cast<uint64_t>(spec.highest_block), 4);
  out[105] = static_cast<char>(spec.code_set);
  out[107] = static_cast<char>(spec.collating);
  return out;
}

// The 4-byte key description items the readers make of the entries.
inline std::string key_items(const std::vector<KeyEntry>& entries) {
  std::string out;
  for (const KeyEntry& e : entries) {
    out.push_back(static_cast<char>(e.length));
    out.push_back(static_cast<char>((e.attributes & 1 ? 0x10 : 0) | (e.attributes & 2 ? 0x20 : 0) |
                                    (e.attributes & 4 ? 0x40 : 0)));
    out.push_back(static_cast<char>(e.position & 0xFF));
    out.push_back(static_cast<char>(e.position >> 8));
  }
  return out;
}

// n entries of 2 bytes each at positions 0, 2, 4, ..., every one its own key.
inline std::vector<KeyEntry> spread_entries(int n) {
  std::vector<KeyEntry> out;
  for (int i = 0; i < n; ++i) out.push_back({static_cast<uint16_t>(2 * i), 2, 0});
  return out;
}

}  // namespace cobol_test
