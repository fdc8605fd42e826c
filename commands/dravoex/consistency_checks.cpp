// The cross-group rules of dravoex (check_consistency), run after the
// analysis and before the defaults, in this order; the first failure ends
// them. "Native" is the file-system code 16 or no code (0).
//
//  1. every input group has reclen=                     159 "reclen"
//  2. summation fields exclude fifo, then suppress      2
//  3. fifo excludes suppress                            2
//  4. -copy excludes summation, fifo, suppress          2
//  5. overwrite only for a sort                         2
//  6. other file systems need recform=: outputs first,
//     then inputs; no -record at all gives 1, a text
//     form (txtfix, txtflt) gives 5                     1 / 5 "recform(-record)"
//  7. col keys and conditions take the colseq= table    7 / 10 with the index
//  8. key options n and N exclude each other            2
//  9. key option n excludes w                           2
// 10. EBCDIC excludes text records                      2
// 11. a single output without file= is the standard
//     output and must be native                         4 "filesys(-output)"
// 12. a single input group without file= is the
//     standard input: native and not variable; with
//     several outputs each needs file=                  4 / 144
// 13. variable-length records need other file systems:
//     outputs first, then inputs                        4 "recform(-record)"
// 14. an indexed output is not limited by size          2
//
// The FIFO bits and the suppress bits count when DRVOOPT optfunc holds all
// bits of B1h or of B2h.
#include "commands/dravoex/consistency_checks.h"

#include "commands/dravoex/ex_messages.h"
#include "commands/dravoex/name_tables.h"
#include "dravonix/drvo.h"
#include "dravonix/dvxfield.h"
#include "dravonix/dvxplugin.h"

