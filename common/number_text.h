// Decimal numbers inside the operands of both commands and the fields of
// the windowed front end's dialogs: key, field and index items, skip
// lists, record numbers. A run of digits is read with an
// upper bound and refused as soon as it passes it, so eleven nines are
// "too large", never a wrapped small number.
#pragma once

#include <cstdint>

// The largest position or length an item may give: they fit 31 bits.
constexpr uint32_t kLargestItemNumber = 0x7FFFFFFF;

// Reads the run of digits at *p into *out and moves *p behind it. false,
// with *p and *out unchanged, when no digit is there or the number exceeds
// largest.
bool read_digits(const char** p, uint32_t largest, uint32_t* out);

// The same with a 64-bit bound and value.
bool read_digits_u64(const char** p, uint64_t largest, uint64_t* out);

// "position.length" at *p, each a run of at least one digit up to
// kLargestItemNumber; moves *p behind the length. false, with *p unchanged,
// otherwise (*position may then have been set).
bool read_position_length(const char** p, uint32_t* position, uint32_t* length);
