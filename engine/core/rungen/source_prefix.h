// Run generation: the key prefix of a fresh record read from its input
// bytes instead of from the image just encoded.
//
// kzr1rton puts a record into a slot and at once needs the record's prefix
// (key_prefix.h) for its first comparison. The encoder has only just written
// the image, in pieces: an 8-byte store of swapped bytes, single bytes for
// the rest of the key. An 8-byte load that covers parts of several such
// stores cannot take its value from them while they are still on their way
// to the cache, and waits until they are all there; the whole record loop
// waits with it. Where the window's bytes are a plain reversed copy of the
// input bytes, the same 8 bytes are the input's, swapped, which are in the
// cache and need no store at all.
//
// source_prefix_plan decides once per input block whether that holds:
//   - the put routine is put_record_fixed or put_record_text_reused (text
//     at fixed positions, not the whole line as the key);
//   - the window is a whole 8-byte word (prefix_mask all ones) with at most
//     8 bytes above it (prefix_above_length 0, 4 or 8);
//   - the window starts inside the image of one key whose encoder writes the
//     plain reversed field (encode_reverse, encode_reverse_complement, or
//     encode_text_key with no key option and character form 0), its image
//     is the key length, and the image bytes above it are the image's
//     padding, which no encoder writes and which stays zero as the sort area
//     was cleared.
// Both the window and the bytes above it are then words of such a record:
// 8 image bytes from image byte s, with t key bytes at and above s, are the
// swapped 8 field bytes ending at field byte t (t >= 8), or the swapped
// first 8 field bytes shifted right by the 8 - t bytes below the key (t <
// 8; the zeros that come in from the top are the padding); a descending key
// complements the key bytes. Example: the 10-byte key "0000KPUm09" with the
// window at image byte 0 gives the swapped field bytes 2..9, whose lowest
// byte is the key's last byte '9', as image byte 0 is; the 4 bytes above
// are the swapped field bytes 0..7 shifted right by 6 bytes: '0', '0' and
// two zeros. The bytes above order against the first record's as
// compare_key_images orders them, since both are little-endian numbers.
//
// A text line too short to hold the bytes read (the key reads zeros behind
// the line then) takes the prefix from the image as before.
#pragma once

#include <cstdint>
#include <cstring>

#include "engine/context/ctx_routines.h"
#include "engine/core/rungen/key_prefix.h"

struct SortContext;

// 8 image bytes as a word, from the input record's bytes.
struct SourceWord {
  uint32_t load_offset;  // input record byte the 8-byte load starts at
  uint32_t shift;        // bits the swapped word is shifted right
  uint64_t flip;         // XOR applied after the shift: the key bytes of a descending key
};

struct SourcePrefix {
  uint32_t on;          // 1: the plan holds for this block's records
  uint32_t above_on;    // 1: bytes above the window decide the prefix's class (key_prefix.h)
  uint64_t need_step;   // smallest put step (record advance) whose record has every byte read
  SourceWord window;    // the window
  SourceWord above;     // the bytes above it, zero-extended (above_on)
  uint64_t above_first; // the first record's bytes above the window, zero-extended
};

// The plan for records put by `put` (as kzr1rton calls it) under the
// current window.
SourcePrefix source_prefix_plan(const SortContext* ctx, PutRecordFn put);

inline uint64_t source_word(const SourceWord& word, const uint8_t* record) {
  uint64_t w;
  std::memcpy(&w, record + word.load_offset, 8);
  return (__builtin_bswap64(w) >> word.shift) ^ word.flip;
}

// The run generation prefix (key_run_prefix) of the record whose input
// bytes start at `record`.
inline uint64_t source_prefix(const SourcePrefix& plan, const uint8_t* record) {
  const uint64_t w = source_word(plan.window, record);
  if (plan.above_on == 0) return w;
  const uint64_t a = source_word(plan.above, record);
  if (__builtin_expect(a == plan.above_first, 1)) return (1ull << 62) | (w >> 2);
  return a < plan.above_first ? 0 : ~0ull;
}

// The prefix of a record just put: from its input bytes at `input` where the
// plan holds and the put read every byte the window needs (`step`, the
// put's record advance), else from the image the put wrote at `image`.
inline uint64_t fresh_record_prefix(const SortContext* ctx, const SourcePrefix& plan, const uint8_t* input,
                                    int64_t step, const uint8_t* image) {
  return plan.on != 0 && static_cast<uint64_t>(step) >= plan.need_step ? source_prefix(plan, input)
                                                                        : key_run_prefix(ctx, image);
}
