// The condition language of include=, omit= and case= as the group
// analysers call it: the condition counter, the compiler and the chaining
// of case= outputs.
#pragma once

#include <cstddef>
#include <cstdint>

#include "commands/dravoex/ex_context.h"

// Operand kinds of the compiler.
enum ConditionKind : int {
  CONDITION_INCLUDE = 1,   // include=: keep the records the expression holds for
  CONDITION_OMIT = 2,      // omit=: drop them
  CONDITION_CASE = 4,      // case=: route them to this output (chained over the outputs)
};

// The upper bound of the number of conditions of the expression at text
// (up to its first blank or its end), or 0 when it is malformed.
uint32_t count_conditions(const char* text);

// Compiles one expression into entries appended to the selection table
// whose word in the attribute record is *table_word (replaced by the longer
// table). bound comes from count_conditions; text_length is the length of
// the group text from the expression on. EX_OK, or EX_FAILED after one
// message (10 for a faulty condition, 6 naming the kind for tokens out of
// order, more conditions than bound, or a table that multiplied out would
// pass the most entries a selection table may hold); the table word then
// keeps its old value.
int kzr8exoprsel(const ExSelectionBlock** table_word, const char* expression, uint32_t bound, int kind,
                 uint8_t altmode, uint8_t cdmode, ExCommandContext* ctx, size_t text_length);

// At the end of an -output group with case=: makes the output's table
// "no earlier case= held and this one holds" and extends *case_chain, the
// negation of every case= condition so far (nullptr before the first).
// EX_OK, or EX_FAILED after the pool has reported that memory ran out or
// after message 6 naming "case" when the chained table would pass the
// most entries a selection table may hold.
int chain_case_output(const ExSelectionBlock** table_word, const ExSelectionBlock** case_chain,
                      ExCommandContext* ctx);
