// Selection operand encoders of decimal fields.
//
// Routines (each turns one operand, already widened to the compare length
// L by the selector, into its ascending image; called once per operand per
// condition):
//   encode_zdl_sel_ebcdic / _ascii / _zone7 / _overpunch
//                          zoned decimal, sign in the last byte, packed
//                          into nibbles with a sign byte on top (L + 1)
//   encode_zdu_sel         unsigned zoned decimal ("zdu", 169) the same way
//   encode_digit_sign_sel  digit bytes and a sign byte (168) the same way
//   encode_als_sel(_ebcdic), encode_ats_sel(_ebcdic)
//                          separate sign character first / last (L)
//   encode_azu_sel         unsigned zoned decimal, reversed, zone F on top (L)
//   encode_pdl_sel, encode_pdf_sel, encode_pdu_sel
//                          packed decimal with a sign byte on top (L + 1)
//
// Why zoned operands are packed: a zoned field and a packed field of the
// same numeric group may be compared, and after widening both to L bytes
// their digits must stand in the same nibbles. Both packings put the
// lowest digit in the high nibble of image[0] (the nibble below it is the
// sign's place, always 0) and the sign in image[L]: F0 for a positive
// value; a negative value has its image complemented (its sign byte 00),
// so larger magnitudes order lower.
//
// Example, "zdl" under code set 237, L = 3: '1' '2' '3' (+123) gives
// 30 12 00 F0; '1' '2' 'S' (-123, zone 5) gives C0 ED FF 00 and orders
// below every positive operand of the same length.
#include <cstring>

#include "engine/keys/encode_util.h"
#include "engine/keys/select_encode.h"

namespace {

using keyenc::Zone7;
using keyenc::ZoneAscii;
using keyenc::ZoneEbcdic;
using keyenc::ZoneOverpunch;

// Packs the digits of field[0..last] into image: the digit of field[last]
// (given, it may come from a sign byte) in the high nibble of image[0],
// then field[last-1], field[last-2], ... two a byte from image[1] on, the
// later digit low, the earlier high. Every byte from image[1] up to
// image[top - 1] is written (zero where no digit is left).
inline void pack_digits(uint8_t* image, const uint8_t* field, int64_t last, uint8_t last_digit, uint32_t top) {
  image[0] = static_cast<uint8_t>(last_digit << 4);
  uint32_t k = 1;
  for (int64_t i = last - 1; i >= 0; i -= 2, ++k) {
    uint8_t v = field[i] & 0x0F;
    if (i >= 1) v = static_cast<uint8_t>(v | ((field[i - 1] & 0x0F) << 4));
    image[k] = v;
  }
  if (k < top) std::memset(image + k, 0, top - k);
}

// Step 3 of the packed form: the sign byte on top, a negative image
// complemented with the sign nibble's place kept 0.
inline int32_t sign_on_top(uint8_t* image, uint32_t length, bool negative) {
  if (!negative) {
    image[length] = 0xF0;
  } else {
    image[length] = 0xFF;
    keyenc::complement(image, length + 1);
    image[0] &= 0xF0;
  }
  return static_cast<int32_t>(length + 1);
}

template <typename Zone>
int32_t zoned_sel(uint8_t* image, const uint8_t* field, uint32_t length) {
  if (length == 0) {
    image[0] = 0xF0;
    return 1;
  }
  const uint8_t sign = field[length - 1];
  pack_digits(image, field, static_cast<int64_t>(length) - 1, Zone::digit(sign), length);
  return sign_on_top(image, length, Zone::negative(sign));
}

// Separate sign: `digits` are the L - 1 digit bytes.
inline int32_t separate_sign_sel(uint8_t* image, const uint8_t* digits, uint32_t length, bool negative) {
  if (length == 0) return 0;
  if (!negative) {
    keyenc::reverse_copy(image, digits, length - 1);
    image[length - 1] = 0xF0;
  } else {
    keyenc::reverse_copy_complement(image, digits, length - 1);
    image[length - 1] = 0x0F;
  }
  return static_cast<int32_t>(length);
}

constexpr uint8_t kMinus = '-';
constexpr uint8_t kMinusEbcdic = 0x60;

// Packed "pdl"/"pdf": reversed, complemented when negative, sign place cleared.
inline int32_t packed_sel(uint8_t* image, const uint8_t* field, uint32_t length, bool negative, uint8_t order) {
  if (length == 0) {
    image[0] = 0xF0;
    return 1;
  }
  if (negative) {
    keyenc::reverse_copy_complement(image, field, length);
  } else {
    keyenc::reverse_copy(image, field, length);
  }
  image[0] &= 0xF0;
  image[length] = negative ? 0x00 : 0xF0;
  if (order == 0x20) keyenc::complement(image, length + 1);
  return static_cast<int32_t>(length + 1);
}

}  // namespace

