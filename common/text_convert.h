// Command-line text in the code sets of the data.
//
// Command-line text is taken to be UTF-8 (the code page of the locale these
// programs run in); a byte that does not begin a well-formed UTF-8
// character stands for U+FFFD.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// The UTF-16 code units of text, without a terminator.
std::vector<uint16_t> text_to_utf16(const char* text);

// The same for the n bytes at text (a NUL among them stands for U+0000).
std::vector<uint16_t> text_to_utf16(const uint8_t* text, size_t n);

// UTF-8 bytes of UTF-16 units (an unpaired surrogate becomes U+FFFD),
// without a terminator.
std::vector<uint8_t> utf16_to_utf8(const std::vector<uint16_t>& units);
