// The group analysis of dravoex (kzr8exanalyze).
//
// 1. The records DRVOFUNC, DRVOPRIM_EX, DRVOREC, DRVOKEY (no key, room for
//    one), DRVOFILE_EX and DRVOOPT_EX, zero-filled in pool kind 4.
// 2. First pass in list order: -sort, -merge, -copy, -input and -output
//    are counted; the -summary items are checked and their summation
//    fields counted (one per '.' of a field= value, at least one; first
//    and last, or a keyword twice, in one group are refused); a -reconst
//    group is checked (message 4); -h, -debug, -record and -option wait for
//    the second pass; any other group word is refused (message 4).
// 3. Two of -sort, -merge and -copy: message 155; a second -sort, -merge,
//    -copy or -input: message 3.
// 4. The input table (one entry when there is an -input group), the output
//    table (one entry per -output group) and the summation table.
// 5. Second pass in list order, stopping at the first failure: each group
//    to its analyser; -debug, -record, -option and -summary only when
//    something follows the group word; a -reconst group is refused here.
// The -option groups stand first and the -record groups next (the groups
// were ordered so), so the code set, the conversion mode and the record
// form are known before anything is converted with them.
//
// Example: "-sort key=1.4asc", "-input reclen=80 file=a", "-output file=b"
// give function 's', one key, one input group and one output.
#include <cstring>

#include "commands/dravoex/ex_messages.h"
#include "commands/dravoex/file_groups.h"
#include "commands/dravoex/group_analysis.h"
#include "commands/dravoex/group_items.h"
#include "commands/dravoex/group_list.h"
#include "commands/dravoex/other_groups.h"
#include "commands/dravoex/summary_items.h"

