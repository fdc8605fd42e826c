// The letters behind the type of a summation field (dravo -g, dravoex
// field=), which set the field's two format bytes for text records:
//
//   i u     sign byte (format1): 161 sign always, 162 only when negative;
//           i and u refuse each other
//   z b d   fill byte (format2): 177 zeros, 178 blanks, 179 blanks then
//           removed; the three refuse each other
//
// A letter may repeat. Where the letters end is each command's own rule
// row: NUL and the digits end them in both commands, and so do the
// characters the row lists (dravo: blank and comma, a tab fails; dravoex:
// blank, comma and the blank marker of its substitution).
//
// Example: "iz," gives format1 161 and format2 177 and stops at the comma;
// "bz" fails (b and z).
#pragma once

#include "dravonix/drvo.h"

// One command's rule row.
struct SummationLetterRules {
  const char* end_characters;  // characters besides NUL and the digits that end the letters
};

inline constexpr SummationLetterRules kSummationLettersDravo = {" ,"};
inline constexpr SummationLetterRules kSummationLettersDravoex = {" ,\x01"};  // \x01: dravoex's blank marker

// Reads the letters at *p into field->format1 and field->format2 up to
// their end; *p moves to the end. false at a letter that is none of the
// five or that contradicts an earlier one (*p then stays where it was).
bool read_summation_letters(const char** p, const SummationLetterRules& rules, SummationField* field);
