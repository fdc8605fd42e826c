// Field checks of the extended cross-checks: keys, summation fields,
// selection entries and reconstruction items against the record lengths,
// the separators, the code set and the text encodings.
//
//   check_key_types_ex          each user key's type against the code set
//                               and both text encodings (message 7 with the
//                               0-based key index);
//   check_summation_fields_ex   types against the code set, fields inside
//                               the output record (message 8 with the field
//                               index), no overlap with each other or a key
//                               and no summation without keys (message 16);
//                               keeps the highest last byte;
//   check_selection_fields_ex   every entry of every input group's table,
//                               then every output group's: fixed-position
//                               operands inside the bound (an input group's
//                               record length, the output record length),
//                               text constants without the line separator
//                               (or the output's own delimiter) and, with
//                               split fields, without the field separator
//                               (or an inner blank), field numbers an
//                               output's rebuilt line has, operand types by
//                               code set and encodings (message 10 with the
//                               entry index, counted per table);
//   check_reconstruction_fields_ex
//                               every item of the request's and every input
//                               group's table, then every output's: fields
//                               inside the record, constants without the
//                               separators (message 9 with the item index).
//
// Both text encodings are 3 on this engine (the set-up sets them so), so
// the rules that name encoding 2 never refuse, and type 203 (refused under
// encoding 3) is always refused. Example: a selection on 80-byte fixed
// records whose operand 1 starts at 78 with length 4 is refused with
// message 10 and its entry index.
#include <algorithm>

#include "common/field_types.h"
#include "common/msg.h"
#include "common/msgnum.h"
#include "dravonix/dvxfield.h"
#include "engine/api/extended/extended_cross_check.h"
#include "engine/api/setup/check_refusal.h"
#include "engine/api/setup/record_ops_common.h"
#include "engine/context/code_set.h"
#include "engine/context/sort_context.h"

