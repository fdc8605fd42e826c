// The -summary and -debug groups (part of kzr8exanlzfunc).
//
//   analyse_summary_group  field= adds summation fields to the one table
//                          of DRVOOPT (kzr8exoprsum; the table was sized by
//                          the first pass over every -summary group);
//                          suppress sets optfunc B2h; first and last set
//                          outrecpos A1h / A2h, a later one replacing an
//                          earlier one across groups.
//   analyse_debug_group    exactly "tmpkeep": debuginfo 01h, the work files
//                          stay.
#include <cstring>

#include "commands/dravoex/ex_messages.h"
#include "commands/dravoex/group_items.h"
#include "commands/dravoex/operand_converters.h"
#include "commands/dravoex/other_groups.h"
#include "commands/dravoex/summary_items.h"
#include "dravonix/drvo.h"

namespace {

constexpr uint8_t kKeepWorkFiles = 0x01;

}  // namespace

int analyse_summary_group(DRVOOPT_EX* opt, const char* text, ExCommandContext* ctx) {
  const char* cursor = text;
  GroupItem item;
  for (int r; (r = next_group_item(ctx, &cursor, kSummaryKeywords, kSummaryGroupName, &item)) != 0;) {
    if (r < 0) return EX_FAILED;
    switch (item.id) {
      case SUM_FIELD:
        if (item.value == item.end) return refuse_item(ctx, item);
        if (kzr8exoprsum(const_cast<SummationBlock*>(opt->summation), item.value, ctx) != EX_OK) return EX_FAILED;
        break;
      case SUM_SUPPRESS: opt->optfunc |= DRVO_EX_SUPPRESS; break;
      case SUM_FIRST: opt->outrecpos = DRVO_EX_KEEP_FIRST; break;
      case SUM_LAST: opt->outrecpos = DRVO_EX_KEEP_LAST; break;
      default: return refuse_item(ctx, item);
    }
  }
  return EX_OK;
}

int analyse_debug_group(ExCommandContext* ctx, const char* text) {
  const char* p = text;
  while (*p == ' ' || *p == kBlankMarker) ++p;
  if (std::strcmp(p, "tmpkeep") != 0) return ex_fail_naming(ctx, MSG_OPTION_INVALID, "-debug");
  ctx->prim->debuginfo |= kKeepWorkFiles;
  return EX_OK;
}
