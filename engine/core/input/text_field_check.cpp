// The text-field check.
//
//   check_text_field_specs  once the record separator of a text request is
//                           known, checks every field definition that
//                           the separator affects, in this order: each
//                           input group's reconstruction items and
//                           selection entries, each output group's (unless
//                           it ends its lines with its own delimiter), the
//                           keys (fields at fixed positions), the
//                           summation fields. The first violation is
//                           reported and the request stops.
//
// With s the separator length, L an input group's record length and O the
// output record length:
//   - no constant may contain the separator (a constant of length c
//     contains it when the s bytes at some p in 0 .. c-s equal it);
//   - at fixed positions, fields must end at most at L - s (inputs) or
//     O - s (outputs, summation), so that no field reaches into the
//     separator; keys end at most at the given record length when the
//     group rebuilds its records (the rebuilt line has no separator yet),
//     else at that length - s;
//   - in split mode, an output's field numbers must name fields the
//     rebuilt line has (below the input reconstruction's item count) when
//     records are rebuilt without a to-the-end item.
// Example: a key at offset 76, length 4, on 80-byte records with CR LF
// ends at 80 > 78 and is refused (message 7) unless the group rebuilds.
#include "engine/core/input/text_field_check.h"

#include <cstring>

#include "common/msg.h"
#include "dravonix/dvxfield.h"
#include "engine/context/request_codes.h"
#include "engine/context/sort_context.h"

namespace {

struct Separator {
  const uint8_t* bytes;
  uint32_t length;
};

bool contains(const uint8_t* constant, uint32_t length, const Separator& sep) {
  if (constant == nullptr || length < sep.length) return false;
  for (uint32_t p = 0; p + sep.length <= length; ++p) {
    if (std::memcmp(constant + p, sep.bytes, sep.length) == 0) return true;
  }
  return false;
}

// Does a field ending at `end` (position + length) stay within `limit`?
inline bool fits(uint64_t position, uint64_t length, int64_t limit) {
  return static_cast<int64_t>(position + length) <= limit;
}

int report(SortContext* ctx, int result, int msg_no, uint32_t index) {
  msg_put(ctx, result, msg_no, 2, static_cast<int>(index));
  return -1;
}

// The tables of a group: its own, or for input groups the request's
// input-side tables when the group has none.
const ReconstructionTable* input_recon(const SortContext* ctx, const FileGroup* g) {
  if (g->reconstruction_table != nullptr) return g->reconstruction_table;
  return ctx->reconstruct_on == 1 ? ctx->reconstruction_table : nullptr;
}
const SelectionTable* input_selection(const SortContext* ctx, const FileGroup* g) {
  if (g->selection_table != nullptr) return g->selection_table;
  return ctx->select_on == 1 ? ctx->selection_table : nullptr;
}

int check_input_group(SortContext* ctx, const FileGroup* g, const Separator& sep) {
  const bool split = ctx->text_field_mode == FIELDMODE_SPLIT;
  const int64_t limit = static_cast<int64_t>(g->info.record_length) - sep.length;
  if (const ReconstructionTable* t = input_recon(ctx, g)) {
    for (uint32_t i = 0; i < t->count; ++i) {
      const ReconstructionEntry& e = t->entries[i];
      if (e.kind == RECON_CONSTANT) {
        if (contains(e.source.constant, e.length, sep)) return report(ctx, 64, 9, i);
      } else if (!split && !fits(e.source.position, e.length, limit)) {
        return report(ctx, 64, 9, i);
      }
    }
  }
  if (const SelectionTable* t = input_selection(ctx, g)) {
    for (uint32_t i = 0; i < t->count; ++i) {
      const SelectionEntry& e = t->entries[i];
      if (e.operand2_kind == SELKIND_RECORD_NUMBER) continue;
      if (e.operand2_kind == SELKIND_CONSTANT && contains(e.operand2.constant, e.operand2_length, sep)) {
        return report(ctx, 63, 10, i);
      }
      if (ctx->text_field_mode == FIELDMODE_FIXED) {
        if (!fits(e.operand1_position, e.operand1_length, limit)) return report(ctx, 63, 10, i);
        if (e.operand2_kind != SELKIND_CONSTANT && !fits(e.operand2.position, e.operand2_length, limit)) {
          return report(ctx, 63, 10, i);
        }
      }
    }
  }
  return 0;
}

int check_output_group(SortContext* ctx, const FileGroup* g, const Separator& sep) {
  if (g->info.delimiter_length != 0 && g->info.delimiter != nullptr) return 0;  // its own line delimiter
  const int64_t limit = static_cast<int64_t>(ctx->output_record_length) - sep.length;
  const bool fixed = ctx->text_field_mode == FIELDMODE_FIXED;
  const bool split = ctx->text_field_mode == FIELDMODE_SPLIT;
  // Split mode: field numbers must name items of the rebuilt line.
  const bool numbered = split && ctx->reconstruct_on == 1 && ctx->recon_to_end == 0;
  const uint32_t items = ctx->reconstruction_table != nullptr ? ctx->reconstruction_table->count : 0;
  if (const ReconstructionTable* t = g->reconstruction_table) {
    for (uint32_t i = 0; i < t->count; ++i) {
      const ReconstructionEntry& e = t->entries[i];
      if (e.kind == RECON_CONSTANT) {
        if (contains(e.source.constant, e.length, sep)) return report(ctx, 64, 9, i);
      } else if (e.kind == RECON_FIELD) {
        if (fixed && !fits(e.source.position, e.length, limit)) return report(ctx, 64, 9, i);
        if (numbered && e.source.position >= items) return report(ctx, 64, 9, i);
      }
    }
  }
  if (const SelectionTable* t = g->selection_table) {
    for (uint32_t i = 0; i < t->count; ++i) {
      const SelectionEntry& e = t->entries[i];
      if (e.operand2_kind == SELKIND_RECORD_NUMBER) continue;
      const bool constant = e.operand2_kind == SELKIND_CONSTANT;
      if (constant && contains(e.operand2.constant, e.operand2_length, sep)) return report(ctx, 63, 10, i);
      if (fixed) {
        if (!fits(e.operand1_position, e.operand1_length, limit)) return report(ctx, 63, 10, i);
        if (!constant && !fits(e.operand2.position, e.operand2_length, limit)) return report(ctx, 63, 10, i);
      } else if (numbered) {
        if (e.operand1_position >= items) return report(ctx, 63, 10, i);
        if (!constant && e.operand2.position >= items) return report(ctx, 63, 10, i);
      }
    }
  }
  return 0;
}

int check_keys(SortContext* ctx, const FileGroup* g, const Separator& sep) {
  const KeyTable* t = ctx->key_table;
  if (t == nullptr) return 0;
  const bool rebuilds = input_recon(ctx, g) != nullptr;
  const int64_t limit = static_cast<int64_t>(ctx->given_record_length) - (rebuilds ? 0 : sep.length);
  uint32_t number = 0;
  for (uint32_t i = t->count; i-- > 0;) {
    const KeyDescriptor& d = t->entries[i];
    if (d.type == FT_COPY || d.type == FT_INPUT_ORDER || d.type == FT_RECORD_CHECK || d.type == FT_FIRST_LAST) {
      continue;
    }
    if (!fits(d.field_offset, d.length, limit)) return report(ctx, 59, 7, number);
    if ((d.attributes & KEYATTR_KANJI) && d.extra.kanji != nullptr &&
        !fits(d.extra.kanji->reading_position, d.extra.kanji->reading_length, limit)) {
      return report(ctx, 59, 7, number);
    }
    ++number;
  }
  return 0;
}

}  // namespace

