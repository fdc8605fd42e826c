// Summation fields (parse_summation_defs), read from the operand of -g.
//
// One field is: position digits, '.', length digits (at least one), a
// three-letter type of the summation type table, then the summation
// letters i u z b d (commands/shared/summation_letters.h) up to the end, a
// blank, a comma or a digit (a tab is no separator here and fails). Commas,
// blanks and tabs separate fields. uc2 becomes the big-endian type 214 under the BIG_ENDIAN byte
// order.
//
// Example: "1.5zdliz" gives {1, 5, 162, sign 161, fill 177}; "1.5zdlbz"
// fails (b and z).
#include "commands/dravo/summation_defs.h"

#include "commands/dravo/command_codes.h"
#include "commands/dravo/command_lists.h"
#include "commands/dravo/command_messages.h"
#include "commands/dravo/name_tables.h"
#include "commands/dravo/option_operands.h"
#include "commands/dravo/option_table.h"
#include "commands/shared/summation_letters.h"

namespace {

// Reads one field at *p into field and moves *p behind its letters.
bool read_sum_field(const CommandContext* ctx, const char** p, SummationField* field) {
  const NameTable& types = ctx->names->summation_types;
  const char* q = *p;
  if (!read_position_length(&q, &field->position, &field->length)) return false;

  int type = name_code(types, q);
  if (type < 0) return false;
  if (type == FT_UC2 && ctx->ucs2_byte_order == UCS2_ORDER_BIG_ENDIAN) type = FT_UC2_BE;
  field->type = static_cast<uint8_t>(type);
  q += types.width;

  if (!read_summation_letters(&q, kSummationLettersDravo, field)) return false;
  *p = q;
  return true;
}

}  // namespace

int parse_summation_defs(CommandContext* ctx, const char* text) {
  ctx->summation_given = 1;
  ctx->prim->optionfunc |= DRVO_OPT_SUMMATION;
  const char* p = text;
  while (*p != '\0') {
    auto* field = static_cast<SummationField*>(list_next_slot(ctx, LIST_SUM_FIELDS));
    if (field == nullptr) return STEP_FATAL;
    if (!read_sum_field(ctx, &p, field)) {
      msg_put(ctx, 0, MSG_SUMMATION_FIELD, kCommandMessageLevel,
              static_cast<int>(list_count(ctx, LIST_SUM_FIELDS)));
      return STEP_ERROR;
    }
    list_commit(ctx, LIST_SUM_FIELDS);
    while (*p == ',' || is_blank_or_tab(*p)) ++p;
  }
  return STEP_OK;
}

int option_summation(CommandContext* ctx, const OptionSpec&, const OptionUse& use) {
  return parse_summation_defs(ctx, use.operand);
}
