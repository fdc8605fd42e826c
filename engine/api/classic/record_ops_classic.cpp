// Classic checks and builders of the record-operation tables.
//
// A classic caller describes its record operations in the three blocks of
// DRVOOPT. Inside kzr5achk, each block whose option bit is set is checked
// once and turned into the engine's own table (pool 3), which the record
// loops then trust:
//
//   build_classic_summation       the SummationTable: checked here (types
//                                 and lengths by record form), its entries
//                                 filled later by the key-table builder,
//                                 which puts each field's copy into the
//                                 SortRecord.
//   build_classic_reconstruction  the ReconstructionTable and the rebuilt
//                                 record length (the output record length).
//                                 Example: fixed 80-byte records with the
//                                 items 240 (0, 10) and 244 (70) rebuild 20
//                                 bytes; the to-end item's length is 10.
//   build_classic_selection       the SelectionTable, the operand buffer
//                                 length, the highest byte a fixed-position
//                                 operand reads and the highest split field.
//
// Caller lists are checked from the last entry to the first, and the first
// fault is reported with the entry's index (0 for a missing block). The
// engine keeps copies of constants and collating tables, never the
// caller's pointers. A block with a count of 0 names nothing: the option is
// refused as a missing block.
#include "engine/api/classic/record_ops_classic.h"

#include <algorithm>
#include <cstring>

#include "common/msg.h"
#include "common/msgnum.h"
#include "dravonix/dvxfield.h"
#include "engine/api/setup/check_refusal.h"
#include "engine/api/setup/group_setup.h"
#include "engine/api/setup/record_ops_common.h"
#include "engine/api/stub/stub_level.h"
#include "engine/context/request_codes.h"
#include "engine/context/setup_alloc.h"
#include "engine/context/sort_context.h"

namespace {

using namespace record_ops;

// ---- Selection ----

// Operand types by record form (step 2 of the entry check), from the table
// of field types: the type must be a classic operand of the record form,
// an operand-2 field of operand 1's group, the form 0 (or 2 where the type
// has a character-wise form), and the lengths must fit the types' width
// rules (an operand-2 constant takes operand 1's). Also settles the
// type-193 mask. true when the entry's types and forms are acceptable; the
// code sets are checked after.
bool types_fit(const SortContext* ctx, int level, SelectionEntry* e) {
  const bool text = is_text(ctx);
  const FieldType* t1 = field_type_row(e->operand1_type);
  const uint8_t k2 = e->operand2_kind;
  const bool constant = k2 == SELKIND_CONSTANT;
  const uint8_t form = e->form;
  if (!selection_operand(t1, text, false)) return false;
  if (text ? (e->attributes & ~0x1F) != 0 : e->attributes != 0) return false;
  if (!constant && type_group(k2) != t1->group) return false;
  if (form != CHARFORM_PLAIN && !(form == CHARFORM_CHARS && (t1->flags & FTF_CHAR_FORM) != 0)) return false;
  if (t1->code == FT_COL && (level < 9 || e->attributes != 0)) return false;
  const FieldType* t2 = constant ? t1 : field_type_row(k2);
  const uint8_t cs = ctx->attributes.code_set;
  if (!field_width_ok(*t1, cs, e->operand1_length) || !field_width_ok(*t2, cs, e->operand2_length)) return false;
  if (t1->code == FT_BIT) {
    e->bit_mask = static_cast<uint8_t>(e->operand1_length & 0xFF);
    e->operand1_length = 1;
    if (!constant) e->operand2_length = 1;
  }
  return true;
}

}  // namespace

// The input group that carries the selection of records the caller puts:
// one group, with the merge inputs as its file records for a merge.
int build_caller_input_group(SortContext* ctx) {
  FileGroup* group = new_file_group(ctx, ctx->function == FUNC_MERGE ? ctx->merge_input_count : 1);
  if (group == nullptr) return -1;
  for (FileControlBlock* fcb = group->file; fcb != nullptr; fcb = fcb->next) fcb->open_mode = OPEN_MODE_READ;
  group->info.record_length = ctx->record_length;
  group->info.given_record_length = ctx->given_record_length;
  ctx->input_groups = group;
  ctx->input_group_count = 1;
  return 0;
}


