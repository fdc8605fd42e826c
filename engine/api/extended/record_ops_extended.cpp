// Extended checks and builders of the record-operation tables.
//
// The extended interface hands the record operations in blocks laid out
// like the engine's own entries (conditions with the SelectionEntry layout,
// items with the ReconstructionEntry layout), holding the caller's pointers
// to constants and collating tables. Each block is checked from its first
// entry (the first fault is reported with its index) and then built into an
// engine table with copies of everything pointed to:
//
//   kzr5ex_sele / kzr5ex_set_sele   selection conditions, including
//                                   record-number conditions (operand-2
//                                   kind 242: keep or drop by the record's
//                                   1-based number)
//   kzr5ex_sum / kzr5ex_set_sum     summation fields, with the text output
//                                   formats
//   kzr5ex_rcon / kzr5ex_set_rcon   reconstruction items, including the
//                                   typed kinds 242 and 243; the checker
//                                   answers the rebuilt record length
//   set_record_operations           the tables of records that pass through
//                                   the caller: the put side's selection and
//                                   reconstruction (applied as the records
//                                   are put), the get side's selection,
//                                   reconstruction and summation (built and
//                                   kept)
//
// A caller's block whose count is 0 names nothing: set_record_operations
// builds no table for it (no empty selection table switched on, no failure
// for an empty reconstruction), as the readers of input and output
// attributes do.
#include "engine/api/extended/record_ops_extended.h"

#include <algorithm>
#include <cstring>

#include "common/msg.h"
#include "common/msgnum.h"
#include "engine/api/classic/record_ops_classic.h"
#include "engine/api/setup/check_refusal.h"
#include "engine/api/setup/record_ops_common.h"
#include "engine/api/stub/stub_level.h"