int32_t encode_zdl_sel_ebcdic(SortContext*, uint8_t* image, const uint8_t* field, uint32_t length, uint8_t,
                              KeyExtra) {
  return zoned_sel<ZoneEbcdic>(image, field, length);
}
int32_t encode_zdl_sel_ascii(SortContext*, uint8_t* image, const uint8_t* field, uint32_t length, uint8_t,
                             KeyExtra) {
  return zoned_sel<ZoneAscii>(image, field, length);
}
int32_t encode_zdl_sel_zone7(SortContext*, uint8_t* image, const uint8_t* field, uint32_t length, uint8_t,
                             KeyExtra) {
  return zoned_sel<Zone7>(image, field, length);
}
int32_t encode_zdl_sel_overpunch(SortContext*, uint8_t* image, const uint8_t* field, uint32_t length, uint8_t,
                                 KeyExtra) {
  return zoned_sel<ZoneOverpunch>(image, field, length);
}

int32_t encode_zdu_sel(SortContext*, uint8_t* image, const uint8_t* field, uint32_t length, uint8_t, KeyExtra) {
  if (length == 0) {
    image[0] = 0xF0;
    return 1;
  }
  pack_digits(image, field, static_cast<int64_t>(length) - 1, field[length - 1] & 0x0F, length);
  image[length] = 0xF0;
  return static_cast<int32_t>(length + 1);
}

int32_t encode_digit_sign_sel(SortContext*, uint8_t* image, const uint8_t* field, uint32_t length, uint8_t,
                              KeyExtra) {
  if (length == 0) {
    image[0] = 0xF0;
    return 1;
  }
  const bool negative = field[length - 1] == 0x0D;
  if (length >= 2) {
    pack_digits(image, field, static_cast<int64_t>(length) - 2, field[length - 2] & 0x0F, length);
  } else {
    image[0] = 0;
  }
  return sign_on_top(image, length, negative);
}

int32_t encode_als_sel(SortContext*, uint8_t* image, const uint8_t* field, uint32_t length, uint8_t, KeyExtra) {
  if (length == 0) return 0;
  return separate_sign_sel(image, field + 1, length, field[0] == kMinus);
}
int32_t encode_als_sel_ebcdic(SortContext*, uint8_t* image, const uint8_t* field, uint32_t length, uint8_t,
                              KeyExtra) {
  if (length == 0) return 0;
  return separate_sign_sel(image, field + 1, length, field[0] == kMinusEbcdic);
}
int32_t encode_ats_sel(SortContext*, uint8_t* image, const uint8_t* field, uint32_t length, uint8_t, KeyExtra) {
  if (length == 0) return 0;
  return separate_sign_sel(image, field, length, field[length - 1] == kMinus);
}
int32_t encode_ats_sel_ebcdic(SortContext*, uint8_t* image, const uint8_t* field, uint32_t length, uint8_t,
                              KeyExtra) {
  if (length == 0) return 0;
  return separate_sign_sel(image, field, length, field[length - 1] == kMinusEbcdic);
}

int32_t encode_azu_sel(SortContext*, uint8_t* image, const uint8_t* field, uint32_t length, uint8_t, KeyExtra) {
  if (length == 0) return 0;
  keyenc::reverse_copy(image, field, length);
  image[length - 1] |= 0xF0;
  return static_cast<int32_t>(length);
}

int32_t encode_pdl_sel(SortContext*, uint8_t* image, const uint8_t* field, uint32_t length, uint8_t order,
                       KeyExtra) {
  const uint8_t sign = length != 0 ? field[length - 1] & 0x0F : 0x0C;
  return packed_sel(image, field, length, sign == 0x0B || sign == 0x0D, order);
}

int32_t encode_pdf_sel(SortContext*, uint8_t* image, const uint8_t* field, uint32_t length, uint8_t order,
                       KeyExtra) {
  return packed_sel(image, field, length, false, order);
}

int32_t encode_pdu_sel(SortContext*, uint8_t* image, const uint8_t* field, uint32_t length, uint8_t, KeyExtra) {
  if (length == 0) {
    image[0] = 0xF0;
    return 1;
  }
  image[0] = static_cast<uint8_t>((field[length - 1] & 0x0F) << 4);
  for (uint32_t k = 1; k < length; ++k) {
    image[k] = static_cast<uint8_t>(((field[length - 1 - k] & 0x0F) << 4) | (field[length - k] >> 4));
  }
  image[length] = static_cast<uint8_t>(0xF0 | (field[0] >> 4));
  return static_cast<int32_t>(length + 1);
}