int build_classic_summation(SortContext* ctx, const DRVOPRIM* /*prim*/, const DRVOOPT* opt) {
  const SummationBlock* block = opt != nullptr ? opt->summation : nullptr;
  if (block == nullptr || block->count == 0) return refuse_index(ctx, RC_SUM_FIELD, MSG_SUMMATION_FIELD, 0);
  const int level = interface_level_index(ctx->interface_version);

  auto* table = new_table<SummationTable>(ctx, block->count);
  if (table == nullptr) return -1;

  for (uint32_t i = block->count; i-- > 0;) {
    const SummationField& f = block->fields[i];
    const FieldType* t = field_type_row(f.type);
    bool ok = field_used_as(t, is_text(ctx) ? USE_SUM_TEXT : USE_SUM_RECORD) && field_value_ok(*t, f.length);
    if (level < 8 && field_unicode(t)) ok = false;
    if (!ok) return refuse_index(ctx, RC_SUM_FIELD, MSG_SUMMATION_FIELD, i);
  }
  ctx->summation_table = table;
  return 0;
}

int build_classic_reconstruction(SortContext* ctx, const DRVOPRIM* prim, const DRVOOPT* opt) {
  const ReconstructionBlock* block = opt != nullptr ? opt->reconstruction : nullptr;
  if (block == nullptr || block->count == 0) return refuse_index(ctx, RC_RECON_FIELD, MSG_RECONSTRUCTION_FIELD, 0);
  const uint32_t count = block->count;

  auto* table = new_table<ReconstructionTable>(ctx, count);
  if (table == nullptr) return -1;
  for (uint32_t i = 0; i < count; ++i) {
    const ReconstructionItem& item = block->items[i];
    ReconstructionEntry& entry = table->entries[i];
    entry.kind = item.kind;
    entry.length = item.length;
    if (item.kind == RECON_CONSTANT) entry.source.constant = item.source.constant;
    else entry.source.position = item.source.position;
  }

  const uint8_t form = ctx->attributes.record_form;
  const bool split = is_split(ctx);
  const uint32_t reclen = prim->reclen;
  uint64_t rebuilt = 0;
  for (uint32_t i = count; i-- > 0;) {
    ReconstructionEntry& entry = table->entries[i];
    const uint8_t kind = entry.kind;
    if (kind != RECON_FIELD && kind != RECON_CONSTANT && kind != RECON_TO_END)
      return refuse_index(ctx, RC_RECON_FIELD, MSG_RECONSTRUCTION_FIELD, i);
    if (kind == RECON_CONSTANT && entry.source.constant == nullptr)
      return refuse_index(ctx, RC_RECON_FIELD, MSG_RECONSTRUCTION_FIELD, i);
    if ((kind == RECON_TO_END) != (entry.length == 0))
      return refuse_index(ctx, RC_RECON_FIELD, MSG_RECONSTRUCTION_FIELD, i);

    if (kind == RECON_CONSTANT) {
      if (!constant_fits_text(ctx, entry.source.constant, entry.length))
        return refuse_index(ctx, RC_RECON_FIELD, MSG_RECONSTRUCTION_FIELD, i);
      const uint8_t* copy = copy_constant(ctx, entry.source.constant, entry.length);
      if (copy == nullptr) return -1;
      entry.source.constant = copy;
      rebuilt += entry.length;
      continue;
    }

    const uint32_t position = entry.source.position;
    if (kind == RECON_TO_END) ctx->recon_to_end = 1;
    if (split) {
      ctx->reconstruction_field_count = std::max(ctx->reconstruction_field_count, position + 1);
    } else {
      ctx->recon_reads_input = 1;
      const uint32_t last = kind == RECON_FIELD ? position + entry.length - 1 : position;
      ctx->recon_max_position = std::max(ctx->recon_max_position, last);
    }

    if (kind == RECON_FIELD) {
      rebuilt += entry.length;
      continue;
    }
    if (reclen == 0) {
      msg_put(ctx, ctx->input_by_caller ? RC_PARAMETER : RC_NO_RECORD_LENGTH, MSG_NO_RECORD_LENGTH, MSGLEVEL_ERROR);
      return -1;
    }
    if (split) {
      rebuilt += reclen;
      continue;
    }
    if (reclen <= position) return refuse_index(ctx, RC_RECON_FIELD, MSG_RECONSTRUCTION_FIELD, i);
    if (form == RECORD_FORM_FIXED || form == 0) entry.length = reclen - position;
    rebuilt += reclen - position;
  }

  if (split) rebuilt += static_cast<uint64_t>(count - 1) * ctx->field_separator_length;
  if (rebuilt > 0xFFFFFFFFu) return refuse_index(ctx, RC_RECON_FIELD, MSG_RECONSTRUCTION_FIELD, 0);
  ctx->reconstruction_table = table;
  ctx->output_record_length = static_cast<uint32_t>(rebuilt);
  ctx->given_record_length = static_cast<uint32_t>(rebuilt);
  return 0;
}

