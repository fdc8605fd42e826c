// The target code of the code-conversion stand-ins ("Vokkana").
//
// Kanji keys are ordered on text in one code of the maker's conversion
// product, called "Vokkana" by its converter. Both stand-in libraries speak
// it: kcxicnv.so converts Shift-JIS and EUC-JP text into it, and kcxattr.so
// looks characters up by their Vokkana codes. The engine reads the code
// only through its framing and through the kana rows (its reading classes).
//
// The code, as these stand-ins make it:
//   - the text starts in single-byte mode;
//   - single-byte characters are EBCDIC with katakana (blank 0x40, digits
//     0xF0..0xF9, capitals 0xC1.., half-width katakana at 0x81..0xBD, the
//     voiced-sound marks 0xBE and 0xBF, small kana 0x47..0x56, the
//     prolonged-sound mark 0x58); the full table is vokkana_code.cpp;
//   - 0x28 switches to double-byte mode for the characters of JIS X 0208
//     (NEC's row 13 included), written as their EUC bytes (row + 0xA0,
//     cell + 0xA0), so that hiragana are 0xA4 xx and katakana 0xA5 xx;
//     the ideographic blank is 0x40 0x40 there;
//   - 0x38 switches to double-byte mode for the supplementary characters
//     (JIS X 0212, and the IBM extensions of Windows Shift-JIS that EUC
//     places in that set), written as their last two EUC bytes;
//   - 0x29 switches back to single-byte mode. A switch between the two
//     double-byte modes passes through 0x29, so a double-byte run always
//     ends at the first 0x29.
// None of the three shift codes is a single-byte character, and no
// double-byte character has a byte below 0x40, so the framing never hides
// in a character.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vokkana {

constexpr uint8_t kShiftIn = 0x28;            // to double-byte mode (JIS X 0208)
constexpr uint8_t kShiftInSupplement = 0x38;  // to double-byte mode (supplementary set)
constexpr uint8_t kShiftOut = 0x29;           // back to single-byte mode
constexpr uint8_t kBlank = 0x40;              // single-byte blank; 0x40 0x40 is the double-byte blank

// How a character travels in Vokkana.
enum UnitKind : uint8_t {
  UNIT_INVALID = 0,     // no Vokkana character
  UNIT_SINGLE = 1,      // one byte in single-byte mode (b1)
  UNIT_DOUBLE = 2,      // two bytes (b1, b2) in 0x28 mode
  UNIT_SUPPLEMENT = 3,  // two bytes (b1, b2) in 0x38 mode
};

// One character in Vokkana.
struct Unit {
  uint8_t kind;  // UnitKind
  uint8_t b1;    // the byte (single) or the first byte (double)
  uint8_t b2;    // the second byte (double); 0 for single
  uint8_t _pad0;
};

// The mode a Vokkana text is in between two characters.
enum Mode : uint8_t { MODE_SINGLE = 0, MODE_DOUBLE = 1, MODE_SUPPLEMENT = 2 };

// Single-byte code of an ASCII byte (0x00..0x7F). Controls follow the usual
// ASCII-to-EBCDIC assignment; no byte maps to a shift code.
uint8_t from_ascii(uint8_t c);

// Single-byte code of a half-width katakana or sign of JIS X 0201
// (0xA1..0xDF); false for any other byte.
bool from_halfwidth(uint8_t c, uint8_t* out);

// The Vokkana character of one EUC-JP character (EUC-JP-MS bytes, as
// glibc writes them): ASCII, 0x8E kana, two bytes of JIS X 0208 or
// 0x8F + two bytes of the supplementary set. UNIT_INVALID for anything else.
Unit unit_from_euc(const uint8_t* euc, size_t length);

// The bytes that put `unit` behind text in mode *mode: a shift code when
// the mode changes, then the character. Writes at most 4 bytes to out,
// returns their number and sets *mode to the mode after the character.
size_t emit_unit(Unit unit, uint8_t* mode, uint8_t out[4]);

}  // namespace vokkana
