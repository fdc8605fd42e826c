// Text key encoders (encode_text.cpp): keys of text records with their key
// options. The call form, the image rules and the option bits are those
// encode_char.h states.
#pragma once

#include <cstdint>

#include "engine/context/key_table.h"

struct SortContext;

// --- User collating table, text form ---
// The n bytes to the top of the K-byte image, 0x00 (0xFF descending) below.
int32_t encode_text_col(SortContext* ctx, uint8_t* image, const uint8_t* field, uint32_t key_length,
                        uint32_t available, uint8_t order, uint8_t attributes, KeyExtra extra);

// --- Text keys with key options (text form; image K, or 2K with 0x80) ---
// "asc" and "sji" of form 0; also the whole line in place (field == image:
// the line reversed over K rounded up to 4, options not applied).
int32_t encode_text_key(SortContext* ctx, uint8_t* image, const uint8_t* field, uint32_t key_length,
                        uint32_t available, uint8_t order, uint8_t attributes, KeyExtra extra);
// "ebc" text keys: the text part translated to EBCDIC order.
int32_t encode_text_ebc(SortContext* ctx, uint8_t* image, const uint8_t* field, uint32_t key_length,
                        uint32_t available, uint8_t order, uint8_t attributes, KeyExtra extra);
// "ut8" text keys of form 0 (multi-byte characters kept whole).
int32_t encode_text_utf8(SortContext* ctx, uint8_t* image, const uint8_t* field, uint32_t key_length,
                         uint32_t available, uint8_t order, uint8_t attributes, KeyExtra extra);
// "uc2" (little endian) and 214 (big endian) text keys, on 2-byte units.
int32_t encode_text_uc2le(SortContext* ctx, uint8_t* image, const uint8_t* field, uint32_t key_length,
                          uint32_t available, uint8_t order, uint8_t attributes, KeyExtra extra);
int32_t encode_text_uc2be(SortContext* ctx, uint8_t* image, const uint8_t* field, uint32_t key_length,
                          uint32_t available, uint8_t order, uint8_t attributes, KeyExtra extra);
// Text form: options 0x01-0x08 in key_scratch, then encode_sjis_chars; image 2K.
int32_t encode_text_sjis(SortContext* ctx, uint8_t* image, const uint8_t* field, uint32_t key_length,
                         uint32_t available, uint8_t order, uint8_t attributes, KeyExtra extra);
// Text form: options 0x01-0x08 in key_scratch, then encode_utf8_chars; image 3K.
int32_t encode_text_utf8_chars(SortContext* ctx, uint8_t* image, const uint8_t* field, uint32_t key_length,
                               uint32_t available, uint8_t order, uint8_t attributes, KeyExtra extra);

// --- Locale collation form ("ut8" text keys of form 1; image 12K) ---
// The prepared text through strxfrm in the library's default locale, then
// reversed. -1 with message 74 (result 230) when the transform does not fit.
int32_t encode_text_utf8_collate(SortContext* ctx, uint8_t* image, const uint8_t* field, uint32_t key_length,
                                 uint32_t available, uint8_t order, uint8_t attributes, KeyExtra extra);
