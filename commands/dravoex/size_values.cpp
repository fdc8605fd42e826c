// Numbers in keyword values, read without wrapping.
//
//   parse_decimal    digits only, bounded by the caller's limit.
//   parse_file_size  digits with an optional K, M or G multiplier.
//
// Every digit is added only after checking that the value stays within the
// limit, so "18446744073709551616" is refused instead of turning into 0.
//
// Examples: maxfilesize=2K is 2048; maxfilesize=3G is 3221225472;
// maxfilesize=16777215T, 0K and 2KB are refused.
#include "commands/dravoex/size_values.h"

namespace {

// The multiplier's shift, and the values the number must stay below so
// that the product fits 64 bits: 2^54 for K, 2^44 for M, 2^34 for G.
struct SizeUnit {
  char letter;      // K, M or G
  unsigned shift;   // the multiplier as a power of two
};
constexpr SizeUnit kUnits[] = {{'K', 10}, {'M', 20}, {'G', 30}};

}  // namespace

bool parse_decimal(const char* begin, const char* end, uint64_t max, uint64_t* out) {
  if (begin == end) return false;
  uint64_t value = 0;
  for (const char* p = begin; p < end; ++p) {
    if (*p < '0' || *p > '9') return false;
    const uint64_t digit = static_cast<uint64_t>(*p - '0');
    if (value > (max - digit) / 10) return false;
    value = value * 10 + digit;
  }
  *out = value;
  return true;
}

bool parse_file_size(const char* begin, const char* end, uint64_t* out) {
  if (begin == end) return false;
  unsigned shift = 0;
  const char last = end[-1];
  for (const SizeUnit& unit : kUnits) {
    if (last == unit.letter) {
      shift = unit.shift;
      --end;
    }
  }
  const uint64_t below = shift == 0 ? UINT64_MAX : (uint64_t{1} << (64 - shift)) - 1;
  uint64_t value = 0;
  if (!parse_decimal(begin, end, below, &value) || value == 0) return false;
  *out = value << shift;
  return true;
}
