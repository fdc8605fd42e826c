// The selection of a procedure-definition file (build_procdef_selection,
// part of pass 5): the keys Select and SelectCond into the SelectionBlock of
// DRVOOPT, as a jump table the engine walks from the first condition.
//
// SelectCond OR or AND (any case) joins all conditions one way; any other
// value is an expression over C1, C2, ... (procdef_select_text.cpp). An
// empty SelectCond, with conditions in Select, is refused: it names no
// combination (the front end refuses it too). The combined text is an OR of
// AND-terms, "A,B C": each condition gets the true action 0xE9 (go on) and
// the false action 0xE7 (drop), the last of a term 0xE6 (keep), and when a
// further term starts, every earlier 0xE7 becomes 0xE8, a jump to it:
//
//   A,B C     A (E9; E8 -> 2)   B (E6; E8 -> 2)   C (E6; E7)
//
// One condition: position.length type [options] . operator . operand
//   type      asc bit fbi ufb pdl zdl als ats alo ato
//   options   b d i j n (option bits 0x01 0x02 0x04 0x08 0x10), w l
//             (character form 0x02, 0x01); n asks for arithmetic comparison,
//             bit 0x10, as on the command line
//   operator  eq ne gt ge lt le
//   operand   a field position.length type, or a constant: 'text' and
//             x hex (asc fields only), d[+|-]digits (not for asc fields, not
//             for text records), converted by the shared constant builder
//             under the rules of this file
// Constants follow the front end's rules for these files: up to 256
// characters, ufb up to 4294967295, a negative bit value as its bitwise
// complement (d-5 is FA, d-255 is 00), so a stored selection keeps the same
// records in both programs. With a record length (RecordLength), every
// field must lie within it; a bit field's second number is its mask, so
// only its position is checked.
// Refused parts give the invalid-value notice (it names the key read last,
// SelectCond, and shows the Select value); an operand that begins with any
// other character, a decimal of too many digits for als/ats, a bit value
// out of range, and text behind the last counted condition fail without
// one.
#include <cstring>

#include "commands/dravo/command_lists.h"
#include "commands/dravo/command_codes.h"
#include "commands/dravo/procdef_state.h"
#include "common/constant_encode.h"
#include "common/field_types.h"

namespace {

constexpr uint32_t kAnyDigits = 0xFFFFFFFF;
constexpr uint32_t kMostCharacters = 256;
constexpr size_t kCharacterBlock = kMostCharacters + 1;   // a character constant and its NUL

constexpr uint8_t kTypes[] = {FT_ASC, FT_BIT, FT_FBI, FT_UFB, FT_PDL, FT_ZDL, FT_ALS, FT_ATS, FT_ALO, FT_ATO};

struct Name {
  const char* name;
  uint8_t code;
};
constexpr Name kOperators[] = {
    {"eq", SELOP_EQ}, {"ne", SELOP_NE}, {"gt", SELOP_GT}, {"ge", SELOP_GE}, {"lt", SELOP_LT}, {"le", SELOP_LE},
};

struct Letter {
  char letter;
  uint8_t attributes;   // SelectionCondition.attributes bits
  uint8_t char_form;    // SelectionCondition.char_form bits
};
constexpr Letter kLetters[] = {
    {'b', KEYATTR_SKIP_BLANKS, 0}, {'d', KEYATTR_DICTIONARY, 0}, {'i', KEYATTR_NO_CONTROLS, 0},
    {'j', KEYATTR_FOLD_CASE, 0},   {'n', KEYATTR_ARITHMETIC, 0}, {'w', 0, CHARFORM_CHARS},
    {'l', 0, CHARFORM_COLLATE},
};

// How one condition ended.
enum Parse { PARSED, INVALID, FAILED };

const Name* find_operator(const char* text) {
  for (const Name& n : kOperators) {
    if (std::strncmp(text, n.name, 2) == 0) return &n;
  }
  return nullptr;
}

struct ConditionParser {
  ProcdefReader* r;
  uint32_t bound;   // the record length; 0: no bound

  // position.length type at *p (the first or the second field).
  Parse field(const char** p, uint32_t* position, uint32_t* length, uint8_t* type) const {
    const char* q = *p;
    if (!procdef_digits(&q, kAnyDigits, position) || *q++ != '.') return INVALID;
    if (*q < '1' || *q > '9' || !procdef_digits(&q, kAnyDigits, length)) return INVALID;
    const FieldType* name = field_type_in(kTypes, q);
    if (name == nullptr) return INVALID;
    // A bit field is the one byte at its position; its second number is
    // the mask, which the record length does not bound.
    const bool bit = name->code == FT_BIT;
    if (bound != 0 &&
        (*position >= bound || (!bit && (*length > bound || uint64_t{*position} + *length > bound)))) {
      return INVALID;
    }
    *type = name->code;
    *p = q + 3;
    return PARSED;
  }

  // A constant into the work area: the built bytes, for a character
  // constant in a 257-byte block that ends in NUL.
  Parse keep(const ConstantBytes& built, bool character, SelectionCondition* c) const {
    auto* block = static_cast<uint8_t*>(procdef_alloc(r, character ? kCharacterBlock : built.size));
    if (block == nullptr) return FAILED;
    std::memcpy(block, built.bytes, built.size);
    c->operand2.constant = block;
    c->operand2_length = built.size;
    c->operand2_kind = SELKIND_CONSTANT;
    return PARSED;
  }

