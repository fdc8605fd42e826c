// Reading an extended request's file record: the input table, the output
// table, their attribute records and the caller's work-file list.
//
//   read_files_ex            a missing input table means the caller puts
//                            the input records, a missing output table that
//                            the caller gets the output records; then the
//                            work-file list.
//   read_input_table         one FileGroup per entry, chained in table order
//                            from SortContext.input_groups (built from the
//                            last entry to the first), each with one
//                            FileControlBlock per name in name order; an
//                            entry without names reads standard input.
//   read_input_attributes    the group's reconstruction and selection (into
//                            the group and the context), its file system,
//                            file_oprat, then store_input_attributes.
//   read_output_table        one FileGroup per output in table order from
//                            SortContext.output_group; an entry without names
//                            writes standard output; each group's block
//                            writer is chosen by its own tables and line
//                            delimiter (output_writer_choose).
//   read_output_attributes   the index description, the output's own
//                            reconstruction (from the first input group's
//                            rebuilt length) and selection, the checks of
//                            file system, file_oprat, optfunc, outrecpos and
//                            linedlmt, then store_output_attributes.
//   read_index_description   DVFILE_IDX into the engine's IndexKeyDescription
//                            (every fault result 243).
//   read_work_file_list      sort only: each listed name is a work file, or
//                            a work folder when it names an existing folder.
//
// An input group whose attribute record gives no record length takes the
// request's record length (reclen): its files are read with it, and its
// rebuilt length is that length unless it rebuilds its records. A request
// record length of 0 leaves it 0 for the cross-checks to refuse.
//
// Example: an input table {A: names a1 a2, attribute length 80; B: name b1,
// attribute length 80} gives groups A -> B, files a1 -> a2 and b1, and
// SortContext.input_group_count 3 (it counts files).
#include <algorithm>
#include <cstring>
#include <sys/stat.h>

#include "common/msg.h"
#include "common/msgnum.h"
#include "dravonix/drvo.h"
#include "dravonix/dvxfield.h"
#include "engine/api/extended/extended_read.h"
#include "engine/api/extended/record_ops_extended.h"
#include "engine/api/setup/check_refusal.h"
#include "engine/api/setup/group_setup.h"
#include "engine/api/setup/line_end.h"
#include "engine/api/setup/plugin_binding.h"
#include "engine/context/request_codes.h"
#include "engine/context/setup_alloc.h"
#include "engine/context/sort_context.h"
#include "engine/core/output/output_write.h"
#include "platform/fileio.h"

