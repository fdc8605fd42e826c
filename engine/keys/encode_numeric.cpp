// Numeric, year and sequence key encoders, the copy entry and the refusal.
//
// Routines (each writes the image part of one key of one record):
//   encode_bit                 a byte under its mask
//   encode_fbi                 big-endian two's complement: reversed, sign bit flipped
//   encode_fbl                 little-endian two's complement: sign bit flipped
//   encode_ufl, encode_ufm     little-endian unsigned: copied
//   encode_float               IEEE little-endian: positives get the sign bit,
//                              negatives are complemented
//   encode_pdl, encode_pdf     packed decimal: digits shifted up one nibble,
//                              sign nibble dropped, marker nibble F (positive)
//                              or 0 (negative) on top
//   encode_als, encode_ats (+ _ebcdic)  separate sign character first / last
//   encode_digit_sign          digit per byte, sign byte 0x0D last
//   encode_zoned_*             zoned decimal, sign in the last byte, per code set
//   encode_alo_*               zoned decimal, sign in the first byte, per code set
//   encode_yyc*, encode_yyz, encode_yyp, encode_yyd  two-digit years around
//                              the pivot, one byte
//   encode_stable_seq, encode_first_last_seq  the record's sequence number
//   encode_copy                record bytes carried unchanged (its own restorer)
//   encode_unsupported         -1: this key has no image
// and the text-record twins of the sequence keys, the copy and the refusal.
//
// Unsigned comparison of the images gives numeric order: the sign decides
// the top bit or nibble, and negative magnitudes are complemented so that
// larger magnitudes order lower. Descending images are the complement of
// the ascending ones. Nothing here reports a message.
#include <cstring>

#include "engine/context/sort_context.h"
#include "engine/keys/encode_numeric.h"
#include "engine/keys/encode_util.h"

namespace {

inline int32_t finish(uint8_t* image, uint32_t length, uint8_t order) {
  if (order == 0x20) keyenc::complement(image, length);
  return static_cast<int32_t>(length);
}

// Zoned decimal, sign in the last byte: S the lowest image byte (the sign
// byte), T the highest (the first byte). S becomes the code set's unsigned
// digit before T is marked, so a one-byte field ends with T's marking.
template <typename Zone>
int32_t zoned_last(uint8_t* image, const uint8_t* field, uint32_t length, uint8_t order) {
  keyenc::reverse_copy(image, field, length);
  uint8_t& s = image[0];
  uint8_t& t = image[length - 1];
  const bool negative = Zone::negative(s);
  s = static_cast<uint8_t>(Zone::kDigitZone | Zone::digit(s));
  if (!negative) {
    t |= 0xF0;
  } else {
    keyenc::complement(image, length);
    t &= 0x0F;
  }
  return finish(image, length, order);
}

// Zoned decimal, sign in the first byte (T, the highest image byte).
template <typename Zone>
int32_t zoned_first(uint8_t* image, const uint8_t* field, uint32_t length, uint8_t order) {
  keyenc::reverse_copy(image, field, length);
  uint8_t& t = image[length - 1];
  const bool negative = Zone::negative(t);
  t = Zone::digit(t);
  if (!negative) {
    t |= 0xF0;
  } else {
    keyenc::complement(image, length);
    t &= 0x0F;
  }
  return finish(image, length, order);
}

// Separate sign: `digits` are the L-1 digit bytes; `negative` comes from the sign byte.
inline int32_t separate_sign(uint8_t* image, const uint8_t* digits, uint32_t length, bool negative,
                             uint8_t order) {
  if (length == 0) return 0;
  if (!negative) {
    keyenc::reverse_copy(image, digits, length - 1);
    image[length - 1] = 0xFF;
  } else {
    keyenc::reverse_copy_complement(image, digits, length - 1);
    image[length - 1] = 0x00;
  }
  return finish(image, length, order);
}

// Packed decimal, steps 1 and 2: digits one nibble up, marker nibble F on top.
inline void packed_realign(uint8_t* image, const uint8_t* field, uint32_t length) {
  for (uint32_t j = 0; j < length; ++j) {
    uint8_t v = static_cast<uint8_t>(field[length - 1 - j] >> 4);
    if (j + 1 < length) v |= static_cast<uint8_t>((field[length - 2 - j] & 0x0F) << 4);
    image[j] = v;
  }
  image[length - 1] = static_cast<uint8_t>((image[length - 1] & 0x0F) | 0xF0);
}

// Year image: d = y - pivot (16-bit), +100 when negative, +bump; low byte.
inline int32_t year_image(SortContext* ctx, uint8_t* image, uint32_t y, int bump, uint8_t order) {
  int16_t d = static_cast<int16_t>(static_cast<int32_t>(y) - static_cast<int32_t>(ctx->year_pivot));
  if (d < 0) d = static_cast<int16_t>(d + 100);
  d = static_cast<int16_t>(d + bump);
  image[0] = static_cast<uint8_t>(static_cast<uint16_t>(d) ^ keyenc::order_mask(order));
  return 1;
}

// The record's sequence number, 8 bytes, least significant first.
inline void sequence_image(const SortContext* ctx, uint8_t* image) {
  uint64_t seq = ctx->record_sequence;
  for (int i = 0; i < 8; ++i) {
    image[i] = static_cast<uint8_t>(seq);
    seq >>= 8;
  }
}

}  // namespace

