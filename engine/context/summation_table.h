// The engine's checked form of summation fields.
//
// When records with equal keys are folded into one, the numeric fields
// named here are added. The table is built once at set-up, in the caller's
// order, from entries of the caller's SummationField layout (drvo.h), with
// one change of meaning: for fixed and variable records the key-table
// builder puts a copy of every summation field behind the key image of the
// SortRecord and rewrites each entry's `position` to that copy's offset in
// the SortRecord, so the summation works on the copies only. For text
// records `position` stays the byte position in the line (fields at fixed
// positions) or the field number (split fields); format1 and format2 are
// the output format of a summed numeric text field (0 on other records).
//
// Lives in pool kind 3 (SortContext.summation_table, or an output group's
// own table on the extended interface).
//
// Declarations only: no routine lives here.
#pragma once

#include <cstdint>

#include "dravonix/drvo.h"

// Output format codes of a summed numeric text field
// (SummationField.format1 and format2).
enum SumFormatCode : uint8_t {
  SUMFMT_NONE = 0,
  SUMFMT_SIGN_ALWAYS = 161,    // format1: sign always
  SUMFMT_SIGN_NEGATIVE = 162,  // format1: sign only when negative
  SUMFMT_ZERO_FILL = 177,      // format2: fill with zeros
  SUMFMT_BLANK_FILL = 178,     // format2: fill with blanks
  SUMFMT_BLANK_TRIM = 179,     // format2: blanks that are then removed (split fields only)
};

struct SummationTable {
  uint32_t count;  // fields
  SummationField entries[];  // `count` fields in the caller's order; see above for `position`
};
static_assert(sizeof(SummationTable) == 4, "SummationTable head is one word");
