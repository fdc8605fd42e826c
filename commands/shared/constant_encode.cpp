// Building constants: the scanners of the callers' syntax, the byte
// encoders, and constant_build, which applies a caller's rule set.
//
//   scan_quoted_text      'text' with doubled quotes (and blank markers)
//   count_hex_digits      length of a run of hexadecimal digits
//   scan_decimal          [+|-]digits
//   decimal_value         the value of a digit run, bounded
//   ascii_to_ebcdic[_table]  AsciiToEbcdicTable of altmode 0, 1, 2
//   encode_zoned / encode_separate_sign / encode_packed / encode_binary
//                         numbers in the byte forms of the field types
//   constant_build        one constant under a rule set (constant_rules.cpp)
//
// Every encoder writes exactly the number of bytes it is given and drops
// what does not fit from the left, so callers that refuse a short length
// check it first and the procedure-definition file, which truncates, gets
// its truncation from the same code.
#include "commands/shared/constant_encode.h"

#include <cstring>
#include <vector>

#include "commands/shared/text_convert.h"

namespace {

// ---- AsciiToEbcdicTable ----------------------------------------------------

// Bytes 0x00-0x7F of variant 2; variants 0 and 1 differ in a few places.
constexpr uint8_t kEbcdicLow[128] = {
    0x00, 0x01, 0x02, 0x03, 0x37, 0x2D, 0x2E, 0x2F, 0x16, 0x05, 0x25, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F,
    0x10, 0x11, 0x12, 0x13, 0x3C, 0x3D, 0x32, 0x26, 0x18, 0x19, 0x3F, 0x27, 0x1C, 0x1D, 0x1E, 0x1F,
    0x40, 0x4F, 0x7F, 0x7B, 0xE0, 0x6C, 0x50, 0x7D, 0x4D, 0x5D, 0x5C, 0x4E, 0x6B, 0x60, 0x4B, 0x61,
    0xF0, 0xF1, 0xF2, 0xF3, 0xF4, 0xF5, 0xF6, 0xF7, 0xF8, 0xF9, 0x7A, 0x5E, 0x4C, 0x7E, 0x6E, 0x6F,
    0x7C, 0xC1, 0xC2, 0xC3, 0xC4, 0xC5, 0xC6, 0xC7, 0xC8, 0xC9, 0xD1, 0xD2, 0xD3, 0xD4, 0xD5, 0xD6,
    0xD7, 0xD8, 0xD9, 0xE2, 0xE3, 0xE4, 0xE5, 0xE6, 0xE7, 0xE8, 0xE9, 0x4A, 0x5B, 0x5A, 0x5F, 0x6D,
    0x79, 0x81, 0x82, 0x83, 0x84, 0x85, 0x86, 0x87, 0x88, 0x89, 0x91, 0x92, 0x93, 0x94, 0x95, 0x96,
    0x97, 0x98, 0x99, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xA7, 0xA8, 0xA9, 0xC0, 0x6A, 0xD0, 0xA1, 0x07,
};

// Bytes 0x80-0xFF of variant 1: control codes and single-byte katakana.
constexpr uint8_t kEbcdicKanaHigh[128] = {
    0x20, 0x21, 0x22, 0x23, 0x24, 0x3F, 0x06, 0x17, 0x28, 0x29, 0x2A, 0x2B, 0x3F, 0x09, 0x0A, 0x1B,
    0x30, 0x31, 0x1A, 0x33, 0x34, 0x35, 0x36, 0x08, 0x37, 0x39, 0x3A, 0x3B, 0x04, 0x14, 0x3E, 0x3F,
    0x3F, 0x41, 0x42, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48, 0x49, 0x51, 0x52, 0x53, 0x54, 0x55, 0x56,
    0x58, 0x81, 0x82, 0x83, 0x84, 0x85, 0x86, 0x87, 0x88, 0x89, 0x8A, 0x8C, 0x8D, 0x8E, 0x8F, 0x90,
    0x91, 0x92, 0x93, 0x94, 0x95, 0x96, 0x97, 0x98, 0x99, 0x9A, 0x9D, 0x9E, 0x9F, 0xA2, 0xA3, 0xA4,
    0xA5, 0xA6, 0xA7, 0xA8, 0xA9, 0xAA, 0xAC, 0xAD, 0xAE, 0xAF, 0xBA, 0xBB, 0xBC, 0xBD, 0xBE, 0xBF,
    0xB8, 0xB9, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0xCA, 0xCB, 0xCC, 0xCD, 0xCE, 0xCF, 0xDA, 0xDB,
    0xDC, 0xDD, 0xDE, 0xDF, 0xEA, 0xEB, 0xEC, 0xED, 0xEE, 0xEF, 0xFA, 0xFB, 0xFC, 0xFD, 0xFE, 0xFF,
};

// One row of 256 output bytes for each altmode, so a conversion is a plain index by row and input
// byte.
struct EbcdicTables {
  uint8_t variant[3][256];   // altmode 0, 1, 2
};

// Variant 2 is computed first for each byte and the other two are derived from it. Variant 0 is a
// copy with two places changed after the loop, and variant 1 replaces the small letters and the
// upper half.
EbcdicTables make_ebcdic_tables() {
  EbcdicTables t{};
  for (int b = 0; b < 256; ++b) {
    // kEbcdicLow has only 128 entries, so the upper half must not index it. There, 0xFF maps to
    // itself and the other bytes become 0x3F, the same byte variant 1 uses for small letters.
    uint8_t v2 = b < 128 ? kEbcdicLow[b] : (b == 0xFF ? 0xFF : 0x3F);
    t.variant[2][b] = v2;
    t.variant[0][b] = v2;
    // Variant 1: small letters have no place; the upper half is katakana.
    if (b >= 0x61 && b <= 0x7A) {
      t.variant[1][b] = 0x3F;
    } else if (b >= 0x80) {
      t.variant[1][b] = kEbcdicKanaHigh[b - 0x80];
    } else {
      t.variant[1][b] = v2;
    }
  }
  // Variant 0 exchanges the places of the dollar sign and the backslash.
  t.variant[0][0x24] = 0x5B;
  // Both assignments write constants instead of swapping entries, so their order does not matter.
  // They must follow the loop, which fills these two places with the values of variant 2. Variant
  // 1 keeps the values of variant 2 here.
  t.variant[0][0x5C] = 0xE0;
  return t;
}

const EbcdicTables& ebcdic_tables() {
  // Built on the first call and kept until the program ends, so pointers into the table that
  // ascii_to_ebcdic_table hands out stay valid. The language makes this initialization run once
  // even when threads race for it.
  static const EbcdicTables tables = make_ebcdic_tables();
  return tables;
}

// ---- helpers -----------------------------------------------------------------

bool in_list(const uint8_t* list, uint8_t type) {
  // The lists end with a 0 byte, so type 0 can never be a member. A nullptr list counts as empty,
  // which is how a rule set forbids a whole form of constant.
  for (; list != nullptr && *list != 0; ++list) {
    if (*list == type) return true;
  }
  return false;
}

bool is_uc2(uint8_t type) { return type == CT_UC2 || type == CT_UC2_BE; }

// The value 0 to 15 of a hexadecimal digit in either case, or -1 for another byte. NUL gives -1
// too, which ends the run in count_hex_digits at the end of the text.
int hex_nibble(uint8_t c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Looks at the digits only, not at the sign, and is true for an empty number. build_decimal
// refuses empty numbers before it asks.
bool all_zero(const DecimalText& n) {
  for (uint32_t i = 0; i < n.count; ++i) {
    if (n.digits[i] != '0') return false;
  }
  return true;
}

// Writes a UTF-16 unit in the byte order of the type.
void put_unit(uint8_t* at, uint16_t unit, bool big_endian) {
  // The unit 0x0041 becomes 41 00 in little endian and 00 41 in big endian. Two bytes are written
  // whatever the value.
  at[big_endian ? 1 : 0] = static_cast<uint8_t>(unit & 0xFF);
  at[big_endian ? 0 : 1] = static_cast<uint8_t>(unit >> 8);
}

// Checks a written length against [least, most]; with truncation only the
// limits 1 and most count.
ConstantStatus check_length(const ConstantRules& rules, uint32_t length, uint32_t least,
                            uint32_t most) {
  // These limits hold for truncating rules too. kConstantMaxBytes is tested beside the caller's
  // limit, so a larger limit in a rule set cannot admit a longer constant.
  if (length == 0 || length > most || length > kConstantMaxBytes) return CONST_BAD_LENGTH;
  // For example, five zoned digits with length 3 are refused here without truncation. With
  // truncation they pass, and the encoder then stores the last three digits.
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
  // Text is converted to the target code first and fitted to the written length afterwards,
  // because conversion can change the number of bytes. Truncation here keeps the left end of the
  // value, whereas the number encoders keep the right end.
  const uint32_t n = src.size;
  if (n == 0) return CONST_EMPTY;
  if (n > rules.character_max) return CONST_TOO_LONG;
  const uint32_t length = src.length;
  if (rules.length_written) {
    // The least length is only 1 here because the converted size is not known yet. The comparison
    // with the real size comes after the switch.
    ConstantStatus s = check_length(rules, length, 1, rules.length_max);
    if (s != CONST_OK) return s;
  }

  uint8_t pad[2] = {0x20, 0x20};   // padding, one byte or one UTF-16 unit
  uint32_t pad_width = 1;
  std::vector<uint8_t> value;
  switch (src.type) {
    case CT_EBC:
      value.assign(src.bytes, src.bytes + n);
      ascii_to_ebcdic(value.data(), value.size(), env.altmode);
      // The padding must be in the same code as the text, so the blank is 0x40 here instead of
      // 0x20.
      pad[0] = 0x40;
      break;
    case CT_UC2:
    case CT_UC2_BE: {
      const bool big = src.type == CT_UC2_BE;
      std::vector<uint16_t> units = text_to_utf16(src.bytes, n);
      if (units.size() * 2 > kConstantMaxBytes) return CONST_TOO_LONG;
      value.resize(units.size() * 2);
      for (size_t i = 0; i < units.size(); ++i) put_unit(value.data() + 2 * i, units[i], big);
      put_unit(pad, 0x0020, big);
      pad_width = 2;
      // An even length keeps the padding loop, which steps by two, from writing past the length,
      // and keeps truncation from splitting a unit. With 4 value bytes and length 8, blanks go to
      // offsets 4 and 6.
      if (rules.length_written && length % 2 != 0) return CONST_ODD;
      break;
    }
    case CT_UT8: {
      std::vector<uint16_t> units = text_to_utf16(src.bytes, n);
      // The first limit counts UTF-16 units, the second bytes of the result. They differ because
      // one unit can take up to three bytes in UTF-8: ten kana are 10 units but 30 bytes.
      if (units.size() > rules.utf16_max) return CONST_TOO_LONG;
      value = utf16_to_utf8(units);
      if (value.size() > kConstantMaxBytes) return CONST_TOO_LONG;
      break;
    }
    case CT_YYC: {
      // The two digits are spelled in the code set and the function returns at once, so no padding
      // is added. The size is 2 or 4 bytes.
      const int cd = env.cdmode;   // constant_build has made 0 into ASCII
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
  // A value longer than the written length is cut only under truncating rules. After this block
  // value.size() is at most length, which the copy and the padding loop rely on.
  if (value.size() > length) {
    if (!rules.truncate) return CONST_BAD_LENGTH;
    value.resize(length);
  }
  std::memcpy(out->bytes, value.data(), value.size());
  for (size_t at = value.size(); at < length; at += pad_width) {
    std::memcpy(out->bytes + at, pad, pad_width);
  }
  out->size = length;
  return CONST_OK;
}

// ---- hexadecimal constants -----------------------------------------------------

ConstantStatus build_hex(const ConstantRules& rules, const ConstantSource& src,
                         const ConstantEnv& env, ConstantBytes* out) {
  // src.size counts digits, not bytes. They are all checked before the first one is decoded, so
  // the decoding loop never sees the -1 of hex_nibble.
  const uint32_t digits = src.size;
  if (digits == 0) return CONST_EMPTY;
  if (digits % 2 != 0) return CONST_ODD;
  if (rules.hex_digits_max != 0 && digits > rules.hex_digits_max) return CONST_TOO_LONG;
  for (uint32_t i = 0; i < digits; ++i) {
    if (hex_nibble(src.bytes[i]) < 0) return CONST_BAD_TEXT;
  }
  const uint32_t bytes = digits / 2;
  const int cd = env.cdmode;   // constant_build has made 0 into ASCII

  uint32_t keep = bytes;     // bytes decoded into out
  if (rules.length_written) {
    // Passing bytes as the least length refuses a short length unless the rules truncate. In that
    // case the leading bytes are kept: C1C2C3 with length 2 gives C1 C2.
    ConstantStatus s = check_length(rules, src.length, bytes, rules.length_max);
    if (s != CONST_OK) return s;
    if (keep > src.length) keep = src.length;   // truncating rules only
  } else if (bytes > kConstantMaxBytes) {
    return CONST_TOO_LONG;
  }
  for (uint32_t i = 0; i < keep; ++i) {
    // The first digit of a pair is the high half: the digits C and 1 give 0xC1.
    out->bytes[i] = static_cast<uint8_t>(hex_nibble(src.bytes[2 * i]) << 4 |
                                         hex_nibble(src.bytes[2 * i + 1]));
  }
  out->size = keep;

  if (!rules.length_written) {
    // One UTF-16 unit is four digits, so six digits would end in half a unit.
    if (is_uc2(src.type) && rules.hex_uc2_units && digits % 4 != 0) return CONST_ODD;
    if (src.type == CT_YYC) {
      // Two decimal digits spelled in the code set, and nothing else.
      const bool wide = cd == CODESET_UCS2_LE || cd == CODESET_UCS2_BE;
      // The accepted bytes match what put_year_characters writes. The year 99 is 39003900 for
      // little-endian UCS-2, 00390039 for big-endian and 3939 otherwise.
      if (keep != (wide ? 4u : 2u)) return CONST_BAD_TEXT;
      for (uint32_t i = 0; i < keep; ++i) {
        // The zero half of a unit is the odd byte in little endian and the even byte in big
        // endian. The other byte must be a digit from 0x30 to 0x39.
        const bool zero_byte = wide && ((cd == CODESET_UCS2_LE) == (i % 2 == 1));
        const uint8_t b = out->bytes[i];
        if (zero_byte ? b != 0 : (b < '0' || b > '9')) return CONST_BAD_TEXT;
      }
    }
    return CONST_OK;
  }

  const uint32_t length = src.length;
  // When padding follows, both the decoded bytes and the length must be even, or the two-byte
  // steps would overshoot the length: keep 3 and length 6 would write at offsets 3 and 5.
  // hex_uc2_even_always asks for this even when nothing is padded.
  if (is_uc2(src.type) && (rules.hex_uc2_even_always || length > keep) &&
      (length % 2 != 0 || keep % 2 != 0)) {
    return CONST_ODD;
  }
  uint8_t pad[2] = {0x20, 0x20};
  uint32_t pad_width = 1;
  if (src.type == CT_EBC) {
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

// The meaning of detail depends on shape, so build_decimal casts it only inside the case of that
// shape.
struct DecimalKind {
  DecimalShape shape;   // byte form
  bool is_signed;       // takes a minus sign
  uint8_t detail;       // ZonedSign, PackedSign, leading sign (separate), big endian (binary)
};

// A type newly added to a decimal_types list needs its own case here. The default leads to
// SHAPE_YEAR_CHARS, which reads the two digits that build_decimal fills only for the types of
// is_year.
DecimalKind decimal_kind(uint8_t type) {
  switch (type) {
    case CT_ZDL: case CT_ATO: case CT_YYZ: return {SHAPE_ZONED, true, ZONED_SIGN_LAST};
    case CT_ALO: return {SHAPE_ZONED, true, ZONED_SIGN_FIRST};
    case CT_ZDU: case CT_AZU: return {SHAPE_ZONED, false, ZONED_UNSIGNED};
    case CT_ALS: return {SHAPE_SEPARATE, true, 1};
    case CT_ATS: return {SHAPE_SEPARATE, true, 0};
    case CT_PDL: case CT_YYP: return {SHAPE_PACKED, true, PACKED_SIGNED};
    case CT_PDF: return {SHAPE_PACKED, false, PACKED_F};
    case CT_PDU: case CT_YYD: return {SHAPE_PACKED, false, PACKED_UNSIGNED};
    case CT_FBI: return {SHAPE_BINARY, true, 1};
    case CT_UFB: return {SHAPE_BINARY, false, 1};
    case CT_FBL: case CT_FBM: return {SHAPE_BINARY, true, 0};
    case CT_UFL: case CT_UFM: return {SHAPE_BINARY, false, 0};
    case CT_BIT: return {SHAPE_BIT, true, 0};
    default: return {SHAPE_YEAR_CHARS, true, 0};   // yyc: the sign is ignored
  }
}

// These types are reduced to two digits before encoding. Their byte form still comes from
// decimal_kind: zoned, packed or characters.
bool is_year(uint8_t type) {
  return type == CT_YYC || type == CT_YYZ || type == CT_YYP || type == CT_YYD;
}

ConstantStatus build_decimal(const ConstantRules& rules, const ConstantSource& src,
                             const ConstantEnv& env, ConstantBytes* out) {
  // A copy, since a year type redirects its digits to a local buffer. The sign, the range and the
  // length are checked before an encoder runs, because the encoders report no errors and drop what
  // does not fit.
  DecimalText number = src.decimal;
  if (number.count == 0 || number.digits == nullptr) return CONST_EMPTY;
  const int cd = env.cdmode;   // constant_build has made 0 into ASCII
  bool negative = number.negative != 0;
  // This comes before the test for unsigned types, so under this rule -0 is accepted for them as
  // plain 0.
  if (negative && rules.minus_zero_is_plus && all_zero(number)) negative = false;

  char year[2];
  if (is_year(src.type)) {
    // A two-digit year: the value up to 99, always as two digits.
    uint64_t value = 0;
    // Leading zeros do not count against the limit: 5 becomes 05 and 007 becomes 07, while 100 is
    // refused. Rules without year types give the same status as a value out of range.
    if (!rules.year_types || !decimal_value(number, 99, &value)) return CONST_RANGE;
    year[0] = static_cast<char>('0' + value / 10);
    year[1] = static_cast<char>('0' + value % 10);
    // From here on the number refers to the local array, which is enough because the encoders
    // finish before this function returns.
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
      // One byte per digit, as the sign shares a byte with a digit. A longer written length is
      // filled with zero digits on the left.
      uint32_t size = n;
      if (with_length) {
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
      // The sign takes a byte of its own, so 123 needs 4 bytes.
      uint32_t size = n + 1;
      if (with_length) {
        ConstantStatus s = check_length(rules, length, n + 1 < 2 ? 2 : n + 1, rules.separate_max);
        if (s != CONST_OK) return s;
        // Truncating rules let check_length pass a length of 1, which would hold the sign without
        // a digit.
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
      // The digits and the sign nibble, if there is one, are rounded up to whole bytes.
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
      // The limits apply to the magnitude, so the negative one is given without its sign. They are
      // 32-bit values, hence the magnitude fits int64_t and negating it cannot overflow.
      const uint32_t limit = negative ? rules.signed_negative_max
                                      : (kind.is_signed ? rules.signed_positive_max : rules.unsigned_max);
      uint64_t magnitude = 0;
      if (!decimal_value(number, limit, &magnitude)) return CONST_RANGE;
      const int64_t value = negative ? -static_cast<int64_t>(magnitude) : static_cast<int64_t>(magnitude);
      size_t size = rules.binary_bytes;
      if (with_length) {
        // With binary_shortest the length must hold the value: 200 in a signed type needs 2 bytes,
        // as one byte ends at 127. Otherwise any length from 1 up passes, and encode_binary keeps
        // the low bytes.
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
      uint64_t magnitude = 0;
      // One byte takes -128 to 255, a negative value as its two's complement: -1 gives 0xFF and
      // -128 gives 0x80.
      if (!decimal_value(number, negative ? 128 : 255, &magnitude)) return CONST_RANGE;
      // Minus zero would compute 256, which does not fit a byte. It arrives here only when the
      // rules do not turn it into plus zero.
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
  // Returns the index just after the closing quote, or -1 when a quote is missing or the text
  // exceeds max. For 'it''s' it returns 7 with size 4. *size is set only on success, but out may
  // already be partly written on failure.
  if (text[0] != '\'') return -1;
  uint32_t n = 0;
  int i = 1;
  for (;;) {
    char c = text[i];
    if (c == '\0') return -1;
    if (c == '\'') {
      // Reading one character ahead stays inside the text, because the current one is a quote and
      // at worst the terminating NUL follows.
      if (text[i + 1] != '\'') {
        *size = n;
        return i + 1;
      }
      ++i;   // two quotes: one quote character
    } else if (blank_marker != '\0' && c == blank_marker) {
      c = ' ';
    }
    // Tested after the closing quote, so a text of exactly max characters is accepted.
    if (n == max) return -1;
    out[n++] = static_cast<uint8_t>(c);
    ++i;
  }
}

uint32_t count_hex_digits(const char* text) {
  // An odd run is counted as it is; build_hex refuses it later.
  uint32_t n = 0;
  while (hex_nibble(static_cast<uint8_t>(text[n])) >= 0) ++n;
  return n;
}

size_t scan_decimal(const char* text, DecimalText* out) {
  // Returns the number of characters used, or 0 when no digit follows the optional sign. For -120
  // it returns 4 with negative set and count 3. The digits are not copied, so the text must
  // outlive the DecimalText.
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

bool decimal_value(const DecimalText& number, uint64_t limit, uint64_t* value) {
  uint64_t v = 0;
  for (uint32_t i = 0; i < number.count; ++i) {
    const uint64_t digit = static_cast<uint64_t>(number.digits[i] - '0');
    // Tests the next step before taking it, so v never passes the limit or wraps. With limit 255
    // and text 256, v is 25 at the last digit and (255 - 6) / 10 is 24, so it fails. The first
    // comparison keeps limit - digit from going below zero.
    if (digit > limit || v > (limit - digit) / 10) return false;
    v = v * 10 + digit;
  }
  *value = v;
  return true;
}

// ---- encoders ----------------------------------------------------------------------

const uint8_t* ascii_to_ebcdic_table(int altmode) {
  if (altmode < 0 || altmode > 2) return nullptr;
  return ebcdic_tables().variant[altmode];
}

void ascii_to_ebcdic(uint8_t* bytes, size_t n, int altmode) {
  const uint8_t* table = ascii_to_ebcdic_table(altmode);
  // An altmode outside 0 to 2 leaves the bytes unchanged and is not reported.
  if (table == nullptr) return;
  for (size_t i = 0; i < n; ++i) bytes[i] = table[bytes[i]];
}

void encode_zoned(const DecimalText& number, bool negative, ZonedSign sign, bool by_code_set,
                  int cdmode, uint8_t* out, size_t length) {
  if (length == 0) return;
  const bool ebcdic = by_code_set && cdmode == CODESET_EBCDIC;
  const uint8_t zone = ebcdic ? 0xF0 : 0x30;
  // Filling with the zone makes the positions left of the number zero digits. The digits are then
  // placed from the right, so 12 in 4 bytes is 30 30 31 32 in ASCII, and 12345 in 3 bytes keeps
  // 345.
  std::memset(out, zone, length);
  for (size_t k = 0; k < length && k < number.count; ++k) {
    out[length - 1 - k] = static_cast<uint8_t>(zone | (number.digits[number.count - 1 - k] - '0'));
  }
  if (sign == ZONED_UNSIGNED) return;
  // The sign changes a byte that already holds its digit, so this must follow the digit loop. With
  // length 1 both sign positions are the same byte.
  uint8_t& b = out[sign == ZONED_SIGN_FIRST ? 0 : length - 1];
  if (!by_code_set) {
    // A last digit 5, 0x35, becomes 0x45 for plus and 0x55 for minus, whatever the code set.
    b = static_cast<uint8_t>(b + (negative ? 0x20 : 0x10));
    return;
  }
  switch (cdmode) {
    case CODESET_EBCDIC:
      // Masking turns the zone F into D for minus or C for plus and leaves the digit: 0xF5 becomes
      // 0xD5 or 0xC5.
      b = static_cast<uint8_t>(b & (negative ? 0xDF : 0xCF));
      break;
    case CODESET_ASCII_ZONE37:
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

void encode_separate_sign(const DecimalText& number, bool negative, bool leading, int cdmode,
                          uint8_t* out, size_t length) {
  if (length == 0) return;
  const bool ebcdic = cdmode == CODESET_EBCDIC;
  const uint8_t zone = ebcdic ? 0xF0 : 0x30;
  std::memset(out, zone, length);
  const uint8_t sign = ebcdic ? (negative ? 0x60 : 0x4E) : (negative ? '-' : '+');
  uint8_t* digits = leading ? out + 1 : out;
  // One byte is held back for the sign. -12 in 4 bytes is -012 with a leading sign and 012- with a
  // trailing one.
  const size_t room = length - 1;
  for (size_t k = 0; k < room && k < number.count; ++k) {
    digits[room - 1 - k] = static_cast<uint8_t>(zone | (number.digits[number.count - 1 - k] - '0'));
  }
  out[leading ? 0 : length - 1] = sign;
}

size_t packed_size(uint32_t digits, PackedSign sign) {
  // Without a sign nibble 3 digits take 2 bytes and 4 take 2; with one they take 2 and 3.
  return sign == PACKED_UNSIGNED ? (static_cast<size_t>(digits) + 1) / 2
                                 : static_cast<size_t>(digits) / 2 + 1;
}

void encode_packed(const DecimalText& number, bool negative, PackedSign sign, uint8_t* out,
                   size_t length) {
  // The nibbles are combined with OR below, so the bytes must start at zero. This also gives the
  // leading zeros.
  std::memset(out, 0, length);
  if (length == 0) return;
  // Nibbles are numbered from the right end: 0 is the low half of the last byte.
  size_t nibble = 0;
  auto put = [&](uint8_t v) {
    const size_t byte = length - 1 - nibble / 2;
    out[byte] = static_cast<uint8_t>(out[byte] | (nibble % 2 == 0 ? v : v << 4));
    ++nibble;
  };
  // The sign goes in first and so ends up in the lowest nibble: -123 in 2 bytes is 12 3D, while
  // unsigned 123 is 01 23. put has no bound of its own; one byte has room for the sign, and the
  // loop below checks the rest.
  if (sign == PACKED_SIGNED) put(negative ? 0x0D : 0x0C);
  if (sign == PACKED_F) put(0x0F);
  for (uint32_t k = 0; k < number.count && nibble < 2 * length; ++k) {
    put(static_cast<uint8_t>(number.digits[number.count - 1 - k] - '0'));
  }
}

size_t binary_size(int64_t value, bool is_signed) {
  // Stops at 7 because a shift by 64 bits is undefined for the unsigned test; whatever needs more
  // gets 8. Signed 127 and -128 take 1 byte and 128 takes 2, while unsigned 255 still takes 1.
  for (size_t n = 1; n < 8; ++n) {
    const int bits = static_cast<int>(8 * n);
    if (is_signed) {
      const int64_t high = (int64_t{1} << (bits - 1)) - 1;
      if (value >= -high - 1 && value <= high) return n;
    } else if (static_cast<uint64_t>(value) < (uint64_t{1} << bits)) {
      return n;
    }
  }
  return 8;
}

void encode_binary(int64_t value, bool big_endian, uint8_t* out, size_t length) {
  const uint64_t bits = static_cast<uint64_t>(value);
  for (size_t i = 0; i < length; ++i) {
    // Bytes beyond the eighth repeat the sign, because shifting by 64 or more is undefined. -2 in
    // 2 bytes is FF FE in big endian and FE FF in little endian.
    const uint8_t b = i < 8 ? static_cast<uint8_t>(bits >> (8 * i)) : (value < 0 ? 0xFF : 0x00);
    out[big_endian ? length - 1 - i : i] = b;
  }
}

// ---- building ------------------------------------------------------------------------

ConstantStatus constant_build(const ConstantRules& rules, const ConstantSource& source,
                              const ConstantEnv& env, ConstantBytes* out) {
  // An unknown form selects no list and is refused as a bad type, so the switch below meets only
  // the three known forms.
  const uint8_t* types = source.form == CONST_CHARACTER ? rules.character_types
                         : source.form == CONST_HEX     ? rules.hex_types
                         : source.form == CONST_DECIMAL ? rules.decimal_types
                                                        : nullptr;
  if (!in_list(types, source.type)) return CONST_BAD_TYPE;
  // The builders and the code_set_allows check get this copy, in which code set 0 has become
  // ASCII. The caller's env stays unchanged.
  ConstantEnv normal = env;
  if (normal.cdmode == 0) normal.cdmode = CODESET_ASCII;
  if (rules.code_set_allows != nullptr && !rules.code_set_allows(source.form, source.type, normal)) {
    return CONST_BAD_CODE_SET;
  }
  // Reached only once type and code set are accepted. A builder may set the size and still fail
  // afterwards, so out counts only with CONST_OK.
  out->size = 0;
  switch (source.form) {
    case CONST_CHARACTER: return build_character(rules, source, normal, out);
    case CONST_HEX: return build_hex(rules, source, normal, out);
    case CONST_DECIMAL: return build_decimal(rules, source, normal, out);
  }
  return CONST_BAD_TYPE;
}