namespace {

using namespace record_ops;

// Lowest interface_level_index at which condition_ok accepts an FT_COL operand 1; below it such a
// condition is refused even when it brings a table.
constexpr int kLevelCollatingTables = 102;

bool unicode(uint8_t cs) { return wide(cs) || cs == CODESET_UTF8; }

// Operand lengths of other records follow each operand's own type, and on
// text records operand 1's type; a constant of other records needs only a
// length.
bool length_ok(uint8_t cs, uint8_t type, uint32_t length) {
  // The null test has to come first, because operand_length_ok is handed the row itself. A type
  // code without a row counts as a bad length.
  const FieldType* t = field_type_row(type);
  return t != nullptr && operand_length_ok(*t, cs, length);
}

// Answers only true or false; kzr5ex_sele reports the fault. Actions and operator are tested first
// because a record-number condition has nothing else to test. Operand types come before lengths,
// whose rules depend on them.
bool condition_ok(const SortContext* ctx, int level, const ExSelectionCondition& c, uint32_t index,
                  uint32_t count) {
  if (!action_ok(c.action_true, c.target_true, index, count) || !action_ok(c.action_false, c.target_false, index, count))
    return false;
  // The range test relies on the SELOP values running without gaps from SELOP_EQ to SELOP_LE.
  if (c.op < SELOP_EQ || c.op > SELOP_LE) return false;
  // Returns before operand 1, the lengths and the attributes are looked at, and kzr5ex_set_sele
  // copies none of them for this kind. Record numbers start at 1, so 0 is refused.
  if (c.operand2_kind == SELKIND_RECORD_NUMBER) return c.operand2.record_number != 0;

  const bool text = is_text(ctx);
  const uint8_t cs = ctx->attributes.code_set;
  const uint8_t t1 = c.operand1_type;
  const uint8_t k2 = c.operand2_kind;
  const bool constant = k2 == SELKIND_CONSTANT;
  if (!selection_operand(field_type_row(t1), text, true)) return false;
  // operand2_kind does double duty: it is either one of the SELKIND markers or the field type of a
  // second operand, so once the markers are ruled out it is looked up as a type.
  if (!constant && !selection_operand(field_type_row(k2), text, true)) return false;
  if (!selection_code_set_ok(text, cs, t1)) return false;
  // Two fields of a text record must have the very same type; on other records it is enough that
  // both types share a group.
  if (!constant && (text ? k2 != t1 : type_group(k2) != type_group(t1))) return false;

  if (text) {
    if (!length_ok(cs, t1, c.operand1_length) || !length_ok(cs, t1, c.operand2_length)) return false;
    // Only the low five attribute bits may be set on text records: 0x1F passes, 0x20 is refused.
    if ((c.attributes & ~0x1F) != 0) return false;
  } else {
    if (!length_ok(cs, t1, c.operand1_length)) return false;
    if (constant ? c.operand2_length == 0 : !length_ok(cs, k2, c.operand2_length)) return false;
  }
  const bool forms_allowed = cs == CODESET_ASCII || unicode(cs);
  // CHARFORM_PLAIN passes under every code set, while CHARFORM_CHARS needs ASCII, UTF-8 or a wide
  // code set. Any other form value fails.
  if (c.char_form != CHARFORM_PLAIN && !(forms_allowed && c.char_form == CHARFORM_CHARS)) return false;
  if (t1 == FT_COL && (level < kLevelCollatingTables || c.collating_table == nullptr)) return false;
  if (c.char_form != CHARFORM_PLAIN && (c.attributes & KEYATTR_ARITHMETIC) != 0) return false;
  // kzr5ex_set_sele copies operand2_length bytes from this pointer without testing it again.
  if (constant && c.operand2.constant == nullptr) return false;
  return true;
}

// ---- Summation ----

bool summation_field_ok(SortContext* ctx, const SummationField& f) {
  // Takes a writable context because an accepted text field with a format sets sum_format_given.
  // The flag is not cleared here, so one such field among many leaves it set.
  if (f.length == 0) return false;
  const FieldType* t = field_type_row(f.type);
  if (is_text(ctx)) {
    if (!field_used_as(t, USE_SUM_TEXT) || !field_width_ok(*t, ctx->attributes.code_set, f.length)) return false;
    if (f.format1 != 0 && f.format1 != SUMFMT_SIGN_ALWAYS && f.format1 != SUMFMT_SIGN_NEGATIVE) return false;
    if (f.format2 != 0 && f.format2 != SUMFMT_ZERO_FILL && f.format2 != SUMFMT_BLANK_FILL &&
        f.format2 != SUMFMT_BLANK_TRIM)
      return false;
    if (f.format2 == SUMFMT_BLANK_TRIM && ctx->text_field_mode == FIELDMODE_FIXED) return false;
    if (f.format1 != 0 || f.format2 != 0) ctx->sum_format_given = 1;
    return true;
  }
  // Formats belong to text records only, which is why kzr5ex_set_sum copies them only there.
  if (f.format1 != 0 || f.format2 != 0) return false;
  return field_used_as(t, USE_SUM_RECORD | USE_SUM_RECORD_EX) && field_value_ok(*t, f.length);
}

// ---- Reconstruction ----

// A typed item's type: one of the record form, under the code sets of its
// literals.
bool typed_item_type(bool text, uint8_t cs, uint8_t type) {
  const FieldType* t = field_type_row(type);
  return field_used_as(t, text ? USE_RECON_TEXT : USE_RECON_RECORD) && field_code_set_in(t->code_sets.literal, cs);
}

// The second type of a conversion: on text records characters of a
// single-byte code become such characters and Unicode text Unicode text;
// on other records it stays in the first type's group, where "asc" and
// "ebc" stand together.
bool second_type_ok(bool text, uint8_t cs, uint8_t first, uint8_t second) {
  // The second type must first qualify as a typed item in its own right; the pairing with the
  // first type is judged after that.
  if (!typed_item_type(text, cs, second)) return false;
  auto characters = [](uint8_t t) {
    const FieldGroup g = type_group(t);
    return g == GROUP_ASC || g == GROUP_EBC || g == GROUP_SJI;
  };
  if (text) return characters(first) ? characters(second) : !characters(second);
  // Folds GROUP_EBC into GROUP_ASC before comparing, so a conversion between the two passes in
  // either direction, while any other pair must share one group.
  auto group = [](uint8_t t) { return type_group(t) == GROUP_EBC ? GROUP_ASC : type_group(t); };
  return group(first) == group(second);
}

bool item_length_ok(uint8_t type, uint32_t length) {
  const FieldType* t = field_type_row(type);
  return t != nullptr && field_value_ok(*t, length);
}

}  // namespace

