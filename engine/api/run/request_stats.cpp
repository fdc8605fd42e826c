// The closing statistics of a request that ended normally (kzr5term).
//
// In order:
//   - a sort that wrote runs: records removed by summation (1050) and by
//     suppression (1051); a sort that stayed in memory reported them from
//     its output phase;
//   - a merge or a copy: records per input (1047, not for text records;
//     inputs the caller passes are named "drvomrge(n)" or "input(n)"), the
//     input total (1044) and the records removed by selection (1049),
//     summation (1050) and suppression (1051);
//   - every function: the input count must equal the output count plus the
//     removed records (else message 43 with "kzr5term" and 72); the removed
//     total (1046) when an option removes records;
//   - the outputs: records and blocks per output file (1048, 1060), the
//     records each output group's selection dropped (1049), the check that
//     the files' counts and the drops add up to the output count, and the
//     output total (1045) for a single output file.
// Counts above 32 bits are printed in full: the texts take decimal strings.
#include <cstdint>
#include <cstdio>

#include "common/msg.h"
#include "common/msgnum.h"
#include "engine/api/run/request_end.h"
#include "engine/context/request_codes.h"
#include "engine/context/sort_context.h"

namespace {


// An unsigned 64-bit count as decimal text.
struct Decimal {
  explicit Decimal(uint64_t n) { std::snprintf(text, sizeof text, "%llu", static_cast<unsigned long long>(n)); }
  char text[24];  // at most 20 digits and the terminator
};

void report_count(SortContext* ctx, int msg, int level, uint64_t n) {
  msg_put(ctx, 0, msg, level, Decimal(n).text);
}

void report_named(SortContext* ctx, int msg, int level, const char* name, uint64_t n) {
  msg_put(ctx, 0, msg, level, name, Decimal(n).text);
}

int inconsistent(SortContext* ctx, int line) {
  msg_put(ctx, RC_LOGIC_ERROR, MSG_LOGIC_ERROR, MSGLEVEL_ERROR, "kzr5term", line);
  return -1;
}

void report_inputs(SortContext* ctx) {
  if (ctx->attributes.record_form != RECORD_FORM_TEXT) {
    if (ctx->input_by_caller) {
      const char* prefix = ctx->function == FUNC_MERGE ? "drvomrge" : "input";
      for (uint32_t i = 0; i < ctx->merge_input_count; ++i) {
        std::snprintf(ctx->input_name_text, sizeof ctx->input_name_text, "%s(%u)", prefix, i);
        report_named(ctx, msg_statistics(MSG_INPUT_COUNT_FOR), MSGLEVEL_FILE_STATS, ctx->input_name_text,
                     ctx->input_slots != nullptr ? ctx->input_slots[i] : 0);
      }
    } else {
      uint32_t i = 0;
      uint32_t g = 0;
      for (FileGroup* group = ctx->input_groups; group != nullptr && g < ctx->input_group_count;
           group = group->next, ++g) {
        for (FileControlBlock* file = group->file; file != nullptr; file = file->next, ++i) {
          const char* name = ctx->input_from_stdin ? "stdin" : (file->path != nullptr ? file->path : "");
          report_named(ctx, msg_statistics(MSG_INPUT_COUNT_FOR), MSGLEVEL_FILE_STATS, name,
                       ctx->input_slots != nullptr ? ctx->input_slots[i] : 0);
        }
      }
    }
  } else if (ctx->function == FUNC_MERGE) {
    ctx->input_count = ctx->record_sequence + ctx->dropped_by_select;
  }
  report_count(ctx, msg_statistics(MSG_INPUT_COUNT), MSGLEVEL_SUMMARY, ctx->input_count);
  if (ctx->select_on) report_count(ctx, msg_statistics(MSG_SELECT_DROPS), MSGLEVEL_SUMMARY, ctx->dropped_by_select);
  if (ctx->sum_on) report_count(ctx, msg_statistics(MSG_SUM_DROPS), MSGLEVEL_SUMMARY, ctx->suppressed_by_sum);
  if (ctx->suppress_on) {
    report_count(ctx, msg_statistics(MSG_SUPPRESS_DROPS), MSGLEVEL_SUMMARY, ctx->suppressed_by_suppress);
  }
}

int report_outputs(SortContext* ctx) {
  if (ctx->output_by_caller) {
    report_named(ctx, msg_statistics(MSG_OUTPUT_COUNT_FOR), MSGLEVEL_FILE_STATS,
                 ctx->function == FUNC_SORT ? "drvoget" : "drvomrge", ctx->output_count);
    report_count(ctx, msg_statistics(MSG_OUTPUT_COUNT), MSGLEVEL_SUMMARY, ctx->output_count);
    return 0;
  }
  FileGroup* first = ctx->output_group;
  if (first == nullptr) return 0;
  if (first->next == nullptr && first->file_list != nullptr && first->file_list->next == nullptr) {
    FileControlBlock* file = first->file_list;
    if (first->selection_table != nullptr)
      report_count(ctx, msg_statistics(MSG_SELECT_DROPS), MSGLEVEL_SUMMARY, first->dropped_by_select);
    if (ctx->output_to_stdout || file->state != 0) {
      const char* name = ctx->output_to_stdout ? "stdout" : (file->path != nullptr ? file->path : "");
      report_named(ctx, msg_statistics(MSG_OUTPUT_COUNT_FOR), MSGLEVEL_FILE_STATS, name, file->records_counted);
      msg_put(ctx, 0, msg_statistics(MSG_OUTPUT_BLOCKS), MSGLEVEL_DEBUG, static_cast<int>(file->blocks));
    }
    if (file->records_counted + first->dropped_by_select != ctx->output_count) return inconsistent(ctx, 72);
    report_count(ctx, msg_statistics(MSG_OUTPUT_COUNT), MSGLEVEL_SUMMARY, file->records_counted);
    return 0;
  }
  for (FileGroup* group = first; group != nullptr; group = group->next) {
    if (group->selection_table != nullptr)
      report_count(ctx, msg_statistics(MSG_SELECT_DROPS), MSGLEVEL_SUMMARY, group->dropped_by_select);
    group->file = group->file_list;
    uint64_t records = 0;
    for (FileControlBlock* file = group->file_list; file != nullptr; file = file->next) {
      if (file->state == 0) continue;
      if (file->std_stream == STD_STREAM_OUTPUT) return inconsistent(ctx, 92);
      report_named(ctx, msg_statistics(MSG_OUTPUT_COUNT_FOR), MSGLEVEL_SUMMARY, file->path != nullptr ? file->path : "",
                   file->records_counted);
      msg_put(ctx, 0, msg_statistics(MSG_OUTPUT_BLOCKS), MSGLEVEL_DEBUG, static_cast<int>(file->blocks));
      records += file->records_counted;
    }
    if (records + group->dropped_by_select != ctx->output_count) return inconsistent(ctx, 72);
  }
  return 0;
}

}  // namespace

int report_request_statistics(SortContext* ctx) {
  if (ctx->function == FUNC_SORT && ctx->runs_started == 1) {
    if (ctx->sum_on) report_count(ctx, msg_statistics(MSG_SUM_DROPS), MSGLEVEL_SUMMARY, ctx->suppressed_by_sum);
    if (ctx->suppress_on) {
    report_count(ctx, msg_statistics(MSG_SUPPRESS_DROPS), MSGLEVEL_SUMMARY, ctx->suppressed_by_suppress);
  }
  }
  if (ctx->function == FUNC_MERGE || ctx->function == FUNC_COPY) report_inputs(ctx);

  int result = 0;
  const uint64_t removed = ctx->suppressed_by_suppress + ctx->suppressed_by_sum + ctx->dropped_by_select;
  if (ctx->input_count != ctx->output_count + removed) result = inconsistent(ctx, 72);
  if (ctx->sum_on || ctx->suppress_on || ctx->select_on) {
    report_count(ctx, msg_statistics(MSG_SUPPRESSED_COUNT), MSGLEVEL_SUMMARY, removed);
  }
  if (report_outputs(ctx) != 0) result = -1;
  return result;
}
