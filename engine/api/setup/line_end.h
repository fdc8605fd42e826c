// The bytes of a text line's end as a request names it (linedlmt), in the
// request's code set: the record separator of a classic request's text
// records and an extended output's own line delimiter are spelt alike.
//
//   encode_line_end  linedlmt 1 LF, 2 CR, anything else CR LF; each unit
//                    one byte, or two under UTF-16 (the unit and a zero
//                    byte in the code set's byte order). Example: CR LF
//                    under CODESET_UCS2_BE is 00 0D 00 0A.
#pragma once

#include <cstdint>

#include "dravonix/dvxplugin.h"

// Writes the line end into out (room for 4 bytes) and answers its length.
inline uint32_t encode_line_end(uint8_t linedlmt, uint8_t cs, uint8_t* out) {
  uint8_t units[2];
  uint32_t n = 0;
  switch (linedlmt) {
    case 1: units[n++] = 0x0A; break;
    case 2: units[n++] = 0x0D; break;
    default: units[n++] = 0x0D; units[n++] = 0x0A; break;
  }
  uint32_t length = 0;
  for (uint32_t i = 0; i < n; ++i) {
    if (cs == CODESET_UCS2_LE) {
      out[length++] = units[i];
      out[length++] = 0;
    } else if (cs == CODESET_UCS2_BE) {
      out[length++] = 0;
      out[length++] = units[i];
    } else {
      out[length++] = units[i];
    }
  }
  return length;
}
