// Key restorers: the output movers rebuild each output record by calling
// these (through the KeyDescriptors' restore words, in KeyTable order).
//
// Routines (each undoes one encoder of numeric or whole-line keys):
//   restore_fbi     big-endian signed binary: reversed back, sign bit restored
//   restore_fbl     little-endian signed binary
//   restore_ufl, restore_ufm   little-endian unsigned binary
//   restore_float   IEEE floating point in either order
//   restore_pdl, restore_pdf   packed decimal: bytes 0 .. L-2 from the
//                   realigned nibbles; the marker nibble says whether the
//                   image was complemented (the order byte is not needed)
//   restore_als, restore_alo   bytes 1 .. L-1 (byte 0 carries the sign and
//                   comes from a copy entry)
//   restore_ats     bytes 0 .. L-2 (type 164 and 168)
//   restore_zoned   bytes 1 .. L-2 (the first and last byte are copied)
//   restore_none    nothing: a copy entry carries the field
//   restore_text_key, restore_text_uc2le, restore_text_uc2be  the whole line
//                   of a text record whose whole line is the key
// A descending image is the complement of the ascending one; where the
// image has a sign marker, the marker alone tells whether to complement.
#include <cstring>

#include "engine/context/sort_context.h"
#include "engine/keys/encode_util.h"
#include "engine/keys/restore.h"

namespace {

// out[i] = img[n-1-i], complemented when `flip`.
inline void reversed(uint8_t* out, const uint8_t* img, uint32_t n, bool flip) {
  if (flip) {
    keyenc::reverse_copy_complement(out, img, n);
  } else {
    keyenc::reverse_copy(out, img, n);
  }
}

inline void copied(uint8_t* out, const uint8_t* img, uint32_t n, bool flip) {
  std::memcpy(out, img, n);
  if (flip) keyenc::complement(out, n);
}

}  // namespace

int32_t restore_fbi(SortContext*, uint8_t* field, const uint8_t* image, uint32_t length, uint8_t order,
                    KeyExtra) {
  if (length == 0) return 0;
  reversed(field, image, length, order == 0x20);
  field[0] ^= 0x80;
  return static_cast<int32_t>(length);
}

int32_t restore_fbl(SortContext*, uint8_t* field, const uint8_t* image, uint32_t length, uint8_t order,
                    KeyExtra) {
  if (length == 0) return 0;
  copied(field, image, length, order == 0x20);
  field[length - 1] ^= 0x80;
  return static_cast<int32_t>(length);
}

int32_t restore_ufl(SortContext*, uint8_t* field, const uint8_t* image, uint32_t length, uint8_t order,
                    KeyExtra) {
  copied(field, image, length, order == 0x20);
  return static_cast<int32_t>(length);
}

int32_t restore_ufm(SortContext*, uint8_t* field, const uint8_t* image, uint32_t length, uint8_t order,
                    KeyExtra) {
  copied(field, image, length, order == 0x20);
  return static_cast<int32_t>(length);
}

int32_t restore_float(SortContext*, uint8_t* field, const uint8_t* image, uint32_t length, uint8_t order,
                      KeyExtra) {
  if (length == 0) return 0;
  const bool descending = order == 0x20;
  if (image[length - 1] & 0x80) {
    copied(field, image, length, false);
    if (!descending) field[length - 1] &= 0x7F;
  } else {
    copied(field, image, length, true);
    if (descending) field[length - 1] &= 0x7F;
  }
  return static_cast<int32_t>(length);
}

namespace {

// Packed decimal: the field's bytes 0 .. L-2 from the image's nibbles.
inline int32_t packed(uint8_t* field, const uint8_t* image, uint32_t length) {
  if (length < 2) return 0;
  for (uint32_t j = 0; j + 1 < length; ++j) {
    field[length - 2 - j] = static_cast<uint8_t>((image[j] >> 4) | (image[j + 1] << 4));
  }
  if ((image[length - 1] & 0xF0) == 0) keyenc::complement(field, length - 1);
  return static_cast<int32_t>(length - 1);
}

}  // namespace

int32_t restore_pdl(SortContext*, uint8_t* field, const uint8_t* image, uint32_t length, uint8_t, KeyExtra) {
  return packed(field, image, length);
}

int32_t restore_pdf(SortContext*, uint8_t* field, const uint8_t* image, uint32_t length, uint8_t, KeyExtra) {
  return packed(field, image, length);
}

int32_t restore_als(SortContext*, uint8_t* field, const uint8_t* image, uint32_t length, uint8_t, KeyExtra) {
  if (length < 1) return 0;
  reversed(field + 1, image, length - 1, image[length - 1] < 0xFF);
  return static_cast<int32_t>(length - 1);
}

int32_t restore_alo(SortContext*, uint8_t* field, const uint8_t* image, uint32_t length, uint8_t, KeyExtra) {
  if (length < 1) return 0;
  reversed(field + 1, image, length - 1, (image[length - 1] >> 4) < 0xF);
  return static_cast<int32_t>(length - 1);
}

int32_t restore_ats(SortContext*, uint8_t* field, const uint8_t* image, uint32_t length, uint8_t, KeyExtra) {
  if (length < 1) return 0;
  reversed(field, image, length - 1, image[length - 1] < 0xFF);
  return static_cast<int32_t>(length - 1);
}

int32_t restore_zoned(SortContext*, uint8_t* field, const uint8_t* image, uint32_t length, uint8_t, KeyExtra) {
  if (length < 2) return 0;
  // out[1+i] = img[L-2-i] for i = 0 .. L-3: the image bytes 1 .. L-2 reversed
  reversed(field + 1, image + 1, length - 2, (image[length - 1] >> 4) < 0xF);
  return static_cast<int32_t>(length - 2);
}

int32_t restore_none(SortContext*, uint8_t*, const uint8_t*, uint32_t, uint8_t, KeyExtra) { return 0; }

int32_t restore_text_key(SortContext* ctx, uint8_t* field, const uint8_t* image, uint32_t length, uint8_t order,
                         KeyExtra) {
  // The line's first byte is the image's last byte.
  const uint32_t k = ctx->key_image_length;
  if (length > k) length = k;
  reversed(field, image + k - length, length, order == 0x20);
  return static_cast<int32_t>(length);
}

namespace {

template <bool kSwap>
int32_t restore_units(SortContext* ctx, uint8_t* field, const uint8_t* image, uint32_t length, uint8_t order) {
  // The image area ends where the line-length word begins.
  const uint32_t e = ctx->line_length_offset;
  if (length > e) length = e;
  const uint8_t mask = keyenc::order_mask(order);
  uint32_t i = 0;
  for (; i + 2 <= length; i += 2) {
    const uint8_t lo = image[e - 2 - i] ^ mask;
    const uint8_t hi = image[e - 1 - i] ^ mask;
    field[i] = kSwap ? hi : lo;
    field[i + 1] = kSwap ? lo : hi;
  }
  return static_cast<int32_t>(i);
}

}  // namespace

int32_t restore_text_uc2le(SortContext* ctx, uint8_t* field, const uint8_t* image, uint32_t length,
                           uint8_t order, KeyExtra) {
  return restore_units<false>(ctx, field, image, length, order);
}

int32_t restore_text_uc2be(SortContext* ctx, uint8_t* field, const uint8_t* image, uint32_t length,
                           uint8_t order, KeyExtra) {
  return restore_units<true>(ctx, field, image, length, order);
}