// Checks each condition by itself, then the end of the chain. Nothing is built or changed in the
// tables here, so a refused block leaves no half-made selection behind.
int kzr5ex_sele(SortContext* ctx, const ExSelectionBlock* block) {
  const uint32_t count = block->count;
  const int level = interface_level_index(ctx->interface_version);
  for (uint32_t i = 0; i < count; ++i) {
    if (!condition_ok(ctx, level, block->conditions[i], i, count))
      return refuse_index(ctx, RC_SELECT_FIELD, MSG_SELECTION_FIELD, i);
  }
  // The last condition has no successor, so both of its actions must end the selection. In a block
  // of 3 a fault here is reported with index 2. The count test also keeps count - 1 from wrapping
  // on an empty block.
  if (count > 0) {
    const ExSelectionCondition& last = block->conditions[count - 1];
    if (!action_ends(last.action_true) || !action_ends(last.action_false))
      return refuse_index(ctx, RC_SELECT_FIELD, MSG_SELECTION_FIELD, count - 1);
  }
  return 0;
}

// Expects a block that kzr5ex_sele has passed. Copies the conditions one by one while reach
// gathers how far they read into a record, then folds that reach into the context's maxima.
SelectionTable* kzr5ex_set_sele(SortContext* ctx, const ExSelectionBlock* block) {
  const uint32_t count = block->count;
  auto* table = new_table<SelectionTable>(ctx, count);
  if (table == nullptr) return nullptr;
  const bool split = is_split(ctx);
  SelectionReach reach;
  for (uint32_t i = 0; i < count; ++i) {
    const ExSelectionCondition& c = block->conditions[i];
    SelectionEntry& e = table->entries[i];
    e.op = c.op;
    e.operand2_kind = c.operand2_kind;
    e.action_true = c.action_true;
    e.action_false = c.action_false;
    e.target_true = c.target_true;
    e.target_false = c.target_false;
    // A record-number condition reads no record bytes, so it skips the operand copies and adds
    // nothing to the reach.
    if (c.operand2_kind == SELKIND_RECORD_NUMBER) {
      e.operand2.record_number = c.operand2.record_number;
      continue;
    }
    const bool constant = c.operand2_kind == SELKIND_CONSTANT;
    e.operand1_position = c.operand1_position;
    e.operand1_length = c.operand1_length;
    if (!constant) e.operand2.position = c.operand2.position;
    e.operand2_length = c.operand2_length;
    e.operand1_type = c.operand1_type;
    e.attributes = c.attributes;
    e.form = c.char_form;
    // For FT_BIT the caller's length is really the bit mask: 0x80 gives bit_mask 0x80 and a field
    // one byte long. This must happen before add_selection_reach, which would otherwise take the
    // mask for a length of 128.
    if (c.operand1_type == FT_BIT) {
      e.bit_mask = static_cast<uint8_t>(c.operand1_length & 0xFF);
      e.operand1_length = 1;
      if (c.operand2_kind == FT_BIT) e.operand2_length = 1;
    }
    // Must run before the constant is copied, since the buffer size below uses image_max with this
    // condition already counted.
    add_selection_reach(&reach, e, split);
    if (constant) {
      // The constant is kept in a buffer as long as the widest operand
      // image so far, zero-filled behind its bytes.
      const uint32_t size = std::max(round_up4(reach.image_max), round_up4(c.operand2_length));
      // With image_max 10 and a constant of 3 bytes the sizes round to 12 and 4, so 12 bytes are
      // allocated and the last 9 stay zero. Operands of later conditions do not enlarge buffers
      // already made.
      auto* copy = static_cast<uint8_t*>(setup_alloc_zeroed(ctx, size));
      if (copy == nullptr) return nullptr;
      std::memcpy(copy, c.operand2.constant, c.operand2_length);
      e.operand2.constant = copy;
    }
    if (c.operand1_type == FT_COL) {
      e.collating_table = setup_copy_collating_table(ctx, c.collating_table);
      if (e.collating_table == nullptr) return nullptr;
    }
  }
  // required_length describes this table alone, whereas the three context fields keep the largest
  // value over all the selection tables built.
  table->required_length = reach.required;
  ctx->selection_max_position = std::max(ctx->selection_max_position, reach.required);
  ctx->selection_buffer_length = std::max(ctx->selection_buffer_length, round_up4(reach.image_max));
  ctx->selection_field_max = std::max(ctx->selection_field_max, reach.field_max);
  return table;
}

