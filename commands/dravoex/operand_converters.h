// The operand converters of dravoex (module kzr8exoprand): each turns the
// text behind one keyword's '=' into entries of a table that the group
// analyser has sized beforehand from a count of the operand's items.
//
// Common rules:
//   - a table is a 32-bit count (its room) and fixed-size entries; a
//     converter starts at the first free entry, so a second operand of the
//     same keyword in the same group continues the table; with no free
//     entry left it reports message 43 with its name and 162;
//   - the operand ends at a blank or NUL; items are separated by runs of
//     commas and blank markers, and in key=, field= and idxkey= a digit
//     right behind an item's letters starts the next item;
//   - positions and lengths are decimal and fit in 31 bits;
//   - a fault is one message with the index of the entry being filled,
//     counted from 0 over the whole table; the converter returns EX_FAILED.
//     Entries filled before the fault stay.
// Names and literals are copied into pool kind 4.
#pragma once

#include <cstdint>

#include "commands/dravoex/ex_context.h"

// The kanji key definitions of vok=: handed to the kanji keys through their
// table words; the table itself goes into no record.
struct KanjiDefinitions {
  uint32_t count;          // room (definitions counted by the function group)
  uint32_t _pad4;          // alignment
  DVKANJI definitions[];   // count definitions; free while Kkey_form is 0
};

// file= and tmpdir=: names separated by commas, quoted parts ('...', two
// quotes one quote) may hold commas, a blank marker stands for a blank.
int kzr8exoprfile(NameList* list, const char* text, ExCommandContext* ctx);

// filesys=btrv/owner,...: one owner name per slot in the order of the
// group's file names; slots left over get an empty name.
int convert_owner_names(NameList* owners, const char* text, ExCommandContext* ctx);

// key=: position.length type [letters] (message 7).
int kzr8exoprkey(DRVOKEY* keys, const char* text, ExCommandContext* ctx);

// field=: position.length type [i|u] [z|b|d] (message 8).
int kzr8exoprsum(SummationBlock* fields, const char* text, ExCommandContext* ctx);

// vok=: std|dic|tel [attributes] [position.length type] (message 160).
int kzr8exoprvok(KanjiDefinitions* definitions, const char* text, ExCommandContext* ctx);

// idxkey=: position.length type [letters] (message 161).
int kzr8exoprindex(DVFILE_IDX* index, const char* text, ExCommandContext* ctx);

// reconst=: fields, fields to the end of the record, and character,
// hexadecimal and decimal literals built for the code set (message 9).
int kzr8exoprrcon(ExReconstructionBlock* table, const char* text, uint8_t cdmode, uint8_t altmode,
                  ExCommandContext* ctx);

// Number of entries in use at the front of a reconstruction table: its
// room may exceed its items when separators came in runs.
uint32_t reconstruction_items_used(const ExReconstructionBlock* table);
