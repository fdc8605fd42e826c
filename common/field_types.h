// The table of field types: one row for every FieldTypeCode the system
// knows, with what each reader of a type needs to know about it, so that a
// type is described in one place and the readers look it up instead of
// switching over the codes.
//
// A row holds:
//   - the three letters the commands, the storage files and the front end
//     write, the front end's list text and the lengths its dialogs accept
//     (rows of codes no text names have an empty name);
//   - its normal form (FieldForm): how its bytes hold a value. Types of one
//     form are the same bytes to every reader that goes by the form: the
//     constant builder, the widening of selection operands, the adders;
//   - its group (FieldGroup): the types whose fields a selection compares
//     with each other, and between which an extended conversion may go;
//   - where it may appear (FieldUse bits): as a key, a selection operand, a
//     summation field, a typed reconstruction item, a kanji key or reading
//     field, an index key; on text records or on the others, and where the
//     two interfaces differ, on which;
//   - its width rule (FieldWidth) and the size of its images;
//   - the code sets under which it may stand in each use (FieldCodeSets);
//   - properties of its key image and selection image (FieldFlag bits).
//
// The routines of a type live on the floor of the code they are: the key
// encoders and restorers and the selection operand encoders in engine/keys
// (encoder_choice.cpp and select_encode_choice.cpp, whose tables are keyed
// by the type code and checked against these rows), the adders in
// engine/records (sum_adder_choice.cpp, keyed by the normal form). This
// table sits below all of them, in the common library, so that the
// commands, the front end and the constant builder read the same rows as
// the engine. It holds no routine: a pointer here would make the common
// library depend on the engine. The columns of routines stand on their
// own floors instead, each keyed by what the rows here are keyed by, so
// every include still points down.
//
//   kFieldTypeTable    every row, in code order
//   field_type_row     the row of a code, nullptr for a code that is no type
//   field_type_row_index  its index in kFieldTypeTable, -1 for none
//   kFieldTypes        the rows a text can name, in code order
//   field_type_of      the named row of a code, nullptr for a code no text
//                      names (168, 169, 214, 222, 223 and the internal ones)
//   field_type_in      the row of the first code of a list whose name the
//                      text begins with (three characters, compared exactly
//                      and case sensitively: "UC2" is no type)
//   field_type_index   its position in the list, -1 when none
//   field_used_as, field_has, field_unicode, field_code_set_in
//                      small questions to a row (nullptr: no type)
//   field_code_set_bit the bit of a code set in the FieldCodeSets masks
//   field_width_ok     whether a key or operand length fits the width rule
//   field_value_ok     whether a summation field or literal length fits
//   field_key_image    the bytes of a key's image by form and options
//
// Each reader of a type name (a key item, a selection condition, a
// summation field, a reconstruction constant, an index item, a kanji
// reading field) accepts its own set of types: it keeps a list of codes,
// in the order its texts or lists need them, and finds names through this
// table.
//
// Example: with the list {FT_ASC, FT_PDL}, "pdlr" gives the pdl row (index
// 1): only the name's three characters are compared, what follows is the
// caller's. The row of "pdl" says its form is FORM_PACKED, its group the
// decimal group (with zdl, zdu, pdu, pdf), and that a key of it may be up
// to 256 bytes and a summation field up to 16.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "dravonix/dvxfield.h"
#include "dravonix/dvxplugin.h"

