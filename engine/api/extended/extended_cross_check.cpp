// Cross-checks of an extended request.
//
//   cross_check_parameters_ex  runs once, after the records are read, the
//       plug-ins bound and every file's status known, before the key table
//       is built. In order, the first fault ending it:
//         1  record lengths: records put by the caller need reclen (88);
//            an input group without a record length needs reclen (31); all
//            input groups must rebuild to one length (96), which becomes
//            the given record length;
//         2  text records under EBCDIC (14 "cdmode");
//         3  text files only on the native plug-in (140 inputs, 130 outputs);
//         4  merge and copy against overwrite, record passing and the
//            equal-key options (135, 123, 110); a merge's input count
//            against input_string (111);
//         5  index descriptions against the output's file system (147, 107,
//            102, 106);
//         6  standard input and output: one table entry, native (153, 140,
//            130);
//         7  files named twice: input and output (139; an input group with
//            the overwrite flag may be an output), input and message file
//            (138), two outputs (129), output and message file (128),
//            output and DRAVO_USERATTR file (28);
//         8  the equal-key mode (125, 101);
//         9  key options without keys on binary records (151);
//        10  keys inside the record, split-text keys against the input
//            reconstruction, key types (7);
//        11  the output record length of records passing through the caller;
//        12  the byte-order mark every input file expects (only with
//            DRAVO_UNICODEBOM on; a standard input is no exception);
//        13  the final record lengths;
//        14  output size limits below one record (133);
//        15  the message file reopened for appending (32);
//        16-18  summation, selection and reconstruction fields.
//       Then the record operations this engine would not carry out as asked
//       are refused with message 17 (result 62) rather than run without
//       them: input groups whose selections or reconstructions differ (the
//       input phase applies one input-side table to every input), an input
//       group's reconstruction beside the option record's, and an output's
//       own suppression (optfunc 0xB2) or summation, which no writer
//       performs.
//
// Example: two input groups of 80 and 100 bytes give message 96 (result
// 111); reclen 120 with a group whose attribute gives 0 makes that group's
// rebuilt length 120.
#include "engine/api/extended/extended_cross_check.h"

#include <utility>
#include <vector>

#include "common/msg.h"
#include "common/msgnum.h"
#include "dravonix/drvo.h"
#include "dravonix/dvxfield.h"
#include "engine/api/classic/msg_setup.h"
#include "engine/api/setup/check_refusal.h"
#include "engine/context/request_codes.h"
#include "engine/context/sort_context.h"
#include "engine/core/helpers/file_identity.h"

