// Small byte loops shared by the key encoders and restorers, the character
// lengths of Shift-JIS and UTF-8 text and the sign rules of zoned decimal.
//
// These run once per key per record, so they work eight bytes at a time
// where the length allows: a reversed copy loads 8 field bytes, swaps them
// with __builtin_bswap64 and stores them at the mirrored place; a
// complement XORs 8 bytes at once. Loads and stores go through memcpy, so
// no alignment is assumed. Internal to the key encoders; no routine here is
// called through a slot.
#pragma once

#include <cstdint>
#include <cstring>

namespace keyenc {

// dst[i] = src[n-1-i] for i in 0..n-1 (dst and src do not overlap).
inline void reverse_copy(uint8_t* dst, const uint8_t* src, uint32_t n) {
  uint32_t i = 0;
  for (; i + 8 <= n; i += 8) {
    uint64_t w;
    std::memcpy(&w, src + i, 8);
    w = __builtin_bswap64(w);
    std::memcpy(dst + n - 8 - i, &w, 8);
  }
  for (; i < n; ++i) dst[n - 1 - i] = src[i];
}

// dst[i] = ~src[n-1-i] (no overlap).
inline void reverse_copy_complement(uint8_t* dst, const uint8_t* src, uint32_t n) {
  uint32_t i = 0;
  for (; i + 8 <= n; i += 8) {
    uint64_t w;
    std::memcpy(&w, src + i, 8);
    w = ~__builtin_bswap64(w);
    std::memcpy(dst + n - 8 - i, &w, 8);
  }
  for (; i < n; ++i) dst[n - 1 - i] = static_cast<uint8_t>(~src[i]);
}

// Reverses p[0..n-1] in place.
inline void reverse_in_place(uint8_t* p, uint32_t n) {
  uint32_t lo = 0;
  uint32_t hi = n;
  while (hi - lo >= 16) {
    uint64_t a;
    uint64_t b;
    std::memcpy(&a, p + lo, 8);
    std::memcpy(&b, p + hi - 8, 8);
    a = __builtin_bswap64(a);
    b = __builtin_bswap64(b);
    std::memcpy(p + lo, &b, 8);
    std::memcpy(p + hi - 8, &a, 8);
    lo += 8;
    hi -= 8;
  }
  while (hi - lo >= 2) {
    uint8_t t = p[lo];
    p[lo] = p[hi - 1];
    p[hi - 1] = t;
    ++lo;
    --hi;
  }
}

// p[i] = ~p[i] for i in 0..n-1.
inline void complement(uint8_t* p, uint32_t n) {
  uint32_t i = 0;
  for (; i + 8 <= n; i += 8) {
    uint64_t w;
    std::memcpy(&w, p + i, 8);
    w = ~w;
    std::memcpy(p + i, &w, 8);
  }
  for (; i < n; ++i) p[i] = static_cast<uint8_t>(~p[i]);
}

// 0xFF when the order byte asks for descending order, else 0x00: the mask
// a byte is XORed with to complement it exactly when descending.
inline uint8_t order_mask(uint8_t order) { return order == 0x20 ? 0xFF : 0x00; }

// Shift-JIS: does this byte start a two-byte character (0x81-0x9F, 0xE0-0xFC)?
inline bool sjis_lead(uint8_t c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

// UTF-8 as the key encoders read it: a byte with its three top bits set
// starts a 3-byte character, one with only the two top bits set a 2-byte
// character; every other byte is a character of its own. Bytes of the
// character that starts with c.
inline uint32_t utf8_char_bytes(uint8_t c) {
  if ((c & 0xE0) == 0xE0) return 3;
  if ((c & 0xC0) == 0xC0) return 2;
  return 1;
}

// Sign rules of the zoned code sets, on the byte that carries the sign:
// whether it marks a negative value, the digit it holds, and the zone of
// an unsigned digit in that code set. The key and the selection encoders
// of zoned decimal take one of these as a template argument.
struct ZoneEbcdic {  // 236: zones B and D negative
  static constexpr uint8_t kDigitZone = 0xF0;
  static bool negative(uint8_t b) { return (b & 0xF0) == 0xB0 || (b & 0xF0) == 0xD0; }
  static uint8_t digit(uint8_t b) { return b & 0x0F; }
};
struct ZoneAscii {  // 237, 240, 241, 242: zone 5 negative
  static constexpr uint8_t kDigitZone = 0x30;
  static bool negative(uint8_t b) { return (b & 0xF0) == 0x50; }
  static uint8_t digit(uint8_t b) { return b & 0x0F; }
};
struct Zone7 {  // 238: zone 7 negative
  static constexpr uint8_t kDigitZone = 0x30;
  static bool negative(uint8_t b) { return (b & 0xF0) == 0x70; }
  static uint8_t digit(uint8_t b) { return b & 0x0F; }
};
// 239: '}' and 'J'..'R' negative; '{' and '}' the digit 0, 'J'..'R' 1..9,
// any other byte its low nibble.
struct ZoneOverpunch {
  static constexpr uint8_t kDigitZone = 0x30;
  static bool negative(uint8_t b) { return b == '}' || (b >= 'J' && b <= 'R'); }
  static uint8_t digit(uint8_t b) {
    if (b == '{' || b == '}') return 0;
    if (b >= 'J' && b <= 'R') return static_cast<uint8_t>(b - 'J' + 1);
    return b & 0x0F;
  }
};

}  // namespace keyenc
