// The classic parameter check.
//
// kzr5achk runs once per classic request, after the message set-up and the
// environment catalogue and before any plug-in is loaded. It checks DRVOPRIM
// field by field in a fixed order, stopping at the first fault (message 14
// naming the field, result 56), and turns the accepted values into context
// fields; it creates the input groups and the output group with their file
// records from DRVOFILE, and (through record_ops_classic.cpp) the summation,
// reconstruction and selection tables from DRVOOPT.
//
// Which fields and values exist depends on the layout level L of the
// interface word (stub_level.h); below a field's level it is not read and
// its default applies:
//   L 0  function, recform, fileoprat 0x13, recoprat, reclen, input_string,
//        optionfunc 0x01 0x02 0x04 0x80; cdmode is checked, code set 237
//   L 1  fileoprat 0x20 0x40; optionfunc 0x08 0x10 0x40; debuginfo,
//        linedlmt, fldsep, fieldmode; code sets 237-239; input code list
//   L 2  keyoption, keyoption2, the index description
//   L 4  code set 236; altmode
//   L 5  the output list (standard output, output count, divided outputs)
//   L 6  the per-input skip list
//   L 7  the output option byte
//   L 8  code sets 240-242; the output list in the record-passing test
//
// The groups: each input file is one FileGroup with one FileControlBlock,
// all groups in one zeroed block followed by the file records, chained in
// input order. The output is one FileGroup whose file records are the
// divided outputs of the list, chained in list order. Every output path
// buffer has room behind its terminator for "/dravoout", which the file
// check may append when the output names a folder.
#include "engine/api/classic/param_check.h"

#include <cstring>

#include "common/msg.h"
#include "common/msgnum.h"
#include "engine/api/classic/record_ops_classic.h"
#include "engine/api/setup/check_refusal.h"
#include "engine/api/setup/group_setup.h"
#include "engine/api/setup/line_end.h"
#include "engine/api/setup/plugin_binding.h"
#include "engine/api/stub/stub_level.h"
#include "engine/context/request_codes.h"
#include "engine/context/setup_alloc.h"
#include "engine/context/sort_context.h"
#include "engine/core/output/output_write.h"