int32_t encode_bit(SortContext*, uint8_t* image, const uint8_t* field, uint32_t, uint8_t order, KeyExtra extra) {
  image[0] = static_cast<uint8_t>((field[0] & *extra.mask) ^ keyenc::order_mask(order));
  return 1;
}

int32_t encode_fbi(SortContext*, uint8_t* image, const uint8_t* field, uint32_t length, uint8_t order, KeyExtra) {
  if (length == 0) return 0;
  keyenc::reverse_copy(image, field, length);
  image[length - 1] ^= 0x80;
  return finish(image, length, order);
}

int32_t encode_fbl(SortContext*, uint8_t* image, const uint8_t* field, uint32_t length, uint8_t order, KeyExtra) {
  if (length == 0) return 0;
  std::memcpy(image, field, length);
  image[length - 1] ^= 0x80;
  return finish(image, length, order);
}

int32_t encode_ufl(SortContext*, uint8_t* image, const uint8_t* field, uint32_t length, uint8_t order, KeyExtra) {
  std::memcpy(image, field, length);
  return finish(image, length, order);
}

int32_t encode_ufm(SortContext*, uint8_t* image, const uint8_t* field, uint32_t length, uint8_t order, KeyExtra) {
  std::memcpy(image, field, length);
  return finish(image, length, order);
}

int32_t encode_float(SortContext*, uint8_t* image, const uint8_t* field, uint32_t length, uint8_t order,
                     KeyExtra) {
  if (length == 0) return 0;
  std::memcpy(image, field, length);
  if ((field[length - 1] & 0x80) == 0) {
    image[length - 1] |= 0x80;
  } else {
    keyenc::complement(image, length);
  }
  return finish(image, length, order);
}

int32_t encode_pdl(SortContext*, uint8_t* image, const uint8_t* field, uint32_t length, uint8_t order, KeyExtra) {
  if (length == 0) return 0;
  const uint8_t sign = field[length - 1] & 0x0F;
  const bool negative = sign == 0x0B || sign == 0x0D;
  packed_realign(image, field, length);
  // Positive: complemented when descending; negative: when ascending.
  if (negative ? order != 0x20 : order == 0x20) keyenc::complement(image, length);
  return static_cast<int32_t>(length);
}

int32_t encode_pdf(SortContext*, uint8_t* image, const uint8_t* field, uint32_t length, uint8_t order, KeyExtra) {
  if (length == 0) return 0;
  packed_realign(image, field, length);
  return finish(image, length, order);
}

int32_t encode_als(SortContext*, uint8_t* image, const uint8_t* field, uint32_t length, uint8_t order, KeyExtra) {
  if (length == 0) return 0;
  return separate_sign(image, field + 1, length, field[0] == 0x2D, order);
}

int32_t encode_als_ebcdic(SortContext*, uint8_t* image, const uint8_t* field, uint32_t length, uint8_t order,
                          KeyExtra) {
  if (length == 0) return 0;
  return separate_sign(image, field + 1, length, field[0] == 0x60, order);
}