namespace {


bool native(uint8_t fs) { return fs == 0 || fs == FS_TYPE_NATIVE; }
bool has_names(const NameList* names) { return names != nullptr && names->count > 0; }

struct View {
  const DRVOPRIM_EX* prim;        // the primary parameters
  const DVINFILE_TBL* inputs;     // the input table; nullptr without -input
  const DVOUTFILE_TBL* outputs;   // the output table (one entry at least)
  bool fifo;                      // optfunc holds every bit of B1h
  bool suppress;                  // optfunc holds every bit of B2h
  bool sums;                      // the summation table has a field
};

View view_of(const ExCommandContext* ctx) {
  const DRVOOPT_EX* opt = ctx->opt;
  View v{ctx->prim,
         ctx->file->input_table,
         ctx->file->output_table,
         (opt->optfunc & DRVO_EX_KEEP_INPUT_ORDER) == DRVO_EX_KEEP_INPUT_ORDER,
         (opt->optfunc & DRVO_EX_SUPPRESS) == DRVO_EX_SUPPRESS,
         opt->summation != nullptr && opt->summation->count > 0};
  return v;
}

uint32_t input_count(const View& v) { return v.inputs == nullptr ? 0 : v.inputs->entry_no; }
uint32_t output_count(const View& v) { return v.outputs == nullptr ? 0 : v.outputs->entry_no; }

int check_functions(ExCommandContext* ctx, const View& v) {
  for (uint32_t i = 0; i < input_count(v); ++i) {
    if (v.inputs->entries[i].attr->record_length == 0) return ex_fail_naming(ctx, MSG_OPERAND_MISSING, "reclen");
  }
  if (v.sums && v.fifo) return ex_fail_exclusive(ctx, "field(-summary)", "fifo(-option)");
  if (v.sums && v.suppress) return ex_fail_exclusive(ctx, "field(-summary)", "suppress(-summary)");
  if (v.fifo && v.suppress) return ex_fail_exclusive(ctx, "fifo(-option)", "suppress(-summary)");
  if (v.prim->function == 'c') {
    if (v.sums) return ex_fail_exclusive(ctx, "-copy", "-summary");
    if (v.fifo) return ex_fail_exclusive(ctx, "-copy", "fifo(-option)");
    if (v.suppress) return ex_fail_exclusive(ctx, "-copy", "suppress(-summary)");
  }
  for (uint32_t i = 0; i < input_count(v); ++i) {
    if ((v.inputs->entries[i].attr->file_oprat & DRVO_INFILE_OVERWRITE) == 0) continue;
    if (v.prim->function == 'c') return ex_fail_exclusive(ctx, "-copy", "overwrite(-input)");
    if (v.prim->function == 'm') return ex_fail_exclusive(ctx, "-merge", "overwrite(-input)");
  }
  return EX_OK;
}

int check_record_form(ExCommandContext* ctx, const View& v) {
  if (v.prim->recform != 0) return EX_OK;
  bool other = false;
  for (uint32_t i = 0; i < output_count(v) && !other; ++i) other = !native(v.outputs->entries[i].attr->fs_code);
  for (uint32_t i = 0; i < input_count(v) && !other; ++i) other = !native(v.inputs->entries[i].attr->fs_code);
  if (!other) return EX_OK;
  return ex_fail_naming(ctx, v.prim->fieldmode == 0 ? MSG_OPTION_MISSING : MSG_VALUE_INVALID, "recform(-record)");
}

// Rule 7 for one selection table: message 10 with the entry's index.
int attach_collating_table(ExCommandContext* ctx, const ExSelectionBlock* table) {
  if (table == nullptr) return EX_OK;
  auto* entries = const_cast<ExSelectionBlock*>(table);
  for (uint32_t i = 0; i < entries->count; ++i) {
    ExSelectionCondition& c = entries->conditions[i];
    if (c.operand1_type != FT_COL) continue;
    if (ctx->collating_table == nullptr) return ex_fail_index(ctx, MSG_SELECTION_FIELD, i);
    c.collating_table = ctx->collating_table;
  }
  return EX_OK;
}

int check_collating(ExCommandContext* ctx, const View& v) {
  for (uint32_t i = 0; i < ctx->key->count; ++i) {
    KeyEntry& k = ctx->key->keys[i];
    if (k.type != FT_COL) continue;
    if (ctx->collating_table == nullptr) return ex_fail_index(ctx, MSG_KEY_FIELD, i);
    k.extra.collating_table = ctx->collating_table;
  }
  for (uint32_t i = 0; i < input_count(v); ++i) {
    if (attach_collating_table(ctx, v.inputs->entries[i].attr->selection) != EX_OK) return EX_FAILED;
  }
  for (uint32_t i = 0; i < output_count(v); ++i) {
    if (attach_collating_table(ctx, v.outputs->entries[i].attr->selection) != EX_OK) return EX_FAILED;
  }
  return EX_OK;
}

int check_key_options(ExCommandContext* ctx, const View& v) {
  const uint8_t options = v.prim->keyoption;
  if ((options & KEYATTR_ARITHMETIC) != 0 && (options & KEYATTR_TEXT_NUMBER) != 0) {
    return ex_fail_exclusive(ctx, "n(key)", "N(key)");
  }
  if ((options & KEYATTR_ARITHMETIC) != 0 && v.prim->keyoption2 != 0) {
    return ex_fail_exclusive(ctx, "n(key)", "l(key) or w(key)");
  }
  const uint8_t fieldmode = v.prim->fieldmode;
  if (v.prim->cdmode == CODESET_EBCDIC && (fieldmode == FIELDMODE_SPLIT || fieldmode == FIELDMODE_FIXED)) {
    return ex_fail_exclusive(ctx, "eb(icode)", "txtfix,txtflt(recform)");
  }
  return EX_OK;
}

int check_standard_streams(ExCommandContext* ctx, const View& v) {
  if (output_count(v) == 1 && !has_names(v.outputs->entries[0].names) && !native(v.outputs->entries[0].attr->fs_code)) {
    return ex_fail_naming(ctx, MSG_OPTION_INVALID, "filesys(-output)");
  }
  if (input_count(v) == 1 && !has_names(v.inputs->entries[0].names)) {
    if (!native(v.inputs->entries[0].attr->fs_code)) return ex_fail_naming(ctx, MSG_OPTION_INVALID, "filesys(-input)");
    if (v.prim->recform == 'v') return ex_fail_naming(ctx, MSG_OPTION_INVALID, "recform(-record)");
  }
  if (output_count(v) > 1) {
    for (uint32_t i = 0; i < output_count(v); ++i) {
      if (!has_names(v.outputs->entries[i].names)) return ex_fail(ctx, MSG_NO_OUTPUT_PATH);
    }
  }
  return EX_OK;
}

int check_variable_records(ExCommandContext* ctx, const View& v) {
  if (v.prim->recform != 'v') return EX_OK;
  for (uint32_t i = 0; i < output_count(v); ++i) {
    if (native(v.outputs->entries[i].attr->fs_code)) return ex_fail_naming(ctx, MSG_OPTION_INVALID, "recform(-record)");
  }
  for (uint32_t i = 0; i < input_count(v); ++i) {
    if (native(v.inputs->entries[i].attr->fs_code)) return ex_fail_naming(ctx, MSG_OPTION_INVALID, "recform(-record)");
  }
  return EX_OK;
}

int check_indexed_outputs(ExCommandContext* ctx, const View& v) {
  for (uint32_t i = 0; i < output_count(v); ++i) {
    const DVOUTFILE_ATTR* attr = v.outputs->entries[i].attr;
    if (attr->max_size != 0 && attr->index != nullptr && attr->index->count > 0) {
      return ex_fail_exclusive(ctx, "maxfilesize(-output)", "idxkey(-output)");
    }
  }
  return EX_OK;
}

}  // namespace

int check_consistency(ExCommandContext* ctx) {
  const View v = view_of(ctx);
  if (check_functions(ctx, v) != EX_OK) return EX_FAILED;
  if (check_record_form(ctx, v) != EX_OK) return EX_FAILED;
  if (check_collating(ctx, v) != EX_OK) return EX_FAILED;
  if (check_key_options(ctx, v) != EX_OK) return EX_FAILED;
  if (check_standard_streams(ctx, v) != EX_OK) return EX_FAILED;
  if (check_variable_records(ctx, v) != EX_OK) return EX_FAILED;
  return check_indexed_outputs(ctx, v);
}
