// Kanji keys: opening the code-conversion libraries, image lengths and the
// kanji key encoders.
//
// A kanji key (attribute bit 0x20 on a "sji", 203 or "vok" field) is not
// ordered by its bytes but by what its characters are. Its image, at the
// KeyDescriptor's image offset, has two parts (n = reading field length,
// A = the summed widths of the DVKANJI's attribute codes, L = key field
// length):
//
//   [0, A x L)                attribute part: per character, the chosen
//                             attributes from the attribute library, the
//                             first character the most significant
//   [A x L, A x L + 4n)       reading part (form 2 only): four planes of n
//                             class bytes of the reading's kana (reading
//                             class, voicing, small kana, katakana), the
//                             first plane the most significant
//
// Descending keys have every byte of both parts complemented. The text is
// first converted into the library's code ("Vokkana") by the conversion
// library; that code's framing (0x28 / 0x38 shift into double-byte mode,
// 0x29 back, 0x40 blank) is what the encoders walk.
//
// The two libraries (kcxattr.so and kcxicnv.so for the maker's KCXATTR.DLL
// and KCXICNV.DLL) are found in the folder of the machine registry value
// `insdir` of SOFTWARE\Talvera\TESSALIN\Tessalin, opened once per request
// by kzr0kopn (after the key table exists) and closed by kanji_close at the
// request end. All buffers come from pool kind 3 and are sized once, by the
// longest key and reading field; nothing is allocated per record.
#pragma once

#include <cstdint>

#include "engine/context/key_table.h"

struct SortContext;
struct DVKANJI;
struct KanjiConversion;

// Opens the request's kanji conversions: the conversion table (one entry per
// distinct field type among the kanji keys and their readings, linked from
// every DVKANJI), the work buffers, both libraries, one conversion per
// converted type and the attribute table. 0, or -1 after a message:
// 85 (601) registry key, `insdir` or a library missing; 90 (601/602) an
// entry point missing, a conversion or the attribute table not opening;
// 43 (250, "kzr0kopn" 130) a field type that has no conversion; 23 memory.
// Whatever was opened before a failure is closed by kanji_close.
int kzr0kopn(SortContext* ctx);

// Closes every open conversion and the attribute table and unloads both
// libraries. 0, or -1 after a message (90, with sub_error_code set); the
// closing goes on after a failure.
int kanji_close(SortContext* ctx);

// Image length of a kanji key of `length` field bytes under `kanji`, and
// the part lengths in ctx->kanji_attr_part / kanji_reading_part. -1 for a
// wrong definition (attribute code, form 2 without a reading, a total of
// 0), -2 for form 4.
int32_t kanji_key_length(SortContext* ctx, uint32_t length, const DVKANJI* kanji);

// Reading part: the class planes of the reading (n bytes of its field
// type) written downwards from the top of the key. 4n, or -1 after a
// message.
int32_t kzr0fatr(SortContext* ctx, uint8_t* image, const uint8_t* reading, uint32_t reading_length,
                 const KanjiConversion* conversion);

// Attribute part: the attributes of the key field's characters written
// downwards from image + kanji_attr_part. `flags`: the key's attribute
// byte for text records (bit 0: skip leading blanks), 0 otherwise. The
// attribute part length, or -1 after a message.
int32_t kzr0katr(SortContext* ctx, uint8_t* image, const uint8_t* field, uint32_t length, const DVKANJI* kanji,
                 const KanjiConversion* conversion, uint8_t flags);

// The encoders, chosen by kzr1setf by Kkey_form and record form: form 1
// (attributes), form 2 (reading, then attributes), form 4 (refused with
// message 153, result 600). Each returns the image length or -1.
int32_t encode_kanji_attr(SortContext* ctx, uint8_t* image, const uint8_t* field, uint32_t length, uint8_t order,
                          KeyExtra extra);
int32_t encode_kanji_attr_text(SortContext* ctx, uint8_t* image, const uint8_t* field, uint32_t key_length,
                               uint32_t available, uint8_t order, uint8_t attributes, KeyExtra extra);
int32_t encode_kanji_full(SortContext* ctx, uint8_t* image, const uint8_t* field, uint32_t length, uint8_t order,
                          KeyExtra extra);
int32_t encode_kanji_full_text(SortContext* ctx, uint8_t* image, const uint8_t* field, uint32_t key_length,
                               uint32_t available, uint8_t order, uint8_t attributes, KeyExtra extra);
int32_t encode_kanji_form4(SortContext* ctx, uint8_t* image, const uint8_t* field, uint32_t length, uint8_t order,
                           KeyExtra extra);
int32_t encode_kanji_form4_text(SortContext* ctx, uint8_t* image, const uint8_t* field, uint32_t key_length,
                                uint32_t available, uint8_t order, uint8_t attributes, KeyExtra extra);

// Internal to the kanji files.

// Framing of the library's code: into double-byte mode, into the
// supplementary double-byte mode, back to single-byte mode.
constexpr uint8_t KANJI_SHIFT_IN = 0x28;
constexpr uint8_t KANJI_SHIFT_IN_SUPPLEMENT = 0x38;
constexpr uint8_t KANJI_SHIFT_OUT = 0x29;

// Brings `length` bytes at `text` into the library's code in
// ctx->kanji_convert_buffer: a "vok" entry's text is double-byte text
// already and goes behind a shift-in byte; any other entry's text is
// converted with its conversion (reset first). The length in the buffer,
// or -1 after a message (90 "iconv" with `hard_error` when the library
// cannot say why it failed; 43 with `trace` and 113 when the buffer is full
// with input left; 43 with `trace` and 130 when the entry has no open
// conversion, which a successful kzr0kopn rules out).
int64_t kanji_convert(SortContext* ctx, const KanjiConversion* conversion, const uint8_t* text, uint32_t length,
                      const char* trace, int hard_error);

// The error number the attribute library left in the first word of its
// handle block after a failure.
int32_t kanji_attr_error(const SortContext* ctx);