int32_t encode_ats(SortContext*, uint8_t* image, const uint8_t* field, uint32_t length, uint8_t order, KeyExtra) {
  if (length == 0) return 0;
  return separate_sign(image, field, length, field[length - 1] == 0x2D, order);
}

int32_t encode_ats_ebcdic(SortContext*, uint8_t* image, const uint8_t* field, uint32_t length, uint8_t order,
                          KeyExtra) {
  if (length == 0) return 0;
  return separate_sign(image, field, length, field[length - 1] == 0x60, order);
}

int32_t encode_digit_sign(SortContext*, uint8_t* image, const uint8_t* field, uint32_t length, uint8_t order,
                          KeyExtra) {
  if (length == 0) return 0;
  return separate_sign(image, field, length, field[length - 1] == 0x0D, order);
}

int32_t encode_zoned_ascii(SortContext*, uint8_t* image, const uint8_t* field, uint32_t length, uint8_t order,
                           KeyExtra) {
  if (length == 0) return 0;
  return zoned_last<keyenc::ZoneAscii>(image, field, length, order);
}

int32_t encode_zoned_zone7(SortContext*, uint8_t* image, const uint8_t* field, uint32_t length, uint8_t order,
                           KeyExtra) {
  if (length == 0) return 0;
  return zoned_last<keyenc::Zone7>(image, field, length, order);
}

int32_t encode_zoned_ebcdic(SortContext*, uint8_t* image, const uint8_t* field, uint32_t length, uint8_t order,
                            KeyExtra) {
  if (length == 0) return 0;
  return zoned_last<keyenc::ZoneEbcdic>(image, field, length, order);
}

int32_t encode_zoned_overpunch(SortContext*, uint8_t* image, const uint8_t* field, uint32_t length,
                               uint8_t order, KeyExtra) {
  if (length == 0) return 0;
  return zoned_last<keyenc::ZoneOverpunch>(image, field, length, order);
}

int32_t encode_alo_ascii(SortContext*, uint8_t* image, const uint8_t* field, uint32_t length, uint8_t order,
                         KeyExtra) {
  if (length == 0) return 0;
  return zoned_first<keyenc::ZoneAscii>(image, field, length, order);
}

int32_t encode_alo_zone7(SortContext*, uint8_t* image, const uint8_t* field, uint32_t length, uint8_t order,
                         KeyExtra) {
  if (length == 0) return 0;
  return zoned_first<keyenc::Zone7>(image, field, length, order);
}

int32_t encode_alo_ebcdic(SortContext*, uint8_t* image, const uint8_t* field, uint32_t length, uint8_t order,
                          KeyExtra) {
  if (length == 0) return 0;
  return zoned_first<keyenc::ZoneEbcdic>(image, field, length, order);
}

int32_t encode_alo_overpunch(SortContext*, uint8_t* image, const uint8_t* field, uint32_t length, uint8_t order,
                             KeyExtra) {
  if (length == 0) return 0;
  return zoned_first<keyenc::ZoneOverpunch>(image, field, length, order);
}

int32_t encode_yyc(SortContext* ctx, uint8_t* image, const uint8_t* field, uint32_t, uint8_t order, KeyExtra) {
  return year_image(ctx, image, 10u * (field[0] & 0x0F) + (field[1] & 0x0F), 0, order);
}

int32_t encode_yyc_ucs2le(SortContext* ctx, uint8_t* image, const uint8_t* field, uint32_t, uint8_t order,
                          KeyExtra) {
  return year_image(ctx, image, 10u * (field[0] & 0x0F) + (field[2] & 0x0F), 0, order);
}

int32_t encode_yyc_ucs2be(SortContext* ctx, uint8_t* image, const uint8_t* field, uint32_t, uint8_t order,
                          KeyExtra) {
  return year_image(ctx, image, 10u * (field[1] & 0x0F) + (field[3] & 0x0F), 0, order);
}

int32_t encode_yyc_text(SortContext* ctx, uint8_t* image, const uint8_t* field, uint32_t, uint32_t available,
                        uint8_t order, uint8_t, KeyExtra) {
  if (available == 0) {
    image[0] = keyenc::order_mask(order);
    return 1;
  }
  const uint32_t y = available >= 2 ? 10u * (field[0] & 0x0F) + (field[1] & 0x0F) : (field[0] & 0x0Fu);
  return year_image(ctx, image, y, 1, order);
}