// How the bytes of a field hold its value: the type's normal form.
enum FieldForm : uint8_t {
  FORM_NONE = 0,              // reserved codes and the engine's internal entries
  FORM_CHARACTERS,            // characters in the record's code (asc, sji)
  FORM_EBCDIC,                // EBCDIC characters (ebc)
  FORM_COLLATED,              // characters ranked by a collating table (col)
  FORM_KANJI,                 // kanji in a maker's code (203, vok)
  FORM_UTF16_LE,              // UTF-16 little endian (uc2)
  FORM_UTF16_BE,              // UTF-16 big endian (214)
  FORM_UTF8,                  // UTF-8 (ut8)
  FORM_ZONED_SIGN_LAST,       // zoned decimal, sign in the last byte's zone (zdl, ato)
  FORM_ZONED_SIGN_FIRST,      // zoned decimal, sign in the first byte's zone (alo)
  FORM_ZONED_UNSIGNED,        // zoned decimal without a sign (zdu, azu)
  FORM_SIGN_LEADING,          // a sign character, then digits (als)
  FORM_SIGN_TRAILING,         // digits, then a sign character (ats)
  FORM_DIGITS_SIGN,           // one digit a byte, then a sign byte (168)
  FORM_DIGITS,                // one digit a byte (169)
  FORM_PACKED,                // packed decimal, sign nibble last (pdl)
  FORM_PACKED_F,              // packed decimal, sign nibble F (pdf)
  FORM_PACKED_UNSIGNED,       // packed decimal, a digit in every nibble (pdu)
  FORM_BINARY_BE,             // two's complement, most significant byte first (fbi)
  FORM_BINARY_BE_UNSIGNED,    // unsigned, most significant byte first (ufb)
  FORM_BINARY_LE,             // two's complement, least significant byte first (fbm, fbl)
  FORM_BINARY_LE_UNSIGNED,    // unsigned, least significant byte first (ufl, ufm)
  FORM_FLOAT,                 // floating point (ifl, mfl)
  FORM_BIT,                   // one byte under a mask (bit)
  FORM_YEAR_CHARS,            // two-digit year in characters (yyc)
  FORM_YEAR_ZONED,            // two-digit year, zoned (yyz)
  FORM_YEAR_PACKED,           // two-digit year, packed with a sign (yyp)
  FORM_YEAR_BYTE,             // two-digit year in one packed byte (yyd)
  FORM_COUNT                  // the number of forms
};

// The types whose fields compare with each other: an operand-2 field of a
// selection must be of operand 1's group, and so must the second type of
// an extended conversion (where asc and ebc also convert into each other).
// GROUP_NONE: the type compares with no field.
enum FieldGroup : uint8_t {
  GROUP_NONE = 0,
  GROUP_ASC,
  GROUP_DECIMAL,          // zdl, zdu, pdu, pdl, pdf
  GROUP_SIGNED_TEXT,      // als, ats, alo, ato, azu
  GROUP_SIGNED_BINARY,    // fbm, fbi, fbl
  GROUP_UNSIGNED_BINARY,  // ufl, ufm, ufb
  GROUP_EBC,
  GROUP_SJI,
  GROUP_BIT,
  GROUP_COL,
  GROUP_YEAR,             // yyc, yyz, yyp, yyd
  GROUP_UC2,
  GROUP_UC2_BE,
  GROUP_UT8,
};

// Where a type may appear. "Text" is text records, "record" fixed and
// variable records. Where the two interfaces differ, the _EX bits name
// what only the extended interface admits.
enum FieldUse : uint16_t {
  USE_KEY_TEXT = 1u << 0,          // a key of text records (both interfaces)
  USE_KEY_RECORD = 1u << 1,        // a key of fixed and variable records
  USE_SELECT_TEXT = 1u << 2,       // a selection operand of text records
  USE_SELECT_RECORD = 1u << 3,     // a selection operand of the other records
  USE_SELECT_TEXT_EX = 1u << 4,    // a text-record operand on the extended interface only (yyc)
  USE_SELECT_RECORD_EX = 1u << 5,  // an operand of the other records on the extended interface only (years)
  USE_SUM_TEXT = 1u << 6,          // a summation field of text records
  USE_SUM_RECORD = 1u << 7,        // a summation field of the other records
  USE_SUM_RECORD_EX = 1u << 8,     // a summation field of the other records on the extended interface only
  USE_RECON_TEXT = 1u << 9,        // a typed reconstruction item of text records (extended kinds 242, 243)
  USE_RECON_RECORD = 1u << 10,     // a typed reconstruction item of the other records
  USE_KANJI_KEY = 1u << 11,        // a kanji key (attribute bit 0x20)
  USE_KANJI_READING = 1u << 12,    // the reading field of a kanji definition
  USE_INDEX_KEY = 1u << 13,        // a key item of an indexed output's description
};

