// Selection conditions of -p (parse_selection_defs): which input records
// are kept.
//
// The sel-defs of one -p use must all hold (AND); a record is kept when all
// sel-defs of at least one -p use hold (OR over the uses). The conditions
// go, in order, into the SelectionBlock of DRVOOPT, linked as a jump table:
//   every condition      true: 0xE9 next condition; false: 0xE7 drop
//   last of its use      true: 0xE6 keep
//   when a new use       every earlier condition whose false action is
//   begins               0xE7 jumps instead (0xE8) to the new use's first
//                        condition
// So "-p A,B -p C" yields A (E9; E8 to 2), B (E6; E8 to 2), C (E6; E7).
//
// A sel-def, without blanks: position.length type, option letters
// (b d i j n m N: option bits 0x01..0x40; w: wide characters, second
// option bit 0x02), an operator .eq. .ne. .gt. .ge. .lt. .le. (0xD1..0xD6)
// and the second operand:
//   8.4asc     a field (no option letters)
//   'text'     a character constant (1 to 256 characters)
//   x0D0A      a hexadecimal constant (the digit run)
//   d-12       a decimal constant, ended by the end, a comma or a blank
// The constant takes the first field's type (second-operand byte 0xF1) and
// is built under kRulesDravoSelection of the shared constant encoders. uc2
// is type 214 under the BIG_ENDIAN byte order, for either field.
//
// A fault is message 10 with the number of conditions parsed before it over
// all -p uses; a use without an operand is message 5 "-p". The collating
// table of col conditions is added by the option checks (rule 10).
#include "commands/dravo/command_codes.h"
#include "commands/dravo/command_lists.h"
#include "commands/dravo/command_messages.h"
#include "commands/dravo/late_parsers.h"
#include "commands/dravo/name_tables.h"
#include "commands/dravo/option_operands.h"
#include "commands/dravo/option_table.h"
#include "dravonix/dvxfield.h"

