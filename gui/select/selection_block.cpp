// The engine's selection block (selection_block.h): one condition text
// parsed into a SelectionCondition with its constant (built by the shared
// constant encoders under the front end's rules), the conditions of a
// selection joined into the engine's jump table, and the block laid out as
// the engine reads it. The storage loader and the dialog's OK both build
// through here, so their blocks run alike.
#include "gui/select/selection_block.h"

#include <cstring>

#include "common/constant_encode.h"
#include "common/number_text.h"
#include "gui/select/selection_names.h"
#include "gui/text/message_ids.h"

namespace {

// Folds the encoder's status into the two value messages: a type the constant does not fit and an
// empty constant give the code message, any other failure gives the value message, and 0 means
// built.
int constant_message(ConstantStatus status) {
  switch (status) {
    case CONST_OK: return 0;
    case CONST_BAD_TYPE:
    case CONST_EMPTY: return kMsgValueCodeError;
    default: return kMsgValueError;
  }
}

// Builds the constant of the condition from the source; its bytes go to
// *constant.
int build_constant(ConstantSource* src, uint8_t type, std::vector<uint8_t>* constant) {
  src->type = type;
  ConstantEnv env{};
  env.cdmode = CODESET_ASCII;
  ConstantBytes built{};
  const int message = constant_message(constant_build(kRulesGuiSelection, *src, env, &built));
  if (message != 0) return message;
  // built is local, so its bytes are copied out here. After a failed build the function has
  // already returned, leaving *constant as it was.
  constant->assign(built.bytes, built.bytes + built.size);
  return 0;
}

// The operand after "eq." and the like: a constant or a comparing field.
int parse_operand(const char* q, SelectionCondition* c, std::vector<uint8_t>* constant) {
  // The first character picks the form: a quote or x needs an asc compared field, d needs a type
  // other than asc, and a digit starts a comparing field.
  const bool asc = c->operand1_type == FT_ASC;
  ConstantSource src{};
  if (*q == '\'') {
    if (!asc) return kMsgValueCodeError;
    std::vector<uint8_t> chars;
    ++q;
    // A doubled quote stands for one, so 'a''b' gives the three characters a, ' and b. A single
    // quote ends the loop with q still on it, and the check below wants the text to end right
    // behind it.
    for (;; ++q) {
      if (*q == '\0') return kSelectionMalformed;
      if (*q == '\'') {
        if (q[1] != '\'') break;
        ++q;
      }
      chars.push_back(static_cast<uint8_t>(*q));
    }
    if (q[1] != '\0') return kSelectionMalformed;
    if (chars.empty()) return kMsgValueCodeError;
    src.form = CONST_CHARACTER;
    src.bytes = chars.data();
    src.size = static_cast<uint32_t>(chars.size());
    return build_constant(&src, c->operand1_type, constant);
  }
  if (*q == 'x') {
    if (!asc) return kMsgValueCodeError;
    ++q;
    src.form = CONST_HEX;
    src.bytes = reinterpret_cast<const uint8_t*>(q);
    src.size = count_hex_digits(q);
    if (q[src.size] != '\0') return kMsgValueError;
    return build_constant(&src, c->operand1_type, constant);
  }
  if (*q == 'd') {
    if (asc) return kMsgValueCodeError;
    // The number must reach the end of the text: in "d12" the scan uses 2 characters, so q[3] has
    // to be the NUL.
    const size_t used = scan_decimal(q + 1, &src.decimal);
    if (used == 0 || q[1 + used] != '\0') return kMsgValueError;
    src.form = CONST_DECIMAL;
    return build_constant(&src, c->operand1_type, constant);
  }
  if (*q < '0' || *q > '9') return kSelectionMalformed;

  // A comparing field: position "." length type, nothing after it.
  uint32_t position = 0, length = 0;
  if (!read_digits(&q, UINT32_MAX, &position)) return kMsgFieldPositionError;
  if (*q++ != '.') return kSelectionMalformed;
  if (!read_digits(&q, UINT32_MAX, &length) || length == 0) return kMsgFieldLengthError;
  const FieldType* type = find_selection_type(q);
  if (type == nullptr) return kMsgGuiLogicalError;
  if (q[3] != '\0') return kSelectionMalformed;
  // Stored after the last check. The nonzero kind is what tells parse_selection_condition that a
  // field and not a constant was read.
  c->operand2.position = position;
  c->operand2_length = length;
  c->operand2_kind = type->code;
  return 0;
}

}  // namespace

// Walks the text once, left to right: "5.3asc.eq.'ABC'" gives position 5, length 3, type asc,
// operator eq and the constant ABC. An error returns at once, so *c may then be half filled and
// must not be used.
int parse_selection_condition(const std::string& text, SelectionCondition* c, std::vector<uint8_t>* constant) {
  *c = SelectionCondition{};
  constant->clear();
  const char* q = text.c_str();
  if (!read_digits(&q, UINT32_MAX, &c->operand1_position)) return kMsgFieldPositionError;
  if (*q++ != '.') return kSelectionMalformed;
  if (!read_digits(&q, UINT32_MAX, &c->operand1_length) || c->operand1_length == 0) return kMsgFieldLengthError;
  const FieldType* type = find_selection_type(q);
  if (type == nullptr) return kSelectionMalformed;
  c->operand1_type = type->code;
  q += 3;

  // Option letters, asc only, each at most once in table order.
  if (c->operand1_type == FT_ASC) {
    // next only moves forward through the option table, so one index enforces both rules: with b
    // ahead of i, "bi" passes, while in "ib" or "bb" the second letter runs off the table's end
    // and the text is refused.
    size_t next = 0;
    while (*q != '.' && *q != '\0') {
      while (next < kSelectionOptionCount && kSelectionOptions[next].letter != *q) ++next;
      if (next == kSelectionOptionCount) return kSelectionMalformed;
      c->attributes |= kSelectionOptions[next].attribute;
      c->char_form |= kSelectionOptions[next].char_form;
      ++next;
      ++q;
    }
    // n compares as numbers, w as wide characters: one or the other.
    if ((c->attributes & KEYATTR_ARITHMETIC) && c->char_form != 0) return kSelectionMalformed;
  }
  if (*q++ != '.') return kSelectionMalformed;
  const SelectionOperator* op = find_selection_operator(q);
  if (op == nullptr || q[2] != '.') return kSelectionMalformed;
  c->op = op->code;
  q += 3;
  const int message = parse_operand(q, c, constant);
  // Kind 0 means parse_operand met no comparing field, so the operand is the constant just built.
  // Its address stays unset here, as it is known only once selection_block_image has laid out the
  // memory.
  if (message == 0 && c->operand2_kind == 0) {
    c->operand2_kind = kOperandConstant;
    c->operand2_length = static_cast<uint32_t>(constant->size());
  }
  return message;
}

