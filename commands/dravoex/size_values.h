// Numbers in keyword values (reclen=, maxrecnum=, maxfilesize=, memsize=),
// read without wrapping: a value beyond its limit is refused, however many
// digits it has.
#pragma once

#include <cstdint>

// [begin, end) as decimal digits only: false when it is empty, holds
// another byte or is above max.
bool parse_decimal(const char* begin, const char* end, uint64_t max, uint64_t* out);

// maxfilesize=: decimal digits, optionally followed by K, M or G as the
// last byte (times 1024, 1024^2, 1024^3). false for 0, an empty value, a
// letter that is not the last byte, any other byte, or a size that does not
// fit 64 bits.
bool parse_file_size(const char* begin, const char* end, uint64_t* out);
