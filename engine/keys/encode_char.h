// Character key encoders of fixed and variable records: fields of
// characters into KeyImage parts (encode_char.cpp; the text key encoders,
// which share these rules, are encode_text.h).
//
// Each routine turns one field into its part of the KeyImage (key_table.h
// states the image rules; key_compare.h the comparison). kzr1setf chooses
// one encoder per KeyDescriptor once per request; the put routines call it
// once per record through the descriptor's routine word. No routine here
// tests a type, a code set or a record form.
//
// Two call forms (key_table.h): fixed and variable records
//   encode(ctx, image, field, L, order, extra)
// and text records
//   encode(ctx, image, field, K, n, order, attributes, extra)
// with K the key length and n the field bytes present. "Reversed" means the
// field's first byte (or character) lands at the highest address of the
// image part, where it is the most significant. Descending order (0x20)
// complements the finished part, padding included. Every routine returns
// its image length; only encode_text_utf8_collate can fail (-1, message 74,
// result 230).
//
// Text key options (attribute bits): 0x01 skip leading blanks and tabs,
// 0x02 dictionary order, 0x04 ignore controls, 0x08 fold case, 0x10
// compare as a signed number, 0x80 text part then number part.
//
// Selection operands use encode_reverse, encode_col, encode_sjis_chars and
// the UTF-16 encoders too (their selection-only twins live with the
// selection encoders).
#pragma once

#include <array>
#include <cstdint>

#include "common/ebcdic.h"
#include "engine/context/key_table.h"

struct SortContext;

// --- Character class tables ---
// Class 0 controls (00-1F, 7F-9F, FF), 1 lower case (61-7A), 2 blank,
// digits and upper case (20, 30-39, 41-5A), 3 everything else.
extern const std::array<uint8_t, 256> key_char_class;
// The same for Shift-JIS text, except 80-9F are class 3.
extern const std::array<uint8_t, 256> key_char_class_sjis;

// The EBCDIC tables of the three variants (SortContext.ebcdic_variant) are
// common/ebcdic.h.

// --- Plain keys (fixed form; image length L) ---
// image[i] = field[L-1-i]; self-inverse, so also its own restorer.
int32_t encode_reverse(SortContext* ctx, uint8_t* image, const uint8_t* field, uint32_t length, uint8_t order,
                       KeyExtra extra);
// The same, complemented (descending plain keys); ignores the order byte.
int32_t encode_reverse_complement(SortContext* ctx, uint8_t* image, const uint8_t* field, uint32_t length,
                                  uint8_t order, KeyExtra extra);

// --- Translated keys (fixed form; image length L) ---
// "asc" on EBCDIC data: image[L-1-i] = T[field[i]] of variant 0, 1, 2.
int32_t encode_asc_ebcdic0(SortContext* ctx, uint8_t* image, const uint8_t* field, uint32_t length,
                           uint8_t order, KeyExtra extra);
int32_t encode_asc_ebcdic1(SortContext* ctx, uint8_t* image, const uint8_t* field, uint32_t length,
                           uint8_t order, KeyExtra extra);
int32_t encode_asc_ebcdic2(SortContext* ctx, uint8_t* image, const uint8_t* field, uint32_t length,
                           uint8_t order, KeyExtra extra);
// "ebc" on ASCII data: image[L-1-i] = U[field[i]] of variant 0, 1, 2.
int32_t encode_ebc_ascii0(SortContext* ctx, uint8_t* image, const uint8_t* field, uint32_t length,
                          uint8_t order, KeyExtra extra);
int32_t encode_ebc_ascii1(SortContext* ctx, uint8_t* image, const uint8_t* field, uint32_t length,
                          uint8_t order, KeyExtra extra);
int32_t encode_ebc_ascii2(SortContext* ctx, uint8_t* image, const uint8_t* field, uint32_t length,
                          uint8_t order, KeyExtra extra);
// image[i] = U[field[i]] (same order, not reversed; image may equal field).
int32_t translate_to_ebcdic0(SortContext* ctx, uint8_t* image, const uint8_t* field, uint32_t length,
                             uint8_t order, KeyExtra extra);

// --- User collating table ("col"; extra = the engine's 256-byte table) ---
int32_t encode_col(SortContext* ctx, uint8_t* image, const uint8_t* field, uint32_t length, uint8_t order,
                   KeyExtra extra);

// --- Character-wise keys (form 2) ---
// Shift-JIS: 2 image bytes a character (row above cell), image 2L.
int32_t encode_sjis_chars(SortContext* ctx, uint8_t* image, const uint8_t* field, uint32_t length,
                          uint8_t order, KeyExtra extra);
// UTF-8: one 3-byte cell a character, image 3L.
int32_t encode_utf8_chars(SortContext* ctx, uint8_t* image, const uint8_t* field, uint32_t length,
                          uint8_t order, KeyExtra extra);

// --- UTF-16 keys of fixed and variable records (image L; self-inverse) ---
int32_t encode_uc2le(SortContext* ctx, uint8_t* image, const uint8_t* field, uint32_t length, uint8_t order,
                     KeyExtra extra);
int32_t encode_uc2be(SortContext* ctx, uint8_t* image, const uint8_t* field, uint32_t length, uint8_t order,
                     KeyExtra extra);

