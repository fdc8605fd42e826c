// The value of one hexadecimal digit, as every text of the suite writes
// them: 0-9, a-f and A-F, either case. Collating items, hexadecimal
// constants and separator literals read their digits through it, so no
// reader takes a digit another refuses.
#pragma once

// 0 to 15, or -1 for any other character.
constexpr int hex_digit_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}