int kzr5ex_sum(SortContext* ctx, const SummationBlock* block) {
  for (uint32_t i = 0; i < block->count; ++i) {
    if (!summation_field_ok(ctx, block->fields[i])) return refuse_index(ctx, RC_SUM_FIELD, MSG_SUMMATION_FIELD, i);
  }
  return 0;
}

SummationTable* kzr5ex_set_sum(SortContext* ctx, const SummationBlock* block) {
  auto* table = new_table<SummationTable>(ctx, block->count);
  if (table == nullptr) return nullptr;
  // Starts afresh for each table, unlike sum_work_length, sum_max_position and
  // sum_ucs2_max_length, which carry on from tables built earlier.
  ctx->sum_field_max = 0;
  const bool text = is_text(ctx);
  for (uint32_t i = 0; i < block->count; ++i) {
    const SummationField& f = block->fields[i];
    SummationField& e = table->entries[i];
    e.position = f.position;
    e.length = f.length;
    e.type = f.type;
    if (text) {
      e.format1 = f.format1;
      e.format2 = f.format2;
    }
    if (is_split(ctx)) ctx->sum_field_max = std::max(ctx->sum_field_max, f.position);
    ctx->sum_work_length += f.length;
    // This is the last position covered, not the one after it: position 4 with length 3 gives 6.
    // The checker has refused length 0, so the subtraction cannot fall below the field's start.
    ctx->sum_max_position = std::max(ctx->sum_max_position, f.position + f.length - 1);
    if (f.type == FT_UC2 || f.type == FT_UC2_BE) ctx->sum_ucs2_max_length = std::max(ctx->sum_ucs2_max_length, f.length);
  }
  // The total is rounded after each table, and the next one adds to the rounded value: lengths 3
  // and 4 give 7, kept as 8, and a later table of 5 makes 13, kept as 16.
  ctx->sum_work_length = round_up4(ctx->sum_work_length);
  ctx->sum_ucs2_max_length = round_up4(ctx->sum_ucs2_max_length);
  return table;
}

