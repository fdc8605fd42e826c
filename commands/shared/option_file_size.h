// The report of a file named by an option (-a, -P) that is larger than the
// command reads, for both commands.
#pragma once

#include <cstdint>

// Message 5 "Invalid value (OPTION) is specified." at level 2, then at
// level 3 the largest size the option's file may have, in bytes (message
// 67: "-a buffer size is 16777216 bytes."). context begins with the
// CommonContextHeader; the messages carry result code 0. A limit above
// INT32_MAX bytes is printed as INT32_MAX (the catalogue's field is %d).
void report_option_file_too_large(void* context, const char* option, uint64_t limit_bytes);