namespace {

constexpr char kAnalyzer[] = "kzr8exanalyze";

enum GroupKind {
  GROUP_HELP, GROUP_SORT, GROUP_MERGE, GROUP_COPY, GROUP_INPUT, GROUP_OUTPUT, GROUP_DEBUG, GROUP_RECORD,
  GROUP_OPTION, GROUP_SUMMARY, GROUP_RECONST, GROUP_UNKNOWN,
};

struct GroupWord {
  const char* word;   // the group word as typed
  GroupKind kind;     // what the analysis does with it
};
constexpr GroupWord kGroupWords[] = {
    {"-h", GROUP_HELP},         {"-sort", GROUP_SORT},       {"-merge", GROUP_MERGE},   {"-copy", GROUP_COPY},
    {"-input", GROUP_INPUT},    {"-output", GROUP_OUTPUT},   {"-debug", GROUP_DEBUG},   {"-record", GROUP_RECORD},
    {"-option", GROUP_OPTION},  {"-summary", GROUP_SUMMARY}, {"-reconst", GROUP_RECONST},
};

struct GroupCounts {
  uint32_t of_kind[GROUP_UNKNOWN + 1];   // groups per kind
  uint32_t sum_fields;                   // summation fields of every -summary group
};

GroupKind kind_of(const char* text, size_t* word_length) {
  for (const GroupWord& g : kGroupWords) {
    if (group_is(text, g.word)) {
      *word_length = std::strlen(g.word);
      return g.kind;
    }
  }
  *word_length = 0;
  return GROUP_UNKNOWN;
}

// Message 4 naming a group word: the text up to its first blank.
int refuse_group_word(ExCommandContext* ctx, const char* text) {
  const char* end = std::strchr(text, ' ');
  return ex_fail_piece(ctx, MSG_OPTION_INVALID, text, end != nullptr ? end : text + std::strlen(text));
}

int count_summary(ExCommandContext* ctx, const char* text, GroupCounts* counts) {
  int suppress = 0, first = 0, last = 0;
  const char* cursor = text;
  GroupItem item;
  for (int r; (r = next_group_item(ctx, &cursor, kSummaryKeywords, kSummaryGroupName, &item)) != 0;) {
    if (r < 0) return EX_FAILED;
    switch (item.id) {
      case SUM_FIELD: {
        const uint32_t points = count_bytes(item.value, item.end, '.');
        counts->sum_fields += points > 0 ? points : 1;
        break;
      }
      case SUM_SUPPRESS: ++suppress; break;
      case SUM_FIRST: ++first; break;
      case SUM_LAST: ++last; break;
      default: return refuse_item(ctx, item);
    }
  }
  if (first > 1 || last > 1 || (first > 0 && last > 0)) {
    return ex_fail_naming(ctx, MSG_OPTION_DUPLICATE, "first,last(-summary)");
  }
  if (suppress > 1) return ex_fail_naming(ctx, MSG_OPTION_DUPLICATE, "suppress(-summary)");
  return EX_OK;
}

// A -reconst group: every item begins with field= and closes its quotes.
int check_reconst_group(ExCommandContext* ctx, const char* text) {
  static constexpr KeywordSpec kReconstKeywords[] = {{"field=", VALUE_QUOTED, 0}};
  const char* cursor = text;
  GroupItem item;
  for (int r; (r = next_group_item(ctx, &cursor, kReconstKeywords, "-reconst", &item)) != 0;) {
    if (r < 0) return EX_FAILED;
    if (item.id == kUnknownItem || !item.quotes_closed) return ex_fail_naming(ctx, MSG_OPTION_INVALID, "-reconst");
  }
  return EX_OK;
}

int first_pass(ExCommandContext* ctx, const TextList& groups, GroupCounts* counts) {
  for (uint32_t i = 0; i < groups.count; ++i) {
    const char* text = groups.texts[i];
    size_t word = 0;
    const GroupKind kind = kind_of(text, &word);
    counts->of_kind[kind] += 1;
    int status = EX_OK;
    if (kind == GROUP_SUMMARY) status = count_summary(ctx, text + word, counts);
    if (kind == GROUP_RECONST) status = check_reconst_group(ctx, text + word);
    if (kind == GROUP_UNKNOWN) status = refuse_group_word(ctx, text);
    if (status != EX_OK) return EX_FAILED;
  }
  const uint32_t* n = counts->of_kind;
  const int functions = (n[GROUP_SORT] > 0) + (n[GROUP_MERGE] > 0) + (n[GROUP_COPY] > 0);
  if (functions > 1) return ex_fail(ctx, MSG_FUNCTIONS_EXCLUSIVE);
  if (n[GROUP_SORT] > 1) return ex_fail_naming(ctx, MSG_OPTION_DUPLICATE, "-sort");
  if (n[GROUP_MERGE] > 1) return ex_fail_naming(ctx, MSG_OPTION_DUPLICATE, "-merge");
  if (n[GROUP_COPY] > 1) return ex_fail_naming(ctx, MSG_OPTION_DUPLICATE, "-copy");
  if (n[GROUP_INPUT] > 1) return ex_fail_naming(ctx, MSG_OPTION_DUPLICATE, "-input");
  return EX_OK;
}

int allocate_records(ExCommandContext* ctx) {
  ctx->func = static_cast<DRVOFUNC*>(new_block(ctx, sizeof(DRVOFUNC)));
  ctx->prim = static_cast<DRVOPRIM_EX*>(new_block(ctx, sizeof(DRVOPRIM_EX)));
  ctx->rec = static_cast<DRVOREC*>(new_block(ctx, sizeof(DRVOREC)));
  ctx->key = static_cast<DRVOKEY*>(new_block(ctx, sizeof(DRVOKEY) + sizeof(KeyEntry)));
  ctx->file = static_cast<DRVOFILE_EX*>(new_block(ctx, sizeof(DRVOFILE_EX)));
  ctx->opt = static_cast<DRVOOPT_EX*>(new_block(ctx, sizeof(DRVOOPT_EX)));
  const bool all = ctx->func && ctx->prim && ctx->rec && ctx->key && ctx->file && ctx->opt;
  return all ? EX_OK : EX_FAILED;
}

int allocate_tables(ExCommandContext* ctx, const GroupCounts& counts) {
  const uint32_t inputs = counts.of_kind[GROUP_INPUT];
  const uint32_t outputs = counts.of_kind[GROUP_OUTPUT];
  if (inputs > 0) {
    auto* table = static_cast<DVINFILE_TBL*>(new_block(ctx, sizeof(DVINFILE_TBL) + sizeof(DVINFILE_ENTRY) * uint64_t{inputs}));
    if (table == nullptr) return EX_FAILED;
    table->entry_no = inputs;
    ctx->file->input_table = table;
  }
  auto* out = static_cast<DVOUTFILE_TBL*>(new_block(ctx, sizeof(DVOUTFILE_TBL) + sizeof(DVOUTFILE_ENTRY) * uint64_t{outputs}));
  if (out == nullptr) return EX_FAILED;
  out->entry_no = outputs;
  ctx->file->output_table = out;
  if (counts.sum_fields > 0) {
    auto* sums = static_cast<SummationBlock*>(new_block(ctx, sizeof(SummationBlock) + sizeof(SummationField) * uint64_t{counts.sum_fields}));
    if (sums == nullptr) return EX_FAILED;
    sums->count = counts.sum_fields;
    ctx->opt->summation = sums;
  }
  return EX_OK;
}

int second_pass(ExCommandContext* ctx, const TextList& groups) {
  auto* inputs = const_cast<DVINFILE_TBL*>(ctx->file->input_table);
  auto* outputs = const_cast<DVOUTFILE_TBL*>(ctx->file->output_table);
  uint32_t next_input = 0;
  uint32_t next_output = 0;
  const ExSelectionBlock* case_chain = nullptr;
  for (uint32_t i = 0; i < groups.count; ++i) {
    const char* text = groups.texts[i];
    size_t word = 0;
    const GroupKind kind = kind_of(text, &word);
    const char* rest = text + word;
    int status = EX_OK;
    switch (kind) {
      case GROUP_HELP: break;
      case GROUP_SORT:
      case GROUP_MERGE:
      case GROUP_COPY: status = analyse_function_group(ctx, text); break;
      case GROUP_INPUT:
        if (inputs == nullptr || next_input >= inputs->entry_no) return ex_fail_logic(ctx, kAnalyzer, kExLogicNoRoom);
        status = kzr8exanlzinput(&inputs->entries[next_input++], ctx->prim, rest, ctx);
        break;
      case GROUP_OUTPUT:
        if (next_output >= outputs->entry_no) return ex_fail_logic(ctx, kAnalyzer, kExLogicNoRoom);
        status = kzr8exanlzoutput(&outputs->entries[next_output++], ctx->prim, rest, &case_chain, ctx);
        break;
      case GROUP_DEBUG:
        if (has_items(rest)) status = analyse_debug_group(ctx, rest);
        break;
      case GROUP_RECORD:
        if (has_items(rest)) status = analyse_record_group(ctx->prim, rest, ctx);
        break;
      case GROUP_OPTION:
        if (has_items(rest)) status = analyse_option_group(ctx, rest);
        break;
      case GROUP_SUMMARY:
        if (has_items(rest)) status = analyse_summary_group(ctx->opt, rest, ctx);
        break;
      default: status = refuse_group_word(ctx, text); break;
    }
    if (status != EX_OK) return EX_FAILED;
  }
  return EX_OK;
}

}  // namespace

int kzr8exanalyze(ExCommandContext* ctx, const TextList& groups) {
  if (allocate_records(ctx) != EX_OK) return EX_FAILED;
  GroupCounts counts{};
  if (first_pass(ctx, groups, &counts) != EX_OK) return EX_FAILED;
  if (allocate_tables(ctx, counts) != EX_OK) return EX_FAILED;
  return second_pass(ctx, groups);
}
