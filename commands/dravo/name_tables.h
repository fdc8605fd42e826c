// The names dravo's options use for field types, comparison operators and
// option letters, with the codes they stand for.
//
// A table is a row of equal-width names and, for most tables, a row of
// one-byte codes in the same order. The field type tables are made from
// lists of FieldTypeCodes, their names taken from common/field_types.h. A lookup compares the next `width`
// characters of the text with each name, exactly and case sensitively; no
// name of a table is a prefix of another. Each option accepts exactly the
// names of its own table: vok is a key type but no summation type, and ut8
// is type 215 as a key but 161 as an index item.
#pragma once

#include <cstdint>

#include "dravonix/dvxfield.h"

struct NameTable {
  const char* names;      // the names back to back, each `width` characters
  uint8_t width;          // characters per name
  uint8_t count;          // number of names
  const uint8_t* codes;   // code per name, in the same order; nullptr when the table has none
};

struct CommandNameTables {
  NameTable key_types;              // key items: 30 FieldTypeCode names
  NameTable selection_types;        // -p
  NameTable operators;              // -p: .eq. .ne. .gt. .ge. .lt. .le.
  NameTable summation_types;        // -g
  NameTable reconstruction_code_sets;  // -e code-set names (no codes)
  NameTable reconstruction_numeric_types;  // -e numeric types, procedure-definition file
  NameTable index_types;            // -X
  NameTable kanji_dictionary_types; // -M dictionary-field codes
  NameTable kanji_key_forms;        // -M: std dic tel
  NameTable key_order_letters;      // key items: a r
  NameTable key_option_letters;     // key items, -p: b d i j n m N
  NameTable wide_letter;            // key items, -p: w
  NameTable index_order_letters;    // -X: a r
  NameTable index_flag_letters;     // -X: n d e
  NameTable index_flag2_letters;    // -X: s l t
  NameTable kanji_attribute_letters;  // -M: B S O K C
};

// The tables of dravo.
extern const CommandNameTables kDravoNameTables;

// The FieldTypeCode of each name of reconstruction_code_sets, in its order.
inline constexpr uint8_t kReconstructionCodeSetTypes[] = {FT_ASC, FT_EBC, FT_SJI, FT_UC2, FT_UT8};

// Index of the name that text begins with, or -1.
int name_lookup(const NameTable& table, const char* text);

// Code of the name that text begins with, or -1 (also for a table without
// codes).
int name_code(const NameTable& table, const char* text);
