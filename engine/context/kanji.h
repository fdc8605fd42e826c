// Records of kanji keys.
//
// A kanji key orders Shift-JIS (or kanji-code) text by what its characters
// are: by their attributes (form 1), or first by the kana reading held in a
// second field of the record and then by the attributes (form 2). The
// attributes and the code conversion come from a code-conversion product
// outside the suite (an attribute library and an iconv-style conversion
// library, found through the registry value `insdir`); the engine keeps its
// handles and buffers in the context (ctx_kanji.h). Each kanji key's
// KeyDescriptor points (extra word) to the engine's own copy of the
// caller's DVKANJI (drvo.h: the caller's 16 bytes, then the two conversion
// entries that kzr0kopn fills in; a reading type 161 is entered as 179).
//
// Declarations only: no routine lives here.
#pragma once

#include <cstddef>
#include <cstdint>

// One entry of the conversion table (SortContext.kanji_conversions): one per
// distinct FieldTypeCode among the kanji keys and their reading fields.
struct KanjiConversion {
  uint8_t type;      // FieldTypeCode this entry converts from
  uint8_t _pad0[2];
  uint8_t open;      // 'O' while the conversion is open, else 0
  uint32_t _pad1;
  void* handle;      // conversion handle of the conversion library (iconv_open)
};
static_assert(sizeof(KanjiConversion) == 16, "KanjiConversion 64-bit layout");

// Class of one reading character (form 2 keys); written into four planes
// of the key image.
struct KanjiClassEntry {
  uint8_t reading_class;  // e0: 16 x consonant row + vowel; 0xB1 for the moraic n
  uint8_t voicing;        // e1: 0 plain, 1 voiced, 2 semi-voiced
  uint8_t small_kana;     // e2: 1 small kana, 0 normal
  uint8_t katakana;       // e3: 1 katakana, 0 hiragana
  uint8_t vowel_class;    // e4: 16 + vowel
  uint8_t _pad0[3];
};
static_assert(sizeof(KanjiClassEntry) == 8, "KanjiClassEntry is 8 bytes");

// One attribute record as the attribute library writes it (22 bytes, byte
// fields only). Attribute 16 is the character itself.
struct KanjiAttributeRecord {
  uint8_t reserved[2];
  uint8_t character[2];  // the character (converted code)
  uint8_t attribute2[2];
  uint8_t attribute1[2];
  uint8_t attribute32[2];
  uint8_t attribute4[6];
  uint8_t attribute8[6];
};
static_assert(sizeof(KanjiAttributeRecord) == 22, "KanjiAttributeRecord is 22 bytes");

enum : uint32_t {
  KANJI_HANDLE_BLOCK_SIZE = 656,  // bytes of the block handed to the attribute library
};

// Entry points of the two conversion libraries, resolved by name.
typedef int (*KanjiOpenAttrFn)(void* handle_block, const char* user_attribute_file);  // kzwjopat: 0 open
typedef int (*KanjiGetAttrFn)(void* handle_block, KanjiAttributeRecord* records, int count,
                              const uint8_t* characters);  // kzwjgtat: records written, -1 error
typedef int (*KanjiCloseAttrFn)(void* handle_block);          // kzwjclat: 0 closed
typedef void* (*KanjiConvOpenFn)(const char* to_code, const char* from_code);  // iconv_open; (void*)-1 failure
typedef size_t (*KanjiConvFn)(void* handle, char** in, size_t* in_left, char** out,
                              size_t* out_left);  // iconv; all null resets; (size_t)-1 failure
typedef int (*KanjiConvCloseFn)(void* handle);  // iconv_close: 0 closed
typedef int (*KanjiConvErrorFn)(void* handle);  // iconv_error: last error number, or -1

// The resolved entries (SortContext.kanji_entries).
struct KanjiLibraryEntries {
  KanjiOpenAttrFn open_attributes;    // kzwjopat
  KanjiGetAttrFn get_attributes;      // kzwjgtat
  KanjiCloseAttrFn close_attributes;  // kzwjclat
  KanjiConvOpenFn conv_open;          // iconv_open
  KanjiConvFn conv;                   // iconv
  KanjiConvCloseFn conv_close;        // iconv_close
  KanjiConvErrorFn conv_error;        // iconv_error
};
