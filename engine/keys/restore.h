// Key restorers: KeyImage parts back into the field bytes they came from.
//
// A SortRecord keeps a key field only as its image, so the output movers
// rebuild every output record by calling the restore routine of each
// KeyDescriptor in KeyTable order:
//   restore(ctx, output record + field offset, SortRecord + image offset,
//           length, order, extra)
// Each restorer writes exactly the field bytes that its encoder consumed
// and that no copy entry (type 236) carries; the rest of the record comes
// from the copy entries, whose restorer is encode_copy. Plain byte
// encoders that are their own inverse (encode_reverse, encode_uc2le, ...)
// serve as their own restorers and are not repeated here.
//
// Which bytes each restorer writes (L = the descriptor's length):
//   restore_fbi, restore_fbl, restore_ufl, restore_ufm, restore_float: all L
//   restore_pdl, restore_pdf: bytes 0 .. L-2 (the digit-and-sign byte L-1
//     travels in a copy entry)
//   restore_als, restore_alo: bytes 1 .. L-1 (byte 0 holds the sign)
//   restore_ats (also type 168): bytes 0 .. L-2 (byte L-1 holds the sign)
//   restore_zoned: bytes 1 .. L-2 (the first and last byte are copied)
//   restore_none: nothing
//   restore_text_key, restore_text_uc2le, restore_text_uc2be: the whole
//     line of a text record whose whole line is the key; here `length` is
//     the line length (the mover reads it at line_length_offset) and the
//     image is the SortRecord start.
// Results: the byte counts listed in each declaration; no restorer fails.
#pragma once

#include <cstdint>

#include "engine/context/key_table.h"

struct SortContext;

#define DVX_RESTORE(name)                                                                               \
  int32_t name(SortContext* ctx, uint8_t* field, const uint8_t* image, uint32_t length, uint8_t order, \
               KeyExtra extra)

DVX_RESTORE(restore_fbi);    // 194; returns L
DVX_RESTORE(restore_fbl);    // 172, 199; returns L
DVX_RESTORE(restore_ufl);    // 173; returns L
DVX_RESTORE(restore_ufm);    // 174; returns L
DVX_RESTORE(restore_float);  // 195, 196; returns L
DVX_RESTORE(restore_pdl);    // 197 with L >= 2; returns L - 1
DVX_RESTORE(restore_pdf);    // 200 with L >= 2; returns L - 1
DVX_RESTORE(restore_als);    // 163; returns L - 1
DVX_RESTORE(restore_ats);    // 164, 168; returns L - 1
DVX_RESTORE(restore_alo);    // 165 with L >= 2; returns L - 1
DVX_RESTORE(restore_zoned);  // 162, 166 with L >= 3; returns L - 2
DVX_RESTORE(restore_none);   // a copy entry carries the field; returns 0
DVX_RESTORE(restore_text_key);    // whole-line key of byte text; returns the line length
DVX_RESTORE(restore_text_uc2le);  // whole-line key of UTF-16 LE text; returns the line length
DVX_RESTORE(restore_text_uc2be);  // whole-line key of UTF-16 BE text; returns the line length

#undef DVX_RESTORE
