// The Vokkana code: its single-byte table and its framing.
//
//   from_ascii       single-byte code of an ASCII byte
//   from_halfwidth   single-byte code of a half-width katakana
//   unit_from_euc    the Vokkana character of one EUC-JP character
//   emit_unit        the bytes (shift code and character) that put a
//                    character behind a text in a given mode
//
// The character mapping itself (which source character is which JIS
// character) is glibc's; these tables only say how a JIS X 0201 or JIS X
// 0208 character is written in Vokkana.
#include "plugins/kanji/vokkana_code.h"

namespace vokkana {

namespace {

// ASCII -> single-byte Vokkana. Letters and signs follow EBCDIC with
// katakana, where the small letters sit between the kana.
constexpr uint8_t kFromAscii[128] = {
    // 0x00..0x1F: controls
    0x00, 0x01, 0x02, 0x03, 0x37, 0x2D, 0x2E, 0x2F, 0x16, 0x05, 0x25, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F,
    0x10, 0x11, 0x12, 0x13, 0x3C, 0x3D, 0x32, 0x26, 0x18, 0x19, 0x3F, 0x27, 0x1C, 0x1D, 0x1E, 0x1F,
    // 0x20 blank ! " # $ % & ' ( ) * + , - . /
    0x40, 0x5A, 0x7F, 0x7B, 0xE0, 0x6C, 0x50, 0x7D, 0x4D, 0x5D, 0x5C, 0x4E, 0x6B, 0x60, 0x4B, 0x61,
    // 0x30 0..9 : ; < = > ?
    0xF0, 0xF1, 0xF2, 0xF3, 0xF4, 0xF5, 0xF6, 0xF7, 0xF8, 0xF9, 0x7A, 0x5E, 0x4C, 0x7E, 0x6E, 0x6F,
    // 0x40 @ A..O
    0x7C, 0xC1, 0xC2, 0xC3, 0xC4, 0xC5, 0xC6, 0xC7, 0xC8, 0xC9, 0xD1, 0xD2, 0xD3, 0xD4, 0xD5, 0xD6,
    // 0x50 P..Z [ \ ] ^ _
    0xD7, 0xD8, 0xD9, 0xE2, 0xE3, 0xE4, 0xE5, 0xE6, 0xE7, 0xE8, 0xE9, 0x70, 0xB2, 0x80, 0xB0, 0x6D,
    // 0x60 ` a..o
    0x79, 0x62, 0x63, 0x64, 0x65, 0x66, 0x67, 0x68, 0x69, 0x71, 0x72, 0x73, 0x74, 0x75, 0x76, 0x77,
    // 0x70 p..z { | } ~ DEL
    0x78, 0x8B, 0x9B, 0xAB, 0xB3, 0xB4, 0xB5, 0xB6, 0xB7, 0xB8, 0xB9, 0xC0, 0x4F, 0xD0, 0xA0, 0x07,
};

// JIS X 0201 0xA1..0xDF (half-width signs and katakana) -> single-byte
// Vokkana: the signs and small kana at 0x41..0x58, the kana in syllabary
// order from 0x81, skipping the bytes the small letters hold.
constexpr uint8_t kFromHalfwidth[0xDF - 0xA1 + 1] = {
    // 0xA1 .. 0xAF: full stop, brackets, comma, middle dot, wo, small a i u e o ya yu yo tsu
    0x41, 0x42, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48, 0x49, 0x51, 0x52, 0x53, 0x54, 0x55, 0x56,
    // 0xB0 prolonged sound, a i u e o, ka ki ku ke ko, sa shi su se so
    0x58, 0x81, 0x82, 0x83, 0x84, 0x85, 0x86, 0x87, 0x88, 0x89, 0x8A, 0x8C, 0x8D, 0x8E, 0x8F, 0x90,
    // 0xC0 ta chi tsu te to, na ni nu ne no, ha hi fu he ho, ma
    0x91, 0x92, 0x93, 0x94, 0x95, 0x96, 0x97, 0x98, 0x99, 0x9A, 0x9D, 0x9E, 0x9F, 0xA2, 0xA3, 0xA4,
    // 0xD0 mi mu me mo, ya yu yo, ra ri ru re ro, wa, n, voiced, semi-voiced
    0xA5, 0xA6, 0xA7, 0xA8, 0xA9, 0xAA, 0xAC, 0xAD, 0xAE, 0xAF, 0xBA, 0xBB, 0xBC, 0xBD, 0xBE, 0xBF,
};

constexpr uint8_t kEucKana = 0x8E;        // EUC: a JIS X 0201 kana follows
constexpr uint8_t kEucSupplement = 0x8F;  // EUC: two bytes of JIS X 0212 follow
constexpr uint8_t kEucBlankByte = 0xA1;   // EUC 0xA1 0xA1: the ideographic blank

bool euc_byte(uint8_t b) { return b >= 0xA1 && b <= 0xFE; }

}  // namespace

uint8_t from_ascii(uint8_t c) { return kFromAscii[c & 0x7F]; }

bool from_halfwidth(uint8_t c, uint8_t* out) {
  if (c < 0xA1 || c > 0xDF) return false;
  *out = kFromHalfwidth[c - 0xA1];
  return true;
}

Unit unit_from_euc(const uint8_t* euc, size_t length) {
  Unit u{UNIT_INVALID, 0, 0, 0};
  if (length == 1 && euc[0] < 0x80) {
    u.kind = UNIT_SINGLE;
    u.b1 = from_ascii(euc[0]);
  } else if (length == 2 && euc[0] == kEucKana) {
    if (from_halfwidth(euc[1], &u.b1)) u.kind = UNIT_SINGLE;
  } else if (length == 2 && euc_byte(euc[0]) && euc_byte(euc[1])) {
    u.kind = UNIT_DOUBLE;
    const bool blank = euc[0] == kEucBlankByte && euc[1] == kEucBlankByte;
    u.b1 = blank ? kBlank : euc[0];
    u.b2 = blank ? kBlank : euc[1];
  } else if (length == 3 && euc[0] == kEucSupplement && euc_byte(euc[1]) && euc_byte(euc[2])) {
    u.kind = UNIT_SUPPLEMENT;
    u.b1 = euc[1];
    u.b2 = euc[2];
  }
  return u;
}

size_t emit_unit(Unit unit, uint8_t* mode, uint8_t out[4]) {
  size_t n = 0;
  const uint8_t wanted = unit.kind == UNIT_DOUBLE ? MODE_DOUBLE
                         : unit.kind == UNIT_SUPPLEMENT ? MODE_SUPPLEMENT
                                                        : MODE_SINGLE;
  if (wanted != *mode) {
    if (*mode != MODE_SINGLE) out[n++] = kShiftOut;
    if (wanted == MODE_DOUBLE) out[n++] = kShiftIn;
    if (wanted == MODE_SUPPLEMENT) out[n++] = kShiftInSupplement;
    *mode = wanted;
  }
  out[n++] = unit.b1;
  if (wanted != MODE_SINGLE) out[n++] = unit.b2;
  return n;
}

}  // namespace vokkana