// Flattens the groups into one list and gives each condition its actions from its place in its
// group. *block is assigned at the very end, so an error leaves the caller's block unchanged.
int build_selection_block(const std::string& joined, SelectionJoinMode mode, EngineBlock* block) {
  std::vector<std::vector<std::string>> groups;
  if (!split_selection_text(joined, &groups)) return kSelectionMalformed;

  std::vector<SelectionCondition> conditions;
  std::vector<std::vector<unsigned char>> values;
  for (const auto& group : groups) {
    for (size_t i = 0; i < group.size(); ++i) {
      SelectionCondition c{};
      std::vector<uint8_t> constant;
      const int message = parse_selection_condition(group[i], &c, &constant);
      if (message != 0) return message;
      // Only constants add an entry, so values runs parallel to the constant conditions, not to
      // all of them. selection_block_image pairs the two by this order.
      if (c.operand2_kind == kOperandConstant) values.emplace_back(constant.begin(), constant.end());
      const bool last_of_group = i + 1 == group.size();
      c.action_true = last_of_group ? kActionKeep : kActionNext;
      c.action_false = last_of_group ? kActionNext : kActionDrop;
      conditions.push_back(c);
    }
  }
  // The last condition keeps or drops; it ends the last group, so no
  // jump of that group looks for it.
  const size_t n = conditions.size();
  conditions[n - 1].action_true = kActionKeep;
  conditions[n - 1].action_false = kActionDrop;
  // A false condition inside a group must skip the rest of that group, whose end is the next
  // condition with keep and next. For (C1 && C2) | (C3 && C4), C1 at index 0 finds C2 at index 1
  // and jumps to index 2, which is C3. C3 finds no such end, since C4 keeps or drops, and so goes
  // on dropping the record.
  if (mode == kJoinExpression) {
    for (size_t i = 0; i + 1 < n; ++i) {
      if (conditions[i].action_false != kActionDrop) continue;
      for (size_t k = i; k < n; ++k) {
        if (conditions[k].action_true == kActionKeep && conditions[k].action_false == kActionNext) {
          conditions[i].action_false = kActionJump;
          conditions[i].target_false = static_cast<uint32_t>(k + 1);
          break;
        }
      }
    }
  }

  EngineBlock b;
  b.count = static_cast<uint32_t>(n);
  b.entries.resize(n * sizeof(SelectionCondition));
  std::memcpy(b.entries.data(), conditions.data(), b.entries.size());
  b.values = std::move(values);
  *block = std::move(b);
  return 0;
}

std::vector<SelectionCondition> selection_conditions(const EngineBlock& block) {
  std::vector<SelectionCondition> out(block.entries.size() / sizeof(SelectionCondition));
  // entries holds plain bytes, so the conditions are copied out rather than read in place through
  // a cast pointer.
  if (!out.empty()) std::memcpy(out.data(), block.entries.data(), out.size() * sizeof(SelectionCondition));
  return out;
}

// Sizes everything first, then fills one buffer of 64-bit words, which keeps its start aligned.
// The constant pointers aim into the vector's own storage: moving the vector keeps them good, but
// a copy would still point into the original.
std::vector<uint64_t> selection_block_image(const EngineBlock& block) {
  std::vector<SelectionCondition> conditions = selection_conditions(block);
  size_t bytes = sizeof(SelectionBlock) + conditions.size() * sizeof(SelectionCondition);
  const size_t values_at = bytes;
  for (const auto& v : block.values) bytes += v.size() + 1;
  // Rounds up to whole words: 61 bytes take 8 words. The zero fill also supplies the NUL behind
  // each constant.
  std::vector<uint64_t> image((bytes + 7) / 8, 0);
  auto* base = reinterpret_cast<unsigned char*>(image.data());
  auto* head = reinterpret_cast<SelectionBlock*>(base);
  head->count = static_cast<uint32_t>(conditions.size());
  size_t at = values_at;
  size_t next_value = 0;
  for (SelectionCondition& c : conditions) {
    if (c.operand2_kind != kOperandConstant || next_value == block.values.size()) continue;
    const auto& v = block.values[next_value++];
    if (!v.empty()) std::memcpy(base + at, v.data(), v.size());
    c.operand2.constant = base + at;
    at += v.size() + 1;
  }
  if (!conditions.empty()) {
    // Copied last, because the loop above sets the constant pointers in this local list and not in
    // the image or the block.
    std::memcpy(base + sizeof(SelectionBlock), conditions.data(), conditions.size() * sizeof(SelectionCondition));
  }
  return image;
}