namespace {

constexpr uint32_t kOutputPathSpare = 9;  // room for "/dravoout" behind an output path
constexpr uint32_t kSeparatorArea = 8;


bool list_given(const NameList* list) { return list != nullptr && list->count > 0; }
bool list_given(const OutputList* list) { return list != nullptr && list->count > 0; }

bool wide_code_set(uint8_t cs) { return cs == CODESET_UCS2_LE || cs == CODESET_UCS2_BE; }

// One side's way of passing records from the recoprat bits: its record bit
// wins over its block bit, and neither means a record per call. The bit
// taken is cleared from *bits.
uint8_t take_passing(uint8_t* bits, uint8_t record_bit, uint8_t block_bit) {
  if ((*bits & record_bit) != 0) {
    *bits &= static_cast<uint8_t>(~record_bit);
    return record_bit;
  }
  if ((*bits & block_bit) != 0) {
    *bits &= static_cast<uint8_t>(~block_bit);
    return block_bit;
  }
  return record_bit;
}

// Steps 3 and 4: file-operation and record-passing bits.
int check_operation_bits(SortContext* ctx, const DRVOPRIM* prim, const DRVOFILE* file, int level) {
  uint8_t fo = prim->fileoprat;
  if ((fo & DRVO_FILE_OUTPUT_MAY_BE_INPUT) == DRVO_FILE_OUTPUT_MAY_BE_INPUT) {
    ctx->overwrite = 1;
    fo &= static_cast<uint8_t>(~DRVO_FILE_OUTPUT_MAY_BE_INPUT);
  }
  if (level >= 1) {
    if (fo & DRVO_FILE_STDOUT) {
      fo &= static_cast<uint8_t>(~DRVO_FILE_STDOUT);
      if (file == nullptr || (file->output_name == nullptr && (level < 5 || !list_given(file->output_list))))
        ctx->output_to_stdout = 1;
    }
    if (fo & DRVO_FILE_STDIN) {
      fo &= static_cast<uint8_t>(~DRVO_FILE_STDIN);
      if (file == nullptr || !list_given(file->input_list)) ctx->input_from_stdin = 1;
    }
  } else if (fo & DRVO_FILE_OVERWRITE_LEVEL0) {
    fo &= static_cast<uint8_t>(~DRVO_FILE_OVERWRITE_LEVEL0);
    if (prim->function != FUNC_MERGE) ctx->overwrite = 1;
  }
  if (fo != 0) return refuse_prim(ctx, "fileoprat");

  uint8_t ro = prim->recoprat == 225 ? 3 : prim->recoprat;
  const uint8_t put = take_passing(&ro, PASS_PUT_RECORD, PASS_PUT_BLOCK);
  const uint8_t get = take_passing(&ro, PASS_GET_RECORD, PASS_GET_BLOCK);
  if (ro != 0) return refuse_prim(ctx, "recoprat");
  ctx->record_passing = static_cast<uint8_t>(put | get);
  return 0;
}

// Step 6: option bits.
int check_option_bits(SortContext* ctx, const DRVOPRIM* prim, int level) {
  uint8_t of = prim->optionfunc;
  if (of & DRVO_OPT_KEEP_INPUT_ORDER) ctx->keep_input_order = 1;
  if (of & DRVO_OPT_SUMMATION) ctx->sum_on = 1;
  if (of & DRVO_OPT_SUPPRESS) ctx->suppress_on = 1;
  // The message stream bit was read by the message set-up.
  of &= static_cast<uint8_t>(
      ~(DRVO_OPT_KEEP_INPUT_ORDER | DRVO_OPT_SUPPRESS | DRVO_OPT_SUMMATION | DRVO_OPT_MESSAGES_TO_STDERR));
  if (level >= 1) {
    if (of & DRVO_OPT_SELECTION) ctx->select_on = 1;
    if (of & DRVO_OPT_RECONSTRUCTION) ctx->reconstruct_on = 1;
    if (of & DRVO_OPT_REVERSE) ctx->reverse_order = 1;
    of &= static_cast<uint8_t>(~(DRVO_OPT_SELECTION | DRVO_OPT_RECONSTRUCTION | DRVO_OPT_REVERSE));
  }
  if (of != 0) return refuse_prim(ctx, "optionfunc");
  return 0;
}

// Step 10: the code set.
int check_code_set(SortContext* ctx, const DRVOPRIM* prim, int level) {
  const uint8_t cd = prim->cdmode;
  if (cd != 0 && (cd < CODESET_EBCDIC || cd > CODESET_UCS2_BE)) return refuse_prim(ctx, "cdmode");
  uint8_t cs = CODESET_ASCII;
  if (level == 0 || cd == 0 || cd == CODESET_ASCII) {
    cs = CODESET_ASCII;
  } else if (cd == CODESET_ASCII_ZONE37 || cd == CODESET_ASCII_OVERPUNCH) {
    cs = cd;
  } else if (cd == CODESET_EBCDIC && level >= 4) {
    cs = cd;
  } else if ((cd == CODESET_UCS2_LE || cd == CODESET_UTF8 || cd == CODESET_UCS2_BE) && level >= 8) {
    cs = cd;
  } else {
    return refuse_prim(ctx, "cdmode");
  }
  ctx->attributes.code_set = cs;
  return 0;
}

// Step 13: the record separator of text records, by linedlmt and code set.
int set_record_separator(SortContext* ctx, const DRVOPRIM* prim) {
  if (prim->linedlmt > 3) return refuse_prim(ctx, "linedlmt");
  auto* area = static_cast<uint8_t*>(setup_alloc_zeroed(ctx, kSeparatorArea));
  if (area == nullptr) return -1;
  ctx->attributes.separator_length = encode_line_end(prim->linedlmt, ctx->attributes.code_set, area);
  ctx->attributes.separator = area;
  return 0;
}

// Step 14: the field separator of split text fields.
int set_field_separator(SortContext* ctx, const DRVOPRIM* prim) {
  const uint8_t cs = ctx->attributes.code_set;
  const bool wide = wide_code_set(cs);
  if (prim->fldsep == nullptr) {
    auto* blank = static_cast<uint8_t*>(setup_alloc_zeroed(ctx, 4));
    if (blank == nullptr) return -1;
    if (cs == CODESET_UCS2_BE) blank[1] = 0x20; else blank[0] = 0x20;
    ctx->field_separator = blank;
    ctx->field_separator_length = wide ? 2 : 1;
    return 0;
  }
  const auto* given = reinterpret_cast<const uint8_t*>(prim->fldsep);
  uint32_t n = 0;
  if (wide) {
    while (given[n] != 0 || given[n + 1] != 0) n += 2;
  } else {
    while (given[n] != 0) ++n;
  }
  auto* copy = static_cast<uint8_t*>(setup_alloc_zeroed(ctx, (n + 4) & ~3u));
  if (copy == nullptr) return -1;
  std::memcpy(copy, given, n);
  ctx->field_separator = copy;
  ctx->field_separator_length = n;
  ctx->field_separator_given = 1;

  const uint8_t* sep = ctx->attributes.separator;
  const uint32_t sep_len = ctx->attributes.separator_length;
  const uint32_t step = wide ? 2 : 1;
  for (uint32_t at = 0; sep_len != 0 && at + sep_len <= n; at += step) {
    if (std::memcmp(copy + at, sep, sep_len) == 0) {
      msg_put(ctx, RC_PARAMETER, MSG_FIELD_SEPARATOR, MSGLEVEL_ERROR);
      return -1;
    }
  }
  return 0;
}

// Step 18: one group and one file record per input, in one block.
int build_input_groups(SortContext* ctx, const DRVOFILE* file, const DRVOOPT* opt, int level) {
  const uint32_t count = ctx->input_from_stdin ? 1 : file->input_list->count;
  ctx->input_group_count = count;
  auto* block = static_cast<uint8_t*>(
      setup_alloc_zeroed(ctx, static_cast<uint64_t>(count) * (sizeof(FileGroup) + sizeof(FileControlBlock))));
  if (block == nullptr) return -1;
  auto* groups = reinterpret_cast<FileGroup*>(block);
  auto* files = reinterpret_cast<FileControlBlock*>(block + count * sizeof(FileGroup));
  ctx->input_groups = groups;

  const FileSystemCodeList* codes = (level >= 1 && !ctx->input_from_stdin) ? file->input_fs_codes : nullptr;
  if (codes != nullptr && codes->count == 0) codes = nullptr;
  const OutputList* outputs = file != nullptr ? file->output_list : nullptr;
  const NameList* owners = nullptr;
  if (list_given(outputs) && outputs->entries[0] != nullptr) owners = outputs->entries[0]->btrieve.owner_names;
  const InputSkipList* skips = opt != nullptr ? opt->skip_list : nullptr;
  const uint8_t form = ctx->attributes.record_form;
  const uint8_t cs = ctx->attributes.code_set;

  uint32_t table_slot = FS_SLOT_NATIVE;
  uint32_t status_slot = FS_SLOT_NATIVE;
  uint8_t code = FS_TYPE_NATIVE;
  for (uint32_t i = 0; i < count; ++i) {
    FileGroup* group = &groups[i];
    FileControlBlock* fcb = &files[i];
    group->next = i + 1 < count ? &groups[i + 1] : nullptr;
    group->file = fcb;
    fcb->group = group;
    fcb->open_mode = OPEN_MODE_READ;
    group->info.record_length = ctx->record_length;
    group->info.given_record_length = ctx->given_record_length;
    group->info.eof_mark_option = 1;

    // Inputs beyond the end of the code list keep the slot of the one before.
    if (codes != nullptr && i < codes->count) {
      code = codes->codes[i];
      if (fs_slots_for_code(ctx, code, &table_slot, &status_slot) != 0) {
        msg_put(ctx, RC_FILE_SYSTEM, MSG_BAD_INPUT_FS, MSGLEVEL_ERROR);
        return -1;
      }
    }
    group->entries = ctx->plugin_tables[table_slot];
    group->status = ctx->plugin_status[status_slot];
    if (table_slot == FS_SLOT_NATIVE) {
      if (form == RECORD_FORM_VARIABLE) return refuse(ctx, RC_PARAMETER, MSG_NATIVE_VARIABLE);
      fcb->record_form = form == RECORD_FORM_TEXT ? RECORD_FORM_TEXT : RECORD_FORM_FIXED;
    }

    if (ctx->input_from_stdin) {
      fcb->std_stream = STD_STREAM_INPUT;
    } else {
      const char* name = file->input_list->names[i];
      if (name == nullptr) return refuse(ctx, RC_INPUT, MSG_NO_INPUT_PATH);
      fcb->path = setup_copy_name(ctx, name, 0);
      if (fcb->path == nullptr) return -1;
    }

    if (ctx->per_input_values_given && i < skips->count) fcb->skip_records = skips->skip[i];

    if (table_slot == FS_SLOT_BTRIEVE) {
      ctx->btrieve_input = 1;
      if (owners != nullptr && i < owners->count && owners->names[i] != nullptr && owners->names[i][0] != '\0') {
        char* owner = setup_copy_name(ctx, owners->names[i], 0);
        if (owner == nullptr) return -1;
        fcb->owner_name = owner;
      }
    }
    if (code == FS_TYPE_MF_SEQUENTIAL) ctx->mf_sequential_output = 1;
    if (code == FS_TYPE_MF_RELATIVE) ctx->mf_relative_output = 1;
    if (code == FS_TYPE_MF_INDEXED) ctx->mf_indexed_output = 1;

    uint8_t bom = BOM_NONE;
    if (ctx->unicode_bom != UBOM_OFF) {
      if (cs == CODESET_UCS2_LE) bom = BOM_UCS2_LE;
      else if (cs == CODESET_UCS2_BE) bom = BOM_UCS2_BE;
      else if (cs == CODESET_UTF8) bom = BOM_UTF8;
    }
    fcb->input_bom_kind = bom;
  }
  return 0;
}

// The index description of an indexed output, in the engine's form.
int build_index_description(SortContext* ctx, FileGroup* group, const IndexDescription* index) {
  const uint8_t flag = index->idx_flag;
  if ((flag & (INDEX_FLAG_DUPLICATES | INDEX_FLAG_UNIQUE)) == (INDEX_FLAG_DUPLICATES | INDEX_FLAG_UNIQUE))
    return refuse(ctx, RC_PARAMETER, MSG_DUPLICATE_UNIQUE);
  if ((flag & ~0x0F) != 0) return refuse_prim(ctx, "idx_flag");
  IndexKeyDescription* description = copy_index_description(ctx, index);
  if (description == nullptr) return -1;
  group->info.index_keys = description;
  return 0;
}

// An output file record with a copy of its path and room for the folder
// suffix.
int name_output(SortContext* ctx, FileControlBlock* fcb, const char* name) {
  if (name == nullptr) return refuse(ctx, RC_OUTPUT, MSG_NO_OUTPUT_PATH);
  fcb->path = setup_copy_name(ctx, name, kOutputPathSpare);
  if (fcb->path == nullptr) return -1;
  fcb->open_mode = OPEN_MODE_WRITE;
  return 0;
}

// Step 22: the output group.
int build_output_group(SortContext* ctx, const DRVOFILE* file, int level) {
  const bool with_list = file != nullptr && level >= 5 && list_given(file->output_list);
  ctx->output_file_count = with_list ? file->output_list->count : 1;

  if (level == 0 || ctx->output_to_stdout) {
    auto* block = static_cast<uint8_t*>(setup_alloc_zeroed(ctx, sizeof(FileGroup) + sizeof(FileControlBlock)));
    if (block == nullptr) return -1;
    auto* group = reinterpret_cast<FileGroup*>(block);
    auto* fcb = reinterpret_cast<FileControlBlock*>(block + sizeof(FileGroup));
    group->file = fcb;
    group->file_list = fcb;
    fcb->group = group;
    fcb->open_mode = OPEN_MODE_WRITE;
    if (ctx->output_to_stdout) fcb->std_stream = STD_STREAM_OUTPUT;
    group->info.record_length = ctx->given_record_length;
    group->entries = ctx->plugin_tables[FS_SLOT_NATIVE];
    group->status = ctx->plugin_status[FS_SLOT_NATIVE];
    group->write_block = kzr3multiout;
    ctx->output_group = group;
    if (group->entries == nullptr || group->status == nullptr) return refuse(ctx, RC_BAD_STARTUP, MSG_BAD_STARTUP_FILE);
    if (level >= 7 && file != nullptr) {
      group->status->output_division = file->output_option;
      group->info.output_division = file->output_option;
    }
    // The oldest callers have no standard-output bit: an output name they
    // give is the output file.
    if (!ctx->output_to_stdout && file != nullptr && file->output_name != nullptr)
      return name_output(ctx, fcb, file->output_name);
    return 0;
  }

  const uint32_t files = ctx->output_file_count;
  auto* block = static_cast<uint8_t*>(
      setup_alloc_zeroed(ctx, sizeof(FileGroup) + static_cast<uint64_t>(files) * sizeof(FileControlBlock)));
  if (block == nullptr) return -1;
  auto* group = reinterpret_cast<FileGroup*>(block);
  auto* fcbs = reinterpret_cast<FileControlBlock*>(block + sizeof(FileGroup));
  ctx->output_group = group;
  group->info.record_length = ctx->given_record_length;

  const uint8_t code = file->output_fs_code;
  uint32_t table_slot = 0;
  uint32_t status_slot = 0;
  if (code == FS_TYPE_MF_INDEXED) return refuse(ctx, RC_NOT_SUPPORTED, MSG_NOT_SUPPORTED);
  if (fs_slots_for_code(ctx, code, &table_slot, &status_slot) != 0)
    return refuse(ctx, RC_FILE_SYSTEM, MSG_BAD_OUTPUT_FS);
  group->entries = ctx->plugin_tables[table_slot];
  group->status = ctx->plugin_status[status_slot];

  if (level >= 2 && file->index_description != nullptr && file->index_description->count > 0 &&
      build_index_description(ctx, group, file->index_description) != 0)
    return -1;

  const bool btrieve_output = code == FS_TYPE_BTRIEVE;
  if (btrieve_output) {
    const OutputListEntry* first = list_given(file->output_list) ? file->output_list->entries[0] : nullptr;
    if (first == nullptr || first->btrieve.create_data == nullptr) {
      msg_put(ctx, RC_INDEX, MSG_DRVOFILE, MSGLEVEL_ERROR, "output_list");
      return -1;
    }
    // The description is kept by value: the caller's block need not outlive
    // the set-up.
    group->info.btrieve_file_spec = first->btrieve;
  }

  if (group->entries == nullptr || group->status == nullptr) return refuse(ctx, RC_BAD_STARTUP, MSG_BAD_STARTUP_FILE);
  if (level >= 7) {
    group->status->output_division = file->output_option;
    group->info.output_division = file->output_option;
  }
  if (code == FS_TYPE_MF_SEQUENTIAL) ctx->mf_sequential_output = 1;
  if (code == FS_TYPE_MF_RELATIVE) ctx->mf_relative_output = 1;

  uint32_t used = 1;
  if (!with_list || btrieve_output) {
    if (name_output(ctx, &fcbs[0], file->output_name) != 0) return -1;
  } else if (ctx->btrieve_input) {
    if (file->output_list->count != 1) return refuse(ctx, RC_FILE_SYSTEM, MSG_BAD_OUTPUT_FS);
    if (name_output(ctx, &fcbs[0], file->output_name) != 0) return -1;
  } else {
    used = files;
    for (uint32_t i = 0; i < files; ++i) {
      const OutputListEntry* entry = file->output_list->entries[i];
      if (name_output(ctx, &fcbs[i], entry != nullptr ? entry->file.path : nullptr) != 0) return -1;
      fcbs[i].next = i + 1 < files ? &fcbs[i + 1] : nullptr;
    }
  }
  for (uint32_t i = 0; i < used; ++i) fcbs[i].group = group;
  group->file = &fcbs[0];
  group->file_list = &fcbs[0];
  group->write_block = kzr3multiout;
  return 0;
}

// Step 23: the caller's work-file names (unless the environment named work
// folders).
int take_work_files(SortContext* ctx, const DRVOFILE* file) {
  if (ctx->work_file_source == WORKSRC_DIRECTORIES || file == nullptr || !list_given(file->work_file_list))
    return 0;
  const NameList* list = file->work_file_list;
  auto* names = static_cast<char**>(setup_alloc_zeroed(ctx, sizeof(char*) * static_cast<uint64_t>(list->count)));
  if (names == nullptr) return -1;
  for (uint32_t i = 0; i < list->count; ++i) {
    if (list->names[i] == nullptr) continue;
    names[i] = setup_copy_name(ctx, list->names[i], 0);
    if (names[i] == nullptr) return -1;
  }
  ctx->work_file_count = list->count;
  ctx->work_file_names = names;
  ctx->work_file_source = WORKSRC_NAMES;
  return 0;
}

}  // namespace

