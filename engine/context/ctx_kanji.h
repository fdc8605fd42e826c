// SortContext concern: kanji keys.
//
// Owner: the kanji key module (kzr0kopn opens the conversions and
// allocates the buffers, once per request, sized by the largest key and
// reading field; kanji_close closes them at the request end). The
// key-table builders count the keys and their maxima first.
//
// Declarations only: no routine lives here.
#pragma once

#include <cstdint>

#include "engine/context/kanji.h"

struct KanjiFields {
  // --- Set by the key-table builders ---
  uint32_t kanji_key_count;   // kanji keys of the request (0: the module is never opened)
  uint32_t kanji_key_max;     // largest kanji key field length, bytes
  uint32_t kanji_sub_max;     // largest reading field length, bytes

  // --- Set by kanji_key_length for the key being encoded ---
  uint32_t kanji_reading_part;  // bytes of the reading part of the image (form 2)
  uint32_t kanji_attr_part;     // bytes of the attribute part of the image

  // --- Conversions and buffers (kzr0kopn, pool 3) ---
  KanjiConversion* kanji_conversions;  // one entry per distinct field type among the keys and readings
  uint32_t kanji_conversion_count;     // entries of kanji_conversions
  uint32_t kanji_convert_size;         // bytes of kanji_convert_buffer
  uint8_t* kanji_convert_buffer;       // conversion output: 2 x the larger maximum, rounded up to 4
  uint8_t* kanji_key_copy;             // split text: copy of the key field, kanji_key_max rounded up to 4
  KanjiClassEntry* kanji_classes;      // one class entry per reading character (kanji_sub_max entries)
  uint8_t* kanji_reading_copy;         // split text: copy of the reading field, kanji_sub_max rounded up to 4
  KanjiAttributeRecord* kanji_attributes;  // attribute records of one key field (kanji_key_max records)
  uint8_t* kanji_attr_handle;          // KANJI_HANDLE_BLOCK_SIZE block of the attribute library; its first
                                       // word carries the library's error number
  void* kanji_attr_module;             // the loaded attribute library
  void* kanji_conv_module;             // the loaded conversion library
  KanjiLibraryEntries kanji_entries;   // the resolved entry points of both libraries
  uint8_t kanji_attr_open;             // 'O' while the attribute table is open
};
