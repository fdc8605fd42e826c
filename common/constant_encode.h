// Constants written by the user (on a command line or in a procedure-
// definition file) turned into the bytes the records hold, so that the
// engine only compares and copies bytes.
//
// Both commands and the windowed front end use this one module: dravo's
// -e and -p, the procedure-definition reader's Reconstruct and Select
// keys, dravoex's reconst= and include=/omit=/case= operands, and the
// front end's reconstruction and selection blocks (gui/recon, gui/select). The callers read their own syntax
// (quotes, blank markers, type names, terminators) with the scanners below
// and hand the pieces to constant_build together with their rule set
// (ConstantRules): which types each form of constant accepts, which code
// sets allow them, size limits and whether a written length is required.
// The rule sets of the six callers are defined here (kRules*), so every
// difference between them stands side by side in constant_rules.cpp.
//
// Forms of constant:
//   character    'text'        the characters as bytes of the data's code
//                              set: as written, EBCDIC, UTF-16 or UTF-8
//   hexadecimal  xhh...        the bytes as written
//   decimal      d[+|-]digits  zoned, separate sign, packed, binary, bit
//                              or two-digit year, by the field type
// A reconstruction constant carries its length (ConstantSource.length) and
// is padded up to it; a condition constant is as long as its value needs.
//
// Command-line text is UTF-8 (the code page of the locale these programs
// run in); see common/text_convert.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "dravonix/dvxfield.h"
#include "dravonix/dvxplugin.h"

// ---- Code sets and field types --------------------------------------------

// Code sets (DRVOPRIM.cdmode) are the CODESET_* values of dvxplugin.h: 236
// EBCDIC, 237 ASCII, 238 and 239 the ASCII sign variants, 240 UCS-2 little
// endian, 241 UTF-8, 242 UCS-2 big endian; 0 counts as ASCII.

// The field types a constant can be built for are FieldTypeCode values of
// dravonix/dvxfield.h: the character, zoned, separate-sign, binary, packed,
// two-digit-year and Unicode types, FT_KANJI_FIELD ("euc" of the
// procedure-definition file) and FT_UC2_BE (uc2 under the BIG_ENDIAN byte
// order).

// ---- What a constant is built from ------------------------------------------

enum ConstantForm : uint8_t {
  CONST_CHARACTER = 1,    // 'text'
  CONST_HEX = 2,          // xhh...
  CONST_DECIMAL = 3,      // d[+|-]digits
};

// The record set-up a constant is built for.
struct ConstantEnv {
  uint8_t cdmode;           // DRVOPRIM.cdmode; 0 counts as 237
  uint8_t altmode;          // DRVOPRIM.altmode: AsciiToEbcdicTable variant 0, 1, 2 (others: no translation)
  uint8_t text_records;     // 1 when DRVOPRIM.fieldmode is 243 or 244
  uint8_t _pad3;            // alignment
};

// A decimal number as written: an optional sign and a run of digits. The
// digits are not copied; they stay in the caller's text.
struct DecimalText {
  const char* digits;       // first digit
  uint32_t count;           // number of digits, at least 1
  uint8_t negative;         // 1 when a minus sign was written (also before 0)
  uint8_t _pad13[3];        // alignment
};

// One constant to build.
struct ConstantSource {
  ConstantForm form;        // CONST_CHARACTER, CONST_HEX or CONST_DECIMAL
  uint8_t type;             // the FieldTypeCode it is for: the code or type name of a
                            // reconstruction constant, the first field's type of a
                            // condition. FT_UC2_BE asks for big-endian UTF-16 text
                            // (reconstruction callers pass it for uc2 under the
                            // BIG_ENDIAN byte order); a hexadecimal uc2 constant
                            // is padded by cdmode (20 00, or 00 20 under 242)
  uint8_t _pad2[2];         // alignment
  uint32_t length;          // the written length (reconstruction constants, bytes); 0: none written
  const uint8_t* bytes;     // character: the characters (quotes undoubled, blank markers
                            // already blanks); hexadecimal: the hexadecimal digits
  uint32_t size;            // characters or hexadecimal digits in bytes
  uint32_t _pad28;          // alignment
  DecimalText decimal;      // decimal: the number
};

// Most bytes a built constant holds in ConstantBytes.bytes; only a
// hexadecimal constant under rules with hex_unbounded is longer.
constexpr uint32_t kConstantMaxBytes = 256;

// A built constant.
struct ConstantBytes {
  uint32_t size;                        // bytes in the constant
  uint8_t bytes[kConstantMaxBytes];     // the constant, when size is at most kConstantMaxBytes
  std::vector<uint8_t> longer;          // the constant, when it is longer (hex_unbounded)
};

