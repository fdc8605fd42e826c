// Finding record separators in a run of text records.
//
// Text records end with the request's record separator (1 to 4 bytes). The
// record-passing entries, the copy function and the record counts look for
// it inside blocks of lines. UTF-16 text (code sets 240 and 242) is made of
// 2-byte units: a separator can only start at an even offset from the first
// line of the block, since the second byte of one character and the first
// of the next never form a separator ("\x0A\x00" inside "\x41\x0A\x00\x42"
// at offset 1 is not LF). Byte text is searched at every offset; a byte
// that equals the separator's first byte but does not start the whole
// separator is data.
//
// Every search stops at the end it is given: nothing past `end` is read.
//
// Declarations and small inline routines only.
#pragma once

#include <cstdint>
#include <cstring>

#include "dravonix/dvxplugin.h"

namespace line_search {

// Bytes per character unit of the request's text: 2 for UTF-16 code sets,
// else 1.
inline uint32_t unit_of(const PluginAttributes* attr) {
  return attr->code_set == CODESET_UCS2_LE || attr->code_set == CODESET_UCS2_BE ? 2 : 1;
}

// The first separator that starts at or after `from` and ends at or before
// `end`; nullptr when there is none. With unit 2 only offsets from `from`
// that are even are looked at.
inline const uint8_t* find(const uint8_t* from, const uint8_t* end, const uint8_t* sep, uint32_t sl,
                           uint32_t unit) {
  if (sl == 0 || sep == nullptr || end - from < static_cast<int64_t>(sl)) return nullptr;
  const uint8_t* const last = end - sl;  // the last place a separator can start
  if (unit == 2) {
    for (const uint8_t* p = from; p <= last; p += 2) {
      if (p[0] == sep[0] && std::memcmp(p + 1, sep + 1, sl - 1) == 0) return p;
    }
    return nullptr;
  }
  const uint8_t* p = from;
  while (p <= last) {
    const void* hit = std::memchr(p, sep[0], static_cast<size_t>(last - p) + 1);
    if (hit == nullptr) return nullptr;
    p = static_cast<const uint8_t*>(hit);
    if (sl == 1 || std::memcmp(p + 1, sep + 1, sl - 1) == 0) return p;
    ++p;
  }
  return nullptr;
}

// Bytes equal to `c` from `p` up to `end`, eight at a time: in x = word
// XOR c-in-every-byte, a byte is zero exactly when the high bit of
// ((x & 7F..) + 7F..) | x is clear, and no carry crosses a byte. Each byte
// lane counts up to 252 bytes before the lanes are added up.
inline uint64_t count_byte(const uint8_t* p, const uint8_t* end, uint8_t c) {
  constexpr uint64_t kOnes = 0x0101010101010101ull;
  constexpr uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Full;
  constexpr uint64_t kEvenBytes = 0x00FF00FF00FF00FFull;
  const uint64_t pattern = kOnes * c;
  const auto zero_bytes = [pattern](const uint8_t* at) {  // 1 in each byte lane that equals c
    uint64_t w;
    std::memcpy(&w, at, 8);
    const uint64_t x = w ^ pattern;
    return (~(((x & kLow7) + kLow7) | x) >> 7) & kOnes;
  };
  uint64_t n = 0;
  while (end - p >= 32) {
    uint64_t lanes = 0;
    // Four words a round, at most 63 rounds: no lane passes 252.
    for (int rounds = 0; rounds < 63 && end - p >= 32; ++rounds, p += 32) {
      lanes += zero_bytes(p) + zero_bytes(p + 8) + zero_bytes(p + 16) + zero_bytes(p + 24);
    }
    const uint64_t pairs = (lanes & kEvenBytes) + ((lanes >> 8) & kEvenBytes);  // four 16-bit sums
    n += (pairs * 0x0001000100010001ull) >> 48;
  }
  for (; p < end; ++p) n += *p == c ? 1 : 0;
  return n;
}

// Separators from `from` up to `end`, each counted once and stepped over
// (the records of a block of whole lines).
inline uint64_t count(const uint8_t* from, const uint8_t* end, const uint8_t* sep, uint32_t sl, uint32_t unit) {
  if (unit == 1 && sl == 1 && sep != nullptr) return count_byte(from, end, sep[0]);
  uint64_t lines = 0;
  for (const uint8_t* p = find(from, end, sep, sl, unit); p != nullptr; p = find(p + sl, end, sep, sl, unit)) {
    ++lines;
  }
  return lines;
}

// Where the record after the first `records` lines from `from` begins
// (`end` when the block holds fewer).
inline const uint8_t* past_lines(const uint8_t* from, const uint8_t* end, uint64_t records, const uint8_t* sep,
                                 uint32_t sl, uint32_t unit) {
  const uint8_t* p = from;
  for (; records > 0; --records) {
    const uint8_t* hit = find(p, end, sep, sl, unit);
    if (hit == nullptr) return end;
    p = hit + sl;
  }
  return p;
}

}  // namespace line_search
