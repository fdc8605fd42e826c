// The engine's checked form of selection conditions.
//
// A caller's selection block (classic SelectionCondition records, or the
// extended interface's condition tables) is checked once at set-up and
// turned into a SelectionTable; the selectors then walk it per record and
// trust it. Evaluation starts at entry 0; each entry compares operand 1
// with operand 2 by their ascending key images and takes its true or false
// action: keep and stop, drop and stop, jump forward to a target, or go on
// with the next entry. What the builders guarantee (and the selectors rely
// on): at least one entry; operators 209..214; actions 230..233; every
// jump target lies after its own entry and inside the table; both actions
// of the last entry are keep or drop; constants and collating tables are
// the engine's own copies; a record-number condition carries a nonzero
// number.
//
// Tables live in pool kind 3 until the request ends: the classic one in
// SortContext.selection_table, extended ones also with their FileGroups.
//
// Declarations only: no routine lives here.
#pragma once

#include <cstddef>
#include <cstdint>

#include "dravonix/dvxfield.h"

// The operator, action and operand-kind bytes (SELOP_*, SELACT_*,
// SELKIND_*) are the public ones of dravonix/dvxfield.h.

// Operand 2 of an entry: a field position, the engine's copy of a
// constant, or a record number.
union SelectOperand2 {
  uint32_t position;         // a second field: byte offset in the record data; split text: field number
  const uint8_t* constant;   // a constant: the engine's copy (at least operand2_length bytes)
  uint64_t record_number;    // a record-number condition (1-based)
};
static_assert(sizeof(SelectOperand2) == 8, "SelectOperand2 is 8 bytes");

struct SelectionEntry {
  uint32_t operand1_position;  // byte offset in the record data; split text: the field number
  uint32_t operand1_length;    // bytes ("bit": 1)
  SelectOperand2 operand2;     // by operand2_kind
  uint32_t operand2_length;    // bytes of the second field or constant ("bit" field: 1)
  uint8_t op;                  // SelectOperator
  uint8_t operand1_type;       // FieldTypeCode of operand 1 (0 for a record-number condition)
  uint8_t operand2_kind;       // SelectOperandKind, or the FieldTypeCode of the second field
  uint8_t attributes;          // text options (KeyAttributeBit 0x01..0x10), read by the text encoders
  uint8_t action_true;         // SelectAction when the condition holds
  uint8_t action_false;        // SelectAction when it does not
  uint8_t bit_mask;            // "bit": the mask the record's byte is ANDed with
  uint8_t form;                // CharacterForm of the operands
  uint32_t target_true;        // entry index for SELACT_JUMP when the condition holds
  uint32_t target_false;       // entry index for SELACT_JUMP when it does not
  uint32_t _pad0;
  const uint8_t* collating_table;  // "col": the engine's 256-byte copy; null otherwise
};
static_assert(sizeof(SelectionEntry) == 48, "SelectionEntry 64-bit layout");
static_assert(offsetof(SelectionEntry, op) == 20, "SelectionEntry: byte fields at 20");
static_assert(offsetof(SelectionEntry, collating_table) == 40, "SelectionEntry: collating table last");

struct SelectionTable {
  uint32_t count;            // entries (at least 1 in a built table)
  uint32_t required_length;  // record bytes this table's fixed-position field operands need: the
                             // highest last byte read + 1; 0 when no operand reads a field (split text,
                             // constants only). Each selector checks its own table's value.
  SelectionEntry entries[];  // `count` entries, evaluated from entry 0
};
static_assert(sizeof(SelectionTable) == 8, "SelectionTable head is 8 bytes");

// The record-passing tables of the extended interface
// (SortContext.input_record_ops, SortContext.output_record_ops).
struct ReconstructionTable;
struct SummationTable;
struct PutSideTables {
  SelectionTable* selection;            // records put by the caller, or null
  ReconstructionTable* reconstruction;  // or null
};
struct GetSideTables {
  SelectionTable* selection;            // records got by the caller, or null (built, not applied)
  ReconstructionTable* reconstruction;  // or null
  SummationTable* summation;            // or null
};