// The first byte of a built constant, wherever it is held.
inline const uint8_t* constant_data(const ConstantBytes& c) {
  return c.size > kConstantMaxBytes ? c.longer.data() : c.bytes;
}

// Why a constant was refused (0: it was built).
enum ConstantStatus {
  CONST_OK = 0,
  CONST_BAD_TYPE = 1,       // the form does not exist for this type in these rules
  CONST_BAD_CODE_SET = 2,   // the type is not allowed with the record set-up
  CONST_EMPTY = 3,          // no character, no hexadecimal digit
  CONST_TOO_LONG = 4,       // more characters, digits or bytes than the rules allow
  CONST_BAD_LENGTH = 5,     // the written length is missing, 0, above its limit or short of the value
  CONST_ODD = 6,            // an odd number of hexadecimal digits, or an odd UTF-16 length
  CONST_SIGN = 7,           // a minus sign for an unsigned type
  CONST_RANGE = 8,          // the value does not fit the type
  CONST_BAD_TEXT = 9,       // the text does not spell what the type needs (two-digit year)
};

// ---- Rule sets -------------------------------------------------------------

// Whether the record set-up allows a constant of this form and type; the
// reconstruction callers refuse some code names with some code sets.
typedef bool (*ConstantCodeSetCheck)(ConstantForm form, uint8_t type, const ConstantEnv& env);

struct ConstantRules {
  const char* name;                     // the caller, for tests and diagnostics
  const uint8_t* character_types;       // types of character constants, 0-ended
  const uint8_t* hex_types;             // types of hexadecimal constants, 0-ended
  const uint8_t* decimal_types;         // types of decimal constants, 0-ended
  ConstantCodeSetCheck code_set_allows; // nullptr: every code set
  uint8_t length_written;       // 1: constants carry a length and are padded to it (reconstruction)
  uint8_t truncate;             // 1: with a length, what does not fit is dropped instead of refused
  uint8_t zoned_by_code_set;    // 1: zoned digits and signs follow cdmode; 0: digits as written, sign +0x10 / +0x20
  uint8_t minus_zero_is_plus;   // 1: -0 is built as +0 (decimal constants)
  uint8_t binary_shortest;      // 1: a written length must hold the value's shortest binary form
  uint8_t hex_uc2_even_always;  // with a length: 1 length and bytes of a uc2 constant must be even; 0 only when padded
  uint8_t hex_uc2_units;        // without a length: 1 uc2 digits must be a multiple of 4
  uint8_t year_types;           // 1: yyc, yyz, yyp, yyd take a value up to 99 as two digits
  uint16_t character_max;       // most bytes of a character constant's text
  uint16_t utf16_max;           // most UTF-16 units of a uc2 / ut8 text
  uint16_t hex_digits_max;      // most hexadecimal digits; 0: limited by the result only
  uint16_t zoned_max;           // most bytes of a zoned constant
  uint16_t separate_max;        // most bytes of a separate-sign constant, sign included
  uint16_t packed_max;          // most bytes of a packed constant
  uint16_t binary_bytes;        // without a length: the width; with one: the most bytes
  uint16_t length_max;          // most bytes of a written length (character, hexadecimal)
  uint32_t signed_negative_max; // magnitude of the most negative signed binary value
  uint32_t signed_positive_max; // largest signed binary value
  uint32_t unsigned_max;        // largest unsigned binary value
  uint8_t bit_ones_complement;  // 1: a negative bit value is its bitwise complement (d-5 FA, d-255 00);
                                // 0: two's complement, -1 to -128
  uint8_t binary_digits_max;    // most digits of a binary value, leading zeros counted; 0: any
  uint8_t bit_digits_max;       // most digits of a bit value; 0: any
  uint8_t hex_numeric_images;   // 1 (with a written length): hexadecimal for pdl, fbi, ufb gives the
                                // digits' bytes right-aligned, 00 in front (more digits than the
                                // length holds, or more than eight for fbi and ufb: too long); for
                                // zdl the digits as a positive zoned number, a non-decimal digit as 0
  uint8_t hex_unbounded;        // 1 (without a written length): a hexadecimal constant may be longer
                                // than kConstantMaxBytes (held in ConstantBytes.longer); the record
                                // set-up that compares it sets the limit
};

