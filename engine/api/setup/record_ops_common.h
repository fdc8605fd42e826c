// Helpers shared by the checks and builders of the record-operation tables
// (classic and extended): record-form tests, the text rules for constants,
// the operand length limit and the rules for selection actions, the tables
// and the engine's copies of constants, what the table of field types
// (common/field_types.h) says of an operand's type (whether it may be one,
// under which code sets, its group and its lengths), the image length of an
// operand and the reach of a selection table's entries.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "common/field_types.h"
#include "dravonix/dvxfield.h"
#include "engine/context/request_codes.h"
#include "engine/context/selection_table.h"
#include "engine/context/setup_alloc.h"
#include "engine/context/sort_context.h"

namespace record_ops {

inline bool is_text(const SortContext* ctx) { return ctx->attributes.record_form == RECORD_FORM_TEXT; }
inline bool is_split(const SortContext* ctx) { return is_text(ctx) && ctx->text_field_mode == FIELDMODE_SPLIT; }
inline bool wide(uint8_t cs) { return cs == CODESET_UCS2_LE || cs == CODESET_UCS2_BE; }

inline bool contains(const uint8_t* bytes, uint32_t length, const uint8_t* what, uint32_t what_length) {
  if (what_length == 0 || what_length > length) return false;
  for (uint32_t at = 0; at + what_length <= length; ++at) {
    if (std::memcmp(bytes + at, what, what_length) == 0) return true;
  }
  return false;
}

// Whether a constant holds a blank or tab after its leading blanks and
// tabs (characters of two bytes under the UTF-16 code sets).
inline bool has_inner_blank(uint8_t cs, const uint8_t* bytes, uint32_t length) {
  const uint32_t step = wide(cs) ? 2 : 1;
  auto unit = [&](uint32_t at) -> uint32_t {
    if (cs == CODESET_UCS2_LE) return static_cast<uint32_t>(bytes[at] | (bytes[at + 1] << 8));
    if (cs == CODESET_UCS2_BE) return static_cast<uint32_t>((bytes[at] << 8) | bytes[at + 1]);
    return bytes[at];
  };
  uint32_t at = 0;
  while (at + step <= length && (unit(at) == ' ' || unit(at) == '\t')) at += step;
  for (; at + step <= length; at += step) {
    if (unit(at) == ' ' || unit(at) == '\t') return true;
  }
  return false;
}

// The text rules for a constant: no record separator in it; with split
// fields no field separator (or, without one, no blank inside).
inline bool constant_fits_text(const SortContext* ctx, const uint8_t* bytes, uint32_t length) {
  if (!is_text(ctx)) return true;
  if (contains(bytes, length, ctx->attributes.separator, ctx->attributes.separator_length)) return false;
  if (ctx->text_field_mode == FIELDMODE_SPLIT) {
    if (ctx->field_separator_given) {
      if (contains(bytes, length, ctx->field_separator, ctx->field_separator_length)) return false;
    } else if (has_inner_blank(ctx->attributes.code_set, bytes, length)) {
      return false;
    }
  }
  return true;
}

// The longest operand or field a record-operation entry may name, bytes.
constexpr uint32_t kOperandMax = 256;

// A selection entry's action (keep, drop, jump, next); a jump must go
// forward to an entry of the table.
inline bool action_ok(uint8_t action, uint32_t target, uint32_t index, uint32_t count) {
  if (action < SELACT_KEEP || action > SELACT_NEXT) return false;
  return action != SELACT_JUMP || (target > index && target < count);
}

// Whether an action settles the record; both actions of a table's last
// entry must.
inline bool action_ends(uint8_t action) { return action == SELACT_KEEP || action == SELACT_DROP; }

// A zeroed table (SelectionTable, SummationTable or ReconstructionTable)
// with room for count entries behind its head and its count set; nullptr
// after the pool has reported a shortage.
template <typename Table>
Table* new_table(SortContext* ctx, uint32_t count) {
  using Entry = std::remove_extent_t<decltype(Table::entries)>;
  auto* table = static_cast<Table*>(setup_alloc_zeroed(ctx, sizeof(Table) + static_cast<uint64_t>(count) * sizeof(Entry)));
  if (table != nullptr) table->count = count;
  return table;
}

// The engine's copy of a constant, its length rounded up to 4.
inline const uint8_t* copy_constant(SortContext* ctx, const uint8_t* bytes, uint32_t length) {
  auto* copy = static_cast<uint8_t*>(setup_alloc_zeroed(ctx, round_up4(length)));
  if (copy != nullptr) std::memcpy(copy, bytes, length);
  return copy;
}

// ---- Operand types, by the table of field types ----

// The group of a type (GROUP_NONE for a code that is no type).
inline FieldGroup type_group(uint8_t type) {
  const FieldType* t = field_type_row(type);
  return t != nullptr ? t->group : GROUP_NONE;
}

// Whether a type may be a selection operand of the record form; the
// extended interface also admits the two-digit years.
inline bool selection_operand(const FieldType* type, bool text, bool extended) {
  const uint16_t uses = text ? (USE_SELECT_TEXT | (extended ? USE_SELECT_TEXT_EX : 0))
                             : (USE_SELECT_RECORD | (extended ? USE_SELECT_RECORD_EX : 0));
  return field_used_as(type, uses);
}

// The code-set rules of a selection operand's type.
inline bool selection_code_set_ok(bool text, uint8_t cs, uint8_t type) {
  const FieldType* t = field_type_row(type);
  if (t == nullptr) return true;
  return field_code_set_in(text ? t->code_sets.select_text : t->code_sets.select_record, cs);
}

// Whether an operand of `length` bytes fits its type's width rule and the
// operand limit.
inline bool operand_length_ok(const FieldType& type, uint8_t cs, uint32_t length) {
  return field_width_ok(type, cs, length) && length <= kOperandMax;
}

// Image length of an operand by type, form and length (the bytes its
// ascending key image takes).
inline uint32_t image_length(uint8_t type, uint8_t form, uint32_t length) {
  const FieldType* t = field_type_row(type);
  if (t == nullptr) return length;
  if (form == CHARFORM_CHARS && t->chars_image != 0) return t->chars_image * length;
  if ((t->flags & FTF_SIGN_BYTE_IMAGE) != 0) return length + 1;
  if ((t->flags & FTF_ONE_BYTE_IMAGE) != 0) return 1;
  return length;
}

// How far a selection table's entries reach, gathered entry by entry.
struct SelectionReach {
  uint32_t image_max = 0;  // the widest operand image, bytes
  uint32_t field_max = 0;  // split text: the highest field number an operand names
  uint32_t required = 0;   // fixed positions: the byte after the furthest field operand
};

// Adds one entry (its operand-2 kind, lengths, positions and form set) to
// the reach; a constant operand 2 names no field.
inline void add_selection_reach(SelectionReach* reach, const SelectionEntry& e, bool split) {
  const bool constant = e.operand2_kind == SELKIND_CONSTANT;
  reach->image_max = std::max(reach->image_max, image_length(e.operand1_type, e.form, e.operand1_length));
  reach->image_max = std::max(reach->image_max, image_length(e.operand1_type, e.form, e.operand2_length));
  if (split) {
    reach->field_max = std::max(reach->field_max, e.operand1_position);
    if (!constant) reach->field_max = std::max(reach->field_max, e.operand2.position);
  } else {
    reach->required = std::max(reach->required, e.operand1_position + e.operand1_length);
    if (!constant) reach->required = std::max(reach->required, e.operand2.position + e.operand2_length);
  }
}

}  // namespace record_ops
