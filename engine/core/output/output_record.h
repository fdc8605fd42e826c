// Rebuilding one output record from its SortRecord (output_record.cpp).
//
// Every output path (the in-core fillers, the plain merge movers, the
// equal-key movers) turns a SortRecord back into the record the caller
// gave: fixed and variable records through the restore routine of every
// KeyDescriptor (the copy entries rebuild the bytes no key restores, and
// the length word of a variable record), text lines by copying the line
// kept in the SortRecord (or restoring it from the whole-line key) and
// appending the record separator.
//
// The two routines of a request are chosen once per run by record form
// (output_rebuild_choose) and kept in the context's slots output_room and
// output_rebuild; the record loops call them without testing the form.
#pragma once

#include <cstdint>

struct SortContext;

// Room one record needs in an output block before it is written (bytes):
// fixed output_record_length, variable output_record_length + 4, text the
// line length + separator length.
uint64_t output_room_fixed(const SortContext* ctx, const uint8_t* record);
uint64_t output_room_variable(const SortContext* ctx, const uint8_t* record);
uint64_t output_room_text(const SortContext* ctx, const uint8_t* record);

// Write the record rebuilt from the SortRecord `record` at `out` and answer
// the bytes it occupies (fixed: output_record_length; variable: 4 + its
// length word; text: line + separator), or -1 when a restore routine
// failed (reported by it). The caller has checked the room.
int64_t output_rebuild_keys(SortContext* ctx, uint8_t* out, const uint8_t* record);      // fixed
int64_t output_rebuild_variable(SortContext* ctx, uint8_t* out, const uint8_t* record);  // variable
int64_t output_rebuild_line(SortContext* ctx, uint8_t* out, const uint8_t* record);      // text
int64_t output_rebuild_whole_line(SortContext* ctx, uint8_t* out, const uint8_t* record);  // text, whole-line key

// Fills the slots output_room and output_rebuild by record form ('f', 'v',
// 'r'; text with the whole line as the key restores it from the first
// KeyDescriptor). 0, or -1 for a record form without an output rebuild
// (message 43, result 250).
int output_rebuild_choose(SortContext* ctx);