namespace {


bool is_text(const SortContext* ctx) { return ctx->attributes.record_form == RECORD_FORM_TEXT; }
bool native(const FileGroup* group) { return group->status != nullptr && group->status->type_code == FS_TYPE_NATIVE; }
bool input_files(const SortContext* ctx) { return !ctx->input_by_caller && !ctx->input_from_stdin; }
bool output_files(const SortContext* ctx) { return !ctx->output_by_caller && !ctx->output_to_stdout; }

// The caller's attribute record of output group number n (in table order).
const DVOUTFILE_ATTR* output_attr(const DRVOFILE_EX* file, uint32_t n) {
  if (file == nullptr || file->output_table == nullptr || n >= file->output_table->entry_no) return nullptr;
  return file->output_table->entries[n].attr;
}

// Step 1.
int check_record_lengths(SortContext* ctx, const DRVOPRIM_EX* prim) {
  if (ctx->input_by_caller) {
    if (prim->reclen == 0) return refuse(ctx, RC_PARAMETER, MSG_BAD_RECORD_LENGTH);
    return 0;
  }
  // A group without a record length of its own took reclen when it was
  // read; one that still has none had neither.
  for (FileGroup* group = ctx->input_groups; group != nullptr; group = group->next) {
    if (group->info.record_length == 0) return refuse(ctx, RC_BAD_RECORD_LENGTH, MSG_NO_RECORD_LENGTH);
  }
  const uint32_t rebuilt = ctx->input_groups->info.given_record_length;
  for (FileGroup* group = ctx->input_groups; group != nullptr; group = group->next) {
    if (group->info.given_record_length != rebuilt) return refuse(ctx, RC_BAD_RECORD_LENGTH, MSG_REBUILT_LENGTH);
  }
  ctx->given_record_length = rebuilt;
  return 0;
}

// Step 3.
int check_text_file_systems(SortContext* ctx) {
  if (!is_text(ctx)) return 0;
  if (ctx->input_by_caller && ctx->output_by_caller) return 0;
  if (ctx->text_field_mode != FIELDMODE_SPLIT && ctx->text_field_mode != FIELDMODE_FIXED)
    return refuse(ctx, RC_EXCLUSIVE, MSG_NO_TEXT_FIELDS);
  if (!ctx->input_by_caller) {
    for (FileGroup* group = ctx->input_groups; group != nullptr; group = group->next) {
      if (!native(group)) return refuse(ctx, RC_INPUT, MSG_BAD_INPUT_FS);
    }
  }
  if (!ctx->output_by_caller) {
    for (FileGroup* group = ctx->output_group; group != nullptr; group = group->next) {
      if (!native(group)) return refuse(ctx, RC_OUTPUT, MSG_BAD_OUTPUT_FS);
    }
  }
  return 0;
}

// Step 4.
int check_function(SortContext* ctx, const DRVOPRIM_EX* prim, const DRVOFILE_EX* file) {
  if (ctx->function == FUNC_MERGE && ctx->overwrite) return refuse(ctx, RC_PARAMETER, MSG_OVERWRITE_MERGE_COPY);
  if (ctx->function == FUNC_COPY) {
    if (ctx->input_by_caller || ctx->output_by_caller) return refuse(ctx, RC_PARAMETER, MSG_BAD_PASSING);
    if (ctx->sum_on || ctx->suppress_on || ctx->reverse_order) return refuse(ctx, RC_PARAMETER, MSG_COPY_OPTIONS);
    if (ctx->overwrite) return refuse(ctx, RC_PARAMETER, MSG_OVERWRITE_MERGE_COPY);
  }
  if (ctx->function == FUNC_MERGE && file != nullptr && file->input_table != nullptr) {
    uint64_t inputs = 0;
    if (ctx->input_from_stdin) {
      inputs = 1;
    } else {
      for (uint32_t e = 0; e < file->input_table->entry_no; ++e) {
        const NameList* names = file->input_table->entries[e].names;
        if (names != nullptr) inputs += names->count;
      }
    }
    if (inputs != prim->input_string) return refuse(ctx, RC_PARAMETER, MSG_RUN_NUMBER);
  }
  return 0;
}

// Step 5.
int check_index_descriptions(SortContext* ctx, const DRVOFILE_EX* file) {
  if (ctx->output_by_caller) return 0;
  uint32_t n = 0;
  for (FileGroup* group = ctx->output_group; group != nullptr; group = group->next, ++n) {
    const IndexKeyDescription* index = group->info.index_keys;
    const DVOUTFILE_ATTR* attr = output_attr(file, n);
    if (index == nullptr || attr == nullptr) continue;
    const uint8_t code = attr->fs_code;
    const bool cobol_like = code == 18 || code == 19 || code == 21 || code == 22 || code == 23 || code == 25;
    for (uint32_t i = 0; i < index->count; ++i) {
      const IndexKeyDescriptionItem& item = index->items[i];
      if (cobol_like && item.type != FT_ASC && item.type != FT_UC2) return refuse(ctx, RC_INDEX, MSG_INDEX_TYPE);
      if (cobol_like && item.order != INDEX_ORDER_ASCENDING) return refuse(ctx, RC_INDEX, MSG_INDEX_ORDER);
    }
    if (code == FS_TYPE_COBOL_INDEXED && (index->flags & (INDEX_FLAG_DUPLICATES | INDEX_FLAG_UNIQUE)) != 0)
      return refuse(ctx, RC_INDEX, MSG_BAD_INDEX_METHOD);
    for (uint32_t i = 0; i < index->count; ++i) {
      if (index->items[i].length > 255) return refuse(ctx, RC_INDEX, MSG_INDEX_LENGTH);
    }
  }
  return 0;
}

// The table of a standard stream (DVINFILE_TBL or DVOUTFILE_TBL): one
// entry, on the native file system when its attributes name one.
template <typename Table>
int check_stream_table(SortContext* ctx, const Table* table, int rc, const char* record, int msg_bad_fs) {
  if (table->entry_no != 1) {
    msg_put(ctx, rc, MSG_BAD_RECORD, MSGLEVEL_ERROR, record, "entry_no");
    return -1;
  }
  const auto* attr = table->entries[0].attr;
  const uint8_t code = attr != nullptr ? attr->fs_code : 0;
  if (code != 0 && code != FS_TYPE_NATIVE) return refuse(ctx, rc, msg_bad_fs);
  return 0;
}

// Step 6.
int check_standard_streams(SortContext* ctx, const DRVOFILE_EX* file) {
  if (file == nullptr) return 0;
  if (ctx->input_from_stdin && file->input_table != nullptr &&
      check_stream_table(ctx, file->input_table, RC_INPUT, "DVINFILE_TBL", MSG_BAD_INPUT_FS) != 0)
    return -1;
  if (ctx->output_to_stdout && file->output_table != nullptr &&
      check_stream_table(ctx, file->output_table, RC_OUTPUT, "DVOUTFILE_TBL", MSG_BAD_OUTPUT_FS) != 0)
    return -1;
  return 0;
}

// Step 7. Each name is looked up once, then the identities are compared
// pair by pair.
struct NamedOutput {
  const FileGroup* group;        // the output group the file belongs to
  const FileControlBlock* file;  // the file
  PathIdentity id;               // the file its name really opens
};

int check_files_named_twice(SortContext* ctx) {
  const char* message_file = ctx->message_file_name;
  const bool inputs = input_files(ctx);
  const bool outputs = output_files(ctx);
  PathIdentity message_id;
  if (message_file != nullptr && (inputs || outputs) && resolve_file_identity(ctx, message_file, &message_id) != 0)
    return -1;
  std::vector<NamedOutput> named;
  if (outputs) {
    for (FileGroup* group = ctx->output_group; group != nullptr; group = group->next) {
      for (FileControlBlock* out = group->file_list; out != nullptr; out = out->next) {
        NamedOutput n{group, out, {}};
        if (resolve_file_identity(ctx, out->path, &n.id) != 0) return -1;
        named.push_back(std::move(n));
      }
    }
  }
  if (inputs) {
    for (FileGroup* in_group = ctx->input_groups; in_group != nullptr; in_group = in_group->next) {
      for (FileControlBlock* in = in_group->file; in != nullptr; in = in->next) {
        PathIdentity in_id;
        if (resolve_file_identity(ctx, in->path, &in_id) != 0) return -1;
        for (size_t k = 0; k < named.size(); ++k) {
          if (!path_identity_same(in_id, named[k].id)) continue;
          if (!in_group->overwrite) return refuse(ctx, RC_INPUT, MSG_SAME_INPUT_OUTPUT, in->path);
          // may be overwritten: the rest of this output is not compared with it
          while (k + 1 < named.size() && named[k + 1].group == named[k].group) ++k;
        }
        if (message_file != nullptr && path_identity_same(in_id, message_id))
          return refuse(ctx, RC_INPUT, MSG_SAME_INPUT_MESSAGE, in->path);
      }
    }
  }
  if (!outputs) return 0;
  PathIdentity attributes_id;
  if (ctx->user_attribute_file != nullptr && !named.empty() &&
      resolve_file_identity(ctx, ctx->user_attribute_file, &attributes_id) != 0)
    return -1;
  for (size_t k = 0; k < named.size(); ++k) {
    // Every later file: the rest of this output, then the following outputs.
    for (size_t later = k + 1; later < named.size(); ++later) {
      if (path_identity_same(named[k].id, named[later].id))
        return refuse(ctx, RC_OUTPUT, MSG_SAME_OUTPUTS, named[k].file->path);
    }
    if (message_file != nullptr && path_identity_same(named[k].id, message_id))
      return refuse(ctx, RC_OUTPUT, MSG_SAME_OUTPUT_MESSAGE, named[k].file->path);
    if (ctx->user_attribute_file != nullptr && path_identity_same(named[k].id, attributes_id))
      return refuse(ctx, RC_OUTPUT, MSG_SAME_FILE, named[k].file->path);
  }
  return 0;
}

// Step 8.
int settle_equal_key_mode(SortContext* ctx) {
  ctx->summation_mode = SUMMODE_NONE;
  if (ctx->sum_on) ctx->summation_mode = SUMMODE_SUM;
  if (ctx->suppress_on) {
    if (ctx->summation_mode == SUMMODE_SUM) return refuse(ctx, RC_EXCLUSIVE, MSG_SUM_SUPPRESS);
    ctx->summation_mode = SUMMODE_SUPPRESS;
  }
  if (ctx->keep_input_order) {
    if (ctx->summation_mode != SUMMODE_NONE) return refuse(ctx, RC_EXCLUSIVE, MSG_FIFO_SUM);
    ctx->check_record_crc = 0;
  }
  return 0;
}

// Step 10.1 and 10.2.
int check_key_positions(SortContext* ctx) {
  const DRVOKEY* keys = ctx->user_keys;
  if (ctx->keys_given == 0 || keys == nullptr) return 0;
  if (!is_text(ctx)) {
    const uint64_t limit = ctx->given_record_length;
    for (uint32_t i = 0; i < keys->count; ++i) {
      const KeyEntry& k = keys->keys[i];
      if (static_cast<uint64_t>(k.position) + k.length > limit) return refuse_key(ctx, i);
      if ((k.options & KEYATTR_KANJI) != 0 && k.extra.kanji != nullptr &&
          static_cast<uint64_t>(k.extra.kanji->reading_position) + k.extra.kanji->reading_length > limit)
        return refuse_key(ctx, i);
    }
    return 0;
  }
  if (ctx->text_field_mode != FIELDMODE_SPLIT || !ctx->reconstruct_on || ctx->recon_to_end) return 0;
  for (FileGroup* group = ctx->input_groups; group != nullptr; group = group->next) {
    const ReconstructionTable* table = group->reconstruction_table;
    if (table != nullptr && table->count <= ctx->key_field_max) return refuse_key(ctx, keys->count);
  }
  return 0;
}

// Step 11.
void settle_passed_output_length(SortContext* ctx, const DRVOPRIM_EX* prim, const DRVOREC* rec) {
  const bool get_ops = rec != nullptr && rec->get_side_operations != nullptr;
  if (get_ops || !ctx->output_by_caller) return;
  if (ctx->input_by_caller) {
    const bool put_ops = rec != nullptr && rec->put_side_operations != nullptr;
    ctx->output_record_length = put_ops ? ctx->given_record_length : prim->reclen;
  } else {
    ctx->output_record_length = ctx->given_record_length;
  }
}

// Step 12.
void set_expected_marks(SortContext* ctx) {
  uint8_t kind = BOM_NONE;
  if (ctx->unicode_bom == UBOM_PENDING) {
    switch (ctx->attributes.code_set) {
      case CODESET_UCS2_LE: kind = BOM_UCS2_LE; break;
      case CODESET_UCS2_BE: kind = BOM_UCS2_BE; break;
      case CODESET_UTF8: kind = BOM_UTF8; break;
      default: break;
    }
  }
  if (ctx->input_by_caller) return;
  for (FileGroup* group = ctx->input_groups; group != nullptr; group = group->next) {
    for (FileControlBlock* file = group->file; file != nullptr; file = file->next) file->input_bom_kind = kind;
  }
}

// Step 13 and 14.
int settle_final_lengths(SortContext* ctx) {
  if (ctx->record_length == 0 && ctx->input_groups != nullptr) ctx->record_length = ctx->input_groups->info.record_length;
  if (ctx->output_record_length != 0) {
    ctx->given_record_length = ctx->output_record_length;
  } else {
    ctx->output_record_length = ctx->given_record_length;
  }
  if (ctx->output_by_caller) return 0;
  for (FileGroup* group = ctx->output_group; group != nullptr; group = group->next) {
    if (group->info.record_length == 0) group->info.record_length = ctx->given_record_length;
    if (group->info.size_limit != 0 && group->info.size_limit < group->info.record_length)
      return refuse(ctx, RC_OUTPUT, MSG_SIZE_LIMIT);
  }
  return 0;
}

// Step 15.
int reopen_message_file(SortContext* ctx) {
  const char* name = ctx->message_file_name;
  if (name == nullptr) return 0;
  return open_message_file(ctx, name);
}

int refuse_unsupported(SortContext* ctx) { return refuse(ctx, RC_NOT_SUPPORTED, MSG_NOT_SUPPORTED); }

// The record operations the engine would not carry out as asked.
int refuse_unapplied_operations(SortContext* ctx, const DRVOOPT_EX* opt, const DRVOFILE_EX* file) {
  if (file != nullptr && file->input_table != nullptr && !ctx->input_by_caller) {
    const DVINFILE_TBL* table = file->input_table;
    auto selection = [](const DVINFILE_ENTRY& e) -> const void* {
      return e.attr != nullptr && e.attr->selection != nullptr && e.attr->selection->count > 0 ? e.attr->selection
                                                                                                 : nullptr;
    };
    auto reconstruction = [](const DVINFILE_ENTRY& e) -> const void* {
      return e.attr != nullptr && e.attr->reconstruction != nullptr && e.attr->reconstruction->count > 0
                 ? e.attr->reconstruction
                 : nullptr;
    };
    bool group_rebuilds = false;
    for (uint32_t e = 0; e < table->entry_no; ++e) {
      // One input-side table serves every input: the groups must name the
      // same blocks.
      if (selection(table->entries[e]) != selection(table->entries[0]) ||
          reconstruction(table->entries[e]) != reconstruction(table->entries[0]))
        return refuse_unsupported(ctx);
      if (reconstruction(table->entries[e]) != nullptr) group_rebuilds = true;
    }
    if (group_rebuilds && opt != nullptr && opt->reconstruction != nullptr && opt->reconstruction->count > 0)
      return refuse_unsupported(ctx);
  }
  if (file != nullptr && file->output_table != nullptr && !ctx->output_by_caller) {
    for (uint32_t e = 0; e < file->output_table->entry_no; ++e) {
      const DVOUTFILE_ATTR* attr = file->output_table->entries[e].attr;
      if (attr != nullptr && (attr->optfunc == DRVO_EX_SUPPRESS || attr->summation != nullptr))
        return refuse_unsupported(ctx);
    }
  }
  return 0;
}

}  // namespace

