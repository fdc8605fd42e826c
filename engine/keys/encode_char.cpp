// Character key encoders of fixed and variable records: plain bytes,
// translated bytes (EBCDIC and ASCII order across code sets), the user
// collating table, Shift-JIS and UTF-8 characters one cell each, and
// UTF-16 code units.
//
// Routines (all: image part of a KeyImage from one field, per record):
//   encode_reverse            the field reversed; its own restorer
//   encode_reverse_complement the same, complemented (descending keys)
//   encode_asc_ebcdic0..2     EBCDIC data in ASCII order (table T)
//   encode_ebc_ascii0..2      ASCII data in EBCDIC order (table U)
//   translate_to_ebcdic0      table U of variant 0 in place, not reversed
//   encode_col                a user collating table's ranks, reversed
//   encode_sjis_chars         Shift-JIS characters as JIS row and cell, two
//                             image bytes a character
//   encode_utf8_chars         UTF-8 characters in 3-byte cells
//   encode_uc2le, encode_uc2be  UTF-16 code units, compared by value; each
//                             its own restorer
// Descending order complements the finished part.
#include <cstring>

#include "engine/context/sort_context.h"
#include "engine/keys/encode_char.h"
#include "engine/keys/encode_util.h"

using keyenc::order_mask;

int32_t encode_reverse(SortContext*, uint8_t* image, const uint8_t* field, uint32_t length, uint8_t,
                       KeyExtra) {
  keyenc::reverse_copy(image, field, length);
  return static_cast<int32_t>(length);
}

int32_t encode_reverse_complement(SortContext*, uint8_t* image, const uint8_t* field, uint32_t length, uint8_t,
                                  KeyExtra) {
  keyenc::reverse_copy_complement(image, field, length);
  return static_cast<int32_t>(length);
}

namespace {

// image[L-1-i] = table[field[i]] ^ mask
inline int32_t translate_reversed(const uint8_t* table, uint8_t* image, const uint8_t* field, uint32_t length,
                                  uint8_t order) {
  const uint8_t mask = order_mask(order);
  for (uint32_t i = 0; i < length; ++i) image[length - 1 - i] = table[field[i]] ^ mask;
  return static_cast<int32_t>(length);
}

// image[i] = table[field[i]] ^ mask; image may be the field itself.
inline int32_t translate_forward(const uint8_t* table, uint8_t* image, const uint8_t* field, uint32_t length,
                                 uint8_t order) {
  const uint8_t mask = order_mask(order);
  for (uint32_t i = 0; i < length; ++i) image[i] = table[field[i]] ^ mask;
  return static_cast<int32_t>(length);
}

}  // namespace

int32_t encode_asc_ebcdic0(SortContext*, uint8_t* image, const uint8_t* field, uint32_t length, uint8_t order,
                           KeyExtra) {
  return translate_reversed(ebcdic_to_ascii_table[0].data(), image, field, length, order);
}
int32_t encode_asc_ebcdic1(SortContext*, uint8_t* image, const uint8_t* field, uint32_t length, uint8_t order,
                           KeyExtra) {
  return translate_reversed(ebcdic_to_ascii_table[1].data(), image, field, length, order);
}
int32_t encode_asc_ebcdic2(SortContext*, uint8_t* image, const uint8_t* field, uint32_t length, uint8_t order,
                           KeyExtra) {
  return translate_reversed(ebcdic_to_ascii_table[2].data(), image, field, length, order);
}

int32_t encode_ebc_ascii0(SortContext*, uint8_t* image, const uint8_t* field, uint32_t length, uint8_t order,
                          KeyExtra) {
  return translate_reversed(ascii_to_ebcdic_table[0].data(), image, field, length, order);
}
int32_t encode_ebc_ascii1(SortContext*, uint8_t* image, const uint8_t* field, uint32_t length, uint8_t order,
                          KeyExtra) {
  return translate_reversed(ascii_to_ebcdic_table[1].data(), image, field, length, order);
}
int32_t encode_ebc_ascii2(SortContext*, uint8_t* image, const uint8_t* field, uint32_t length, uint8_t order,
                          KeyExtra) {
  return translate_reversed(ascii_to_ebcdic_table[2].data(), image, field, length, order);
}