namespace {

constexpr uint32_t kOutputPathSpare = 9;    // room for "/dravoout" behind an output path
constexpr uint32_t kDelimiterArea = 8;

int refuse_record(SortContext* ctx, int rc, const char* record, const char* field) {
  msg_put(ctx, rc, MSG_BAD_RECORD, MSGLEVEL_ERROR, record, field);
  return -1;
}

bool names_given(const NameList* list) { return list != nullptr && list->count > 0; }

bool input_code_ok(uint8_t code) {
  switch (code) {
    case 0: case 5: case 16: case 18: case 19: case 20: case 21: case 22: case 23: case 25: case 32: return true;
    default: return false;
  }
}

// Both tables accept the same codes.
bool output_code_ok(uint8_t code) { return input_code_ok(code); }

// The group's entry table and status block for its FileSystemTypeCode: 0,
// or 1 when the slot has no plug-in library.
int bind_slot(SortContext* ctx, FileGroup* group, uint8_t code) {
  uint32_t table_slot = 0;
  uint32_t status_slot = 0;
  if (fs_slots_for_code(ctx, code, &table_slot, &status_slot) != 0) return 1;
  PluginEntryTable* table = ctx->plugin_tables[table_slot];
  PluginStatusBlock* status = ctx->plugin_status[status_slot];
  if (table == nullptr || status == nullptr || table->library_name == nullptr || table->library_name[0] == '\0')
    return 1;
  group->entries = table;
  group->status = status;
  if (code == FS_TYPE_MF_SEQUENTIAL) ctx->mf_sequential_output = 1;
  if (code == FS_TYPE_MF_INDEXED) ctx->mf_indexed_output = 1;
  if (code == FS_TYPE_MF_RELATIVE) ctx->mf_relative_output = 1;
  return 0;
}

// ---- Inputs ----

void store_input_attributes(SortContext* ctx, const DVINFILE_ATTR& attr, FileGroup* group, uint32_t length) {
  group->info.record_length = length;
  if (group->reconstruction_table == nullptr) group->info.given_record_length = length;
  if ((attr.file_oprat & DRVO_INFILE_OVERWRITE) != 0) {
    group->overwrite = 1;
    ctx->overwrite = 1;
  }
  group->info.eof_mark_option = (attr.file_oprat & DRVO_INFILE_EOF_EFFECT) != 0   ? 1
                                : (attr.file_oprat & DRVO_INFILE_EOF_IGNORE) != 0 ? 0
                                                                                  : 1;
  if (ctx->reconstruction_table != nullptr) ctx->reconstruct_on = 1;
  if (ctx->selection_table != nullptr) ctx->select_on = 1;
}

int read_input_attributes(SortContext* ctx, const DVINFILE_ATTR& attr, FileGroup* group) {
  // The group's files have the attribute's record length, else the
  // request's (see the top comment).
  const uint32_t length = attr.record_length != 0 ? attr.record_length : ctx->record_length;
  const ExReconstructionBlock* recon = attr.reconstruction;
  if (recon != nullptr && recon->count > 0) {
    for (uint32_t k = 0; k < recon->count; ++k) {
      if (recon->items[k].kind == RECON_TO_END) ctx->recon_to_end = 1;
    }
    const uint32_t rebuilt = kzr5ex_rcon(ctx, recon, length);
    if (rebuilt == 0) return -1;
    group->info.given_record_length = rebuilt;
    group->reconstruction_table = kzr5ex_set_rcon(ctx, recon, length, false);
    if (group->reconstruction_table == nullptr) return -1;
    ctx->reconstruction_table = group->reconstruction_table;
  }
  const ExSelectionBlock* select = attr.selection;
  if (select != nullptr && select->count > 0) {
    if (kzr5ex_sele(ctx, select) != 0) return -1;
    group->selection_table = kzr5ex_set_sele(ctx, select);
    if (group->selection_table == nullptr) return -1;
    ctx->selection_table = group->selection_table;
    group->selection_field_max = ctx->selection_field_max;
  }
  if (!input_code_ok(attr.fs_code)) return refuse(ctx, RC_INPUT, MSG_BAD_INPUT_FS);
  if (attr.file_oprat != 0 &&
      (attr.file_oprat & (DRVO_INFILE_OVERWRITE | DRVO_INFILE_EOF_EFFECT | DRVO_INFILE_EOF_IGNORE)) == 0)
    return refuse_record(ctx, RC_INPUT, "DVINFILE_ATTR", "file_oprat");
  if (bind_slot(ctx, group, attr.fs_code) != 0) return refuse(ctx, RC_INPUT, MSG_INPUT_FS_SPEC);
  if (attr.fs_code == FS_TYPE_BTRIEVE) ctx->btrieve_input = 1;
  store_input_attributes(ctx, attr, group, length);
  return 0;
}

// One input entry: its group (already holding its file records).
int read_input_entry(SortContext* ctx, const DVINFILE_ENTRY& entry, FileGroup* group) {
  static const DVINFILE_ATTR kNoAttributes{};
  const DVINFILE_ATTR& attr = entry.attr != nullptr ? *entry.attr : kNoAttributes;
  if (read_input_attributes(ctx, attr, group) != 0) return -1;

  const uint8_t form = ctx->attributes.record_form;
  if (!names_given(entry.names)) {
    if (form == RECORD_FORM_VARIABLE) return refuse(ctx, RC_PARAMETER, MSG_NATIVE_VARIABLE);
    FileControlBlock* file = group->file;
    ctx->input_from_stdin = 1;
    ctx->input_group_count += 1;
    file->open_mode = OPEN_MODE_READ;
    file->record_form = form == RECORD_FORM_TEXT ? RECORD_FORM_TEXT : RECORD_FORM_FIXED;
    file->std_stream = STD_STREAM_INPUT;
    return 0;
  }

  const NameList* names = entry.names;
  const NameList* owners = attr.owner_block != nullptr ? attr.owner_block->owner_names : nullptr;
  ctx->input_group_count += names->count;
  for (uint32_t i = names->count; i-- > 0;) {
    FileControlBlock* file = &group->file[i];
    file->open_mode = OPEN_MODE_READ;
    file->record_form = form;
    const char* name = names->names[i] != nullptr ? names->names[i] : "";
    const int r = check_file_name(ctx, name, 0, &file->path);
    if (r < 0) return -1;
    if (r > 0) {
      msg_put(ctx, RC_INPUT, MSG_NAME_TOO_LONG, MSGLEVEL_ERROR, name);
      return -1;
    }
    if (names_given(owners) && i < owners->count && owners->names[i] != nullptr && owners->names[i][0] != '\0') {
      file->owner_name = setup_copy_name(ctx, owners->names[i], 0);
      if (file->owner_name == nullptr) return -1;
    }
  }
  return 0;
}

int read_input_table(SortContext* ctx, const DVINFILE_TBL* table) {
  if (table->entry_no == 0) return refuse_record(ctx, RC_INPUT, "DVINFILE_TBL", "entry_no");
  ctx->input_by_caller = 0;
  for (uint32_t e = table->entry_no; e-- > 0;) {
    const DVINFILE_ENTRY& entry = table->entries[e];
    FileGroup* group = new_file_group(ctx, names_given(entry.names) ? entry.names->count : 1);
    if (group == nullptr) return -1;
    group->next = ctx->input_groups;
    ctx->input_groups = group;
    if (read_input_entry(ctx, entry, group) != 0) return -1;
  }
  return 0;
}

// ---- Outputs ----

bool index_type_length_ok(const DVFILE_IDX_KEY& k) {
  switch (k.type) {
    case FT_ASC: return k.length != 0;
    case FT_FBI: return k.length == 2 || k.length == 4;
    case FT_IFL: return k.length == 4 || k.length == 8;
    case FT_UC2: return k.length >= 2 && k.length % 2 == 0;
    default: return false;
  }
}

int refuse_index_description(SortContext* ctx, int msg) { return refuse(ctx, RC_INDEX, msg); }

int read_index_description(SortContext* ctx, const DVFILE_IDX* index, FileGroup* group) {
  const uint8_t flag = index->idx_flag;
  if ((flag & ~0x0F) != 0) return refuse_record(ctx, RC_INDEX, "DVFILE_IDX", "idx_flag");
  if ((flag & (INDEX_FLAG_DUPLICATES | INDEX_FLAG_UNIQUE)) == (INDEX_FLAG_DUPLICATES | INDEX_FLAG_UNIQUE))
    return refuse_index_description(ctx, MSG_DUPLICATE_UNIQUE);
  if (index->count == 0) return 0;
  for (uint32_t i = 0; i < index->count; ++i) {
    const DVFILE_IDX_KEY& k = index->keys[i];
    if (k.type != FT_ASC && k.type != FT_FBI && k.type != FT_IFL && k.type != FT_UC2)
      return refuse_index_description(ctx, MSG_INDEX_TYPE);
    if (!index_type_length_ok(k)) return refuse_index_description(ctx, MSG_INDEX_LENGTH);
    if (k.order != INDEX_ORDER_ASCENDING && k.order != INDEX_ORDER_DESCENDING)
      return refuse_index_description(ctx, MSG_INDEX_ORDER);
    const uint8_t m = k.method;
    if (m == 0) return refuse_index_description(ctx, MSG_NO_INDEX_METHOD);
    const uint8_t both_kinds = INDEX_KEY_PRIMARY | INDEX_KEY_ALTERNATE;
    const uint8_t both_values = INDEX_KEY_DUPLICATES | INDEX_KEY_UNIQUE;
    if ((m & ~(both_kinds | both_values | INDEX_KEY_LAST_SEGMENT)) != 0 || (m & both_kinds) == both_kinds ||
        (m & both_kinds) == 0 || (m & both_values) == both_values)
      return refuse_index_description(ctx, MSG_BAD_INDEX_METHOD);
    if ((k.further & ~0x07) != 0) return refuse_index_description(ctx, MSG_BAD_INDEX_METHOD);
  }
  IndexKeyDescription* description = copy_index_description(ctx, index);
  if (description == nullptr) return -1;
  group->info.index_keys = description;
  return 0;
}

// The output's own line delimiter by linedlmt and code set.
int store_delimiter(SortContext* ctx, FileGroup* group, uint8_t linedlmt) {
  if (linedlmt == 0) return 0;
  auto* area = static_cast<uint8_t*>(setup_alloc_zeroed(ctx, kDelimiterArea));
  if (area == nullptr) return -1;
  group->info.delimiter_length = encode_line_end(linedlmt, ctx->attributes.code_set, area);
  group->info.delimiter = area;
  return 0;
}

// The rebuilt length an output's own reconstruction starts from: the first
// input group's, else (records put by the caller) the request's.
uint32_t output_source_length(const SortContext* ctx) {
  const FileGroup* first = ctx->input_groups;
  if (first != nullptr && first->info.given_record_length != 0) return first->info.given_record_length;
  return ctx->record_length;
}

int read_output_reconstruction(SortContext* ctx, const ExReconstructionBlock* recon, FileGroup* group) {
  const uint32_t source = output_source_length(ctx);
  const uint32_t rebuilt = kzr5ex_rcon(ctx, recon, source);
  if (rebuilt == 0) return -1;
  group->info.record_length = rebuilt;
  ctx->max_output_record_length = std::max({ctx->max_output_record_length, rebuilt, ctx->output_record_length});

  group->reconstruction_table = kzr5ex_set_rcon(ctx, recon, source, true);
  if (group->reconstruction_table == nullptr) return -1;
  const uint32_t fields = ctx->output_recon_field_count;

  if (ctx->attributes.record_form == RECORD_FORM_TEXT && ctx->text_field_mode == FIELDMODE_SPLIT && fields > 0) {
    group->spans = static_cast<FieldSpan*>(setup_alloc_zeroed(ctx, sizeof(FieldSpan) * static_cast<uint64_t>(fields)));
    if (group->spans == nullptr) return -1;
    group->span_count = fields;
  }
  return 0;
}

int read_output_selection(SortContext* ctx, const ExSelectionBlock* select, FileGroup* group) {
  if (kzr5ex_sele(ctx, select) != 0) return -1;
  const uint32_t field_max = ctx->selection_field_max;
  ctx->selection_field_max = 0;
  group->selection_table = kzr5ex_set_sele(ctx, select);
  group->selection_field_max = ctx->selection_field_max;
  ctx->selection_field_max = std::max(field_max, ctx->selection_field_max);
  return group->selection_table != nullptr ? 0 : -1;
}

int read_output_attributes(SortContext* ctx, const DVOUTFILE_ATTR& attr, FileGroup* group) {
  const uint32_t saved_selection_end = ctx->selection_max_position;
  ctx->selection_max_position = 0;
  const bool summation = attr.summation != nullptr;

  if (attr.index != nullptr) {
    if (attr.max_size != 0) return refuse(ctx, RC_OUTPUT, MSG_INDEX_WITH_LIMIT);
    if (read_index_description(ctx, attr.index, group) != 0) return -1;
  }
  if (attr.reconstruction != nullptr && attr.reconstruction->count > 0 &&
      read_output_reconstruction(ctx, attr.reconstruction, group) != 0)
    return -1;
  if (attr.selection != nullptr && attr.selection->count > 0 && read_output_selection(ctx, attr.selection, group) != 0)
    return -1;
  if (!output_code_ok(attr.fs_code)) return refuse(ctx, RC_OUTPUT, MSG_BAD_OUTPUT_FS);
  if (attr.file_oprat != 0 && (attr.file_oprat & (DRVO_OUTFILE_PASSED | DRVO_OUTFILE_REMOVEEOF)) == 0)
    return refuse_record(ctx, RC_OUTPUT, "DVOUTFILE_ATTR", "file_oprat");
  if (attr.optfunc != 0 && attr.optfunc != DRVO_EX_SUPPRESS)
    return refuse_record(ctx, RC_OUTPUT, "DVOUTFILE_ATTR", "optfunc");
  if (attr.optfunc == DRVO_EX_SUPPRESS && summation) return refuse(ctx, RC_OUTPUT, MSG_SUM_SUPPRESS);
  if (attr.outrecpos != 0 && attr.outrecpos != DRVO_EX_KEEP_FIRST && attr.outrecpos != DRVO_EX_KEEP_LAST)
    return refuse_record(ctx, RC_OUTPUT, "DVOUTFILE_ATTR", "outrecpos");
  if (attr.outrecpos != 0 && attr.optfunc != DRVO_EX_SUPPRESS && !summation)
    return refuse(ctx, RC_OUTPUT, MSG_FIRST_LAST_ALONE);
  if (attr.linedlmt > 3) return refuse(ctx, RC_OUTPUT, MSG_BAD_OUTPUT_DELIMITER);

  // store_output_attributes
  group->info.record_limit = attr.max_records;
  group->info.size_limit = attr.max_size;
  if (bind_slot(ctx, group, attr.fs_code) != 0) return refuse(ctx, RC_OUTPUT, MSG_OUTPUT_FS_SPEC);
  group->info.output_flags = attr.file_oprat;
  group->optfunc = attr.optfunc == DRVO_EX_SUPPRESS ? DRVO_EX_SUPPRESS : 0;
  group->outrecpos = attr.outrecpos;
  if (store_delimiter(ctx, group, attr.linedlmt) != 0) return -1;

  ctx->out_selection_max_position = std::max(ctx->out_selection_max_position, ctx->selection_max_position);
  ctx->selection_max_position = saved_selection_end;
  return 0;
}

int read_output_entry(SortContext* ctx, const DVOUTFILE_ENTRY& entry, FileGroup* group) {
  static const DVOUTFILE_ATTR kNoAttributes{};
  const DVOUTFILE_ATTR& attr = entry.attr != nullptr ? *entry.attr : kNoAttributes;
  if (read_output_attributes(ctx, attr, group) != 0) return -1;

  const uint8_t form = ctx->attributes.record_form;
  if (!names_given(entry.names)) {
    ctx->output_to_stdout = 1;
    if (attr.max_records != 0 || attr.max_size != 0) return refuse(ctx, RC_OUTPUT, MSG_BAD_LIMIT);
    if (form == RECORD_FORM_VARIABLE) return refuse(ctx, RC_PARAMETER, MSG_NATIVE_VARIABLE);
    ctx->output_file_count += 1;
    FileControlBlock* file = group->file_list;
    file->open_mode = OPEN_MODE_WRITE;
    file->std_stream = STD_STREAM_OUTPUT;
    file->record_form = form == RECORD_FORM_TEXT ? RECORD_FORM_TEXT : RECORD_FORM_FIXED;
  } else {
    const NameList* names = entry.names;
    if (names->count == 1 && (attr.max_records != 0 || attr.max_size != 0))
      return refuse(ctx, RC_OUTPUT, MSG_ONE_FILE_DIVIDED);
    ctx->output_file_count += names->count;
    for (uint32_t i = 0; i < names->count; ++i) {
      FileControlBlock* file = &group->file_list[i];
      file->open_mode = OPEN_MODE_WRITE;
      file->record_form = form;
      const char* name = names->names[i] != nullptr ? names->names[i] : "";
      const int r = check_file_name(ctx, name, kOutputPathSpare, &file->path);
      if (r < 0) return -1;
      if (r > 0) {
        msg_put(ctx, RC_OUTPUT, MSG_NAME_TOO_LONG, MSGLEVEL_ERROR, name);
        return -1;
      }
    }
  }

  output_writer_choose(ctx, group);
  if (group->reconstruction_table != nullptr) {
    ctx->multiple_outputs = 1;
    ctx->output_reconstruct_on = 1;
  }
  if (group->selection_table != nullptr) {
    ctx->output_select_on = 1;
    ctx->multiple_outputs = 1;
  }
  // A group with an I/O block of its own (also for a line delimiter of its
  // own) needs the room the sizing reserves for multiple outputs.
  if (ctx->extra_output_count != 0) ctx->multiple_outputs = 1;
  return 0;
}

int read_output_table(SortContext* ctx, const DVOUTFILE_TBL* table) {
  if (table->entry_no == 0) return refuse_record(ctx, RC_OUTPUT, "DVOUTFILE_TBL", "entry_no");
  ctx->output_by_caller = 0;
  ctx->extra_output_count = 0;
  FileGroup** tail = &ctx->output_group;
  for (uint32_t e = 0; e < table->entry_no; ++e) {
    const DVOUTFILE_ENTRY& entry = table->entries[e];
    FileGroup* group = new_file_group(ctx, names_given(entry.names) ? entry.names->count : 1);
    if (group == nullptr) return -1;
    group->file_list = group->file;
    *tail = group;
    tail = &group->next;
    if (read_output_entry(ctx, entry, group) != 0) return -1;
  }
  return 0;
}

// ---- Work files ----

int read_work_file_list(SortContext* ctx, const NameList* list) {
  if (ctx->function != FUNC_SORT || !names_given(list)) return 0;
  const uint64_t bytes = sizeof(char*) * static_cast<uint64_t>(list->count);
  auto* names = static_cast<char**>(setup_alloc_zeroed(ctx, bytes));
  auto* folders = static_cast<char**>(setup_alloc_zeroed(ctx, bytes));
  if (names == nullptr || folders == nullptr) return -1;
  uint32_t name_count = 0;
  uint32_t folder_count = 0;
  for (uint32_t i = 0; i < list->count; ++i) {
    if (list->names[i] == nullptr) continue;
    char* copy = nullptr;
    const int r = check_file_name(ctx, list->names[i], 0, &copy);
    if (r < 0) return -1;
    if (r > 0) continue;  // too long: skipped without a message
    struct stat st;
    if (file_stat(copy, &st) == 0 && S_ISDIR(st.st_mode)) {
      folders[folder_count++] = copy;
    } else {
      names[name_count++] = copy;
    }
  }
  ctx->work_file_names = names;
  ctx->work_file_count = name_count;
  ctx->work_directories = folders;
  ctx->work_directory_count = folder_count;
  // Work-file names are used first and the folders only without them, so
  // a list of folders alone is a folder list.
  if (name_count != 0) {
    ctx->work_file_source = WORKSRC_NAMES;
  } else if (folder_count != 0) {
    ctx->work_file_source = WORKSRC_DIRECTORIES;
  }
  return 0;
}

}  // namespace

int read_files_ex(SortContext* ctx, const DRVOFILE_EX* file) {
  if (file->input_table == nullptr) {
    ctx->input_by_caller = 1;
  } else if (read_input_table(ctx, file->input_table) != 0) {
    return -1;
  }
  if (file->output_table == nullptr) {
    ctx->output_by_caller = 1;
  } else if (read_output_table(ctx, file->output_table) != 0) {
    return -1;
  }
  return read_work_file_list(ctx, file->temporary_files);
}