// Properties of a type's images and lengths.
enum FieldFlag : uint16_t {
  FTF_CHARACTERS = 1u << 0,         // compares as characters: selection operands of unequal length
                                    // are compared on their common leading part, never widened
  FTF_CODE_SET_ZONES = 1u << 1,     // its signs or year digits follow the code set: a key of it
                                    // needs one of the code sets 236 to 242
  FTF_CHAR_FORM = 1u << 2,          // a key of it may take character form 2 (character-wise)
  FTF_NUMBER_OPTIONS = 1u << 3,     // a text key of it may take the numeric options 0x10, 0x40, 0x80
  FTF_CHARS_BY_ENCODING = 1u << 4,  // a selection operand in form 2 takes 2 image bytes a character
                                    // with Shift-JIS-style text on either side, else 3 (asc)
  FTF_COLLATION = 1u << 5,          // form 1 of a text key is the locale's collation (ut8)
  FTF_EVEN = 1u << 6,               // its length is even (UTF-16 units, vok's double bytes)
  FTF_YEAR_WIDE = 1u << 7,          // its exact length doubles under the UTF-16 code sets (yyc)
  FTF_ONE_BYTE_IMAGE = 1u << 8,     // its key and operand image is one byte (bit, the years)
  FTF_SIGN_BYTE_IMAGE = 1u << 9,    // its selection image is one byte longer than the field (the
                                    // sign on top: zdl, zdu, pdu, pdl, pdf)
  FTF_COPY_FIRST_BYTE = 1u << 10,   // a key of it leaves its first byte to a copy entry
  FTF_COPY_LAST_BYTE = 1u << 11,    // a key of it leaves its last byte to a copy entry
};

// The width rule of a type.
struct FieldWidth {
  uint8_t least;        // shortest key or operand, bytes (bit: 0, its length is a mask)
  uint8_t exact;        // 0, or the only length (the years; see FTF_YEAR_WIDE)
  uint16_t most;        // longest key or operand, bytes; 0: no limit of the type's own
  uint16_t value_most;  // longest summation field or reconstruction literal; 0: it holds no value
};

// The code sets under which a type may stand, as masks of
// field_code_set_bit (0xFF: every code set).
struct FieldCodeSets {
  uint8_t key_text;       // a key of text records
  uint8_t key_record;     // a key of the other records
  uint8_t select_text;    // a selection operand of text records
  uint8_t select_record;  // a selection operand of the other records
  uint8_t literal;        // a typed reconstruction item, and dravo's hexadecimal reconstruction literal
  uint8_t restore;        // a key whose image gives its field's bytes back (0: never)
};

struct FieldType {
  uint8_t code;                // FieldTypeCode
  char name[4];                // the three letters texts write ("asc"), NUL-terminated; "" when no text names it
  const char* display_name;    // the front end's list text ("ASCII(asc)"); nullptr: no list of it shows the type
  uint16_t least_length;       // shortest field the selection dialog accepts (als, ats: sign and digit); 0 not offered
  uint16_t most_length;        // longest field the selection dialog accepts (bit: the largest mask); 0 not offered
  uint16_t most_value_length;  // longest field the summation and reconstruction dialogs accept; 0 not offered
  FieldForm form;              // normal form
  FieldGroup group;            // the types it compares with
  uint16_t uses;               // FieldUse bits
  uint16_t flags;              // FieldFlag bits
  uint8_t chars_image;         // image bytes a field byte in character form 2 (asc, sji 2; ut8 3); 0: no such form
  FieldWidth width;            // lengths it may have
  FieldCodeSets code_sets;     // code sets it may stand under
};

// The bit of a code set in a FieldCodeSets mask: 236 to 242 one bit each
// from the lowest, any other value the top bit.
constexpr uint8_t field_code_set_bit(uint8_t code_set) {
  if (code_set < CODESET_EBCDIC || code_set > CODESET_UCS2_BE) return 0x80;
  return static_cast<uint8_t>(1u << (code_set - CODESET_EBCDIC));
}

