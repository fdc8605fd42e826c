// Building constants: the scanners of the callers' syntax, the byte
// encoders, and constant_build, which applies a caller's rule set.
//
//   scan_quoted_text      'text' with doubled quotes (and blank markers)
//   count_hex_digits      length of a run of hexadecimal digits
//   scan_decimal          [+|-]digits
//   decimal_value         the value of a digit run, bounded
//   ascii_to_ebcdic, ebcdic_table_for_altmode
//                         translation through the ASCII-to-EBCDIC table of
//                         altmode 0, 1, 2 (common/ebcdic.h)
//   encode_zoned / encode_separate_sign / encode_packed / encode_binary
//                         numbers in the byte forms of the field types
//   constant_build        one constant under a rule set (constant_rules.cpp)
//
// Every encoder writes exactly the number of bytes it is given and drops
// what does not fit from the left, so callers that refuse a short length
// check it first and the procedure-definition file, which truncates, gets
// its truncation from the same code.
#include "common/constant_encode.h"

#include <cstring>
#include <vector>

#include "common/ebcdic.h"
#include "common/field_types.h"
#include "common/text_convert.h"

namespace {

// ---- helpers -----------------------------------------------------------------

bool in_list(const uint8_t* list, uint8_t type) {
  // A null list counts as empty. Because 0 ends a list, type 0 can never be found in one and is
  // refused by constant_build.
  for (; list != nullptr && *list != 0; ++list) {
    if (*list == type) return true;
  }
  return false;
}

// The normal form of a type (common/field_types.h); the rule lists only
// name types of the table.
FieldForm form_of(uint8_t type) {
  // A type without a table row gives FORM_NONE, which the character builder treats as plain bytes.
  const FieldType* t = field_type_row(type);
  return t != nullptr ? t->form : FORM_NONE;
}

bool is_uc2(uint8_t type) {
  const FieldForm form = form_of(type);
  return form == FORM_UTF16_LE || form == FORM_UTF16_BE;
}

// Gives -1 for any other character, the NUL included; that is what stops count_hex_digits at the
// end of a string.
int hex_nibble(uint8_t c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// An empty number would count as zero, but build_decimal turns that case away before it asks.
bool all_zero(const DecimalText& n) {
  for (uint32_t i = 0; i < n.count; ++i) {
    if (n.digits[i] != '0') return false;
  }
  return true;
}

// Writes a UTF-16 unit in the byte order of the type.
void put_unit(uint8_t* at, uint16_t unit, bool big_endian) {
  // The low byte goes second for big endian: the blank 0x0020 becomes 00 20, and 20 00 in little
  // endian.
  at[big_endian ? 1 : 0] = static_cast<uint8_t>(unit & 0xFF);
  at[big_endian ? 0 : 1] = static_cast<uint8_t>(unit >> 8);
}

// Checks a written length against [least, most]; with truncation only the
// limits 1 and most count.
ConstantStatus check_length(const ConstantRules& rules, uint32_t length, uint32_t least,
                            uint32_t most) {
  // kConstantMaxBytes caps the length even when a rule set names a larger maximum. Zero is refused
  // under truncation too.
  if (length == 0 || length > most || length > kConstantMaxBytes) return CONST_BAD_LENGTH;
  if (!rules.truncate && length < least) return CONST_BAD_LENGTH;
  return CONST_OK;
}

// Two digits spelled in the code set (a two-digit year as characters):
// d 00 d 00 under 240, 00 d 00 d under 242, d d otherwise.
void put_year_characters(const char digits[2], int cdmode, ConstantBytes* out) {
  if (cdmode == CODESET_UCS2_LE || cdmode == CODESET_UCS2_BE) {
    for (int i = 0; i < 2; ++i) put_unit(out->bytes + 2 * i, static_cast<uint8_t>(digits[i]),
                                         cdmode == CODESET_UCS2_BE);
    out->size = 4;
  } else {
    out->bytes[0] = static_cast<uint8_t>(digits[0]);
    out->bytes[1] = static_cast<uint8_t>(digits[1]);
    out->size = 2;
  }
}

// ---- character constants ---------------------------------------------------------

ConstantStatus build_character(const ConstantRules& rules, const ConstantSource& src,
                               const ConstantEnv& env, ConstantBytes* out) {
  // Works in three steps: check the sizes, convert the text into value, then copy it and cut or
  // pad it to the written length. The checks on converted size sit in the cases because conversion
  // can change the byte count.
  const uint32_t n = src.size;
  if (n == 0) return CONST_EMPTY;
  // This limit counts the bytes of the source text, before any conversion.
  if (n > rules.character_max) return CONST_TOO_LONG;
  const uint32_t length = src.length;
  if (rules.length_written) {
    ConstantStatus s = check_length(rules, length, 1, rules.length_max);
    if (s != CONST_OK) return s;
  }

  uint8_t pad[2] = {0x20, 0x20};   // padding, one byte or one UTF-16 unit
  uint32_t pad_width = 1;
  std::vector<uint8_t> value;
  const FieldForm form = form_of(src.type);
  switch (form) {
    case FORM_EBCDIC:
      // The source is const and the translation works in place, so it runs on a copy. An altmode
      // outside 0 to 2 leaves the bytes as they are.
      value.assign(src.bytes, src.bytes + n);
      ascii_to_ebcdic(value.data(), value.size(), env.altmode);
      pad[0] = 0x40;
      break;
    case FORM_UTF16_LE:
    case FORM_UTF16_BE: {
      const bool big = form == FORM_UTF16_BE;
      std::vector<uint16_t> units = text_to_utf16(src.bytes, n);
      if (units.size() * 2 > kConstantMaxBytes) return CONST_TOO_LONG;
      value.resize(units.size() * 2);
      for (size_t i = 0; i < units.size(); ++i) put_unit(value.data() + 2 * i, units[i], big);
      put_unit(pad, 0x0020, big);
      pad_width = 2;
      // Padding advances by whole two-byte units, so an odd length would make the last one run a
      // byte past the end, and truncation could split a unit.
      if (rules.length_written && length % 2 != 0) return CONST_ODD;
      break;
    }
    case FORM_UTF8: {
      std::vector<uint16_t> units = text_to_utf16(src.bytes, n);
      // The first limit counts UTF-16 units. One unit can need up to three UTF-8 bytes, so the
      // encoded size gets its own check below.
      if (units.size() > rules.utf16_max) return CONST_TOO_LONG;
      value = utf16_to_utf8(units);
      if (value.size() > kConstantMaxBytes) return CONST_TOO_LONG;
      break;
    }
    case FORM_YEAR_CHARS: {
      const int cd = env.cdmode;   // constant_build has made 0 into ASCII
      // The year is complete once its two digits are spelled out, so this case returns without the
      // cutting and padding that follow the switch.
      if (n != 2 || src.bytes[0] < '0' || src.bytes[0] > '9' || src.bytes[1] < '0' ||
          src.bytes[1] > '9') {
        return CONST_BAD_TEXT;
      }
      const char digits[2] = {static_cast<char>(src.bytes[0]), static_cast<char>(src.bytes[1])};
      put_year_characters(digits, cd, out);
      return CONST_OK;
    }
    default:   // asc, sji, col, euc: the bytes as written
      value.assign(src.bytes, src.bytes + n);
      break;
  }

  if (!rules.length_written) {
    std::memcpy(out->bytes, value.data(), value.size());
    out->size = static_cast<uint32_t>(value.size());
    return CONST_OK;
  }
  // Text keeps its front when it is cut, unlike the numeric encoders, which keep their right end.
  // 'ABCDE' in 3 bytes gives ABC; 'AB' in 4 bytes of ASCII gives 41 42 20 20.
  if (value.size() > length) {
    if (!rules.truncate) return CONST_BAD_LENGTH;
    value.resize(length);
  }
  std::memcpy(out->bytes, value.data(), value.size());
  // For UTF-16 both value.size() and length are even here, so the last two-byte pad ends exactly
  // at length.
  for (size_t at = value.size(); at < length; at += pad_width) {
    std::memcpy(out->bytes + at, pad, pad_width);
  }
  out->size = length;
  return CONST_OK;
}

// ---- hexadecimal constants -----------------------------------------------------

// A hexadecimal value of a numeric type with a written length: for pdl,
// fbi and ufb the digits are the value's bytes, right-aligned with 00 in
// front; for zdl they are read as decimal digits (any other as 0) of a
// positive zoned number.
ConstantStatus build_hex_number(const ConstantRules& rules, const ConstantSource& src, const ConstantEnv& env,
                                ConstantBytes* out) {
  // Expects digits that build_hex has already checked, because hex_nibble's -1 is not tested again
  // here. An odd number of digits is allowed.
  const uint32_t digits = src.size;
  const uint32_t length = src.length;
  const bool binary = src.type == FT_FBI || src.type == FT_UFB;
  const uint32_t most = src.type == FT_ZDL ? rules.zoned_max : src.type == FT_PDL ? rules.packed_max : rules.binary_bytes;
  ConstantStatus s = check_length(rules, length, 1, most);
  if (s != CONST_OK) return s;
  if (src.type == FT_ZDL) {
    // Example: 1A2 becomes the decimal digits 102. In 4 bytes without the code set rule that gives
    // 30 31 30 42, the last byte carrying the plus sign.
    std::vector<char> decimal(digits);
    for (uint32_t i = 0; i < digits; ++i) {
      const uint8_t c = src.bytes[i];
      decimal[i] = c >= '0' && c <= '9' ? static_cast<char>(c) : '0';
    }
    DecimalText number{decimal.data(), digits, 0, {}};
    // No test for too many digits is made on this path: encode_zoned drops the leading ones that
    // do not fit.
    encode_zoned(number, false, ZONED_SIGN_LAST, rules.zoned_by_code_set != 0, env.cdmode, out->bytes, length);
    out->size = length;
    return CONST_OK;
  }
  // Two digits fill a byte, so 2 * length is all the room there is. Binary values are also held to
  // 8 digits, that is 4 bytes. The test also keeps the index in the loop below from going under 0.
  if (digits > 2 * length || (binary && digits > 8)) return CONST_TOO_LONG;
  std::memset(out->bytes, 0, length);
  // Example: 1A2 in 3 bytes. The 2 and the A share the last byte as A2, the 1 goes into the low
  // half of the byte before it, and the result is 00 01 A2.
  for (uint32_t k = 0; k < digits; ++k) {
    const uint32_t nibble = k;   // counted from the right
    const int v = hex_nibble(src.bytes[digits - 1 - k]);
    uint8_t& b = out->bytes[length - 1 - nibble / 2];
    b = static_cast<uint8_t>(b | (nibble % 2 == 0 ? v : v << 4));
  }
  out->size = length;
  return CONST_OK;
}

// Takes digit pairs as bytes from left to right and pads on the right like text. Numeric types
// with a written length can go to build_hex_number instead, which aligns to the right.
ConstantStatus build_hex(const ConstantRules& rules, const ConstantSource& src,
                         const ConstantEnv& env, ConstantBytes* out) {
  const uint32_t digits = src.size;
  if (digits == 0) return CONST_EMPTY;
  // This branch must come before the even-count test, since a numeric image may have an odd number
  // of digits.
  if (rules.hex_numeric_images && rules.length_written &&
      (src.type == FT_PDL || src.type == FT_ZDL || src.type == FT_FBI || src.type == FT_UFB)) {
    for (uint32_t i = 0; i < digits; ++i) {
      if (hex_nibble(src.bytes[i]) < 0) return CONST_BAD_TEXT;
    }
    return build_hex_number(rules, src, env, out);
  }
  if (digits % 2 != 0) return CONST_ODD;
  if (rules.hex_digits_max != 0 && digits > rules.hex_digits_max) return CONST_TOO_LONG;
  for (uint32_t i = 0; i < digits; ++i) {
    if (hex_nibble(src.bytes[i]) < 0) return CONST_BAD_TEXT;
  }
  const uint32_t bytes = digits / 2;
  const int cd = env.cdmode;   // constant_build has made 0 into ASCII

  uint32_t keep = bytes;     // bytes decoded into out
  if (rules.length_written) {
    // The decoded size is passed as the least length, so a shorter written length fails unless the
    // rules truncate.
    ConstantStatus s = check_length(rules, src.length, bytes, rules.length_max);
    if (s != CONST_OK) return s;
    if (keep > src.length) keep = src.length;   // truncating rules only
  } else if (bytes > kConstantMaxBytes && !rules.hex_unbounded) {
    return CONST_TOO_LONG;
  }
  uint8_t* into = out->bytes;
  // Reached without a written length and under hex_unbounded alone. The bytes then stand in
  // out->longer and out->bytes is not filled, so a caller must look at size to know which one to
  // read.
  if (keep > kConstantMaxBytes) {
    out->longer.resize(keep);
    into = out->longer.data();
  }
  for (uint32_t i = 0; i < keep; ++i) {
    into[i] = static_cast<uint8_t>(hex_nibble(src.bytes[2 * i]) << 4 | hex_nibble(src.bytes[2 * i + 1]));
  }
  out->size = keep;

  if (!rules.length_written) {
    // One UTF-16 unit is four digits, so a count such as 6 would end in half a unit.
    if (is_uc2(src.type) && rules.hex_uc2_units && digits % 4 != 0) return CONST_ODD;
    if (form_of(src.type) == FORM_YEAR_CHARS) {
      // Two decimal digits spelled in the code set, and nothing else.
      const bool wide = cd == CODESET_UCS2_LE || cd == CODESET_UCS2_BE;
      // The size test comes first: once it passes, keep is 2 or 4, so the bytes were decoded into
      // out->bytes and the loop may read them there.
      if (keep != (wide ? 4u : 2u)) return CONST_BAD_TEXT;
      for (uint32_t i = 0; i < keep; ++i) {
        // Little endian expects zero at the odd positions, big endian at the even ones. Under
        // CODESET_UCS2_LE the bytes 32 00 34 00 pass as the year 24.
        const bool zero_byte = wide && ((cd == CODESET_UCS2_LE) == (i % 2 == 1));
        const uint8_t b = out->bytes[i];
        if (zero_byte ? b != 0 : (b < '0' || b > '9')) return CONST_BAD_TEXT;
      }
    }
    return CONST_OK;
  }

  const uint32_t length = src.length;
  // Evenness matters whenever padding follows, since pads are two bytes wide. With
  // hex_uc2_even_always it is also required when the value fills the length exactly.
  if (is_uc2(src.type) && (rules.hex_uc2_even_always || length > keep) &&
      (length % 2 != 0 || keep % 2 != 0)) {
    return CONST_ODD;
  }
  uint8_t pad[2] = {0x20, 0x20};
  uint32_t pad_width = 1;
  if (form_of(src.type) == FORM_EBCDIC) {
    pad[0] = 0x40;
  } else if (is_uc2(src.type)) {
    put_unit(pad, 0x0020, cd == CODESET_UCS2_BE);
    pad_width = 2;
  }
  for (uint32_t at = keep; at < length; at += pad_width) {
    std::memcpy(out->bytes + at, pad, pad_width);
  }
  out->size = length;
  return CONST_OK;
}

// ---- decimal constants -----------------------------------------------------------

enum DecimalShape { SHAPE_ZONED, SHAPE_SEPARATE, SHAPE_PACKED, SHAPE_BINARY, SHAPE_BIT, SHAPE_YEAR_CHARS };

// The meaning of detail depends on shape: build_decimal casts it to ZonedSign or PackedSign, or
// tests it as a flag, so a row must pair the two correctly.
struct DecimalKind {
  DecimalShape shape;   // byte form
  bool is_signed;       // takes a minus sign
  uint8_t detail;       // ZonedSign, PackedSign, leading sign (separate), big endian (binary)
};

// The byte form of a decimal constant by the type's normal form; the
// years are written as the numbers of their forms (yyz zoned, yyp packed
// with a sign, yyd packed without one), yyc as two digit characters.
struct FormKind {
  FieldForm form;
  DecimalKind kind;
};

// Searched from the top by decimal_kind. A form without a row is taken for yyc, so a new numeric
// form must get its row here before its type enters a decimal list.
constexpr FormKind kDecimalKinds[] = {
    {FORM_ZONED_SIGN_LAST, {SHAPE_ZONED, true, ZONED_SIGN_LAST}},
    {FORM_YEAR_ZONED, {SHAPE_ZONED, true, ZONED_SIGN_LAST}},
    {FORM_ZONED_SIGN_FIRST, {SHAPE_ZONED, true, ZONED_SIGN_FIRST}},
    {FORM_ZONED_UNSIGNED, {SHAPE_ZONED, false, ZONED_UNSIGNED}},
    {FORM_SIGN_LEADING, {SHAPE_SEPARATE, true, 1}},
    {FORM_SIGN_TRAILING, {SHAPE_SEPARATE, true, 0}},
    {FORM_PACKED, {SHAPE_PACKED, true, PACKED_SIGNED}},
    {FORM_YEAR_PACKED, {SHAPE_PACKED, true, PACKED_SIGNED}},
    {FORM_PACKED_F, {SHAPE_PACKED, false, PACKED_F}},
    {FORM_PACKED_UNSIGNED, {SHAPE_PACKED, false, PACKED_UNSIGNED}},
    {FORM_YEAR_BYTE, {SHAPE_PACKED, false, PACKED_UNSIGNED}},
    {FORM_BINARY_BE, {SHAPE_BINARY, true, 1}},
    {FORM_BINARY_BE_UNSIGNED, {SHAPE_BINARY, false, 1}},
    {FORM_BINARY_LE, {SHAPE_BINARY, true, 0}},
    {FORM_BINARY_LE_UNSIGNED, {SHAPE_BINARY, false, 0}},
    {FORM_BIT, {SHAPE_BIT, true, 0}},
};

DecimalKind decimal_kind(uint8_t type) {
  const FieldForm form = form_of(type);
  for (const FormKind& k : kDecimalKinds) {
    if (k.form == form) return k.kind;
  }
  // This shape writes build_decimal's year array, which is filled for types of the year group
  // alone.
  return {SHAPE_YEAR_CHARS, true, 0};  // yyc: the sign is ignored
}

// The two-digit years are the types of the year group.
bool is_year(uint8_t type) {
  const FieldType* t = field_type_row(type);
  return t != nullptr && t->group == GROUP_YEAR;
}

// Settles the sign and the year first, then picks the byte form and checks size or range before it
// encodes. The encoders report no errors themselves, so a refusal has to happen here.
ConstantStatus build_decimal(const ConstantRules& rules, const ConstantSource& src,
                             const ConstantEnv& env, ConstantBytes* out) {
  // A copy, because a year below replaces its digits and count while the caller's source stays as
  // it was.
  DecimalText number = src.decimal;
  if (number.count == 0 || number.digits == nullptr) return CONST_EMPTY;
  const int cd = env.cdmode;   // constant_build has made 0 into ASCII
  bool negative = number.negative != 0;
  // This must precede the sign test below: a minus zero turned into plus is then accepted by
  // unsigned types as well.
  if (negative && rules.minus_zero_is_plus && all_zero(number)) negative = false;

  // Declared at function level because number.digits may point into it until the encoder has run.
  char year[2];
  if (is_year(src.type)) {
    // A two-digit year: the value up to 99, always as two digits.
    uint64_t value = 0;
    // The value counts, not the digits written: 007 gives 7 and becomes the two digits 07, while
    // 100 is out of range.
    if (!rules.year_types || !decimal_value(number, 99, &value)) return CONST_RANGE;
    year[0] = static_cast<char>('0' + value / 10);
    year[1] = static_cast<char>('0' + value % 10);
    number.digits = year;
    number.count = 2;
  }

  const DecimalKind kind = decimal_kind(src.type);
  if (negative && !kind.is_signed) return CONST_SIGN;
  const uint32_t n = number.count;
  const bool with_length = rules.length_written != 0;
  const uint32_t length = src.length;

  switch (kind.shape) {
    case SHAPE_ZONED: {
      uint32_t size = n;
      if (with_length) {
        // The digit count is the least length, so 123 in 2 bytes is refused unless the rules
        // truncate, and then encode_zoned keeps 23.
        ConstantStatus s = check_length(rules, length, n, rules.zoned_max);
        if (s != CONST_OK) return s;
        size = length;
      } else if (n > rules.zoned_max) {
        return CONST_TOO_LONG;
      }
      encode_zoned(number, negative, static_cast<ZonedSign>(kind.detail),
                   rules.zoned_by_code_set != 0, cd, out->bytes, size);
      out->size = size;
      return CONST_OK;
    }
    case SHAPE_SEPARATE: {
      uint32_t size = n + 1;
      if (with_length) {
        ConstantStatus s = check_length(rules, length, n + 1 < 2 ? 2 : n + 1, rules.separate_max);
        if (s != CONST_OK) return s;
        // Under truncation check_length lets a length of 1 through, which would hold the sign and
        // no digit.
        if (length < 2) return CONST_BAD_LENGTH;
        size = length;
      } else if (size > rules.separate_max) {
        return CONST_TOO_LONG;
      }
      encode_separate_sign(number, negative, kind.detail != 0, cd, out->bytes, size);
      out->size = size;
      return CONST_OK;
    }
    case SHAPE_PACKED: {
      const PackedSign sign = static_cast<PackedSign>(kind.detail);
      // The shortest size that holds all digits and the sign: 12345 signed takes 5 / 2 + 1 = 3
      // bytes, 12 34 5C.
      size_t size = packed_size(n, sign);
      if (with_length) {
        ConstantStatus s = check_length(rules, length, static_cast<uint32_t>(size), rules.packed_max);
        if (s != CONST_OK) return s;
        size = length;
      } else if (size > rules.packed_max) {
        return CONST_TOO_LONG;
      }
      encode_packed(number, negative, sign, out->bytes, size);
      out->size = static_cast<uint32_t>(size);
      return CONST_OK;
    }
    case SHAPE_BINARY: {
      // Counts the digits as written, leading zeros included, so a small value can fail here if it
      // is spelled too long.
      if (rules.binary_digits_max != 0 && n > rules.binary_digits_max) return CONST_RANGE;
      // The limit applies to the magnitude, so the negative side has its own maximum. It has 32
      // bits, which keeps both the cast and the negation below within int64_t.
      const uint32_t limit = negative ? rules.signed_negative_max
                                      : (kind.is_signed ? rules.signed_positive_max : rules.unsigned_max);
      uint64_t magnitude = 0;
      if (!decimal_value(number, limit, &magnitude)) return CONST_RANGE;
      const int64_t value = negative ? -static_cast<int64_t>(magnitude) : static_cast<int64_t>(magnitude);
      size_t size = rules.binary_bytes;
      if (with_length) {
        // With binary_shortest the length must hold the value: 200 needs 2 bytes in a signed type,
        // whose single byte ends at 127, and 1 byte in an unsigned one.
        const uint32_t least =
            rules.binary_shortest ? static_cast<uint32_t>(binary_size(value, kind.is_signed)) : 1;
        ConstantStatus s = check_length(rules, length, least, rules.binary_bytes);
        if (s != CONST_OK) return s;
        size = length;
      }
      encode_binary(value, kind.detail != 0, out->bytes, size);
      out->size = static_cast<uint32_t>(size);
      return CONST_OK;
    }
    case SHAPE_BIT: {
      if (rules.bit_digits_max != 0 && n > rules.bit_digits_max) return CONST_RANGE;
      uint64_t magnitude = 0;
      // The two conventions differ by one for negative values: -5 is FA with all bits inverted
      // here, and 256 - 5 = FB in the branch below.
      if (rules.bit_ones_complement) {
        // The value, or all its bits inverted when it is negative.
        if (!decimal_value(number, 255, &magnitude)) return CONST_RANGE;
        out->bytes[0] = static_cast<uint8_t>(negative ? ~magnitude : magnitude);
        out->size = 1;
        return CONST_OK;
      }
      if (!decimal_value(number, negative ? 128 : 255, &magnitude)) return CONST_RANGE;
      // A minus zero that was not turned into plus earlier is refused, as 256 - 0 does not fit the
      // byte.
      if (negative && magnitude == 0) return CONST_RANGE;
      out->bytes[0] = static_cast<uint8_t>(negative ? 256 - magnitude : magnitude);
      out->size = 1;
      return CONST_OK;
    }
    case SHAPE_YEAR_CHARS:
      put_year_characters(year, cd, out);
      return CONST_OK;
  }
  return CONST_BAD_TYPE;
}

}  // namespace

// ---- scanners --------------------------------------------------------------------

int scan_quoted_text(const char* text, char blank_marker, uint32_t max, uint8_t* out,
                     uint32_t* size) {
  // Returns the characters consumed, both outer quotes included, or -1 when a quote is missing or
  // the text is longer than max. The source 'it''s' returns 7 and sets *size to 4. *size is set on
  // success alone, and out gets no NUL.
  if (text[0] != '\'') return -1;
  uint32_t n = 0;
  int i = 1;
  for (;;) {
    char c = text[i];
    if (c == '\0') return -1;
    if (c == '\'') {
      // Looking one character ahead is within the string, because text[i] is a quote and so not
      // the closing NUL.
      if (text[i + 1] != '\'') {
        *size = n;
        return i + 1;
      }
      ++i;   // two quotes: one quote character
    } else if (blank_marker != '\0' && c == blank_marker) {
      c = ' ';
    }
    // Tested after the closing quote, so a text of exactly max bytes still passes.
    if (n == max) return -1;
    out[n++] = static_cast<uint8_t>(c);
    ++i;
  }
}

// Validates nothing about the count; build_hex decides whether an odd or empty run is allowed.
uint32_t count_hex_digits(const char* text) {
  uint32_t n = 0;
  while (hex_nibble(static_cast<uint8_t>(text[n])) >= 0) ++n;
  return n;
}

// Returns the characters consumed, or 0 when no digit follows the optional sign. In that case
// negative has been set already but digits and count have not. On success digits points into text,
// which must therefore outlive *out.
size_t scan_decimal(const char* text, DecimalText* out) {
  size_t i = 0;
  out->negative = 0;
  if (text[0] == '+' || text[0] == '-') {
    out->negative = text[0] == '-';
    i = 1;
  }
  const size_t first = i;
  while (text[i] >= '0' && text[i] <= '9') ++i;
  if (i == first) return 0;
  out->digits = text + first;
  out->count = static_cast<uint32_t>(i - first);
  return i;
}

// Leading zeros do no harm, an empty run gives 0, and *value is left alone on failure. The digits
// must be '0' to '9', as scan_decimal delivers them.
bool decimal_value(const DecimalText& number, uint64_t limit, uint64_t* value) {
  uint64_t v = 0;
  for (uint32_t i = 0; i < number.count; ++i) {
    const uint64_t digit = static_cast<uint64_t>(number.digits[i] - '0');
    // Tests v * 10 + digit against the limit without computing it, so nothing can overflow. With
    // limit 255 and v 25, digit 5 passes (250 / 10 = 25) and 6 fails (249 / 10 = 24). The first
    // test keeps limit - digit from wrapping below zero.
    if (digit > limit || v > (limit - digit) / 10) return false;
    v = v * 10 + digit;
  }
  *value = v;
  return true;
}

// ---- encoders ----------------------------------------------------------------------

const uint8_t* ebcdic_table_for_altmode(int altmode) {
  // The range test guards the array index; callers must expect a null pointer for other altmodes.
  if (altmode < 0 || altmode > 2) return nullptr;
  return ascii_to_ebcdic_table[altmode].data();
}

void ascii_to_ebcdic(uint8_t* bytes, size_t n, int altmode) {
  const uint8_t* table = ebcdic_table_for_altmode(altmode);
  if (table == nullptr) return;
  for (size_t i = 0; i < n; ++i) bytes[i] = table[bytes[i]];
}

// Fills the field with zeros of the chosen zone, lays the digits over it from the right, and adds
// the sign last, because the sign changes a byte that already holds a digit.
void encode_zoned(const DecimalText& number, bool negative, ZonedSign sign, bool by_code_set,
                  int cdmode, uint8_t* out, size_t length) {
  if (length == 0) return;
  const bool ebcdic = by_code_set && cdmode == CODESET_EBCDIC;
  const uint8_t zone = ebcdic ? 0xF0 : 0x30;
  std::memset(out, zone, length);
  for (size_t k = 0; k < length && k < number.count; ++k) {
    out[length - 1 - k] = static_cast<uint8_t>(zone | (number.digits[number.count - 1 - k] - '0'));
  }
  if (sign == ZONED_UNSIGNED) return;
  // With the sign first, this byte may be a filled-in zero rather than a digit of the number.
  uint8_t& b = out[sign == ZONED_SIGN_FIRST ? 0 : length - 1];
  if (!by_code_set) {
    // Without the code set rule the sign is added to the ASCII digit: 5 is 35, so plus gives 45
    // and minus 55.
    b = static_cast<uint8_t>(b + (negative ? 0x20 : 0x10));
    return;
  }
  switch (cdmode) {
    case CODESET_EBCDIC:
      // Clearing bits turns the zone F into C for plus or D for minus: F5 becomes C5 or D5.
      b = static_cast<uint8_t>(b & (negative ? 0xDF : 0xCF));
      break;
    case CODESET_ASCII_ZONE37:
      // A plus leaves the digit unchanged; a minus turns 35 into 75.
      if (negative) b = static_cast<uint8_t>(b + 0x40);
      break;
    case CODESET_ASCII_OVERPUNCH:
      if (b == '0') {
        b = negative ? '}' : '{';
      } else {
        b = static_cast<uint8_t>(b + (negative ? 0x19 : 0x10));
      }
      break;
    default:
      b = static_cast<uint8_t>(b + (negative ? 0x20 : 0x10));
      break;
  }
}

// The sign takes a whole byte, leaving length - 1 for digits: -12 in 4 ASCII bytes with a leading
// sign gives 2D 30 31 32. A length of 1 holds the sign alone.
void encode_separate_sign(const DecimalText& number, bool negative, bool leading, int cdmode,
                          uint8_t* out, size_t length) {
  if (length == 0) return;
  const bool ebcdic = cdmode == CODESET_EBCDIC;
  const uint8_t zone = ebcdic ? 0xF0 : 0x30;
  std::memset(out, zone, length);
  const uint8_t sign = ebcdic ? (negative ? 0x60 : 0x4E) : (negative ? '-' : '+');
  uint8_t* digits = leading ? out + 1 : out;
  const size_t room = length - 1;
  for (size_t k = 0; k < room && k < number.count; ++k) {
    digits[room - 1 - k] = static_cast<uint8_t>(zone | (number.digits[number.count - 1 - k] - '0'));
  }
  out[leading ? 0 : length - 1] = sign;
}

// A sign occupies one half byte, so 4 digits need 2 bytes unsigned but 3 with a sign, where the
// leading half stays 0.
size_t packed_size(uint32_t digits, PackedSign sign) {
  return sign == PACKED_UNSIGNED ? (static_cast<size_t>(digits) + 1) / 2
                                 : static_cast<size_t>(digits) / 2 + 1;
}

void encode_packed(const DecimalText& number, bool negative, PackedSign sign, uint8_t* out,
                   size_t length) {
  // The field must be cleared first, because put combines each half byte with what is there.
  std::memset(out, 0, length);
  if (length == 0) return;
  // Nibbles are numbered from the right end: 0 is the low half of the last byte.
  size_t nibble = 0;
  auto put = [&](uint8_t v) {
    const size_t byte = length - 1 - nibble / 2;
    out[byte] = static_cast<uint8_t>(out[byte] | (nibble % 2 == 0 ? v : v << 4));
    ++nibble;
  };
  // The sign goes in first and so takes the lowest half byte, which moves the digits one place to
  // the left. PACKED_UNSIGNED puts nothing and starts with a digit.
  if (sign == PACKED_SIGNED) put(negative ? 0x0D : 0x0C);
  if (sign == PACKED_F) put(0x0F);
  // The bound drops leading digits and keeps put from computing an index before the field: 12345
  // signed in 2 bytes gives 34 5C.
  for (uint32_t k = 0; k < number.count && nibble < 2 * length; ++k) {
    put(static_cast<uint8_t>(number.digits[number.count - 1 - k] - '0'));
  }
}

size_t binary_size(int64_t value, bool is_signed) {
  // Stops at 7 because a shift by 64 bits is undefined; whatever does not fit 7 bytes is given 8.
  for (size_t n = 1; n < 8; ++n) {
    const int bits = static_cast<int>(8 * n);
    if (is_signed) {
      // For one byte high is 127, so -128 to 127 fit and -129 takes two. An unsigned caller
      // passing a negative value would get 8, as the cast makes it huge.
      const int64_t high = (int64_t{1} << (bits - 1)) - 1;
      if (value >= -high - 1 && value <= high) return n;
    } else if (static_cast<uint64_t>(value) < (uint64_t{1} << bits)) {
      return n;
    }
  }
  return 8;
}

// Takes the bytes from the low end, so a short field loses the high ones. The value 258 in 4 bytes
// is 02 01 00 00 in little endian and 00 00 01 02 in big endian.
void encode_binary(int64_t value, bool big_endian, uint8_t* out, size_t length) {
  const uint64_t bits = static_cast<uint64_t>(value);
  for (size_t i = 0; i < length; ++i) {
    // Past the eighth byte the sign is repeated, since shifting a 64-bit value by 64 or more is
    // undefined.
    const uint8_t b = i < 8 ? static_cast<uint8_t>(bits >> (8 * i)) : (value < 0 ? 0xFF : 0x00);
    out[big_endian ? length - 1 - i : i] = b;
  }
}

// ---- building ------------------------------------------------------------------------

ConstantStatus constant_build(const ConstantRules& rules, const ConstantSource& source,
                              const ConstantEnv& env, ConstantBytes* out) {
  // A form outside these three selects no list, which in_list treats as empty, so it ends as
  // CONST_BAD_TYPE.
  const uint8_t* types = source.form == CONST_CHARACTER ? rules.character_types
                         : source.form == CONST_HEX     ? rules.hex_types
                         : source.form == CONST_DECIMAL ? rules.decimal_types
                                                        : nullptr;
  if (!in_list(types, source.type)) return CONST_BAD_TYPE;
  // The caller's env is const, so the default goes into a copy. It must be set before
  // code_set_allows and the builders run, as they are handed a code set that is no longer 0.
  ConstantEnv normal = env;
  if (normal.cdmode == 0) normal.cdmode = CODESET_ASCII;
  if (rules.code_set_allows != nullptr && !rules.code_set_allows(source.form, source.type, normal)) {
    return CONST_BAD_CODE_SET;
  }
  // A failed build can still leave a size and bytes behind, as build_hex stores them before its
  // last checks. The result counts after CONST_OK alone.
  out->size = 0;
  switch (source.form) {
    case CONST_CHARACTER: return build_character(rules, source, normal, out);
    case CONST_HEX: return build_hex(rules, source, normal, out);
    case CONST_DECIMAL: return build_decimal(rules, source, normal, out);
  }
  return CONST_BAD_TYPE;
}
