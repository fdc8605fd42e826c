// Code sets and text encodings of a request's records.
//
// The code set (SortContext.attributes.code_set, from `cdmode`; the
// values are the CODESET_* constants of the plug-in interface) decides the
// sign conventions of zoned fields, the translation of "asc" and "ebc"
// keys, the whole-record key type, the separator bytes of text records
// (one byte, or two for UTF-16) and the byte-order mark of text outputs.
// The byte-order-mark kinds are the BOM_* constants of the same header.
// This header adds the text encodings, which choose the Shift-JIS and EUC
// forms of the field splitters and some key checks.
//
// Declarations only: no routine lives here.
#pragma once

#include <cstdint>

#include "dravonix/dvxplugin.h"

// SortContext.input_text_encoding and SortContext.output_text_encoding;
// both set-ups set both to 3.
enum TextEncoding : uint8_t {
  TEXTENC_NONE = 0,        // not given
  TEXTENC_EUC = 2,         // EUC-style double-byte text
  TEXTENC_SHIFT_JIS = 3,   // Shift-JIS-style double-byte text (the value both set-ups use)
  TEXTENC_THREE_BYTE = 4,  // three-byte (UTF-8-style) characters
};