int build_classic_selection(SortContext* ctx, const DRVOPRIM* /*prim*/, const DRVOOPT* opt) {
  const SelectionBlock* block = opt != nullptr ? opt->selection : nullptr;
  if (block == nullptr || block->count == 0) return refuse_index(ctx, RC_SELECT_FIELD, MSG_SELECTION_FIELD, 0);
  const uint32_t count = block->count;
  const int level = interface_level_index(ctx->interface_version);

  if (ctx->input_by_caller && build_caller_input_group(ctx) != 0) return -1;

  auto* table = new_table<SelectionTable>(ctx, count);
  if (table == nullptr) return -1;
  for (uint32_t i = 0; i < count; ++i) {
    const SelectionCondition& c = block->conditions[i];
    SelectionEntry& e = table->entries[i];
    e.operand1_position = c.operand1_position;
    e.operand1_length = c.operand1_length;
    if (c.operand2_kind == SELKIND_CONSTANT) e.operand2.constant = c.operand2.constant;
    else e.operand2.position = c.operand2.position;
    e.operand2_length = c.operand2_length;
    e.op = c.op;
    e.operand1_type = c.operand1_type;
    e.operand2_kind = c.operand2_kind;
    e.attributes = c.attributes;
    e.action_true = c.action_true;
    e.action_false = c.action_false;
    e.form = c.char_form;
    e.target_true = c.target_true;
    e.target_false = c.target_false;
    if (level >= 9 && c.operand1_type == FT_COL) {
      if (c.collating_table == nullptr) return refuse_index(ctx, RC_SELECT_FIELD, MSG_SELECTION_FIELD, i);
      e.collating_table = setup_copy_collating_table(ctx, c.collating_table);
      if (e.collating_table == nullptr) return -1;
    }
  }

  const bool split = is_split(ctx);
  SelectionReach reach;
  for (uint32_t i = count; i-- > 0;) {
    SelectionEntry& e = table->entries[i];
    const bool constant = e.operand2_kind == SELKIND_CONSTANT;
    if (e.op < SELOP_EQ || e.op > SELOP_LE) return refuse_index(ctx, RC_SELECT_FIELD, MSG_SELECTION_FIELD, i);
    if (!types_fit(ctx, level, &e)) return refuse_index(ctx, RC_SELECT_FIELD, MSG_SELECTION_FIELD, i);
    if ((e.attributes & KEYATTR_ARITHMETIC) != 0 && e.form == CHARFORM_CHARS)
      return refuse_index(ctx, RC_SELECT_FIELD, MSG_SELECTION_FIELD, i);
    if (!selection_code_set_ok(is_text(ctx), ctx->attributes.code_set, e.operand1_type))
      return refuse_index(ctx, RC_SELECT_FIELD, MSG_SELECTION_FIELD, i);
    if (e.operand1_length < 1 || e.operand1_length > kOperandMax || e.operand2_length < 1 ||
        e.operand2_length > kOperandMax)
      return refuse_index(ctx, RC_SELECT_FIELD, MSG_SELECTION_FIELD, i);

    add_selection_reach(&reach, e, split);
    if (constant) {
      if (e.operand2.constant == nullptr || !constant_fits_text(ctx, e.operand2.constant, e.operand2_length))
        return refuse_index(ctx, RC_SELECT_FIELD, MSG_SELECTION_FIELD, i);
      const uint8_t* copy = copy_constant(ctx, e.operand2.constant, e.operand2_length);
      if (copy == nullptr) return -1;
      e.operand2.constant = copy;
    }
    if (!action_ok(e.action_true, e.target_true, i, count) || !action_ok(e.action_false, e.target_false, i, count))
      return refuse_index(ctx, RC_SELECT_FIELD, MSG_SELECTION_FIELD, i);
  }

  const SelectionEntry& last = table->entries[count - 1];
  if (!action_ends(last.action_true) || !action_ends(last.action_false))
    return refuse_index(ctx, RC_SELECT_FIELD, MSG_SELECTION_FIELD, count - 1);

  table->required_length = reach.required;
  if (ctx->input_groups != nullptr) ctx->input_groups->selection_field_max = reach.field_max;
  ctx->selection_field_max = std::max(ctx->selection_field_max, reach.field_max);
  ctx->selection_max_position = std::max(ctx->selection_max_position, reach.required);
  ctx->selection_buffer_length = round_up4(reach.image_max);
  ctx->selection_table = table;
  return 0;
}