int32_t encode_yyc_ucs2le_text(SortContext* ctx, uint8_t* image, const uint8_t* field, uint32_t,
                               uint32_t available, uint8_t order, uint8_t, KeyExtra) {
  if (available == 0) {
    image[0] = keyenc::order_mask(order);
    return 1;
  }
  const uint32_t y = available >= 4 ? 10u * (field[0] & 0x0F) + (field[2] & 0x0F) : (field[0] & 0x0Fu);
  return year_image(ctx, image, y, 1, order);
}

int32_t encode_yyc_ucs2be_text(SortContext* ctx, uint8_t* image, const uint8_t* field, uint32_t,
                               uint32_t available, uint8_t order, uint8_t, KeyExtra) {
  if (available == 0) {
    image[0] = keyenc::order_mask(order);
    return 1;
  }
  // The first digit's low nibble is in byte 1; a field of a single byte
  // holds no whole character and counts as the digit 0 (nothing beyond the
  // field is read).
  uint32_t y;
  if (available >= 4) {
    y = 10u * (field[1] & 0x0F) + (field[3] & 0x0F);
  } else {
    y = available >= 2 ? (field[1] & 0x0Fu) : 0u;
  }
  return year_image(ctx, image, y, 1, order);
}

int32_t encode_yyz(SortContext* ctx, uint8_t* image, const uint8_t* field, uint32_t, uint8_t order, KeyExtra) {
  return year_image(ctx, image, 10u * (field[0] & 0x0F) + (field[1] & 0x0F), 0, order);
}

int32_t encode_yyp(SortContext* ctx, uint8_t* image, const uint8_t* field, uint32_t, uint8_t order, KeyExtra) {
  return year_image(ctx, image, 10u * (field[0] & 0x0F) + (field[1] >> 4), 0, order);
}

int32_t encode_yyd(SortContext* ctx, uint8_t* image, const uint8_t* field, uint32_t, uint8_t order, KeyExtra) {
  return year_image(ctx, image, 10u * (field[0] >> 4) + (field[0] & 0x0F), 0, order);
}

int32_t encode_stable_seq(SortContext* ctx, uint8_t* image, const uint8_t*, uint32_t length, uint8_t, KeyExtra) {
  sequence_image(ctx, image);
  return static_cast<int32_t>(length);
}

int32_t encode_first_last_seq(SortContext* ctx, uint8_t* image, const uint8_t*, uint32_t length, uint8_t,
                              KeyExtra) {
  sequence_image(ctx, image);
  return static_cast<int32_t>(length);
}

int32_t encode_copy(SortContext*, uint8_t* image, const uint8_t* field, uint32_t length, uint8_t, KeyExtra) {
  std::memcpy(image, field, length);
  return static_cast<int32_t>(length);
}

int32_t encode_unsupported(SortContext*, uint8_t*, const uint8_t*, uint32_t, uint8_t, KeyExtra) { return -1; }

int32_t encode_stable_seq_text(SortContext* ctx, uint8_t* image, const uint8_t*, uint32_t key_length, uint32_t,
                               uint8_t, uint8_t, KeyExtra) {
  sequence_image(ctx, image);
  return static_cast<int32_t>(key_length);
}

int32_t encode_first_last_seq_text(SortContext* ctx, uint8_t* image, const uint8_t*, uint32_t key_length,
                                   uint32_t, uint8_t, uint8_t, KeyExtra) {
  sequence_image(ctx, image);
  return static_cast<int32_t>(key_length);
}

int32_t encode_copy_text(SortContext*, uint8_t* image, const uint8_t* field, uint32_t key_length,
                         uint32_t available, uint8_t, uint8_t, KeyExtra) {
  // Bytes beyond a short split field are zeros, never the bytes behind it.
  const uint32_t n = available < key_length ? available : key_length;
  std::memcpy(image, field, n);
  std::memset(image + n, 0, key_length - n);
  return static_cast<int32_t>(key_length);
}

int32_t encode_unsupported_text(SortContext*, uint8_t*, const uint8_t*, uint32_t, uint32_t, uint8_t, uint8_t,
                                KeyExtra) {
  return -1;
}
