// How the text key encoders see the characters of a field, and the walk
// of the key options over it.
//
// The text key encoders (encode_text.cpp) and the selection encoders of
// text operands (select_encode_text.cpp) must agree on every character:
// where it starts and ends, what class it is of, which option drops it.
// Both take their scripts and the options' walk from here. No routine is
// called through a slot; everything is chosen at compile time.
//
// A script gives the unit size (1, or 2 for UTF-16), how a unit is read
// from the field (load) and stored into an image (store, low byte first),
// how many bytes the character at a place takes (char_bytes; more than a
// unit makes it a multi-byte character, class 3), the class of a unit
// (klass: 0 controls, 1 lower case, 2 blank, digits and upper case, 3 the
// rest), whether a '+' or '-' right in front of a digit can be its sign
// (sign_is_char), and how the whole line is reversed in place (whole_line).
#pragma once

#include <cstdint>

#include "engine/keys/encode_char.h"
#include "engine/keys/encode_util.h"

namespace keyenc {

constexpr uint8_t kBlank = 0x20;
constexpr uint8_t kTab = 0x09;

// Byte text: one byte a character, the byte class table.
struct ByteText {
  static constexpr uint32_t kUnit = 1;
  static uint32_t load(const uint8_t* p) { return *p; }
  static void store(uint8_t* p, uint32_t v) { *p = static_cast<uint8_t>(v); }
  // Bytes of the character at p (before cutting at the field's end).
  static uint32_t char_bytes(const uint8_t*) { return 1; }
  static uint8_t klass(uint32_t v) { return key_char_class[v]; }
  // May the '+' or '-' right in front of the digit at d be the number's sign?
  static bool sign_is_char(const uint8_t*, uint32_t) { return true; }
  static void whole_line(uint8_t* p, uint32_t m) { reverse_in_place(p, m); }
};

// UTF-8 (utf8_char_bytes): a stray byte 0x80-0x9F counts as a control.
struct Utf8Text : ByteText {
  static uint32_t char_bytes(const uint8_t* p) { return utf8_char_bytes(*p); }
  static bool sign_is_char(const uint8_t* field, uint32_t d) {
    if (d >= 2 && utf8_char_bytes(field[d - 2]) == 2) return false;  // the sign would end a 2-byte character
    if (d >= 3 && utf8_char_bytes(field[d - 3]) == 3) return false;  // ... or a 3-byte one
    return true;
  }
};

// Shift-JIS of the character-wise forms: a lead byte takes its follower;
// the bytes 0x80-0x9F are of class 3.
struct SjisText : ByteText {
  static uint32_t char_bytes(const uint8_t* p) { return sjis_lead(*p) ? 2 : 1; }
  static uint8_t klass(uint32_t v) { return key_char_class_sjis[v]; }
};

// UTF-16: 2-byte units, stored in the image with the low byte first. The
// class table applies to units whose high byte is 0; other units are of
// class 3 (letters of other scripts: kept by every option but dictionary
// order, never folded).
struct Uc2LeText {
  static constexpr uint32_t kUnit = 2;
  static uint32_t load(const uint8_t* p) { return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8); }
  static void store(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
  }
  static uint32_t char_bytes(const uint8_t*) { return 2; }
  static uint8_t klass(uint32_t v) { return v > 0xFF ? 3 : key_char_class[v]; }
  static bool sign_is_char(const uint8_t*, uint32_t) { return true; }
  // Units reversed, each unit's bytes kept in place.
  static void whole_line(uint8_t* p, uint32_t m) {
    uint32_t lo = 0;
    uint32_t hi = m & ~1u;
    while (hi - lo >= 4) {
      hi -= 2;
      uint8_t a0 = p[lo];
      uint8_t a1 = p[lo + 1];
      p[lo] = p[hi];
      p[lo + 1] = p[hi + 1];
      p[hi] = a0;
      p[hi + 1] = a1;
      lo += 2;
    }
  }
};

struct Uc2BeText : Uc2LeText {
  static uint32_t load(const uint8_t* p) { return (static_cast<uint32_t>(p[0]) << 8) | static_cast<uint32_t>(p[1]); }
  // Reversing the bytes reverses the units and turns each into low-byte-first.
  static void whole_line(uint8_t* p, uint32_t m) { reverse_in_place(p, m); }
};

// The options 0x01 (leading blanks and tabs skipped), 0x02 (only letters,
// digits and blanks kept), 0x04 (controls dropped) and 0x08 (lower case
// folded) over src[0..len), in reading order. Every character they keep
// goes to `visit`:
//   visit.character(bytes, n)  a multi-byte character, whole (n bytes;
//                              fewer where the field's end cuts it)
//   visit.unit(v)              one unit, folded where 0x08 asks
template <typename T, typename Visit>
inline void walk_options(const uint8_t* src, uint32_t len, uint8_t attributes, Visit& visit) {
  constexpr uint32_t u = T::kUnit;
  const bool dictionary = (attributes & 0x02) != 0;
  const bool no_controls = (attributes & 0x04) != 0;
  const bool fold = (attributes & 0x08) != 0;
  uint32_t p = 0;
  if (attributes & 0x01) {
    while (p + u <= len) {
      const uint32_t v = T::load(src + p);
      if (v != kBlank && v != kTab) break;
      p += u;
    }
  }
  while (p + u <= len) {
    uint32_t bytes = T::char_bytes(src + p);
    if (bytes > u) {
      if (bytes > len - p) bytes = len - p;
      if (!dictionary) visit.character(src + p, bytes);
      p += bytes;
      continue;
    }
    uint32_t v = T::load(src + p);
    p += u;
    const uint8_t c = T::klass(v);
    if (dictionary && c != 1 && c != 2) continue;
    if (no_controls && c == 0) continue;
    if (fold && c == 1) v ^= 0x20;
    visit.unit(v);
  }
}

}  // namespace keyenc
