// What the pieces of the condition compiler hand each other: the codes of
// the token and term lists, the working conditions, the Polish conversion
// with its term expansion, and the layout of table entries.
//
//   condition_read.cpp    kzr8exoprsel: reads the expression into working
//                         conditions and tokens, checks the token order
//   condition_polish.cpp  kzr8expoland: brackets out, an OR of AND-terms in
//   condition_layout.cpp  lay_out_conditions: one table entry per condition
//                         reference, with actions and jumps;
//                         chain_case_output
//   condition_count.cpp   count_conditions
#pragma once

#include <cstdint>
#include <vector>

#include "commands/dravoex/ex_context.h"

// Token and term codes: a condition number n (1 or more) stands for the
// n-th condition of the expression; 0 ends a list.
enum ConditionToken : int32_t {
  TOKEN_END = 0,
  TOKEN_AND = -1,     // ".and.", or a run of blank markers with at most one comma
  TOKEN_OR = -2,      // ".or."
  TOKEN_OPEN = -3,    // "("
  TOKEN_CLOSE = -4,   // ")"
};

// The most entries one selection table may hold. An expression is
// multiplied out into an OR of AND-terms, and every bracketed OR group
// joined by AND multiplies the number of terms, so a short expression can
// ask for more entries than any memory holds; a table that would grow past
// this is refused (message 6) before anything of it is built. 65536
// entries are 3.5 MiB of table and far more comparisons per record than a
// useful condition needs.
constexpr uint32_t kMaxSelectionEntries = 65536;

// An OR of AND-terms: condition numbers, TOKEN_AND inside a term,
// TOKEN_OR between terms, ending with TOKEN_END. A condition may appear in
// several terms; every appearance becomes one table entry.
struct TermList {
  std::vector<int32_t> codes;   // the codes, TOKEN_END last
  uint32_t references;          // condition numbers in codes (the entries it lays out)
};

// Why kzr8expoland gave no term list.
enum PolishStatus {
  POLISH_OK = 0,          // *terms holds the term list
  POLISH_TOO_LARGE = 1,   // multiplied out it would hold more than the allowed references
};

// Converts a checked token list (brackets allowed) to reverse Polish
// notation and multiplies it out. max_references is what the table still
// has room for; an expansion that would pass it stops as early as that is
// certain and gives POLISH_TOO_LARGE, having reported nothing. The working
// lists are the standard library's, sized by that limit, so no pool is
// involved.
PolishStatus kzr8expoland(const int32_t* tokens, uint32_t conditions, uint32_t max_references, TermList* terms);

// Appends one entry per condition reference of the term list (codes,
// TOKEN_END last; `references` of them) to the table at *table_word, as a
// new table of pool kind 4 that replaces it. conditions holds the working
// entries, condition n at index n - 1. kind is CONDITION_INCLUDE,
// CONDITION_OMIT or CONDITION_CASE. EX_OK, or EX_FAILED after the pool has
// reported (the table word is then unchanged). The caller has checked the
// new table's size against kMaxSelectionEntries.
int lay_out_conditions(const ExSelectionBlock** table_word, const ExSelectionCondition* conditions,
                       const int32_t* codes, uint32_t references, int kind, ExCommandContext* ctx);

// The keyword of an operand kind as message 6 names it: "include", "omit"
// or "case"; nullptr for another kind.
const char* condition_kind_name(int kind);
