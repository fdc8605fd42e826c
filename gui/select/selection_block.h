// The engine's selection block built from a joined selection text
// (selection_text.h), and the block a run hands to the engine.
//
//   parse_selection_condition   one condition text into a SelectionCondition
//                               and its constant's bytes: position "."
//                               length type [options b d j i n w, asc only]
//                               "." operator "." operand, read with bounds;
//                               the constant built by the shared encoders
//                               under the front end's rules
//   build_selection_block       the joined text into an EngineBlock: one
//                               SelectionCondition per condition (entries)
//                               and the constants in condition order
//                               (values), with the actions of the mode
//   selection_block_image       the EngineBlock as the engine reads it: the
//                               SelectionBlock, its conditions and the
//                               constants (each followed by a NUL) behind
//                               them, each constant condition pointing at
//                               its bytes; the vector owns the memory
//
// Conditions: option letters are b 0x01, d 0x02, j 0x08, i 0x04, n 0x10 (the
// bit the engine accepts for arithmetic comparison) and w (character form
// 2); a text with both n and w is refused. Actions: a condition inside an
// AND-group goes on (0xE9) when true and drops the record (0xE7) when
// false; the last of a group keeps the record (0xE6) when true and goes on
// when false; in expression mode a false condition of a group jumps (0xE8)
// to the first condition of the next group; the last condition keeps or
// drops.
//
// Messages (0 when built): 455 position, 456 length, 452 a constant the type
// does not take or an empty character value, 459 a decimal or hexadecimal
// value that does not fit (a minus for ufb, a sign without digits, an odd
// number of hexadecimal digits), 1057 an unknown comparing-field type
// (severity 5), kSelectionMalformed for a text no dialog writes (a missing
// type, options out of order, an unclosed quote, a missing operator,
// characters behind the operand, empty pieces).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dravonix/drvo.h"
#include "dravonix/dvxfield.h"
#include "gui/select/selection_text.h"
#include "gui/workarea/work_area.h"

// The engine's action and operand-kind bytes (dravonix/dvxfield.h).
constexpr uint8_t kActionKeep = SELACT_KEEP;
constexpr uint8_t kActionDrop = SELACT_DROP;
constexpr uint8_t kActionJump = SELACT_JUMP;
constexpr uint8_t kActionNext = SELACT_NEXT;
constexpr uint8_t kOperandConstant = SELKIND_CONSTANT;

int parse_selection_condition(const std::string& text, SelectionCondition* condition,
                              std::vector<uint8_t>* constant);

int build_selection_block(const std::string& joined, SelectionJoinMode mode, EngineBlock* block);

// The conditions of a built block, for reading (copies of the entries).
std::vector<SelectionCondition> selection_conditions(const EngineBlock& block);

std::vector<uint64_t> selection_block_image(const EngineBlock& block);