namespace {

using namespace record_ops;


bool unicode(uint8_t cs) { return wide(cs) || cs == CODESET_UTF8; }
bool either_encoding(const SortContext* ctx, uint8_t encoding) {
  return ctx->input_text_encoding == encoding || ctx->output_text_encoding == encoding;
}
bool wide_form_mismatch(const SortContext* ctx, uint8_t form) {
  return form == CHARFORM_CHARS && ctx->input_text_encoding == TEXTENC_EUC &&
         ctx->output_text_encoding == TEXTENC_SHIFT_JIS;
}

// ---- Keys ----

// The code sets of a key's type (common/field_types.h), then the text
// encodings that "asc" in form 2 and "sji" need.
bool key_type_refused(const SortContext* ctx, const KeyEntry& k) {
  const uint8_t cs = ctx->attributes.code_set;
  const uint8_t t = k.type;
  const FieldType* row = field_type_row(t);
  const bool kanji = (k.options & KEYATTR_KANJI) != 0;
  if (is_text(ctx)) {
    if (row == nullptr ? unicode(cs) : !field_code_set_in(row->code_sets.key_text, cs)) return true;
    if (!kanji && t == FT_ASC) return wide_form_mismatch(ctx, k.options2);
    if (!kanji && t == FT_SJI) return either_encoding(ctx, TEXTENC_EUC);
    return false;
  }
  if (kanji) {
    // A vok key stands under EBCDIC only, by its row (below); a reading
    // field has no code-set column of its own.
    const DVKANJI* block = k.extra.kanji;
    if (block != nullptr && (block->reading_type == FT_VOK || block->reading_type == FT_EBC) && cs != CODESET_EBCDIC)
      return true;
  }
  if (row != nullptr && !field_code_set_in(row->code_sets.key_record, cs)) return true;
  if (t == FT_ASC) return wide_form_mismatch(ctx, k.options2);
  if (t == FT_SJI) return either_encoding(ctx, TEXTENC_EUC);
  return false;
}

// ---- Selection ----

// The operand-type rules of one entry: the type must be an operand of
// the record form under the code set (its row of common/field_types.h, as
// the set-up checked it when the entry was read), then the text encodings
// that "asc" in form 2 and "sji" need, and a collating operand takes no
// attributes and no form.
bool selection_type_refused(const SortContext* ctx, const SelectionEntry& e) {
  const bool text = is_text(ctx);
  const uint8_t t = e.operand1_type;
  if (!selection_operand(field_type_row(t), text, true) || !selection_code_set_ok(text, ctx->attributes.code_set, t))
    return true;
  if (t == FT_ASC) return wide_form_mismatch(ctx, e.form);
  if (t == FT_SJI) return either_encoding(ctx, TEXTENC_EUC);
  if (t == FT_COL) return e.attributes != 0 || e.form != 0;
  return false;
}

// The line separator a table's constants must not hold, and the length a
// fixed-position operand must leave for it.
struct LineEnd {
  const uint8_t* bytes;
  uint32_t length;
};

LineEnd input_line_end(const SortContext* ctx) {
  // Known at set-up only when the request named it; otherwise the text
  // field check tests it after the first read.
  return LineEnd{ctx->attributes.separator, ctx->attributes.separator != nullptr ? ctx->attributes.separator_length : 0};
}

LineEnd output_line_end(const FileGroup* group) {
  return LineEnd{group->info.delimiter, group->info.delimiter != nullptr ? group->info.delimiter_length : 0};
}

bool split_constant_ok(const SortContext* ctx, const uint8_t* bytes, uint32_t length) {
  if (ctx->field_separator_given) return !contains(bytes, length, ctx->field_separator, ctx->field_separator_length);
  return !has_inner_blank(ctx->attributes.code_set, bytes, length);
}

// The count of fields an output's split-text rebuilt line has, or 0 when
// the rule does not apply (no input-side reconstruction, or one that
// copies to the end of the record).
uint32_t rebuilt_field_count(const SortContext* ctx) {
  if (!ctx->reconstruct_on || ctx->recon_to_end || ctx->reconstruction_table == nullptr) return 0;
  return ctx->reconstruction_table->count;
}

bool selection_entry_ok(const SortContext* ctx, const SelectionEntry& e, uint64_t bound, LineEnd line, bool output) {
  if (e.operand2_kind == SELKIND_RECORD_NUMBER) return true;
  const bool constant = e.operand2_kind == SELKIND_CONSTANT;
  if (selection_type_refused(ctx, e)) return false;
  if (!is_text(ctx)) {
    if (static_cast<uint64_t>(e.operand1_position) + e.operand1_length > bound) return false;
    if (!constant && static_cast<uint64_t>(e.operand2.position) + e.operand2_length > bound) return false;
    return true;
  }
  if (constant && contains(e.operand2.constant, e.operand2_length, line.bytes, line.length)) return false;
  if (ctx->text_field_mode == FIELDMODE_FIXED) {
    const uint64_t limit = bound > line.length ? bound - line.length : 0;
    if (static_cast<uint64_t>(e.operand1_position) + e.operand1_length > limit) return false;
    if (!constant && static_cast<uint64_t>(e.operand2.position) + e.operand2_length > limit) return false;
    return true;
  }
  if (constant && !split_constant_ok(ctx, e.operand2.constant, e.operand2_length)) return false;
  const uint32_t fields = output ? rebuilt_field_count(ctx) : 0;
  if (fields != 0) {
    if (e.operand1_position >= fields) return false;
    if (!constant && e.operand2.position >= fields) return false;
  }
  return true;
}

int check_selection_table(SortContext* ctx, const SelectionTable* table, uint64_t bound, LineEnd line, bool output) {
  if (table == nullptr) return 0;
  for (uint32_t j = 0; j < table->count; ++j) {
    if (!selection_entry_ok(ctx, table->entries[j], bound, line, output))
      return refuse_index(ctx, RC_SELECT_FIELD, MSG_SELECTION_FIELD, j);
  }
  return 0;
}

// ---- Reconstruction ----

bool recon_item_ok(const SortContext* ctx, const ReconstructionEntry& item, uint64_t length, LineEnd line,
                   bool output) {
  const bool text = is_text(ctx);
  const bool split = is_split(ctx);
  if (item.kind == RECON_FIELD) {
    if (split) {
      const uint32_t fields = output ? rebuilt_field_count(ctx) : 0;
      return fields == 0 || item.source.position < fields;
    }
    const uint64_t limit = length > line.length ? length - line.length : 0;
    return static_cast<uint64_t>(item.source.position) + item.length <= limit;
  }
  if (item.kind != RECON_CONSTANT || !text) return true;
  if (contains(item.source.constant, item.length, line.bytes, line.length)) return false;
  return !split || split_constant_ok(ctx, item.source.constant, item.length);
}

int check_recon_table(SortContext* ctx, const ReconstructionTable* table, uint64_t length, LineEnd line, bool output) {
  if (table == nullptr) return 0;
  for (uint32_t k = 0; k < table->count; ++k) {
    if (!recon_item_ok(ctx, table->entries[k], length, line, output))
      return refuse_index(ctx, RC_RECON_FIELD, MSG_RECONSTRUCTION_FIELD, k);
  }
  return 0;
}

bool overlap(uint32_t a_pos, uint32_t a_len, uint32_t b_pos, uint32_t b_len) {
  const uint64_t a_end = static_cast<uint64_t>(a_pos) + a_len;
  const uint64_t b_end = static_cast<uint64_t>(b_pos) + b_len;
  return a_pos < b_end && b_pos < a_end;
}

}  // namespace

