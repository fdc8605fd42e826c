// The unique part of a file name made without mkstemps: the short name an
// output is linked under for the moment before it takes its target's
// place, and the name that messages give a work file that has none.
//
//   unique_letters  fills n characters with letters and digits drawn from
//                   the kernel's random source (the clock and a counter
//                   when it cannot answer), as mkstemps fills "XXXXXX".
#pragma once

#include <cstddef>

void unique_letters(char* out, size_t n);
