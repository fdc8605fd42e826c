// The engine's checked form of reconstruction items.
//
// A record is rebuilt by walking its ReconstructionTable in order and
// appending each item's bytes: a field of the input record, a constant, or
// everything from a position to the end of the record. For split text the
// items are joined by the field separator, so item i is field i of the
// rebuilt line. The input side (put routines) applies SortContext's table;
// the extended interface's outputs may have tables of their own, applied
// by the divided-output writers. Constants are the engine's own copies.
//
// Lives in pool kind 3 until the request ends.
//
// Declarations only: no routine lives here.
#pragma once

#include <cstddef>
#include <cstdint>

#include "dravonix/dvxfield.h"

// The kind byte (RECON_*) is the public one of dravonix/dvxfield.h; kinds
// 242 and 243 are the extended interface's: 242 is refused by the put
// routines of variable and text records and copied as a field on fixed
// records, 243 likewise.

// Source of an item.
union ReconstructionSource {
  uint32_t position;        // 240, 243, 244: byte offset in the record data; split text: field number
  const uint8_t* constant;  // 241: the engine's copy of the constant
};
static_assert(sizeof(ReconstructionSource) == 8, "ReconstructionSource is 8 bytes");

struct ReconstructionEntry {
  ReconstructionSource source;  // by kind; 0 for kind 242
  uint32_t length;              // bytes; kind 244 on fixed records (and records without a form): record
                                // length minus position; kind 244 otherwise 0, meaning "to the end"
  uint32_t converted_length;    // kind 243: the converted length (always 0 after the checks)
  uint8_t kind;                 // ReconstructionKind
  uint8_t type;                 // FieldTypeCode of the item (extended kinds 241, 242, 243)
  uint8_t type2;                // second FieldTypeCode (extended kind 243)
  uint8_t _pad0[5];
};
static_assert(sizeof(ReconstructionEntry) == 24, "ReconstructionEntry 64-bit layout");
static_assert(offsetof(ReconstructionEntry, kind) == 16, "ReconstructionEntry: kind at 16");

struct ReconstructionTable {
  uint32_t count;  // items (at least 1 in a built table)
  uint32_t _pad0;
  ReconstructionEntry entries[];  // `count` items, applied in order
};
static_assert(sizeof(ReconstructionTable) == 8, "ReconstructionTable head is 8 bytes");