int check_key_types_ex(SortContext* ctx) {
  const DRVOKEY* keys = ctx->user_keys;
  if (ctx->keys_given == 0 || keys == nullptr) return 0;
  for (uint32_t i = 0; i < keys->count; ++i) {
    if (key_type_refused(ctx, keys->keys[i])) return refuse_key(ctx, i);
  }
  return 0;
}

int check_summation_fields_ex(SortContext* ctx) {
  const SummationTable* table = ctx->summation_table;
  if (table == nullptr) return 0;
  const uint8_t cs = ctx->attributes.code_set;
  const bool text = is_text(ctx);
  const bool split = is_split(ctx);
  const DRVOKEY* keys = ctx->keys_given ? ctx->user_keys : nullptr;
  for (uint32_t i = 0; i < table->count; ++i) {
    const SummationField& f = table->entries[i];
    if ((f.type == FT_DIGITS_SIGN || f.type == FT_DIGITS) && cs != CODESET_ASCII_OVERPUNCH)
      return refuse_index(ctx, RC_SUM_FIELD, MSG_SUMMATION_FIELD, i);
    if (text) {
      if (field_unicode(field_type_row(f.type)) != unicode(cs))
        return refuse_index(ctx, RC_SUM_FIELD, MSG_SUMMATION_FIELD, i);
    } else if (static_cast<uint64_t>(f.position) + f.length - 1 >= ctx->output_record_length) {
      return refuse_index(ctx, RC_SUM_FIELD, MSG_SUMMATION_FIELD, i);
    }
    ctx->sum_max_position = std::max<uint32_t>(ctx->sum_max_position, f.position + f.length - 1);
  }
  if (keys == nullptr) return refuse(ctx, RC_SUM_OVERLAP, MSG_SUM_OVERLAP);
  for (uint32_t i = 0; i < table->count; ++i) {
    const SummationField& f = table->entries[i];
    bool clash = false;
    for (uint32_t j = i + 1; j < table->count && !clash; ++j) {
      const SummationField& g = table->entries[j];
      clash = split ? f.position == g.position : overlap(f.position, f.length, g.position, g.length);
    }
    for (uint32_t k = 0; k < keys->count && !clash; ++k) {
      const KeyEntry& key = keys->keys[k];
      clash = split ? f.position == key.position : overlap(f.position, f.length, key.position, key.length);
    }
    if (clash) return refuse(ctx, RC_SUM_OVERLAP, MSG_SUM_OVERLAP);
  }
  return 0;
}

int check_selection_fields_ex(SortContext* ctx) {
  if (ctx->input_by_caller) {
    // The selection of the records the caller puts.
    if (check_selection_table(ctx, ctx->selection_table, ctx->record_length, input_line_end(ctx), false) != 0) return -1;
  } else {
    for (FileGroup* group = ctx->input_groups; group != nullptr; group = group->next) {
      if (check_selection_table(ctx, group->selection_table, group->info.record_length, input_line_end(ctx), false) != 0)
        return -1;
    }
  }
  if (ctx->output_by_caller) return 0;
  for (FileGroup* group = ctx->output_group; group != nullptr; group = group->next) {
    if (check_selection_table(ctx, group->selection_table, ctx->output_record_length, output_line_end(group), true) != 0)
      return -1;
  }
  return 0;
}

int check_reconstruction_fields_ex(SortContext* ctx) {
  bool request_table_checked = false;
  if (!ctx->input_by_caller) {
    for (FileGroup* group = ctx->input_groups; group != nullptr; group = group->next) {
      if (group->reconstruction_table == ctx->reconstruction_table) request_table_checked = true;
      if (check_recon_table(ctx, group->reconstruction_table, group->info.record_length, input_line_end(ctx), false) != 0)
        return -1;
    }
  }
  // The option record's reconstruction serves every input.
  if (!request_table_checked && ctx->reconstruction_table != nullptr &&
      check_recon_table(ctx, ctx->reconstruction_table, ctx->record_length, input_line_end(ctx), false) != 0)
    return -1;
  if (ctx->output_by_caller) return 0;
  for (FileGroup* group = ctx->output_group; group != nullptr; group = group->next) {
    if (check_recon_table(ctx, group->reconstruction_table, ctx->output_record_length, output_line_end(group), true) != 0)
      return -1;
  }
  return 0;
}