namespace field_type_table {

constexpr uint8_t kEbcdic = field_code_set_bit(CODESET_EBCDIC);
constexpr uint8_t kUcs2Le = field_code_set_bit(CODESET_UCS2_LE);
constexpr uint8_t kUtf8 = field_code_set_bit(CODESET_UTF8);
constexpr uint8_t kUcs2Be = field_code_set_bit(CODESET_UCS2_BE);
constexpr uint8_t kAll = 0xFF;
constexpr uint8_t kUnicode = kUcs2Le | kUtf8 | kUcs2Be;
constexpr uint8_t kNotEbcdic = kAll & ~kEbcdic;
constexpr uint8_t kNotUnicode = kAll & ~kUnicode;
constexpr uint8_t kSingleByte = kNotEbcdic & kNotUnicode;  // 237, 238, 239 and the rest

// Code sets of the numeric and other types that no code set rule names.
constexpr FieldCodeSets kAnyCodeSet = {kNotUnicode, kAll, kAll, kAll, kAll, kAll};
// As kAnyCodeSet, but the image never gives the field back.
constexpr FieldCodeSets kAnyLossy = {kNotUnicode, kAll, kAll, kAll, kAll, 0};

// Uses of the numeric types.
constexpr uint16_t kDecimal = USE_KEY_RECORD | USE_SELECT_RECORD | USE_SUM_RECORD | USE_RECON_RECORD;
constexpr uint16_t kSignedText = USE_KEY_RECORD | USE_SELECT_RECORD | USE_SUM_RECORD_EX | USE_RECON_RECORD;
constexpr uint16_t kUnicodeText = USE_KEY_TEXT | USE_KEY_RECORD | USE_SELECT_TEXT | USE_SELECT_RECORD |
                                  USE_SUM_TEXT | USE_SUM_RECORD_EX | USE_RECON_TEXT | USE_RECON_RECORD;
constexpr uint16_t kUnicodeFlags = FTF_CHARACTERS | FTF_CHAR_FORM | FTF_NUMBER_OPTIONS;
constexpr uint16_t kSignBothEnds = FTF_COPY_FIRST_BYTE | FTF_COPY_LAST_BYTE;

// Width rules.
constexpr FieldWidth kText = {1, 0, 0, 256};       // characters: as long as the record, values up to 256
constexpr FieldWidth kZoned = {1, 0, 256, 18};
constexpr FieldWidth kSeparate = {2, 0, 256, 18};  // a sign and at least one digit
constexpr FieldWidth kBinary = {1, 0, 256, 8};
constexpr FieldWidth kPacked = {1, 0, 256, 16};
constexpr FieldWidth kNoValue = {1, 0, 256, 0};
constexpr FieldWidth kUtf16 = {2, 0, 0, 256};
constexpr FieldWidth kFree = {1, 0, 0, 0};        // any length, no value

// clang-format off
inline constexpr FieldType kRows[] = {
    {FT_ASC, "asc", "ASCII(asc)", 1, 256, 256, FORM_CHARACTERS, GROUP_ASC,
     USE_KEY_TEXT | USE_KEY_RECORD | USE_SELECT_TEXT | USE_SELECT_RECORD | USE_SUM_TEXT | USE_RECON_TEXT |
         USE_RECON_RECORD | USE_KANJI_KEY | USE_KANJI_READING | USE_INDEX_KEY,
     FTF_CHARACTERS | FTF_CHAR_FORM | FTF_NUMBER_OPTIONS | FTF_CHARS_BY_ENCODING, 2, kText,
     {kNotUnicode, kAll, kSingleByte, kNotEbcdic, kSingleByte, kNotEbcdic}},
    {FT_ZDL, "zdl", "External decimal(zdl)", 1, 256, 18, FORM_ZONED_SIGN_LAST, GROUP_DECIMAL, kDecimal,
     FTF_CODE_SET_ZONES | FTF_SIGN_BYTE_IMAGE | kSignBothEnds, 0, kZoned, kAnyCodeSet},
    {FT_ALS, "als", "Leading separate signed(als)", 2, 256, 0, FORM_SIGN_LEADING, GROUP_SIGNED_TEXT, kSignedText,
     FTF_COPY_FIRST_BYTE, 0, kSeparate, kAnyCodeSet},
    {FT_ATS, "ats", "Trailing separate signed(ats)", 2, 256, 0, FORM_SIGN_TRAILING, GROUP_SIGNED_TEXT, kSignedText,
     FTF_COPY_LAST_BYTE, 0, kSeparate, kAnyCodeSet},
    {FT_ALO, "alo", "Leading overpunch signed(alo)", 1, 256, 0, FORM_ZONED_SIGN_FIRST, GROUP_SIGNED_TEXT, kSignedText,
     FTF_CODE_SET_ZONES | FTF_COPY_FIRST_BYTE, 0, kZoned, kAnyCodeSet},
    {FT_ATO, "ato", "Trailing overpunch signed(ato)", 1, 256, 0, FORM_ZONED_SIGN_LAST, GROUP_SIGNED_TEXT, kSignedText,
     FTF_CODE_SET_ZONES | kSignBothEnds, 0, kZoned, kAnyCodeSet},
    {FT_ZDU, "zdu", "Unsigned external decimal(zdu)", 0, 0, 0, FORM_ZONED_UNSIGNED, GROUP_DECIMAL, kDecimal,
     FTF_SIGN_BYTE_IMAGE, 0, kZoned, kAnyCodeSet},
    {FT_DIGITS_SIGN, "", nullptr, 0, 0, 0, FORM_DIGITS_SIGN, GROUP_NONE, 0, 0, 0, kNoValue, kAnyCodeSet},
    {FT_DIGITS, "", nullptr, 0, 0, 0, FORM_DIGITS, GROUP_NONE, 0, 0, 0, kNoValue, kAnyCodeSet},
    {FT_AZU, "azu", nullptr, 0, 0, 0, FORM_ZONED_UNSIGNED, GROUP_SIGNED_TEXT, kSignedText, 0, 0, kZoned,
     kAnyCodeSet},
    {FT_FBM, "fbm", nullptr, 0, 0, 0, FORM_BINARY_LE, GROUP_SIGNED_BINARY, kDecimal, 0, 0, kBinary, kAnyCodeSet},
    {FT_UFL, "ufl", "Unsigned fixed-point binary - little endian(ufl)", 0, 0, 0, FORM_BINARY_LE_UNSIGNED,
     GROUP_UNSIGNED_BINARY, kDecimal, 0, 0, kBinary, kAnyCodeSet},
    {FT_UFM, "ufm", nullptr, 0, 0, 0, FORM_BINARY_LE_UNSIGNED, GROUP_UNSIGNED_BINARY, kDecimal, 0, 0, kBinary,
     kAnyCodeSet},
    {FT_PDU, "pdu", "Unsigned packed decimal(pdu)", 0, 0, 0, FORM_PACKED_UNSIGNED, GROUP_DECIMAL, kDecimal,
     FTF_SIGN_BYTE_IMAGE, 0, kPacked, kAnyCodeSet},
    {FT_EBC, "ebc", nullptr, 0, 0, 0, FORM_EBCDIC, GROUP_EBC,
     USE_KEY_TEXT | USE_KEY_RECORD | USE_SELECT_RECORD | USE_RECON_TEXT | USE_RECON_RECORD | USE_KANJI_READING,
     FTF_CHARACTERS | FTF_NUMBER_OPTIONS, 0, kText,
     {kNotUnicode, kNotUnicode, kEbcdic, kEbcdic, kEbcdic, kEbcdic}},
    {FT_SJI, "sji", nullptr, 0, 0, 0, FORM_CHARACTERS, GROUP_SJI,
     USE_KEY_TEXT | USE_KEY_RECORD | USE_SELECT_TEXT | USE_SELECT_RECORD | USE_RECON_TEXT | USE_RECON_RECORD |
         USE_KANJI_KEY | USE_KANJI_READING,
     FTF_CHARACTERS | FTF_CHAR_FORM, 2, kText,
     {kNotUnicode, kNotEbcdic, kSingleByte, kSingleByte, kSingleByte, kAll}},
    {FT_BIT, "bit", "Unsigned binary number(bit)", 1, 255, 0, FORM_BIT, GROUP_BIT, USE_KEY_RECORD | USE_SELECT_RECORD,
     FTF_ONE_BYTE_IMAGE, 0, {0, 0, 255, 0}, kAnyLossy},
    {FT_FBI, "fbi", "Fixed-point binary(fbi)", 1, 256, 8, FORM_BINARY_BE, GROUP_SIGNED_BINARY,
     kDecimal | USE_INDEX_KEY, 0, 0, kBinary, kAnyCodeSet},
    {FT_IFL, "ifl", "IEEE floating-point binary(ifl)", 0, 0, 0, FORM_FLOAT, GROUP_NONE,
     USE_KEY_RECORD | USE_INDEX_KEY, 0, 0, kNoValue, kAnyCodeSet},
    {FT_MFL, "mfl", nullptr, 0, 0, 0, FORM_FLOAT, GROUP_NONE, USE_KEY_RECORD, 0, 0, kNoValue, kAnyCodeSet},
    {FT_PDL, "pdl", "Packed decimal(pdl)", 1, 256, 16, FORM_PACKED, GROUP_DECIMAL, kDecimal,
     FTF_SIGN_BYTE_IMAGE | kSignBothEnds, 0, kPacked, kAnyCodeSet},
    {FT_UFB, "ufb", "Unsigned fixed-point binary(ufb)", 1, 256, 8, FORM_BINARY_BE_UNSIGNED, GROUP_UNSIGNED_BINARY,
     kDecimal, 0, 0, kBinary, kAnyCodeSet},
    {FT_FBL, "fbl", "Fixed-point binary - little endian(fbl)", 0, 0, 0, FORM_BINARY_LE, GROUP_SIGNED_BINARY, kDecimal,
     0, 0, kBinary, kAnyCodeSet},
    {FT_PDF, "pdf", nullptr, 0, 0, 0, FORM_PACKED_F, GROUP_DECIMAL, kDecimal, FTF_SIGN_BYTE_IMAGE | kSignBothEnds, 0,
     kPacked, kAnyCodeSet},
    {FT_COL, "col", "Collating sequence(col)", 0, 0, 0, FORM_COLLATED, GROUP_COL,
     USE_KEY_TEXT | USE_KEY_RECORD | USE_SELECT_TEXT | USE_SELECT_RECORD, FTF_CHARACTERS, 0, kFree, kAnyLossy},
    {FT_KANJI_FIELD, "euc", nullptr, 0, 0, 0, FORM_KANJI, GROUP_NONE, 0, FTF_CHARACTERS, 0, kFree, kAnyLossy},
    {FT_YYC, "yyc", nullptr, 0, 0, 0, FORM_YEAR_CHARS, GROUP_YEAR,
     USE_KEY_TEXT | USE_KEY_RECORD | USE_SELECT_TEXT_EX | USE_SELECT_RECORD_EX,
     FTF_CODE_SET_ZONES | FTF_ONE_BYTE_IMAGE | FTF_YEAR_WIDE, 0, {2, 2, 0, 0}, {kAll, kAll, kAll, kAll, kAll, 0}},
    {FT_YYZ, "yyz", nullptr, 0, 0, 0, FORM_YEAR_ZONED, GROUP_YEAR, USE_KEY_RECORD | USE_SELECT_RECORD_EX,
     FTF_CODE_SET_ZONES | FTF_ONE_BYTE_IMAGE, 0, {2, 2, 0, 0}, kAnyLossy},
    {FT_YYP, "yyp", nullptr, 0, 0, 0, FORM_YEAR_PACKED, GROUP_YEAR, USE_KEY_RECORD | USE_SELECT_RECORD_EX,
     FTF_ONE_BYTE_IMAGE, 0, {2, 2, 0, 0}, kAnyLossy},
    {FT_YYD, "yyd", nullptr, 0, 0, 0, FORM_YEAR_BYTE, GROUP_YEAR, USE_KEY_RECORD | USE_SELECT_RECORD_EX,
     FTF_ONE_BYTE_IMAGE, 0, {1, 1, 0, 0}, kAnyLossy},
    {FT_UC2, "uc2", nullptr, 0, 0, 0, FORM_UTF16_LE, GROUP_UC2, kUnicodeText | USE_INDEX_KEY, kUnicodeFlags | FTF_EVEN,
     0, kUtf16, {kUcs2Le, kNotEbcdic, kUcs2Le, kNotEbcdic, kUnicode, kAll}},
    {FT_UC2_BE, "", nullptr, 0, 0, 0, FORM_UTF16_BE, GROUP_UC2_BE, kUnicodeText, kUnicodeFlags | FTF_EVEN, 0, kUtf16,
     {kUcs2Be, kNotEbcdic, kUcs2Be, kNotEbcdic, kUnicode, kAll}},
    {FT_UT8, "ut8", nullptr, 0, 0, 0, FORM_UTF8, GROUP_UT8, kUnicodeText, kUnicodeFlags | FTF_COLLATION, 3, kText,
     {kUtf8, kNotEbcdic, kUtf8, kNotEbcdic, kUnicode, kAll}},
    {FT_VOK, "vok", nullptr, 0, 0, 0, FORM_KANJI, GROUP_NONE, USE_KEY_RECORD | USE_KANJI_KEY | USE_KANJI_READING,
     FTF_EVEN, 0, {2, 0, 0, 0}, {kNotUnicode, kEbcdic, kAll, kAll, kAll, kAll}},
    {FT_RESERVED_222, "", nullptr, 0, 0, 0, FORM_NONE, GROUP_NONE, 0, FTF_CHARACTERS, 0, kFree, kAnyCodeSet},
    {FT_RESERVED_223, "", nullptr, 0, 0, 0, FORM_NONE, GROUP_NONE, 0, FTF_CHARACTERS, 0, kFree, kAnyCodeSet},
    {FT_COPY, "", nullptr, 0, 0, 0, FORM_NONE, GROUP_NONE, 0, 0, 0, kFree, kAnyCodeSet},
    {FT_INPUT_ORDER, "", nullptr, 0, 0, 0, FORM_NONE, GROUP_NONE, 0, 0, 0, kFree, kAnyLossy},
    {FT_RECORD_CHECK, "", nullptr, 0, 0, 0, FORM_NONE, GROUP_NONE, 0, 0, 0, kFree, kAnyCodeSet},
    {FT_FIRST_LAST, "", nullptr, 0, 0, 0, FORM_NONE, GROUP_NONE, 0, 0, 0, kFree, kAnyLossy},
};
// clang-format on

constexpr size_t named_count() {
  size_t n = 0;
  for (const FieldType& t : kRows) n += t.name[0] != '\0' ? 1 : 0;
  return n;
}

constexpr std::array<FieldType, named_count()> named_rows() {
  std::array<FieldType, named_count()> rows{};
  size_t n = 0;
  for (const FieldType& t : kRows) {
    if (t.name[0] != '\0') rows[n++] = t;
  }
  return rows;
}

// Row index by code, -1 for a code that is no type.
constexpr std::array<int8_t, 256> row_index() {
  std::array<int8_t, 256> index{};
  for (int8_t& i : index) i = -1;
  for (size_t i = 0; i < std::size(kRows); ++i) index[kRows[i].code] = static_cast<int8_t>(i);
  return index;
}

constexpr bool in_code_order() {
  for (size_t i = 1; i < std::size(kRows); ++i) {
    if (kRows[i - 1].code >= kRows[i].code) return false;
  }
  return true;
}
static_assert(in_code_order(), "one row per code, in code order");

inline constexpr std::array<int8_t, 256> kRowIndex = row_index();

// Row by code, nullptr for a code that is no type: one load for the
// readers that look a type up per record (the selectors, the adders).
constexpr std::array<const FieldType*, 256> row_pointers() {
  std::array<const FieldType*, 256> rows{};
  for (const FieldType& t : kRows) rows[t.code] = &t;
  return rows;
}

inline constexpr std::array<const FieldType*, 256> kRowPointer = row_pointers();

}  // namespace field_type_table