namespace {

constexpr size_t kCharacterBlock = 260;       // block of a character constant: 256 bytes and a NUL

size_t round_up4(size_t n) { return (n + 3) & ~size_t{3}; }

SelectionBlock* selection_block(CommandContext* ctx) {
  return static_cast<SelectionBlock*>(ctx->lists[LIST_SELECTIONS].block);
}

// position.length type at *p; the type as stored (uc2 under BIG_ENDIAN is
// 214).
bool read_field(const CommandContext* ctx, const char** p, uint32_t* position, uint32_t* length,
                uint8_t* type) {
  const NameTable& types = ctx->names->selection_types;
  const char* q = *p;
  if (!read_position_length(&q, position, length)) return false;
  int code = name_code(types, q);
  if (code < 0) return false;
  if (code == FT_UC2 && ctx->ucs2_byte_order == UCS2_ORDER_BIG_ENDIAN) code = FT_UC2_BE;
  *type = static_cast<uint8_t>(code);
  *p = q + types.width;
  return true;
}

// Option letters up to the operator's dot.
bool read_options(const CommandContext* ctx, const char** p, SelectionCondition* c) {
  const char* q = *p;
  for (; *q != '.'; ++q) {
    const int bit = name_code(ctx->names->key_option_letters, q);
    const int wide = name_code(ctx->names->wide_letter, q);
    if (bit >= 0) {
      c->attributes = static_cast<uint8_t>(c->attributes | bit);
    } else if (wide >= 0) {
      c->char_form = static_cast<uint8_t>(c->char_form | wide);
    } else {
      return false;   // also the end of the text
    }
  }
  *p = q;
  return true;
}

// A constant at *p for a condition whose first field has c->operand1_type.
// STEP_OK, STEP_ERROR (not reported) or STEP_FATAL.
int read_constant(CommandContext* ctx, const char** p, SelectionCondition* c) {
  const char* q = *p;
  ConstantSource src{};
  src.type = c->operand1_type;
  uint8_t text[kConstantMaxBytes];
  if (*q == '\'') {
    uint32_t size = 0;
    const int used = scan_quoted_text(q, '\0', kConstantMaxBytes, text, &size);
    if (used < 0) return STEP_ERROR;
    src.form = CONST_CHARACTER;
    src.bytes = text;
    src.size = size;
    q += used;
  } else if (*q == 'x') {
    ++q;
    src.form = CONST_HEX;
    src.bytes = reinterpret_cast<const uint8_t*>(q);
    src.size = count_hex_digits(q);
    q += src.size;
  } else if (*q == 'd') {
    ++q;
    const size_t used = scan_decimal(q, &src.decimal);
    if (used == 0) return STEP_ERROR;
    q += used;
    if (*q != '\0' && *q != ',' && *q != ' ') return STEP_ERROR;
    src.form = CONST_DECIMAL;
  } else {
    return STEP_ERROR;
  }

  ConstantBytes bytes;
  if (constant_build(kRulesDravoSelection, src, late_constant_env(ctx), &bytes) != CONST_OK) {
    return STEP_ERROR;
  }
  const size_t room = src.form == CONST_CHARACTER ? kCharacterBlock : round_up4(bytes.size);
  uint8_t* block = keep_constant(ctx, bytes, room);
  if (block == nullptr) return STEP_FATAL;
  c->operand2_kind = SELKIND_CONSTANT;
  c->operand2.constant = block;
  c->operand2_length = bytes.size;
  *p = q;
  return STEP_OK;
}

// One sel-def at *p into c. STEP_OK, STEP_ERROR (not reported) or
// STEP_FATAL.
int read_condition(CommandContext* ctx, const char** p, SelectionCondition* c) {
  const char* q = *p;
  if (!is_digit(*q)) return STEP_ERROR;
  if (!read_field(ctx, &q, &c->operand1_position, &c->operand1_length, &c->operand1_type)) {
    return STEP_ERROR;
  }
  if (!read_options(ctx, &q, c)) return STEP_ERROR;

  const int op = name_code(ctx->names->operators, q);
  if (op < 0) return STEP_ERROR;
  c->op = static_cast<uint8_t>(op);
  q += ctx->names->operators.width;

  if (is_digit(*q)) {
    uint32_t position = 0;
    if (!read_field(ctx, &q, &position, &c->operand2_length, &c->operand2_kind)) return STEP_ERROR;
    c->operand2.position = position;
  } else {
    int status = read_constant(ctx, &q, c);
    if (status != STEP_OK) return status;
  }
  c->action_true = SELACT_NEXT;
  c->action_false = SELACT_DROP;
  *p = q;
  return STEP_OK;
}

// The sel-defs of one -p use.
int parse_one_use(CommandContext* ctx, const OptionUse& use, void*) {
  const char* p = late_operand(use);
  if (p == nullptr) return option_error(ctx, MSG_VALUE_INVALID, "-p");

  // Earlier uses fall through to this one instead of dropping the record.
  const uint32_t first = list_count(ctx, LIST_SELECTIONS);
  SelectionBlock* block = selection_block(ctx);
  for (uint32_t i = 0; i < first; ++i) {
    SelectionCondition& earlier = block->conditions[i];
    if (earlier.action_false != SELACT_DROP) continue;
    earlier.action_false = SELACT_JUMP;
    earlier.target_false = first;
  }

  bool parsed_any = false;
  while (*p != '\0') {
    auto* c = static_cast<SelectionCondition*>(list_next_slot(ctx, LIST_SELECTIONS));
    if (c == nullptr) return STEP_FATAL;
    int status = read_condition(ctx, &p, c);
    if (status == STEP_FATAL) return status;
    if (status != STEP_OK) {
      msg_put(ctx, 0, MSG_SELECTION_FIELD, kCommandMessageLevel,
              static_cast<int>(list_count(ctx, LIST_SELECTIONS)));
      return STEP_ERROR;
    }
    list_commit(ctx, LIST_SELECTIONS);
    parsed_any = true;
    p = skip_separators(p);
  }
  // The list may have moved while it grew: the last condition is the last
  // counted entry of the current block.
  if (parsed_any) {
    selection_block(ctx)->conditions[list_count(ctx, LIST_SELECTIONS) - 1].action_true = SELACT_KEEP;
  }
  return STEP_OK;
}

}  // namespace

int parse_selection_defs(CommandContext* ctx, const CommandLine& line) {
  ctx->prim->optionfunc |= DRVO_OPT_SELECTION;
  return for_each_option_use(ctx, line, 'p', parse_one_use, nullptr);
}
