// Selection operand encoders and their choice.
//
// A selection condition compares two operands by their ascending key
// images (key_compare.h: unsigned 32-bit words from the last word down).
// The selectors of the record module never compare fields by type: for
// each operand they ask select_encoder_fixed or select_encoder_text for
// the encoder of its type and call it. Most of those encoders are the sort
// key encoders (encode_char.h, encode_numeric.h); the routines declared
// here exist for selection only, because
//   - decimal operands brought to one length must compare whatever their
//     sign convention, so their images carry the sign in a byte of its own
//     on top (L + 1 bytes for the packed forms of zoned and packed data);
//   - the selectors compare character operands of unequal lengths on their
//     common leading part, so the character-wise and text encoders answer
//     how many image bytes, counted from the top, hold the operand.
//
// Every routine here writes every byte of its image (nothing relies on the
// caller having cleared the buffer) and ignores the order byte, except
// encode_pdl_sel, encode_pdf_sel and encode_text_col_sel, which complement
// for descending order (0x20) as the sort key encoders do. None reports a
// message; only encode_text_utf8_collate_sel can fail (-1 after message
// 74, as its sort key twin).
//
// Example: the pdl operand 12 3C (+123) gives the image 30 12 F0 and
// 00 0C (+0) gives 00 00 F0: read from the top, F0 12 30 is above F0 00 00.
#pragma once

#include <cstdint>

#include "engine/context/key_table.h"

struct SortContext;

#define DVX_SELECT_FIXED(name)                                                                          \
  int32_t name(SortContext* ctx, uint8_t* image, const uint8_t* field, uint32_t length, uint8_t order, \
               KeyExtra extra)
#define DVX_SELECT_TEXT(name)                                                                      \
  int32_t name(SortContext* ctx, uint8_t* image, const uint8_t* field, uint32_t key_length,       \
               uint32_t available, uint8_t order, uint8_t attributes, KeyExtra extra)

// --- Zoned decimal, sign in the last byte ("zdl"): image L + 1 ---
// image[0] = the last digit in the high nibble; the other digits packed
// two a byte above it (the earlier digit high); image[L] = F0 positive.
// A negative value: image[L] = FF, then image[0..L] complemented and the
// low nibble of image[0] cleared. The sign test is the code set's.
DVX_SELECT_FIXED(encode_zdl_sel_ebcdic);     // code set 236: zones B and D negative
DVX_SELECT_FIXED(encode_zdl_sel_ascii);      // 237, 240, 241, 242: zone 5 negative
DVX_SELECT_FIXED(encode_zdl_sel_zone7);      // 238: zone 7 negative
DVX_SELECT_FIXED(encode_zdl_sel_overpunch);  // 239: '}' and 'J'..'R' negative, letters as digits
// "zdu" and 169 (unsigned): the same packing, image[L] = F0; image L + 1.
DVX_SELECT_FIXED(encode_zdu_sel);
// 168 (digit bytes, then a sign byte 0x0D negative): the digit bytes
// packed as above from the second-last byte, the sign from the last byte.
DVX_SELECT_FIXED(encode_digit_sign_sel);

// --- Separate sign character: image L ---
// The L - 1 digit bytes reversed (complemented when negative) below a top
// byte F0 (positive) or 0F (negative). Minus is '-' (0x60 under 236).
DVX_SELECT_FIXED(encode_als_sel);         // "als": the sign character first
DVX_SELECT_FIXED(encode_als_sel_ebcdic);
DVX_SELECT_FIXED(encode_ats_sel);         // "ats": the sign character last
DVX_SELECT_FIXED(encode_ats_sel_ebcdic);
// "azu": the field reversed, its first byte (the top) ORed with F0; image L.
DVX_SELECT_FIXED(encode_azu_sel);

// --- Packed decimal: image L + 1 ---
// "pdl": the bytes reversed (complemented when the sign nibble is B or D),
// the sign nibble's place cleared, image[L] = F0 positive, 00 negative.
DVX_SELECT_FIXED(encode_pdl_sel);
// "pdf": as "pdl" with every value positive.
DVX_SELECT_FIXED(encode_pdf_sel);
// "pdu" (every nibble a digit): the digits shifted up one nibble, the top
// byte F0 ORed with the first digit.
DVX_SELECT_FIXED(encode_pdu_sel);

// --- Character-wise operands (form 2) ---
// The sort key image (2 bytes a Shift-JIS character, 3 a UTF-8 character,
// at the top of 2L or 3L bytes, 00 below); the result is the bytes that
// hold characters: 2 or 3 times the number of characters.
DVX_SELECT_FIXED(encode_sjis_sel);
DVX_SELECT_FIXED(encode_utf8_chars_sel);

// --- Text operands (text records; the text call form) ---
// The sort key image of the text twin, never complemented; the result is
// the meaningful length: 2K with option 0x80, K with 0x10, otherwise the
// bytes of text left after the options 0x01-0x08 (character-wise forms:
// 2 or 3 times the characters left; the collation form: the length of the
// transform).
DVX_SELECT_TEXT(encode_text_key_sel);           // "asc", "sji" of form 0
DVX_SELECT_TEXT(encode_text_sjis_sel);          // "asc", "sji" of form 2 (Shift-JIS text)
DVX_SELECT_TEXT(encode_text_utf8_sel);          // "ut8" form 0
DVX_SELECT_TEXT(encode_text_utf8_chars_sel);    // "ut8" form 2, "asc" form 2 (three-byte text)
DVX_SELECT_TEXT(encode_text_utf8_collate_sel);  // "ut8" form 1
DVX_SELECT_TEXT(encode_text_uc2le_sel);         // "uc2" (UTF-16 little endian)
DVX_SELECT_TEXT(encode_text_uc2be_sel);         // 214 (UTF-16 big endian)
// "col": the n bytes through the collating table (extra) reversed to the
// top of K bytes, 00 below (0x20: complemented, FF below); result K.
DVX_SELECT_TEXT(encode_text_col_sel);

#undef DVX_SELECT_FIXED
#undef DVX_SELECT_TEXT

// --- The choice (once per condition, by the operand's type) ---

// The encoder of an operand of fixed and variable records: by type, the
// condition's character form, the code set and, for "asc" in form 2, the
// text encodings (Shift-JIS-style text encodes 2 bytes a character, the
// three-byte form 3). Combinations without an image get
// encode_unsupported (the call answers -1, nothing is reported); a type
// with no selection encoder at all (floating point, "vok", 171, ...) gives
// nullptr, which the selectors report as a logic error.
EncodeFixedFn select_encoder_fixed(const SortContext* ctx, uint8_t type, uint8_t form);

// The same for text records (text call form). "yyc" is encoded in the
// fixed call form (select_encoder_fixed), so it gives nullptr here, as do
// the numeric types, which text conditions do not admit.
EncodeTextFn select_encoder_text(const SortContext* ctx, uint8_t type, uint8_t form);

// The factor of the area an operand's image lies at the top of: the
// operand length times this many bytes (2 for Shift-JIS characters, 3 for
// UTF-8 characters, 12 for the collation form, 1 otherwise), by operand
// 1's type and the condition's form. `text` picks the text records' table.
uint32_t select_image_factor(const SortContext* ctx, uint8_t type, uint8_t form, bool text);

// Whether a type compares as characters (operands of unequal length are
// compared on their common leading part and never widened).
bool select_character_type(uint8_t type);
