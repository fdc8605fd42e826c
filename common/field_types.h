// The field types by name: one row for every FieldTypeCode that a text can
// name, with the three letters the commands, the storage files and the
// front end write, the list text the front end shows, and the lengths the
// front end's dialogs accept.
//
// The codes themselves are the FieldTypeCode of dravonix/dvxfield.h. Each
// reader of a type name (a key item, a selection condition, a summation
// field, a reconstruction constant, an index item, a kanji reading field)
// accepts its own set of types: it keeps a list of codes, in the order its
// texts or lists need them, and finds names through this table. So a name,
// its code and its list text are written once, and a list can only name
// types that exist.
//
//   kFieldTypes        the rows, in code order
//   field_type_of      the row of a code, nullptr for a code no text names
//                      (168, 169, 214, 222, 223 and the internal ones)
//   field_type_in      the row of the first code of a list whose name the
//                      text begins with (three characters, compared exactly
//                      and case sensitively: "UC2" is no type)
//   field_type_index   its position in the list, -1 when none
//
// Example: with the list {FT_ASC, FT_PDL}, "pdlr" gives the pdl row (index
// 1): only the name's three characters are compared, what follows is the
// caller's.
#pragma once

#include <cstddef>
#include <cstdint>

#include "dravonix/dvxfield.h"

struct FieldType {
  uint8_t code;                // FieldTypeCode
  char name[4];                // the three letters texts write ("asc"), NUL-terminated
  const char* display_name;    // the front end's list text ("ASCII(asc)"); nullptr: no list of it shows the type
  uint16_t least_length;       // shortest field the selection dialog accepts (als, ats: sign and digit); 0 not offered
  uint16_t most_length;        // longest field the selection dialog accepts (bit: the largest mask); 0 not offered
  uint16_t most_value_length;  // longest field the summation and reconstruction dialogs accept; 0 not offered
};

inline constexpr FieldType kFieldTypes[] = {
    {FT_ASC, "asc", "ASCII(asc)", 1, 256, 256},
    {FT_ZDL, "zdl", "External decimal(zdl)", 1, 256, 18},
    {FT_ALS, "als", "Leading separate signed(als)", 2, 256, 0},
    {FT_ATS, "ats", "Trailing separate signed(ats)", 2, 256, 0},
    {FT_ALO, "alo", "Leading overpunch signed(alo)", 1, 256, 0},
    {FT_ATO, "ato", "Trailing overpunch signed(ato)", 1, 256, 0},
    {FT_ZDU, "zdu", "Unsigned external decimal(zdu)", 0, 0, 0},
    {FT_AZU, "azu", nullptr, 0, 0, 0},
    {FT_FBM, "fbm", nullptr, 0, 0, 0},
    {FT_UFL, "ufl", "Unsigned fixed-point binary - little endian(ufl)", 0, 0, 0},
    {FT_UFM, "ufm", nullptr, 0, 0, 0},
    {FT_PDU, "pdu", "Unsigned packed decimal(pdu)", 0, 0, 0},
    {FT_EBC, "ebc", nullptr, 0, 0, 0},
    {FT_SJI, "sji", nullptr, 0, 0, 0},
    {FT_BIT, "bit", "Unsigned binary number(bit)", 1, 255, 0},
    {FT_FBI, "fbi", "Fixed-point binary(fbi)", 1, 256, 8},
    {FT_IFL, "ifl", "IEEE floating-point binary(ifl)", 0, 0, 0},
    {FT_MFL, "mfl", nullptr, 0, 0, 0},
    {FT_PDL, "pdl", "Packed decimal(pdl)", 1, 256, 16},
    {FT_UFB, "ufb", "Unsigned fixed-point binary(ufb)", 1, 256, 8},
    {FT_FBL, "fbl", "Fixed-point binary - little endian(fbl)", 0, 0, 0},
    {FT_PDF, "pdf", nullptr, 0, 0, 0},
    {FT_COL, "col", "Collating sequence(col)", 0, 0, 0},
    {FT_KANJI_FIELD, "euc", nullptr, 0, 0, 0},
    {FT_YYC, "yyc", nullptr, 0, 0, 0},
    {FT_YYZ, "yyz", nullptr, 0, 0, 0},
    {FT_YYP, "yyp", nullptr, 0, 0, 0},
    {FT_YYD, "yyd", nullptr, 0, 0, 0},
    {FT_UC2, "uc2", nullptr, 0, 0, 0},
    {FT_UT8, "ut8", nullptr, 0, 0, 0},
    {FT_VOK, "vok", nullptr, 0, 0, 0},
};

constexpr const FieldType* field_type_of(uint8_t code) {
  for (const FieldType& t : kFieldTypes) {
    if (t.code == code) return &t;
  }
  return nullptr;
}

constexpr int field_type_index(const uint8_t* codes, size_t count, const char* text) {
  for (size_t i = 0; i < count; ++i) {
    const FieldType* t = field_type_of(codes[i]);
    // A text shorter than a name ends in its NUL before the name does.
    if (t != nullptr && text[0] == t->name[0] && text[0] != '\0' && text[1] == t->name[1] && text[1] != '\0' &&
        text[2] == t->name[2]) {
      return static_cast<int>(i);
    }
  }
  return -1;
}

constexpr const FieldType* field_type_in(const uint8_t* codes, size_t count, const char* text) {
  const int i = field_type_index(codes, count, text);
  return i < 0 ? nullptr : field_type_of(codes[i]);
}

template <size_t N>
constexpr int field_type_index(const uint8_t (&codes)[N], const char* text) {
  return field_type_index(codes, N, text);
}

template <size_t N>
constexpr const FieldType* field_type_in(const uint8_t (&codes)[N], const char* text) {
  return field_type_in(codes, N, text);
}