int cross_check_parameters_ex(SortContext* ctx, const DRVOPRIM_EX* prim, const DRVOKEY* /*key*/,
                              const DRVOOPT_EX* opt, const DRVOFILE_EX* file, const DRVOREC* rec) {
  if (check_record_lengths(ctx, prim) != 0) return -1;
  if (is_text(ctx) && ctx->attributes.code_set == CODESET_EBCDIC) {
    msg_put(ctx, RC_EXCLUSIVE, MSG_DRVOPRIM, MSGLEVEL_ERROR, "cdmode");
    return -1;
  }
  if (check_text_file_systems(ctx) != 0) return -1;
  if (check_function(ctx, prim, file) != 0) return -1;
  if (check_index_descriptions(ctx, file) != 0) return -1;
  if (check_standard_streams(ctx, file) != 0) return -1;
  if (check_files_named_twice(ctx) != 0) return -1;
  if (settle_equal_key_mode(ctx) != 0) return -1;
  if (ctx->keys_given == 0 && !is_text(ctx) && prim->keyoption != 0)
    return refuse(ctx, RC_PARAMETER, MSG_KEY_OPTION_BINARY);
  if (check_key_positions(ctx) != 0) return -1;
  if (check_key_types_ex(ctx) != 0) return -1;
  settle_passed_output_length(ctx, prim, rec);
  set_expected_marks(ctx);
  if (settle_final_lengths(ctx) != 0) return -1;
  if (reopen_message_file(ctx) != 0) return -1;
  if (ctx->sum_on && check_summation_fields_ex(ctx) != 0) return -1;
  if (check_selection_fields_ex(ctx) != 0) return -1;
  if (check_reconstruction_fields_ex(ctx) != 0) return -1;
  return refuse_unapplied_operations(ctx, opt, file);
}