  Parse constant(const char** p, SelectionCondition* c) const {
    const DRVOPRIM* prim = r->ctx->prim;
    ConstantEnv env{};
    env.cdmode = prim->cdmode;
    env.altmode = prim->altmode;
    env.text_records = prim->fieldmode == kFieldModeSplit || prim->fieldmode == kFieldModeFixed;
    ConstantSource src{};
    src.type = c->operand1_type;
    ConstantBytes built{};
    const char* q = *p;

    if (*q == '\'') {
      uint8_t chars[kMostCharacters];
      const int used = scan_quoted_text(q, '\0', kMostCharacters, chars, &src.size);
      if (used < 0) return INVALID;
      src.form = CONST_CHARACTER;
      src.bytes = chars;
      if (constant_build(kRulesProcdefSelection, src, env, &built) != CONST_OK) return INVALID;
      *p = q + used;
      return keep(built, true, c);
    }
    if (*q == 'x' || *q == 'X') {
      src.form = CONST_HEX;
      src.bytes = reinterpret_cast<const uint8_t*>(q + 1);
      src.size = count_hex_digits(q + 1);
      if (constant_build(kRulesProcdefSelection, src, env, &built) != CONST_OK) return INVALID;
      *p = q + 1 + src.size;
      return keep(built, false, c);
    }
    if (*q == 'd' || *q == 'D') {
      if (r->text_input || c->operand1_type == FT_ASC) return INVALID;
      const size_t used = scan_decimal(q + 1, &src.decimal);
      const char end = q[1 + used];
      if (used == 0 || (end != '\0' && end != ',' && end != ' ')) return INVALID;
      src.form = CONST_DECIMAL;
      const ConstantStatus status = constant_build(kRulesProcdefSelection, src, env, &built);
      if (status != CONST_OK) {
        const bool separate = src.type == FT_ALS || src.type == FT_ATS;
        if ((separate && status == CONST_TOO_LONG) || (src.type == FT_BIT && status == CONST_RANGE)) {
          return FAILED;
        }
        return INVALID;
      }
      *p = q + 1 + used;
      return keep(built, false, c);
    }
    return FAILED;
  }

  // One condition at *p into c.
  Parse condition(const char** p, SelectionCondition* c) const {
    const char* q = *p;
    Parse status = field(&q, &c->operand1_position, &c->operand1_length, &c->operand1_type);
    if (status != PARSED) return status;
    for (; *q != '.'; ++q) {
      const Letter* letter = nullptr;
      for (const Letter& l : kLetters) {
        if (l.letter == *q) letter = &l;
      }
      if (letter == nullptr) return INVALID;   // also the end of the text
      c->attributes |= letter->attributes;
      c->char_form |= letter->char_form;
    }
    ++q;
    const Name* op = find_operator(q);
    if (op == nullptr) return INVALID;
    c->op = op->code;
    q += 2;
    if (*q != '\0') ++q;   // the point behind the operator, not checked

    if (*q >= '0' && *q <= '9') {
      uint32_t position = 0;
      status = field(&q, &position, &c->operand2_length, &c->operand2_kind);
      c->operand2.position = position;
    } else {
      status = constant(&q, c);
    }
    *p = q;
    return status;
  }
};

int fail(ProcdefReader* r, Parse status) {
  return status == INVALID ? procdef_invalid(r) : kPassFailed;
}

}  // namespace

int build_procdef_selection(ProcdefReader* r, const char* select, const char* select_cond) {
  CommandContext* ctx = r->ctx;
  const char* text = nullptr;
  if (same_text_any_case(select_cond, "OR")) {
    text = join_selection_items(r, select, ' ');
  } else if (same_text_any_case(select_cond, "AND")) {
    text = join_selection_items(r, select, ',');
  } else {
    const uint32_t count = count_selection_items(select);
    if (count == 0) {
      ctx->prim->optionfunc &= static_cast<uint8_t>(~DRVO_OPT_SELECTION);
      return kPassOk;
    }
    if (select_cond[0] == '\0') return procdef_invalid(r);
    text = expand_selection_expression(r, count, select, select_cond);
  }
  if (text == nullptr) return kPassFailed;

  const char* p = text;
  while (*p == ',' || *p == ' ') ++p;
  if (*p == '\0') {
    ctx->prim->optionfunc &= static_cast<uint8_t>(~DRVO_OPT_SELECTION);
    return kPassOk;
  }
  const uint32_t count = count_selection_items(p);
  if (list_replace(ctx, LIST_SELECTIONS, count) != 0) return kPassFailed;
  SelectionCondition* conditions = static_cast<SelectionBlock*>(ctx->lists[LIST_SELECTIONS].block)->conditions;
  const ConditionParser parser{r, ctx->prim->reclen};

  uint32_t parsed = 0;
  for (;;) {
    // A new AND-term: earlier terms that fail fall through to it.
    for (uint32_t i = 0; i < parsed; ++i) {
      if (conditions[i].action_false != SELACT_DROP) continue;
      conditions[i].action_false = SELACT_JUMP;
      conditions[i].target_false = parsed;
    }
    for (;;) {
      auto* c = static_cast<SelectionCondition*>(list_next_slot(ctx, LIST_SELECTIONS));
      if (c == nullptr) return kPassFailed;
      const Parse status = parser.condition(&p, c);
      if (status != PARSED) return fail(r, status);
      c->action_true = SELACT_NEXT;
      c->action_false = SELACT_DROP;
      list_commit(ctx, LIST_SELECTIONS);
      ++parsed;
      while (*p == ',') ++p;
      if (*p == ' ' || *p == '\0' || parsed == count) break;
    }
    conditions[parsed - 1].action_true = SELACT_KEEP;
    while (*p == ' ') ++p;
    if (*p == '\0') return kPassOk;
    if (parsed == count) return kPassFailed;
  }
}
