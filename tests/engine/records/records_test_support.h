// Stand-ins for the selection and summation tests: a request context
// (keytest::Request: pools, English messages in a file of its own) set up
// the way the run set-ups leave it for the record routines, selection
// tables and conditions written in a line each, and SortRecords laid out
// as the key-table builders lay them out.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "engine/context/request_codes.h"
#include "engine/context/selection_table.h"
#include "engine/context/sort_context.h"
#include "engine/context/summation_table.h"
#include "engine/core/input/field_split.h"
#include "engine/keys/keys_test_support.h"
#include "support/record_blocks.h"

namespace rectest {

using keytest::Bytes;
using keytest::hex;
using keytest::show;
using keytest::str;
using record_blocks::sum_field;

// The six comparison operators of a condition.
constexpr uint8_t kOperators[] = {SELOP_EQ, SELOP_NE, SELOP_GT, SELOP_GE, SELOP_LT, SELOP_LE};

// Whether operator op holds when operand 1 compares with operand 2 as
// order says (negative: less, 0: equal, positive: greater).
inline bool holds(uint8_t op, int order) {
  switch (op) {
    case SELOP_EQ: return order == 0;
    case SELOP_NE: return order != 0;
    case SELOP_GT: return order > 0;
    case SELOP_GE: return order >= 0;
    case SELOP_LT: return order < 0;
    default: return order <= 0;
  }
}

// A condition of operand 1 (type, position, length) against a constant,
// keep when it holds, drop when not.
inline SelectionEntry constant_condition(uint8_t type, uint32_t position, uint32_t length, uint8_t op) {
  SelectionEntry e{};
  e.operand1_type = type;
  e.operand1_position = position;
  e.operand1_length = length;
  e.operand2_kind = SELKIND_CONSTANT;
  e.op = op;
  e.action_true = SELACT_KEEP;
  e.action_false = SELACT_DROP;
  return e;
}

// The same against a second field of the record (its type `kind`).
inline SelectionEntry field_condition(uint8_t type, uint32_t position, uint32_t length, uint8_t kind,
                                      uint32_t position2, uint32_t length2, uint8_t op) {
  SelectionEntry e = constant_condition(type, position, length, op);
  e.operand2_kind = kind;
  e.operand2.position = position2;
  e.operand2_length = length2;
  return e;
}

// A record-number condition.
inline SelectionEntry number_condition(uint64_t number, uint8_t op) {
  SelectionEntry e{};
  e.operand2_kind = SELKIND_RECORD_NUMBER;
  e.operand2.record_number = number;
  e.op = op;
  e.action_true = SELACT_KEEP;
  e.action_false = SELACT_DROP;
  return e;
}

// A request context ready for the selectors and the summation.
class Records {
 public:
  explicit Records(uint8_t form = RECORD_FORM_FIXED, uint8_t code_set = CODESET_ASCII) {
    ctx->attributes.record_form = form;
    ctx->attributes.code_set = code_set;
    ctx->input_text_encoding = 3;
    ctx->output_text_encoding = 3;
    ctx->selection_buffer_length = kOperandBuffer;
    ctx->select_key_buffer = req.alloc<uint8_t>(4 * kOperandBuffer);
    ctx->select_key_buffer2 = ctx->select_key_buffer + 2 * kOperandBuffer;
    ctx->selection_spans = req.alloc<FieldSpan>(64 * sizeof(FieldSpan));
    ctx->request = &rec;
    ctx->text_unit_size = 1;
  }

  // Text lines with this separator; split fields by blanks or by `fields`.
  void text(const std::string& separator, uint8_t field_mode = FIELDMODE_FIXED, const std::string& fields = "") {
    req.text(str(separator));
    ctx->text_field_mode = field_mode;
    if (!fields.empty()) req.field_separator(str(fields));
    if (field_mode == FIELDMODE_SPLIT) choose_field_splitters(ctx, SPLIT_RULE_SORT);
  }

  // The engine's copy of a constant (lives as long as the context).
  const uint8_t* keep(const Bytes& bytes) {
    auto* copy = req.alloc<uint8_t>(bytes.size() + 8);
    std::memcpy(copy, bytes.data(), bytes.size());
    return copy;
  }
  SelectionEntry with_constant(SelectionEntry e, const Bytes& constant) {
    e.operand2.constant = keep(constant);
    e.operand2_length = static_cast<uint32_t>(constant.size());
    return e;
  }

  SelectionTable* table(const std::vector<SelectionEntry>& entries, uint32_t required_length = 0) {
    auto* t = req.alloc<SelectionTable>(sizeof(SelectionTable) + entries.size() * sizeof(SelectionEntry));
    t->count = static_cast<uint32_t>(entries.size());
    t->required_length = required_length;
    for (size_t i = 0; i < entries.size(); ++i) t->entries[i] = entries[i];
    return t;
  }

  SummationTable* summation(const std::vector<SummationField>& fields) {
    auto* t = req.alloc<SummationTable>(sizeof(SummationTable) + fields.size() * sizeof(SummationField));
    t->count = static_cast<uint32_t>(fields.size());
    uint32_t work = 0;
    uint32_t wide = 0;
    for (size_t i = 0; i < fields.size(); ++i) {
      t->entries[i] = fields[i];
      work += fields[i].length;
      if (fields[i].type == 213 || fields[i].type == 214) wide = std::max(wide, fields[i].length);
      if (fields[i].format1 != 0 || fields[i].format2 != 0) ctx->sum_format_given = 1;
    }
    ctx->summation_table = t;
    ctx->summation_mode = SUMMODE_SUM;
    ctx->sum_work_length = (work + 3) & ~3u;
    ctx->sum_work_area = req.alloc<uint8_t>(ctx->sum_work_length + 8);
    ctx->sum_ucs2_max_length = (wide + 3) & ~3u;
    uint8_t* narrow = req.alloc<uint8_t>(2 * ctx->sum_ucs2_max_length + 8);
    ctx->sum_narrow_kept = narrow;
    ctx->sum_narrow_other = narrow + ctx->sum_ucs2_max_length;
    ctx->sum_fields_kept = req.alloc<FieldPtr>(64 * sizeof(FieldPtr));
    ctx->sum_fields_other = req.alloc<FieldPtr>(64 * sizeof(FieldPtr));
    return t;
  }

  std::string messages() const { return req.messages(); }
  bool reported(const std::string& text) const { return req.reported(text); }

  static constexpr uint32_t kOperandBuffer = 1024;
  keytest::Request req;
  SortContext* ctx = req.ctx;
  DRVOREC rec{};
};

}  // namespace rectest