int check_text_field_specs(SortContext* ctx) {
  if (ctx->attributes.record_form != RECORD_FORM_TEXT) return 0;
  if (ctx->text_specs_checked == 1) return 0;
  const Separator sep{ctx->attributes.separator, ctx->attributes.separator_length};
  // Not known yet: nothing can be checked against it (the check runs again
  // once the first data has decided it).
  if (sep.bytes == nullptr || sep.length == 0) return 0;

  // Input groups: input_group_count of them from input_groups (the chain
  // may run on into the output groups).
  const FileGroup* g = ctx->input_groups;
  for (uint32_t i = 0; i < ctx->input_group_count && g != nullptr; ++i, g = g->next) {
    if (check_input_group(ctx, g, sep) != 0) return -1;
  }
  for (const FileGroup* out = ctx->output_group; out != nullptr; out = out->next) {
    if (check_output_group(ctx, out, sep) != 0) return -1;
  }
  if (ctx->keys_given == 1 && ctx->text_field_mode == FIELDMODE_FIXED) {
    g = ctx->input_groups;
    for (uint32_t i = 0; i < ctx->input_group_count && g != nullptr; ++i, g = g->next) {
      if (check_keys(ctx, g, sep) != 0) return -1;
    }
  }
  if (ctx->sum_on == 1 && ctx->text_field_mode == FIELDMODE_FIXED && ctx->summation_table != nullptr) {
    const int64_t limit = static_cast<int64_t>(ctx->output_record_length) - sep.length;
    const SummationTable* t = ctx->summation_table;
    for (uint32_t i = 0; i < t->count; ++i) {
      if (!fits(t->entries[i].position, t->entries[i].length, limit)) return report(ctx, 60, 8, i);
    }
  }
  ctx->text_specs_checked = 1;
  return 0;
}