int32_t translate_to_ebcdic0(SortContext*, uint8_t* image, const uint8_t* field, uint32_t length,
                             uint8_t order, KeyExtra) {
  return translate_forward(ascii_to_ebcdic_table[0].data(), image, field, length, order);
}

int32_t encode_col(SortContext*, uint8_t* image, const uint8_t* field, uint32_t length, uint8_t order,
                   KeyExtra extra) {
  return translate_reversed(extra.collating_table, image, field, length, order);
}

int32_t encode_sjis_chars(SortContext*, uint8_t* image, const uint8_t* field, uint32_t length, uint8_t order,
                          KeyExtra) {
  const uint32_t size = 2 * length;
  std::memset(image, 0, size);
  // The characters go two bytes each from the top down: the cell's higher
  // byte (the row) at the higher address.
  uint8_t* cell = image + size;
  uint32_t i = 0;
  while (i < length) {
    cell -= 2;
    const uint8_t c1 = field[i];
    if (!keyenc::sjis_lead(c1)) {
      cell[1] = 0x00;
      cell[0] = c1;
      i += 1;
      continue;
    }
    if (i + 1 == length) {  // a lead byte cut by the field's end
      cell[1] = c1;
      cell[0] = 0x00;
      i += 1;
      continue;
    }
    const unsigned c2 = field[i + 1];
    unsigned lead = c1;
    unsigned raise = 0;
    if (lead >= 0xF0) {  // user-defined area: rows 95 and above
      lead -= 0x6F;
      raise = 94;
    }
    unsigned row;
    unsigned col;
    if (lead <= 0x9F) {
      if (c2 >= 0x40 && c2 <= 0x7E) {
        row = 2 * lead - 257;
        col = c2 - 0x3F;
      } else if (c2 >= 0x80 && c2 <= 0x9E) {
        row = 2 * lead - 257;
        col = c2 - 0x40;
      } else {
        row = 2 * lead;
        col = c2 - 0x9E;
      }
    } else {
      if (c2 >= 0x40 && c2 <= 0x7E) {
        row = 2 * lead - 385;
        col = c2 - 0x3F;
      } else if (c2 >= 0x80 && c2 <= 0x9E) {
        row = 2 * lead - 385;
        col = c2 - 0x40;
      } else {
        row = 2 * lead - 384;
        col = c2 - 0x9E;
      }
    }
    cell[1] = static_cast<uint8_t>(row + raise);
    cell[0] = static_cast<uint8_t>(col);
    i += 2;
  }
  if (order == 0x20) keyenc::complement(image, size);
  return static_cast<int32_t>(size);
}

int32_t encode_utf8_chars(SortContext*, uint8_t* image, const uint8_t* field, uint32_t length, uint8_t order,
                          KeyExtra) {
  const uint32_t size = 3 * length;
  std::memset(image, 0, size);
  uint8_t* cell = image + size;  // cells from the top down, 3 bytes each
  uint32_t i = 0;
  while (i < length && cell > image) {
    uint32_t bytes = keyenc::utf8_char_bytes(field[i]);
    if (bytes > length - i) bytes = length - i;  // cut by the field's end: keep what it has
    cell -= 3;
    // right-aligned, most significant first: the character's first byte at
    // the highest address it takes
    for (uint32_t k = 0; k < bytes; ++k) cell[bytes - 1 - k] = field[i + k];
    i += bytes;
  }
  if (order == 0x20) keyenc::complement(image, size);
  return static_cast<int32_t>(size);
}

int32_t encode_uc2le(SortContext*, uint8_t* image, const uint8_t* field, uint32_t length, uint8_t order,
                     KeyExtra) {
  const uint8_t mask = order_mask(order);
  uint32_t i = 0;
  for (; i + 2 <= length; i += 2) {
    image[length - 2 - i] = field[i] ^ mask;
    image[length - 1 - i] = field[i + 1] ^ mask;
  }
  if (i < length) image[0] = field[i] ^ mask;  // an odd length (the builders refuse it): the last byte lowest
  return static_cast<int32_t>(length);
}

int32_t encode_uc2be(SortContext*, uint8_t* image, const uint8_t* field, uint32_t length, uint8_t order,
                     KeyExtra) {
  if (order == 0x20) {
    keyenc::reverse_copy_complement(image, field, length);
  } else {
    keyenc::reverse_copy(image, field, length);
  }
  return static_cast<int32_t>(length);
}
