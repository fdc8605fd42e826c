// The text-field check: field definitions against the record separator.
//
// Once the record separator of a text request is known (named by the
// caller, or found in the first data), check_text_field_specs checks every
// field definition it affects: no constant of a reconstruction or
// selection table may contain the separator, and no field at a fixed
// position (key, selection operand, reconstruction item, summation field)
// may reach into the separator at the end of the record. The engine calls
// it after the first read of every text run and for the first record a
// caller puts.
#pragma once

struct SortContext;

// Checks the field definitions of the request against the separator; acts
// once per request (SortContext.text_specs_checked) and only for text
// records. 0, or -1 after the first violation's message at level 2:
//   7 (key number), result 59; 8 (summation field), result 60;
//   9 (reconstruction item), result 64; 10 (selection entry), result 63.
int check_text_field_specs(SortContext* ctx);