// Adds up the rebuilt length while checking. Each accepted item adds at least 1, so 0 is free to
// mean failure; as an empty block gives 0 too, callers test the count first. The sum is 64 bits
// wide so that an overflow can be seen at the end.
uint32_t kzr5ex_rcon(SortContext* ctx, const ExReconstructionBlock* block, uint32_t record_length) {
  const uint32_t count = block->count;
  if (count == 0) return 0;
  const bool text = is_text(ctx);
  const bool split = is_split(ctx);
  const uint8_t cs = ctx->attributes.code_set;
  uint64_t rebuilt = 0;
  for (uint32_t i = 0; i < count; ++i) {
    const ExReconstructionItem& item = block->items[i];
    const uint8_t kind = item.kind;
    bool ok = kind >= RECON_FIELD && kind <= RECON_TO_END;
    if (ok && (kind == RECON_TYPED || kind == RECON_CONVERTED)) ok = typed_item_type(text, cs, item.type);
    if (ok && kind == RECON_CONVERTED) ok = second_type_ok(text, cs, item.type, item.type2);
    // Length 0 and RECON_TO_END go together: a to-end item may not state a length, and each other
    // kind must.
    if (ok) ok = (kind == RECON_TO_END) == (item.length == 0);
    if (ok && (kind == RECON_CONSTANT || kind == RECON_TYPED || kind == RECON_CONVERTED))
      ok = item_length_ok(item.type, item.length);
    if (ok && kind == RECON_CONSTANT) ok = item.source.constant != nullptr;
    if (ok && kind == RECON_TO_END) {
      // A to-end item needs a known record length, so 0 is refused here.
      if (record_length == 0) {
        ok = false;
      } else if (split) {
        // On split records the position is a field number, not a byte offset, so it cannot be
        // subtracted; the whole record length is added as an upper bound.
        rebuilt += record_length;
      } else if (record_length > item.source.position) {
        // A record of 100 bytes read from position 30 adds 70. Position 100 or beyond leaves
        // nothing to take and is refused.
        rebuilt += record_length - item.source.position;
      } else {
        ok = false;
      }
    } else if (ok) {
      rebuilt += item.length;
    }
    if (ok) ok = item.converted_length == 0;
    if (!ok) {
      refuse_index(ctx, RC_RECON_FIELD, MSG_RECONSTRUCTION_FIELD, i);
      return 0;
    }
  }
  // Separators stand between items only: 3 items with a 1-byte separator add 2. The early return
  // for an empty block keeps count - 1 from wrapping.
  if (split) rebuilt += static_cast<uint64_t>(count - 1) * ctx->field_separator_length;
  // An oversized total cannot be blamed on one item, so it is reported with index 0.
  if (rebuilt > 0xFFFFFFFFu) {
    refuse_index(ctx, RC_RECON_FIELD, MSG_RECONSTRUCTION_FIELD, 0);
    return 0;
  }
  return static_cast<uint32_t>(rebuilt);
}

ReconstructionTable* kzr5ex_set_rcon(SortContext* ctx, const ExReconstructionBlock* block, uint32_t record_length,
                                     bool output_side) {
  const uint32_t count = block->count;
  auto* table = new_table<ReconstructionTable>(ctx, count);
  if (table == nullptr) return nullptr;
  uint32_t* field_count = output_side ? &ctx->output_recon_field_count : &ctx->reconstruction_field_count;
  uint32_t* max_position = output_side ? &ctx->out_recon_max_position : &ctx->recon_max_position;
  uint8_t* reads_input = output_side ? &ctx->out_recon_reads_input : &ctx->recon_reads_input;
  *field_count = 0;
  const bool split = is_split(ctx);
  const uint8_t form = ctx->attributes.record_form;
  for (uint32_t i = 0; i < count; ++i) {
    const ExReconstructionItem& item = block->items[i];
    ReconstructionEntry& e = table->entries[i];
    e.kind = item.kind;
    e.length = item.length;
    switch (item.kind) {
      case RECON_FIELD:
      case RECON_TO_END:
        e.source.position = item.source.position;
        // Field numbers count from 0, so an item that reads field 4 needs 5 fields to be found in
        // the record.
        if (split) {
          *field_count = std::max(*field_count, item.source.position + 1);
        } else {
          *reads_input = 1;
          // A field at position 10 with length 5 reaches 14. A to-end item has length 0, so only
          // its start position is counted.
          const uint32_t last = item.kind == RECON_FIELD ? item.source.position + item.length - 1 : item.source.position;
          *max_position = std::max(*max_position, last);
        }
        // With a fixed or unset record form the remaining length is the same for each record and
        // is settled now: 100 - 30 gives 70. Under other forms the entry keeps length 0.
        if (item.kind == RECON_TO_END && (form == RECORD_FORM_FIXED || form == 0))
          e.length = record_length - item.source.position;
        break;
      case RECON_CONSTANT:
        e.type = item.type;
        e.source.constant = copy_constant(ctx, item.source.constant, item.length);
        if (e.source.constant == nullptr) return nullptr;
        break;
      case RECON_TYPED:
        e.type = item.type;
        break;
      case RECON_CONVERTED:
        e.source.position = item.source.position;
        e.converted_length = item.converted_length;
        e.type = item.type;
        e.type2 = item.type2;
        break;
      default:
        break;
    }
  }
  return table;
}

