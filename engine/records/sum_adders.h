// Numeric field adders: the sum of one summation field of two records.
//
// The summation (sum.h) adds each field of the other record into the same
// field of the kept record through one adder per field family. An adder
// reads field A (the kept record's) and field B (the other's) and writes
// all n bytes of the result place; it never writes into the records,
// reports nothing and keeps no state. Its answer:
//   ADD_DONE      the result is complete
//   ADD_OVERFLOW  the sum does not fit in n bytes (or its sign has no room)
//   ADD_INVALID   invalid data (only the numeric text adder checks data)
// The decimal adders take each digit from a nibble and do not check it: a
// nibble above 9 takes part in the arithmetic as its value.
//
// Settings read: SortContext.code_set (zones and sign characters) and
// SortContext.minus_zero (1: a zero result may keep a negative sign).
//
// Zoned signs by code set (the byte that carries the sign):
//   236        digit zone F; negative zones B, D; written C0+d / D0+d, +0 C0
//   238        digit zone 3; negative zone 7;    written 30+d / 70+d, +0 30
//   239        digit zone 3; '}' and 'J'..'R' negative; written '{', 'A'..'I'
//              / '}', 'J'..'R'; +0 '{'
//   the others digit zone 3; negative zone 5;    written 40+d / 50+d, +0 40
#pragma once

#include <cstdint>

struct SortContext;

enum AdderAnswer : int {
  ADD_DONE = 0,
  ADD_OVERFLOW = 1,
  ADD_INVALID = 2,
};

// The form of every adder but the numeric text adder: result, A and B
// are n bytes each.
typedef int (*FieldAdderFn)(const SortContext* ctx, uint8_t* result, const uint8_t* a, const uint8_t* b,
                            uint32_t n);

#define DVX_FIELD_ADDER(name) \
  int name(const SortContext* ctx, uint8_t* result, const uint8_t* a, const uint8_t* b, uint32_t n)

// Decimal adders (digits in the low nibbles, or both nibbles when packed).
DVX_FIELD_ADDER(add_zoned);               // 162 "zdl", 166 "ato": sign in the zone of the last byte
DVX_FIELD_ADDER(add_zoned_leading);       // 165 "alo": sign in the zone of the first byte
DVX_FIELD_ADDER(add_sign_leading);        // 163 "als": a sign character first
DVX_FIELD_ADDER(add_sign_trailing);       // 164 "ats": a sign character last
DVX_FIELD_ADDER(add_zoned_unsigned);      // 167 "zdu", 170 "azu": no sign
DVX_FIELD_ADDER(add_digits_signed);       // 168: digit bytes 0..9, sign byte 0C/0D last
DVX_FIELD_ADDER(add_digits_unsigned);     // 169: digit bytes 0..9
DVX_FIELD_ADDER(add_packed);              // 197 "pdl": sign nibble last, B/D negative, written C/D
DVX_FIELD_ADDER(add_packed_f);            // 200 "pdf": signs ignored, written F
DVX_FIELD_ADDER(add_packed_unsigned);     // 175 "pdu": a digit in every nibble
// Binary adders, 16 bits a step with a carry of 0 or 1.
DVX_FIELD_ADDER(add_binary_be);           // 194 "fbi": two's complement, most significant byte first
DVX_FIELD_ADDER(add_binary_be_unsigned);  // 198 "ufb"
DVX_FIELD_ADDER(add_binary_le);           // 172 "fbm", 199 "fbl": two's complement, least significant first
DVX_FIELD_ADDER(add_binary_le_unsigned);  // 173 "ufl", 174 "ufm"

#undef DVX_FIELD_ADDER

// The adder of a fixed-format type, or nullptr (numeric text and UTF-16
// fields take add_numeric_text; any other type has no adder).
FieldAdderFn field_adder(uint8_t type);

// Numeric text: an optional '+' or '-' and digits, with blanks and tabs
// before the first digit and after the number. A is a_length bytes, B
// b_length bytes, the result r bytes; sign_byte and fill_byte are the
// field's output format (SummationField.format1, format2), which decide
// zero or blank fill and the sign of a zero difference. Examples (r = 4):
// "  12" + " -5 " = "   7"; (r = 2) "-3" + "-4" = "-7", "05" + "7" = "12"
// (zero fill: a source has a leading zero), "99" + "1" overflows, "12a"
// is invalid.
int add_numeric_text(const SortContext* ctx, uint8_t* result, const uint8_t* a, uint32_t a_length,
                     const uint8_t* b, uint32_t b_length, uint32_t r, uint8_t sign_byte, uint8_t fill_byte);