inline constexpr const FieldType (&kFieldTypeTable)[std::size(field_type_table::kRows)] = field_type_table::kRows;
inline constexpr size_t kFieldTypeTableSize = std::size(field_type_table::kRows);

// The named rows, in code order.
inline constexpr std::array<FieldType, field_type_table::named_count()> kFieldTypes = field_type_table::named_rows();

// The index of a code's row in kFieldTypeTable, -1 for a code that is no type.
constexpr int field_type_row_index(uint8_t code) { return field_type_table::kRowIndex[code]; }

constexpr const FieldType* field_type_row(uint8_t code) { return field_type_table::kRowPointer[code]; }

constexpr const FieldType* field_type_of(uint8_t code) {
  for (const FieldType& t : kFieldTypes) {
    if (t.code == code) return &t;
  }
  return nullptr;
}

// The type's uses include any of `uses`.
constexpr bool field_used_as(const FieldType* type, uint16_t uses) {
  return type != nullptr && (type->uses & uses) != 0;
}

// The row's flag is set (false for no row).
constexpr bool field_has(const FieldType* type, uint16_t flag) { return type != nullptr && (type->flags & flag) != 0; }

// The type holds Unicode text (uc2, its big-endian twin, ut8).
constexpr bool field_unicode(const FieldType* type) {
  return type != nullptr &&
         (type->form == FORM_UTF16_LE || type->form == FORM_UTF16_BE || type->form == FORM_UTF8);
}