// The put side goes first because its reconstruction can change the record length that the get
// side works from. Each block is checked before it is built. After a failure the context may
// already point to tables that are only partly filled.
int set_record_operations(SortContext* ctx, const DRVOREC* rec, uint32_t record_length) {
  const PutSideOperations* put = rec->put_side_operations;
  const GetSideOperations* get = rec->get_side_operations;
  ctx->given_record_length = record_length;

  if (put != nullptr) {
    auto* pair = static_cast<PutSideTables*>(setup_alloc_zeroed(ctx, sizeof(PutSideTables)));
    if (pair == nullptr) return -1;
    ctx->input_record_ops = pair;
    if (put->selection != nullptr && put->selection->count > 0) {
      if (kzr5ex_sele(ctx, put->selection) != 0) return -1;
      pair->selection = kzr5ex_set_sele(ctx, put->selection);
      if (pair->selection == nullptr) return -1;
      ctx->selection_table = pair->selection;
      ctx->select_on = 1;
      // Has to come before the next line, which writes through ctx->input_groups.
      if (build_caller_input_group(ctx) != 0) return -1;
      ctx->input_groups->selection_field_max = ctx->selection_field_max;
    }
    if (put->reconstruction != nullptr && put->reconstruction->count > 0) {
      // Uses the caller's own record_length, since these items read records as they are put. The
      // count is above 0 here, so an answer of 0 can only be a refusal.
      const uint32_t rebuilt = kzr5ex_rcon(ctx, put->reconstruction, record_length);
      if (rebuilt == 0) return -1;
      ctx->given_record_length = rebuilt;
      pair->reconstruction = kzr5ex_set_rcon(ctx, put->reconstruction, record_length, false);
      if (pair->reconstruction == nullptr) return -1;
      ctx->reconstruction_table = pair->reconstruction;
      ctx->reconstruct_on = 1;
    }
  }

  if (get != nullptr) {
    auto* tables = static_cast<GetSideTables*>(setup_alloc_zeroed(ctx, sizeof(GetSideTables) + 4 * sizeof(uint32_t)));
    if (tables == nullptr) return -1;
    ctx->output_record_ops = tables;
    if (get->selection != nullptr && get->selection->count > 0) {
      // Building this table also raises the context's selection maxima, but selection_table and
      // select_on stay as the put side left them.
      if (kzr5ex_sele(ctx, get->selection) != 0) return -1;
      tables->selection = kzr5ex_set_sele(ctx, get->selection);
      if (tables->selection == nullptr) return -1;
    }
    if (get->reconstruction != nullptr && get->reconstruction->count > 0) {
      // The source records here are those the put side leaves: if it rebuilt 100 bytes into 60,
      // these items are checked and built against 60. The new length goes to output_record_length,
      // and given_record_length keeps the 60.
      const uint32_t rebuilt = kzr5ex_rcon(ctx, get->reconstruction, ctx->given_record_length);
      if (rebuilt == 0) return -1;
      ctx->output_record_length = rebuilt;
      tables->reconstruction = kzr5ex_set_rcon(ctx, get->reconstruction, ctx->given_record_length, false);
      if (tables->reconstruction == nullptr) return -1;
    }
    if (get->summation != nullptr && get->summation->count > 0) {
      if (kzr5ex_sum(ctx, get->summation) != 0) return -1;
      tables->summation = kzr5ex_set_sum(ctx, get->summation);
      if (tables->summation == nullptr) return -1;
    }
  }
  return 0;
}
