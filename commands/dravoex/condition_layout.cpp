// The table entries of the condition language: how a term list becomes a
// flat run of comparisons, and how case= outputs are chained.
//
//   lay_out_conditions  appends one entry per condition reference of a term
//                       list (an OR of AND-terms) to a group's table, as a
//                       new table that replaces the old one.
//   chain_case_output   at the end of an -output group with case=: the
//                       output takes a record only when no earlier case=
//                       held; the chain of negated case= conditions grows.
//
// Actions: 230 keep the record, 231 drop it, 232 jump to the entry the
// target names, 233 go on with the next entry. Targets count entries from 0
// over the whole table and always point forward.
//
// Layout of a term list. Inside a term every entry but the last goes on
// when it holds (233) and otherwise jumps to the first entry of the next
// term (232), or drops the record in the last term (231); the last entry of
// a term keeps the record (230) and otherwise jumps to the next term, or
// drops it in the last term. For omit= keep and drop change places, so the
// records the expression holds for are the ones left out. Example, include=
// (c1.or.c2).and.c3, term list c1-c3, c2-c3:
//   0 c1  233 / 232>2      1 c3  230 / 232>2
//   2 c2  233 / 231        3 c3  230 / 231
//
// A second operand of the same kind in the same group adds its terms
// behind the first: the old entries that dropped (include=, case=) or kept
// (omit=) now jump to the new ones, so several include= operands act as one
// OR, and a record is left out when any omit= operand holds for it.
#include <cstring>

#include "commands/dravoex/condition_compile.h"
#include "commands/dravoex/condition_internal.h"
#include "commands/dravoex/ex_messages.h"
#include "commands/dravoex/file_groups.h"
#include "dravonix/dvxfield.h"

namespace {

ExSelectionBlock* new_table(ExCommandContext* ctx, uint32_t count) {
  auto* table = static_cast<ExSelectionBlock*>(
      new_block(ctx, sizeof(ExSelectionBlock) + sizeof(ExSelectionCondition) * uint64_t{count}));
  if (table != nullptr) table->count = count;
  return table;
}

uint8_t keep_drop_swapped(uint8_t action) {
  if (action == SELACT_KEEP) return SELACT_DROP;
  if (action == SELACT_DROP) return SELACT_KEEP;
  return action;
}

void swap_keep_drop(ExSelectionCondition* c) {
  c->action_true = keep_drop_swapped(c->action_true);
  c->action_false = keep_drop_swapped(c->action_false);
}

// The first action (true before false) that is `from` becomes a jump to
// target.
void redirect_first(ExSelectionCondition* c, uint8_t from, uint32_t target) {
  if (c->action_true == from) {
    c->action_true = SELACT_JUMP;
    c->target_true = target;
  } else if (c->action_false == from) {
    c->action_false = SELACT_JUMP;
    c->target_false = target;
  }
}

}  // namespace

int lay_out_conditions(const ExSelectionBlock** table_word, const ExSelectionCondition* conditions,
                       const int32_t* codes, uint32_t references, int kind, ExCommandContext* ctx) {
  const ExSelectionBlock* old = *table_word;
  const uint32_t m = old == nullptr ? 0 : old->count;
  ExSelectionBlock* table = new_table(ctx, m + references);
  if (table == nullptr) return EX_FAILED;
  if (m > 0) std::memcpy(table->conditions, old->conditions, sizeof(ExSelectionCondition) * uint64_t{m});
  for (uint32_t i = 0; i < m; ++i) {
    redirect_first(&table->conditions[i], kind == CONDITION_OMIT ? SELACT_KEEP : SELACT_DROP, m);
  }

  uint32_t e = m;   // the next entry
  size_t c = 0;     // the first code of the current term
  while (codes[c] != TOKEN_END) {
    size_t end = c;
    uint32_t term_references = 0;
    for (; codes[end] != TOKEN_OR && codes[end] != TOKEN_END; ++end) term_references += codes[end] > 0 ? 1 : 0;
    const bool last_term = codes[end] == TOKEN_END;
    const uint32_t next_term = e + term_references;
    for (size_t k = c; k < end; ++k) {
      if (codes[k] <= 0) continue;
      ExSelectionCondition& entry = table->conditions[e];
      entry = conditions[codes[k] - 1];
      const bool last_in_term = e + 1 == next_term;
      entry.action_true = last_in_term ? SELACT_KEEP : SELACT_NEXT;
      if (last_term) {
        entry.action_false = SELACT_DROP;
      } else {
        entry.action_false = SELACT_JUMP;
        entry.target_false = next_term;
      }
      if (kind == CONDITION_OMIT) swap_keep_drop(&entry);
      ++e;
    }
    c = last_term ? end : end + 1;
  }
  *table_word = table;
  return EX_OK;
}

int chain_case_output(const ExSelectionBlock** table_word, const ExSelectionBlock** case_chain,
                      ExCommandContext* ctx) {
  const ExSelectionBlock* own = *table_word;
  if (own == nullptr) return EX_OK;
  const uint32_t a = *case_chain == nullptr ? 0 : (*case_chain)->count;
  const uint32_t u = own->count;
  if (uint64_t{a} + u > kMaxSelectionEntries) return ex_fail_naming(ctx, MSG_SYNTAX, condition_kind_name(CONDITION_CASE));
  ExSelectionBlock* table = new_table(ctx, a + u);
  ExSelectionBlock* chain = new_table(ctx, a + u);
  if (table == nullptr || chain == nullptr) return EX_FAILED;

  // Where the earlier case= outputs would all have passed the record on,
  // this output's own conditions decide.
  if (a > 0) std::memcpy(table->conditions, (*case_chain)->conditions, sizeof(ExSelectionCondition) * uint64_t{a});
  for (uint32_t i = 0; i < a; ++i) redirect_first(&table->conditions[i], SELACT_KEEP, a);
  for (uint32_t i = 0; i < u; ++i) {
    ExSelectionCondition& entry = table->conditions[a + i];
    entry = own->conditions[i];
    if (entry.action_true == SELACT_JUMP) entry.target_true += a;
    if (entry.action_false == SELACT_JUMP) entry.target_false += a;
  }

  // The chain for the next outputs: the same, with this output's own
  // conditions negated.
  std::memcpy(chain->conditions, table->conditions, sizeof(ExSelectionCondition) * uint64_t{a + u});
  for (uint32_t i = a; i < a + u; ++i) swap_keep_drop(&chain->conditions[i]);

  *table_word = table;
  *case_chain = chain;
  return EX_OK;
}