// The code set is in the mask.
constexpr bool field_code_set_in(uint8_t mask, uint8_t code_set) { return (mask & field_code_set_bit(code_set)) != 0; }

// The only length of a type with one (the years), under the code set; 0
// for the others.
constexpr uint32_t field_exact_length(const FieldType& type, uint8_t code_set) {
  const bool wide = code_set == CODESET_UCS2_LE || code_set == CODESET_UCS2_BE;
  return (type.flags & FTF_YEAR_WIDE) != 0 && wide ? 2u * type.width.exact : type.width.exact;
}

// Whether a key or operand of `length` bytes fits the type's width rule:
// its exact length, or at least its least, even where it must be, and at
// most its most when it has one.
constexpr bool field_width_ok(const FieldType& type, uint8_t code_set, uint32_t length) {
  if (type.width.exact != 0) return length == field_exact_length(type, code_set);
  if (length < type.width.least) return false;
  if ((type.flags & FTF_EVEN) != 0 && length % 2 != 0) return false;
  return type.width.most == 0 || length <= type.width.most;
}

// Whether a summation field or reconstruction literal of `length` bytes
// fits: as field_width_ok, but up to the longest value the type holds.
constexpr bool field_value_ok(const FieldType& type, uint32_t length) {
  if (type.width.value_most == 0 || length == 0 || length < type.width.least) return false;
  if ((type.flags & FTF_EVEN) != 0 && length % 2 != 0) return false;
  return length <= type.width.value_most;
}

// The bytes of a key's image: a field byte per image byte, 2 or 3 in
// character form 2, 2 with the numeric text options (text_number), one for
// the one-byte images.
constexpr uint64_t field_key_image(const FieldType& type, bool chars, bool text_number, uint64_t length) {
  if (chars && type.chars_image != 0) return type.chars_image * length;
  if (text_number && (type.flags & FTF_NUMBER_OPTIONS) != 0) return 2 * length;
  if ((type.flags & FTF_ONE_BYTE_IMAGE) != 0) return 1;
  return length;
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
