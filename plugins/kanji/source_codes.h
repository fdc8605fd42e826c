// The source codes the conversion stand-in converts from, as tables.
//
// Each source code is a table from its byte sequences to Vokkana
// characters, made once while the library is loaded, the first time a
// conversion from that code is opened: every sequence the code can hold is
// handed to glibc's converter into EUC-JP (Microsoft's variant, which keeps
// the NEC and IBM characters of Windows Shift-JIS), and what glibc answers
// is written down as a Vokkana character (vokkana_code.h). A sequence
// glibc refuses has no character. Converting is then a table look-up per
// character, which also tells exactly how many bytes a character takes, so
// that a conversion that runs out of room stops between two characters.
//
//   "sjisms"  Windows Shift-JIS (CP932): single bytes, and lead bytes
//             0x81..0x9F and 0xE0..0xFC with a second byte
//   "U90"     EUC-JP: ASCII, 0x8E + kana, two bytes of JIS X 0208,
//             0x8F + two bytes of JIS X 0212
#pragma once

#include <cstddef>
#include <cstdint>

#include "plugins/kanji/vokkana_code.h"

namespace kcx {

struct SourceCode;

// The table of the source code named `name` ("sjisms" or "U90", exactly),
// made on first use; nullptr for another name or when glibc cannot convert
// from it.
const SourceCode* source_code(const char* name);

// Decodes the character at p (n > 0 bytes left). Result: the bytes it takes
// (> 0) with *unit set; 0 when the input ends inside the character; -1 when
// the bytes are no character of the code.
int source_decode(const SourceCode* code, const uint8_t* p, size_t n, vokkana::Unit* unit);

}  // namespace kcx
