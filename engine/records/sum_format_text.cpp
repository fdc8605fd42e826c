// Formatting of one summed numeric text field.
//
// Routines (called by format_sums_fixed and format_sums_split for every
// field with an output format, once per text record written):
//   format_numeric_text     single-byte characters ("asc", "ut8")
//   format_numeric_text_le  UTF-16 little endian ("uc2"), unit by unit
//   format_numeric_text_be  UTF-16 big endian (214)
//
// The source (a field of the line) is read as a number (numtext::parse)
// and written again into the result place with the field's format:
//   - fill: zero fill with fill byte 177, or 0 when the source has a
//     leading zero; blank fill otherwise (178, 179, or 0 without a leading
//     zero);
//   - the significant digits (from the first digit other than '0') end at
//     the last place; a zero value is '0' in the last place (blank fill)
//     or all '0' (zero fill);
//   - the sign place is the place before the first significant digit
//     (before the last place for a blank-filled zero), or the first place
//     with zero fill; a sign needs it to exist and hold '0' or a blank;
//   - sign byte 161: always a sign ('-' for a negative value, '+' for the
//     others; a negative zero is '+' unless minus zero is set); 162: only
//     '-' for a negative value (not for a zero unless minus zero is set);
//     0: the sign the source carried, a negative zero turned '+' unless
//     minus zero is set.
// Answers: 0 done, 1 no room for the sign (or the digits), 2 invalid data.
//
// Example, width 5: "   42" with sign byte 161 and fill 177 gives "+0042";
// "  -42" with 162 and 178 stays "  -42"; width 3 "123" with 161 has no
// room for the sign (1).
#include "engine/context/sort_context.h"
#include "engine/context/summation_table.h"
#include "engine/records/sum.h"
#include "engine/records/sum_text_number.h"

namespace {

using numtext::Number;

template <typename U>
int format_number(const SortContext* ctx, uint8_t* result, const uint8_t* source, uint32_t source_length,
                  uint32_t result_length, uint8_t sign_byte, uint8_t fill_byte) {
  constexpr uint32_t u = U::kUnit;
  const uint32_t units = source_length / u;
  const uint32_t r = result_length / u;
  Number n;
  if (!numtext::parse<U>(source, units, &n)) return 2;
  const bool zero_fill = fill_byte == SUMFMT_ZERO_FILL || (fill_byte == 0 && n.leading_zero);
  // 178 and 179 are blank fill, as is 0 without a leading zero.

  uint32_t first = n.first;  // the first significant digit
  while (first < n.end && U::get(source + first * u) == '0') ++first;
  const bool zero = first == n.end;
  const uint32_t significant = n.end - first;
  if (significant > r) return 1;

  const uint8_t filler = zero_fill ? '0' : ' ';
  for (uint32_t i = 0; i < r; ++i) U::put(result + i * u, filler);
  int64_t place;
  if (!zero) {
    for (uint32_t i = 0; i < significant; ++i) {
      U::put(result + (r - significant + i) * u, static_cast<uint8_t>(U::get(source + (first + i) * u)));
    }
    place = static_cast<int64_t>(r) - significant - 1;
  } else {
    if (r > 0) U::put(result + (r - 1) * u, '0');
    place = static_cast<int64_t>(r) - 2;
  }
  if (zero_fill) place = 0;

  auto write_sign = [&](uint8_t sign) {
    if (place < 0 || place >= static_cast<int64_t>(r)) return false;
    const int held = U::get(result + place * u);
    if (held != '0' && held != ' ') return false;
    U::put(result + place * u, sign);
    return true;
  };
  const bool negative = n.sign == '-';
  const bool minus_zero = ctx->minus_zero == 1;
  if (sign_byte == SUMFMT_SIGN_ALWAYS) {
    const bool minus = negative && (!zero || minus_zero);
    return write_sign(minus ? '-' : '+') ? 0 : 1;
  }
  if (sign_byte == SUMFMT_SIGN_NEGATIVE) {
    if (negative && (!zero || minus_zero)) return write_sign('-') ? 0 : 1;
    return 0;
  }
  if (n.sign == 0) return 0;
  const uint8_t sign = (negative && zero && !minus_zero) ? '+' : n.sign;
  return write_sign(sign) ? 0 : 1;
}

}  // namespace

int format_numeric_text(const SortContext* ctx, uint8_t* result, const uint8_t* source, uint32_t source_length,
                        uint32_t result_length, uint8_t sign_byte, uint8_t fill_byte) {
  return format_number<numtext::ByteUnits>(ctx, result, source, source_length, result_length, sign_byte, fill_byte);
}

int format_numeric_text_le(const SortContext* ctx, uint8_t* result, const uint8_t* source, uint32_t source_length,
                           uint32_t result_length, uint8_t sign_byte, uint8_t fill_byte) {
  return format_number<numtext::Uc2LeUnits>(ctx, result, source, source_length, result_length, sign_byte,
                                            fill_byte);
}

int format_numeric_text_be(const SortContext* ctx, uint8_t* result, const uint8_t* source, uint32_t source_length,
                           uint32_t result_length, uint8_t sign_byte, uint8_t fill_byte) {
  return format_number<numtext::Uc2BeUnits>(ctx, result, source, source_length, result_length, sign_byte,
                                            fill_byte);
}
