// Small byte loops shared by the key encoders and restorers.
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

}  // namespace keyenc
