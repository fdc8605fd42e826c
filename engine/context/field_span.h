// Where the fields of a text line lie.
//
// Text records whose fields are numbered (field mode 243) are cut into
// fields by the splitters (split_line, split_field_ptrs, split_field_spans,
// chosen once per run). Field numbers count from 0. A field's span starts
// right behind the delimiter that ended the previous field; with blank/tab
// splitting only one delimiter character is consumed, so further blanks and
// tabs lead the next field: "a  b" gives field 0 = (0,1), field 1 = (2,2).
//
// Tables of these records are allocated once per run (pool kind 4) and
// filled per record; nothing is ever written to a file from them.
//
// Declarations only: no routine lives here.
#pragma once

#include <cstdint>

// One field as offset and length; the offset counts from the line start
// (split_line) or from the buffer start (split_field_spans).
struct FieldSpan {
  uint32_t offset;  // first byte of the field, bytes from the line or buffer start
  uint32_t length;  // bytes of the field
};
static_assert(sizeof(FieldSpan) == 8, "FieldSpan is two 32-bit words");

// One field as address and length (split_field_ptrs). The summation of
// split text keeps in `growth` how many bytes a summed field must gain to
// reach its full width; the splitters write neither growth nor spare.
struct FieldPtr {
  uint8_t* pointer;  // first byte of the field
  uint32_t length;   // bytes of the field
  uint32_t growth;   // bytes the summed field needs beyond its length (summation of split text)
  uint32_t spare;    // left to the user of the table
  uint32_t _pad0;
};
static_assert(sizeof(FieldPtr) == 24, "FieldPtr 64-bit layout");