int kzr5achk(SortContext* ctx, const DRVOPRIM* prim, const DRVOFILE* file, const DRVOOPT* opt) {
  const int level = interface_level_index(ctx->interface_version);

  if (prim->function != FUNC_SORT && prim->function != FUNC_MERGE && prim->function != FUNC_COPY)
    return refuse_prim(ctx, "function");
  ctx->function = prim->function;

  if (prim->recform != 0 && prim->recform != RECORD_FORM_FIXED && prim->recform != RECORD_FORM_VARIABLE)
    return refuse_prim(ctx, "recform");
  ctx->attributes.record_form = prim->recform;

  if (check_operation_bits(ctx, prim, file, level) != 0) return -1;

  ctx->record_length = prim->reclen;
  ctx->given_record_length = prim->reclen;
  ctx->merge_input_count = prim->input_string;

  if (check_option_bits(ctx, prim, level) != 0) return -1;

  if (level >= 6 && opt != nullptr && opt->skip_list != nullptr && opt->skip_list->count > 0)
    ctx->per_input_values_given = 1;

  if (level >= 2) {
    const uint8_t ko = prim->keyoption;
    if (ko & 0x20) return refuse_prim(ctx, "keyoption");
    ctx->key_options |= static_cast<uint8_t>(ko & 0x5F);
    if (ko & 0x80) ctx->key_options |= 0x40;
    if (prim->keyoption2 != 0 && prim->keyoption2 != 2) return refuse_prim(ctx, "keyoption2");
    ctx->key_options2 = prim->keyoption2;
  }

  if (level >= 1 && ctx->keep_work_files == 0) ctx->keep_work_files = prim->debuginfo;

  if (check_code_set(ctx, prim, level) != 0) return -1;

  if (level >= 4 && prim->altmode != 0) {
    if (prim->altmode != 1 && prim->altmode != 2) return refuse_prim(ctx, "altmode");
    ctx->ebcdic_variant = prim->altmode;
  }

  if (level >= 1) {
    ctx->text_specs_checked = 1;
    if (set_record_separator(ctx, prim) != 0) return -1;
    if (set_field_separator(ctx, prim) != 0) return -1;
    if (prim->fieldmode != 0) {
      if (prim->fieldmode != FIELDMODE_SPLIT && prim->fieldmode != FIELDMODE_FIXED)
        return refuse_prim(ctx, "fieldmode");
      ctx->attributes.record_form = RECORD_FORM_TEXT;
      ctx->text_field_mode = prim->fieldmode;
    }
  }
  if (ctx->attributes.record_form == RECORD_FORM_TEXT && ctx->attributes.code_set == CODESET_EBCDIC)
    return refuse_prim(ctx, "cdmode");

  ctx->input_by_caller = (ctx->input_from_stdin || (file != nullptr && list_given(file->input_list))) ? 0 : 1;
  const bool output_named = file != nullptr && (file->output_name != nullptr ||
                                                (level >= 8 && list_given(file->output_list)));
  ctx->output_by_caller = (ctx->output_to_stdout || output_named) ? 0 : 1;

  if (!ctx->input_by_caller && build_input_groups(ctx, file, opt, level) != 0) return -1;
  if (ctx->sum_on && build_classic_summation(ctx, prim, opt) != 0) return -1;
  if (ctx->reconstruct_on && build_classic_reconstruction(ctx, prim, opt) != 0) return -1;
  if (ctx->select_on && build_classic_selection(ctx, prim, opt) != 0) return -1;
  if (!ctx->output_by_caller && build_output_group(ctx, file, level) != 0) return -1;
  return take_work_files(ctx, file);
}
