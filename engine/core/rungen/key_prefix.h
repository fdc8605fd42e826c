// Key prefixes: the 8 bytes of a KeyImage that decide most comparisons.
//
// The in-memory sort and run generation compare records millions of times.
// Reading two records for each comparison would cost two cache misses, so
// every entry of the pointer array (SortKeyEntry) carries 8 bytes of its
// record's KeyImage as one unsigned number, the prefix. Read as a
// little-endian word, 8 consecutive image bytes order exactly as the image
// does there (the image's most significant byte is its last). Prefixes from
// the same window therefore decide a comparison whenever they differ, as
// long as the bytes above the window are equal; when the prefixes are equal
// the full images are compared (compare_key_images).
//
// Choosing the window. The top of an image is often constant: the bytes
// that round the image up to a multiple of 4 are always zero, and keys such
// as "0000004xQz" share their first characters. The input phase keeps, over
// the records it puts, the OR of (top bytes XOR the first record's top
// bytes) for the top 32 bytes of the image (key_top_diff). The window then
// ends at the highest byte that varies, so that its 8 bytes are the ones
// that tell records apart. Example: a 10-byte "asc" key gives a 12-byte
// image, bytes 0..9 the key reversed and bytes 10, 11 zero; with keys
// "000000wxyz" bytes 4..11 never vary, and the window is bytes 0..7.
//
// The in-memory sort sees all records before it sorts, so bytes above its
// window are equal in every record. Run generation chooses its window when
// the sort area is first full, from the records in it; later records may
// differ above the window. Its prefix therefore has three classes: records
// whose bytes above the window are below the first record's (prefix 0),
// equal to them (2^62 + the window's top 62 bits) or above (all ones).
// Within the middle class the window decides; everything else goes to the
// full comparison. All three classes order as the images do.
//
// Words tracked (kil = key image length, region = the top min(kil, 32)
// bytes): word j (j = 0, 1, ...) holds the 8 bytes at kil - 8(j+1) while
// they lie in the region; when the region length is 4 modulo 8 (kil < 32)
// the last word holds the 4 bytes at offset 0 in its low half.
//
// A 4-byte image has a window of its 4 bytes: the word is read from 4 bytes
// before the record (inside the slot's link word, SortSlot) and masked to
// its upper half. So prefixes are only ever read from records in slots.
#pragma once

#include <cstdint>
#include <cstring>

#include "engine/context/sort_context.h"
#include "engine/context/sort_slot.h"
#include "engine/keys/key_compare.h"

inline uint64_t key_load64(const uint8_t* p) {
  uint64_t w;
  std::memcpy(&w, p, 8);
  return w;
}

inline uint32_t key_load32(const uint8_t* p) {
  uint32_t w;
  std::memcpy(&w, p, 4);
  return w;
}

// Tracked words of the top region: full 8-byte words, and whether a 4-byte
// word at offset 0 follows them.
struct KeyTopShape {
  uint32_t full_words;  // 8-byte words from the top (at most 4)
  uint32_t tail_word;   // 1: one more word of the 4 bytes at offset 0
};

inline KeyTopShape key_top_shape(uint32_t kil) {
  uint32_t region = kil < 32 ? kil : 32;
  return KeyTopShape{region / 8, (region % 8) != 0 ? 1u : 0u};
}

// Folds one record's top image bytes into key_top_diff (the first record
// becomes the reference).
inline void key_top_track(SortContext* ctx, const uint8_t* image, KeyTopShape shape) {
  const uint32_t kil = ctx->key_image_length;
  uint64_t words[4];
  for (uint32_t j = 0; j < shape.full_words; j++) words[j] = key_load64(image + kil - 8 * (j + 1));
  if (shape.tail_word) words[shape.full_words] = key_load32(image);
  const uint32_t count = shape.full_words + shape.tail_word;
  if (ctx->key_top_tracked == 0) {
    for (uint32_t j = 0; j < count; j++) ctx->key_top_first[j] = words[j];
  } else {
    for (uint32_t j = 0; j < count; j++) ctx->key_top_diff[j] |= words[j] ^ ctx->key_top_first[j];
  }
  ctx->key_top_tracked++;
}

// The highest image byte that varied among the tracked records, or the byte
// just below the tracked region when none did (-1: the whole image is
// constant).
inline int64_t key_top_highest_varying(const SortContext* ctx) {
  const uint32_t kil = ctx->key_image_length;
  KeyTopShape shape = key_top_shape(kil);
  for (uint32_t j = 0; j < shape.full_words; j++) {
    uint64_t d = ctx->key_top_diff[j];
    if (d != 0) return static_cast<int64_t>(kil) - 8 * (j + 1) + (63 - __builtin_clzll(d)) / 8;
  }
  if (shape.tail_word) {
    uint64_t d = ctx->key_top_diff[shape.full_words];
    if (d != 0) return (63 - __builtin_clzll(d)) / 8;
  }
  uint32_t region = kil < 32 ? kil : 32;
  return static_cast<int64_t>(kil) - region - 1;
}

// Sets prefix_offset and prefix_mask for a window that ends at or just above
// image byte h (offsets are multiples of 4, the window lies in the image).
inline void key_prefix_window(SortContext* ctx, int64_t h) {
  const int64_t kil = ctx->key_image_length;
  if (kil < 8) {
    ctx->prefix_offset = static_cast<int32_t>(kil) - 8;  // -4: see the top comment
    ctx->prefix_mask = ~0ull << 32;
    return;
  }
  int64_t off = h - 7;
  if (off < 0) off = 0;
  off = (off + 3) & ~int64_t{3};
  if (off > kil - 8) off = kil - 8;
  ctx->prefix_offset = static_cast<int32_t>(off);
  ctx->prefix_mask = ~0ull;
}

// The window prefix of a record in a slot.
inline uint64_t key_prefix_at(const uint8_t* record, int32_t offset, uint64_t mask) {
  return key_load64(record + offset) & mask;
}

// Run generation: remembers the bytes above the window of `record` (the
// first record of the sort area) as the middle class.
inline void key_prefix_set_above(SortContext* ctx, const uint8_t* record) {
  int64_t above = static_cast<int64_t>(ctx->key_image_length) - ctx->prefix_offset - 8;
  if (above <= 0 || ctx->prefix_mask != ~0ull) {
    ctx->prefix_above_length = 0;
    return;
  }
  if (above > 32) above = 32;  // cannot happen: the window lies at most 32 bytes below the top
  ctx->prefix_above_length = static_cast<uint32_t>(above);
  std::memcpy(ctx->prefix_above, record + ctx->prefix_offset + 8, static_cast<size_t>(above));
}

// Run generation prefix of a record in a slot (the three classes above).
inline uint64_t key_run_prefix(const SortContext* ctx, const uint8_t* record) {
  uint64_t w = key_prefix_at(record, ctx->prefix_offset, ctx->prefix_mask);
  const uint32_t above = ctx->prefix_above_length;
  if (above == 0) return w;
  int c = compare_key_images(record + ctx->prefix_offset + 8, ctx->prefix_above, above);
  if (c == 0) return (1ull << 62) | (w >> 2);
  return c < 0 ? 0 : ~0ull;
}

// Compares two entries whose prefixes come from one window: -1, 0, 1 as
// compare_key_images.
inline int key_entry_compare(const SortKeyEntry& a, const SortKeyEntry& b, uint32_t kil) {
  if (a.prefix != b.prefix) return a.prefix < b.prefix ? -1 : 1;
  return compare_key_images(a.slot->record, b.slot->record, kil);
}