extern const ConstantRules kRulesDravoReconstruction;   // dravo -e
extern const ConstantRules kRulesDravoSelection;        // dravo -p
extern const ConstantRules kRulesProcdefReconstruction; // procedure-definition file: Reconstruct
extern const ConstantRules kRulesProcdefSelection;      // procedure-definition file: Select
extern const ConstantRules kRulesExReconstruction;      // dravoex reconst=
extern const ConstantRules kRulesExCondition;           // dravoex include=, omit=, case=
extern const ConstantRules kRulesGuiSelection;          // dravowin: selection conditions
extern const ConstantRules kRulesGuiReconstruction;     // dravowin: reconstruction values

// ---- Building ----------------------------------------------------------------

// Builds one constant under a caller's rules. CONST_OK with out filled, or
// the reason it was refused (out is then undefined).
ConstantStatus constant_build(const ConstantRules& rules, const ConstantSource& source,
                              const ConstantEnv& env, ConstantBytes* out);

// ---- Scanners for the callers' syntax -----------------------------------------

// Reads 'text' at text[0] == '\''. Two quotes stand for one quote; with
// blank_marker non-zero that byte stands for a blank. Copies at most max
// characters to out. Returns the bytes consumed (both quotes included) and
// sets *size, or -1 when the closing quote is missing or a character beyond
// max comes before it. An empty text ('') is returned with size 0.
int scan_quoted_text(const char* text, char blank_marker, uint32_t max, uint8_t* out,
                     uint32_t* size);

// Number of hexadecimal digits (0-9, a-f, A-F) at the start of text.
uint32_t count_hex_digits(const char* text);

// Reads [+|-]digits at text into *out. Returns the bytes consumed, or 0
// when no digit follows the optional sign.
size_t scan_decimal(const char* text, DecimalText* out);

// The value of the digits when it is at most limit (true); false above it,
// however many digits there are.
bool decimal_value(const DecimalText& number, uint64_t limit, uint64_t* value);

// ---- Encoders (used by constant_build; exposed for the tests) -----------------

// The 256-byte ASCII-to-EBCDIC table of altmode 0, 1 or 2 (common/ebcdic.h,
// the engine's table of the same variant); nullptr for any other altmode
// (text then stays as written).
const uint8_t* ebcdic_table_for_altmode(int altmode);

// Translates n bytes in place through the table of altmode (another
// altmode: unchanged).
void ascii_to_ebcdic(uint8_t* bytes, size_t n, int altmode);

// Where a zoned number carries its sign.
enum ZonedSign : uint8_t {
  ZONED_UNSIGNED = 0,   // no sign
  ZONED_SIGN_FIRST = 1, // in the first byte (alo)
  ZONED_SIGN_LAST = 2,  // in the last byte (zdl, ato, yyz)
};

// Zoned decimal of exactly `length` bytes: the digits right-aligned, zeros in
// front, digits beyond the length dropped from the left. With by_code_set
// the digits are EBCDIC (F0-F9) under cdmode 236 and the sign follows
// cdmode (236 zone C/D, 238 +0x40 for minus, 239 { A-I / } J-R, otherwise
// +0x10 / +0x20); without it the digits are ASCII and the sign +0x10 / +0x20.
void encode_zoned(const DecimalText& number, bool negative, ZonedSign sign, bool by_code_set,
                  int cdmode, uint8_t* out, size_t length);

// Separate-sign decimal of exactly `length` bytes (at least 1): the sign byte
// first (leading) or last, the digits right-aligned before a trailing sign,
// zeros in between. Under cdmode 236 the sign is 0x4E / 0x60 and digits and
// zeros are EBCDIC; otherwise '+' / '-' and ASCII.
void encode_separate_sign(const DecimalText& number, bool negative, bool leading, int cdmode,
                          uint8_t* out, size_t length);

// The sign nibble of a packed number.
enum PackedSign : uint8_t {
  PACKED_UNSIGNED = 0,  // no sign nibble (pdu, yyd)
  PACKED_SIGNED = 1,    // 0xC plus, 0xD minus (pdl, yyp)
  PACKED_F = 2,         // 0xF (pdf)
};

// Bytes the digits need packed.
size_t packed_size(uint32_t digits, PackedSign sign);

// Packed decimal of exactly `length` bytes: digits two to a byte from the
// right (after the sign nibble), zero nibbles in front, digits beyond the
// length dropped from the left.
void encode_packed(const DecimalText& number, bool negative, PackedSign sign, uint8_t* out,
                   size_t length);

// Bytes of the shortest two's-complement form of value (signed), or of its
// shortest unsigned form; at least 1.
size_t binary_size(int64_t value, bool is_signed);

// value as a two's-complement integer of exactly `length` bytes (1 to 8;
// the high bytes dropped when it is shorter than the value), big or little
// endian.
void encode_binary(int64_t value, bool big_endian, uint8_t* out, size_t length);
