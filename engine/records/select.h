// Record selection: the selectors that walk a SelectionTable for one record.
//
// The run set-ups store one selector per side in the routine slots
// select_input and select_output (ctx_routines.h), chosen once per run by
// the record form and the field mode; the input phase, run generation and
// the output writers call through the slots for each record:
//
//   record form          select_input   select_output
//   fixed ('f')          kzr0self       kzr0self_out
//   variable ('v')       kzr0selv       kzr0selv_out
//   text, fixed fields   kzr0seft       kzr0seft
//   text, split fields   kzr0sevt       kzr0sevt
//
// Every selector takes (context, record, table, the group's highest split
// field number, record number from 1) and answers 0 (keep), the bytes to
// step over to the next record of the block (drop: the fixed record
// length, the output record length, the padded (L + 7) & ~3 or unpadded
// L + 4 of a variable record with length word L, the line with its
// separator), or -1 after a reported failure. They count nothing; the
// callers count the dropped records.
//
// A record that ends before a field the table reads is refused with
// message 72 (result 66, "Selection field did not exist on the input
// record."): a variable record whose length is below the table's
// required_length, a text line shorter than it, a split line with fewer
// fields than the table names. required_length is the highest byte a
// fixed-position operand reads plus 1, so a table that reads byte 0 needs
// a record of at least one byte, and 0 means the table reads no field.
#pragma once

#include <cstdint>

struct SortContext;
struct SelectionTable;

#define DVX_SELECTOR(name)                                                                               \
  int64_t name(SortContext* ctx, const uint8_t* record, const SelectionTable* table, uint32_t highest_field, \
               uint64_t record_number)

DVX_SELECTOR(kzr0self);      // fixed records, input side: record = its first data byte
DVX_SELECTOR(kzr0self_out);  // fixed records, output side
DVX_SELECTOR(kzr0selv);      // variable records, input side: record = its 4-byte length word
DVX_SELECTOR(kzr0selv_out);  // variable records, output side (length word at any alignment)
DVX_SELECTOR(kzr0seft);      // text lines, fields at byte positions; both sides
DVX_SELECTOR(kzr0sevt);      // text lines, numbered fields; both sides

#undef DVX_SELECTOR

// The selectors of both sides for the request's record form and field mode
// (the table above) into select_input and select_output; once per run, at
// the set-up.
void choose_selectors(SortContext* ctx);
