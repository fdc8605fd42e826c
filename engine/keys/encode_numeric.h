// Numeric, year and sequence key encoders, copy entries and the refusal.
//
// Binary integers of both byte orders, floating point, packed and zoned
// decimal under each code set's sign convention, separate sign characters,
// bit fields, two-digit years around the pivot (SortContext.year_pivot),
// the 8-byte sequence keys (SortContext.record_sequence) and the plain
// copies (type 236) that carry record bytes through the SortRecord. All
// take the fixed call form encode(ctx, image, field, L, order, extra)
// except the text forms (suffix _text), which take the text form of
// key_table.h. Unless said otherwise: image length L, and a descending
// image is the bitwise complement of the ascending one. None reports a
// message; encode_unsupported answers -1 (the put fails at the first
// record).
#pragma once

#include <cstdint>

#include "engine/context/key_table.h"

struct SortContext;

#define DVX_ENCODE_FIXED(name)                                                                          \
  int32_t name(SortContext* ctx, uint8_t* image, const uint8_t* field, uint32_t length, uint8_t order, \
               KeyExtra extra)
#define DVX_ENCODE_TEXT(name)                                                                      \
  int32_t name(SortContext* ctx, uint8_t* image, const uint8_t* field, uint32_t key_length,       \
               uint32_t available, uint8_t order, uint8_t attributes, KeyExtra extra)

DVX_ENCODE_FIXED(encode_bit);          // 193: field byte AND mask (extra.mask); 1 byte
DVX_ENCODE_FIXED(encode_fbi);          // 194: reversed, sign bit of the top byte inverted
DVX_ENCODE_FIXED(encode_fbl);          // 172, 199: copied, sign bit of the last byte inverted
DVX_ENCODE_FIXED(encode_ufl);          // 173: copied
DVX_ENCODE_FIXED(encode_ufm);          // 174: copied
DVX_ENCODE_FIXED(encode_float);        // 195, 196: sign-folded IEEE bytes (LE)
DVX_ENCODE_FIXED(encode_pdl);          // 197: packed, digits realigned, F/0 marker nibble on top
DVX_ENCODE_FIXED(encode_pdf);          // 200: packed, every value positive
DVX_ENCODE_FIXED(encode_als);          // 163: sign '-' first, digits after
DVX_ENCODE_FIXED(encode_als_ebcdic);   // 163 under code set 236 (minus 0x60)
DVX_ENCODE_FIXED(encode_ats);          // 164: digits, then sign '-'
DVX_ENCODE_FIXED(encode_ats_ebcdic);   // 164 under code set 236
DVX_ENCODE_FIXED(encode_alo_ascii);    // 165: zoned, sign zone 5 in the first byte
DVX_ENCODE_FIXED(encode_alo_ebcdic);   // 165 under 236: zones B and D
DVX_ENCODE_FIXED(encode_alo_zone7);    // 165 under 238: zone 7
DVX_ENCODE_FIXED(encode_alo_overpunch);  // 165 under 239: overpunch letters
DVX_ENCODE_FIXED(encode_zoned_ascii);  // 162, 166: sign zone 5 in the last byte
DVX_ENCODE_FIXED(encode_zoned_ebcdic);   // 162, 166 under 236
DVX_ENCODE_FIXED(encode_zoned_zone7);    // 162, 166 under 238
DVX_ENCODE_FIXED(encode_zoned_overpunch);  // 162, 166 under 239
DVX_ENCODE_FIXED(encode_digit_sign);   // 168: digits, then a sign byte (0x0D negative)
DVX_ENCODE_FIXED(encode_yyc);          // 209: two year digits in characters; 1 byte
DVX_ENCODE_FIXED(encode_yyc_ucs2le);   // 209 under 240
DVX_ENCODE_FIXED(encode_yyc_ucs2be);   // 209 under 242
DVX_ENCODE_TEXT(encode_yyc_text);        // 209 in text records (n decides 1 or 2 digits)
DVX_ENCODE_TEXT(encode_yyc_ucs2le_text); // 209 in UTF-16 LE text
DVX_ENCODE_TEXT(encode_yyc_ucs2be_text); // 209 in UTF-16 BE text
DVX_ENCODE_FIXED(encode_yyz);          // 210: zoned year
DVX_ENCODE_FIXED(encode_yyp);          // 211: packed year (2 bytes)
DVX_ENCODE_FIXED(encode_yyd);          // 212: packed year (1 byte)
DVX_ENCODE_FIXED(encode_stable_seq);   // 238: record_sequence, 8 bytes LE; returns `length`
DVX_ENCODE_FIXED(encode_first_last_seq);  // 240: the same
DVX_ENCODE_FIXED(encode_copy);         // 236: L bytes copied; its own restorer
DVX_ENCODE_FIXED(encode_unsupported);  // no image for this combination: -1

// Text-form twins of the entries that text records carry as well: the
// sequence keys (the same 8 bytes), the copy (key_length bytes) and the
// refusal.
DVX_ENCODE_TEXT(encode_stable_seq_text);
DVX_ENCODE_TEXT(encode_first_last_seq_text);
DVX_ENCODE_TEXT(encode_copy_text);
DVX_ENCODE_TEXT(encode_unsupported_text);

#undef DVX_ENCODE_FIXED
#undef DVX_ENCODE_TEXT
