// Key and file cross-checks of a classic request.
//
// kzr5xchk is the last check of a classic request before the run is
// prepared. It runs after the plug-ins are bound and every file's status is
// known, so it can weigh the parameters against what the plug-ins found:
//
//   1-6   record form and record length of every input (the request's, or
//         what the files record), the output record length, and each
//         group's open/close/read/write entries (kzr5fscl);
//   7-8   the estimated input record count, the work-file open limit for
//         very large native inputs, and the sort's work memory;
//   9     files named twice (an existing output that is an input, two
//         outputs that are one file, an output that is the user attribute
//         file);
//   10-16 the key table (key_table_classic.cpp) and the option
//         combinations the functions do not support;
//   17-22 reconstruction, summation and selection fields against the final
//         record length.
//
// The first fault ends the check with -1 after its message. Sizes are
// 64-bit; a count that would not fit is refused (message 82), and memory
// figures stop at what the pool still allows.
#include "engine/api/classic/key_check.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "common/msg.h"
#include "common/msgnum.h"
#include "common/pool.h"
#include "dravonix/dvxfield.h"
#include "engine/api/classic/key_table_classic.h"
#include "engine/api/setup/check_refusal.h"
#include "engine/api/setup/plugin_binding.h"
#include "engine/context/request_codes.h"
#include "engine/context/run_index.h"
#include "engine/context/setup_alloc.h"
#include "engine/context/sort_context.h"
#include "engine/core/helpers/file_identity.h"

namespace {


constexpr uint64_t kSizeMax = 0x7FFFFFFFFFFFFFFFull;
constexpr uint64_t kOpenLimitBytes = 0xA00000000ull;  // 40 GiB of work data
constexpr uint64_t kBytesPerWorkFile = 0x80000000ull;
constexpr uint64_t kMemoryCap = 0x80000000ull;
constexpr uint64_t kMemoryFloorNative = 0x200000;     // 2 MiB
constexpr uint64_t kMemoryFloorOther = 0x800000;      // 8 MiB
constexpr uint64_t kBytesPerMemoryByte = 50;

bool native(const FileGroup* group) { return group->status != nullptr && group->status->type_code == FS_TYPE_NATIVE; }
bool is_text(const SortContext* ctx) { return ctx->attributes.record_form == RECORD_FORM_TEXT; }
const char* path_of(const SortContext* ctx, const FileControlBlock* file) {
  if (ctx->input_from_stdin && file->std_stream == STD_STREAM_INPUT) return "stdin";
  return file->path != nullptr ? file->path : "";
}
uint64_t file_size(const FileControlBlock* file) {
  return file->stat_record != nullptr ? file->stat_record->file_size : 0;
}
uint64_t remaining(SortContext* ctx) {
  int64_t r = pool_remaining(ctx);
  return r > 0 ? static_cast<uint64_t>(r) : 0;
}

struct InputFacts {
  uint32_t candidate_length;  // the record length the files agree on (0 none)
  bool native_inputs;         // every input is a named native file
  bool known_sizes;           // every input is a named file with a FileStatRecord
};

// Steps 1-3: the inputs' record forms and lengths.
int check_inputs(SortContext* ctx, InputFacts* facts) {
  facts->candidate_length = 0;
  facts->native_inputs = true;
  facts->known_sizes = true;
  if (ctx->input_by_caller) {
    if (ctx->attributes.record_form == 0) return refuse(ctx, RC_PARAMETER, MSG_NO_RECORD_FORMAT);
    if (ctx->record_length == 0) return refuse(ctx, RC_PARAMETER, MSG_NO_RECORD_LENGTH);
    return 0;
  }
  if (ctx->input_from_stdin && !native(ctx->input_groups)) return refuse(ctx, RC_FILE_SYSTEM, MSG_BAD_INPUT_FS);

  const uint8_t c = ctx->attributes.record_form;
  const uint32_t lc = ctx->record_length;
  uint8_t first_form = 0;
  uint32_t first_length = 0;
  uint32_t g = 0;
  for (FileGroup* group = ctx->input_groups; group != nullptr && g < ctx->input_group_count; group = group->next, ++g) {
    FileControlBlock* file = group->file;
    const char* path = path_of(ctx, file);
    uint8_t f = file->record_form;
    if (f == 0) {
      if (c == 0) {
        if (!native(group)) return refuse(ctx, RC_PARAMETER, MSG_NO_RECORD_FORMAT);
        f = RECORD_FORM_FIXED;
      } else if (c == RECORD_FORM_VARIABLE && native(group)) {
        return refuse(ctx, RC_BAD_FORMAT, MSG_BAD_FORMAT, path);
      } else {
        f = c;
      }
      file->record_form = f;
    } else if (c != 0 && f != c) {
      return refuse(ctx, RC_BAD_RECORD_FORMAT, MSG_BAD_ATTRIBUTE, path);
    }
    if (g == 0) first_form = f;
    if (f != first_form) return refuse(ctx, RC_BAD_RECORD_FORMAT, MSG_BAD_ATTRIBUTE, path);

    uint32_t lf = file->file_record_length;
    if (lf == 0) {
      if (lc == 0) return refuse(ctx, RC_NO_RECORD_LENGTH, MSG_NO_RECORD_LENGTH);
      lf = lc;
    }
    if (f == RECORD_FORM_FIXED) {
      if (lc != 0) {
        if (lf != lc) return refuse(ctx, RC_BAD_FILE_LENGTH, MSG_BAD_ATTRIBUTE, path);
      } else {
        if (g == 0) first_length = lf;
        if (lf != first_length) return refuse(ctx, RC_BAD_FILE_LENGTH, MSG_BAD_ATTRIBUTE, path);
        facts->candidate_length = first_length;
      }
    } else {
      if (lc != 0 && lf > lc) return refuse(ctx, RC_BAD_FILE_LENGTH, MSG_BAD_ATTRIBUTE, path);
      facts->candidate_length = std::max(facts->candidate_length, lf);
    }

    const bool named = file->std_stream != STD_STREAM_INPUT;
    if (named && native(group) && first_form != RECORD_FORM_TEXT) {
      const uint32_t unit = lc != 0 ? lc : lf;
      if (unit == 0 || file_size(file) % unit != 0) return refuse(ctx, RC_BAD_FILE_LENGTH, MSG_BAD_ATTRIBUTE, path);
    }
    if (!named || !native(group)) facts->native_inputs = false;
    if (!named || file->stat_record == nullptr) facts->known_sizes = false;
  }
  g = 0;
  for (FileGroup* group = ctx->input_groups; group != nullptr && g < ctx->input_group_count; group = group->next, ++g) {
    if (kzr5fscl(ctx, group) != 0) return -1;
  }
  if (lc == 0) {
    ctx->record_length = facts->candidate_length;
    // The groups were made before the length was known: give them the one
    // the files agree on, as a given length would have been.
    g = 0;
    for (FileGroup* group = ctx->input_groups; group != nullptr && g < ctx->input_group_count;
         group = group->next, ++g) {
      if (group->info.record_length == 0) group->info.record_length = ctx->record_length;
      if (group->info.given_record_length == 0) group->info.given_record_length = ctx->record_length;
    }
  }
  return 0;
}

// Step 5: the output files' record forms and their routines.
int check_outputs(SortContext* ctx) {
  if (ctx->output_by_caller) return 0;
  FileGroup* group = ctx->output_group;
  const uint8_t c = ctx->attributes.record_form;
  if (group->info.record_length == 0) group->info.record_length = ctx->record_length;
  if (c == RECORD_FORM_VARIABLE && native(group)) {
    const char* path = ctx->output_to_stdout ? "stdout" : (group->file_list->path ? group->file_list->path : "");
    return refuse(ctx, RC_BAD_FORMAT, MSG_BAD_FORMAT, path);
  }
  for (FileControlBlock* file = group->file_list; file != nullptr; file = file->next) {
    if (file->record_form != 0) continue;
    if (c != 0) {
      file->record_form = c;
    } else if (native(group)) {
      file->record_form = RECORD_FORM_FIXED;
    } else {
      return refuse(ctx, RC_PARAMETER, MSG_NO_RECORD_FORMAT);
    }
  }
  return kzr5fscl(ctx, group);
}

// Step 7: estimated input records and the work-file open limit.
int estimate_input(SortContext* ctx, const InputFacts& facts) {
  if (!facts.native_inputs || ctx->input_by_caller) return 0;
  uint64_t records = 0;
  uint64_t bytes = 0;
  const uint32_t length = ctx->record_length;
  uint32_t g = 0;
  for (FileGroup* group = ctx->input_groups; group != nullptr && g < ctx->input_group_count; group = group->next, ++g) {
    const uint64_t size = file_size(group->file);
    const uint64_t n = length != 0 ? size / length : 0;
    if (records > UINT64_MAX - n) return refuse(ctx, RC_FILE_TOO_LARGE, MSG_FILE_TOO_LARGE, path_of(ctx, group->file));
    records += n;
    bytes = (size > kSizeMax - bytes) ? kSizeMax : bytes + size;
  }
  ctx->input_size_total = records;
  if (ctx->work_open_max == 0) {
    const uint64_t work = bytes + bytes / 2;  // 3 x bytes / 2 without overflow (bytes < 2^63)
    if (work > kOpenLimitBytes) ctx->work_open_max = static_cast<uint32_t>(work / kBytesPerWorkFile);
  }
  return 0;
}

// Step 8: the sort's work memory.
void size_work_memory(SortContext* ctx, const InputFacts& facts) {
  const uint64_t left = remaining(ctx);
  const bool limit_given = pool_limit_given(ctx) != 0;
  if (!facts.known_sizes || ctx->input_by_caller) {
    ctx->work_memory_size = limit_given ? left : kMemoryFloorOther;
    return;
  }
  uint64_t m = 0;
  uint32_t g = 0;
  for (FileGroup* group = ctx->input_groups; group != nullptr && g < ctx->input_group_count; group = group->next, ++g) {
    m += file_size(group->file) / kBytesPerMemoryByte;
    if (m >= kMemoryCap) {
      m = left;
      break;
    }
  }
  m = std::max(m, kMemoryFloorNative);
  if (!facts.native_inputs) m = limit_given ? left : std::max(m, kMemoryFloorOther);
  m += pool_used(ctx);
  if (m >= kMemoryCap) m = left;
  ctx->work_memory_size = std::min(m, left);
}

// Step 9: files named twice. Each name is looked up once (resolve_names),
// then the identities are compared pair by pair.
struct NamedFile {
  const FileControlBlock* file;  // the file control block
  PathIdentity id;               // the file its name really opens
};

// The identities of the files of a list, in order. 0, or -1 reported.
int resolve_names(SortContext* ctx, FileControlBlock* first, std::vector<NamedFile>* out) {
  for (FileControlBlock* file = first; file != nullptr; file = file->next) {
    NamedFile named{file, {}};
    if (resolve_file_identity(ctx, file->path, &named.id) != 0) return -1;
    out->push_back(std::move(named));
  }
  return 0;
}

int check_same_files(SortContext* ctx) {
  const bool input_files = !ctx->input_by_caller && !ctx->input_from_stdin;
  const bool output_files = !ctx->output_by_caller && !ctx->output_to_stdout;
  // Outputs are looked up only where something is compared with them.
  const FileControlBlock* first_output = output_files ? ctx->output_group->file_list : nullptr;
  const bool compared = first_output != nullptr && (input_files || first_output->next != nullptr ||
                                                    ctx->user_attribute_file != nullptr);
  std::vector<NamedFile> outputs;
  if (compared && resolve_names(ctx, ctx->output_group->file_list, &outputs) != 0) return -1;
  if (input_files && output_files) {
    std::vector<NamedFile> inputs;
    uint32_t g = 0;
    for (FileGroup* group = ctx->input_groups; group != nullptr && g < ctx->input_group_count;
         group = group->next, ++g) {
      if (resolve_names(ctx, group->file, &inputs) != 0) return -1;
    }
    for (const NamedFile& out : outputs) {
      if (out.file->not_found != 0) continue;
      for (const NamedFile& in : inputs) {
        if (path_identity_same(out.id, in.id) && !(ctx->overwrite && ctx->function == FUNC_SORT))
          return refuse(ctx, RC_SAME_FILE, MSG_SAME_FILE, in.file->path);
      }
    }
  }
  if (!output_files) return 0;
  if (ctx->output_group->next != nullptr) {
    msg_put(ctx, RC_LOGIC_ERROR, MSG_LOGIC_ERROR, MSGLEVEL_ERROR, "kzr5xchk", 160);
    return -1;
  }
  for (size_t a = 0; a < outputs.size(); ++a) {
    for (size_t b = a + 1; b < outputs.size(); ++b) {
      if (path_identity_same(outputs[a].id, outputs[b].id))
        return refuse(ctx, RC_OUTPUT, MSG_SAME_OUTPUTS, outputs[a].file->path);
    }
  }
  if (ctx->user_attribute_file != nullptr) {
    PathIdentity attributes;
    if (!outputs.empty() && resolve_file_identity(ctx, ctx->user_attribute_file, &attributes) != 0) return -1;
    for (const NamedFile& out : outputs) {
      if (path_identity_same(out.id, attributes)) return refuse(ctx, RC_OUTPUT, MSG_SAME_FILE, out.file->path);
    }
  }
  return 0;
}

// Key length in the record for overlap tests ("bit" keys read one byte).
uint32_t key_bytes(const KeyEntry& k) { return k.type == FT_BIT ? 1 : k.length; }

bool overlap(uint32_t a_pos, uint32_t a_len, uint32_t b_pos, uint32_t b_len) {
  const uint64_t a_end = static_cast<uint64_t>(a_pos) + a_len;
  const uint64_t b_end = static_cast<uint64_t>(b_pos) + b_len;
  return (a_pos >= b_pos && a_pos < b_end) || (b_pos >= a_pos && b_pos < a_end);
}

// Steps 14-16: function restrictions and the equal-key mode.
int check_functions(SortContext* ctx) {
  const uint8_t passing = ctx->record_passing;
  if (ctx->function == FUNC_MERGE) {
    if ((ctx->input_by_caller && (passing & PASS_PUT_BLOCK)) || (ctx->output_by_caller && (passing & PASS_GET_BLOCK)))
      return refuse(ctx, RC_PARAMETER, MSG_BAD_PASSING);
    if (ctx->merge_input_count == 0 || (!ctx->input_by_caller && !ctx->input_from_stdin &&
                                        ctx->input_group_count != ctx->merge_input_count))
      return refuse(ctx, RC_PARAMETER, MSG_RUN_NUMBER);
    if (ctx->input_from_stdin || ctx->overwrite) return refuse(ctx, RC_PARAMETER, MSG_STDIN_OVERWRITE);
  }
  if (ctx->function == FUNC_COPY) {
    if (ctx->input_by_caller || ctx->output_by_caller) return refuse(ctx, RC_PARAMETER, MSG_BAD_PASSING);
    if (ctx->sum_on || ctx->suppress_on || ctx->reverse_order) return refuse(ctx, RC_PARAMETER, MSG_COPY_OPTIONS);
    if (ctx->overwrite) return refuse(ctx, RC_PARAMETER, MSG_OVERWRITE_MERGE_COPY);
  }
  ctx->summation_mode = SUMMODE_NONE;
  if (ctx->sum_on) ctx->summation_mode = SUMMODE_SUM;
  if (ctx->suppress_on) {
    if (ctx->summation_mode == SUMMODE_SUM) return refuse(ctx, RC_EXCLUSIVE, MSG_SUM_SUPPRESS);
    ctx->summation_mode = SUMMODE_SUPPRESS;
  }
  if (ctx->keep_input_order && ctx->summation_mode != SUMMODE_NONE) return refuse(ctx, RC_EXCLUSIVE, MSG_FIFO_SUM);
  return 0;
}

// Step 17: reconstruction fields inside the record.
int check_reconstruction(SortContext* ctx) {
  const ReconstructionTable* table = ctx->reconstruction_table;
  if (!ctx->reconstruct_on || table == nullptr || ctx->text_field_mode == FIELDMODE_SPLIT) return 0;
  uint32_t limit = ctx->record_length;
  if (is_text(ctx)) limit -= std::min(limit, ctx->attributes.separator_length);
  if (ctx->recon_max_position < limit) return 0;
  for (uint32_t i = table->count; i-- > 0;) {
    const ReconstructionEntry& e = table->entries[i];
    if (e.kind != RECON_FIELD) continue;
    if (static_cast<uint64_t>(e.source.position) + e.length - 1 >= limit)
      return refuse_index(ctx, RC_RECON_FIELD, MSG_RECONSTRUCTION_FIELD, i);
  }
  return 0;
}

// Step 20: existing outputs against the request's form and length.
int check_existing_outputs(SortContext* ctx) {
  if (ctx->output_by_caller || ctx->output_to_stdout) return 0;
  const uint8_t form = ctx->attributes.record_form;
  for (FileControlBlock* out = ctx->output_group->file_list; out != nullptr; out = out->next) {
    if (out->not_found != 0) continue;
    if (out->record_form != 0 && out->record_form != form)
      return refuse(ctx, RC_BAD_RECORD_FORMAT, MSG_BAD_ATTRIBUTE, out->path);
    const uint32_t len = out->file_record_length;
    if (len != 0 && (form == RECORD_FORM_VARIABLE ? len < ctx->output_record_length : len != ctx->output_record_length))
      return refuse(ctx, RC_BAD_FILE_LENGTH, MSG_BAD_ATTRIBUTE, out->path);
  }
  return 0;
}

// Step 21: summation fields inside the output record and apart from each
// other and from the keys (from the caller's positions).
int check_summation(SortContext* ctx, const DRVOKEY* key, const DRVOOPT* opt) {
  if (ctx->summation_mode != SUMMODE_SUM || opt == nullptr || opt->summation == nullptr) return 0;
  const SummationBlock* block = opt->summation;
  const uint32_t keys = key != nullptr ? key->count : 0;
  const bool split = ctx->text_field_mode == FIELDMODE_SPLIT && is_text(ctx);
  uint64_t limit = ctx->output_record_length;
  if (is_text(ctx) && ctx->text_field_mode == FIELDMODE_FIXED) limit -= std::min<uint64_t>(limit, ctx->attributes.separator_length);
  uint64_t work = 0;
  for (uint32_t i = block->count; i-- > 0;) {
    const SummationField& f = block->fields[i];
    if (split) {
      ctx->sum_max_position = std::max(ctx->sum_max_position, f.position);
      for (uint32_t j = i + 1; j < block->count; ++j) {
        if (block->fields[j].position == f.position) return refuse(ctx, RC_SUM_OVERLAP, MSG_SUM_OVERLAP);
      }
      for (uint32_t k = 0; k < keys; ++k) {
        if (key->keys[k].position == f.position) return refuse(ctx, RC_SUM_OVERLAP, MSG_SUM_OVERLAP);
      }
    } else {
      const uint64_t end = static_cast<uint64_t>(f.position) + f.length - 1;
      if (end >= limit) return refuse_index(ctx, RC_SUM_FIELD, MSG_SUMMATION_FIELD, i);
      ctx->sum_max_position = std::max<uint32_t>(ctx->sum_max_position, static_cast<uint32_t>(end));
      for (uint32_t j = i + 1; j < block->count; ++j) {
        if (overlap(f.position, f.length, block->fields[j].position, block->fields[j].length))
          return refuse(ctx, RC_SUM_OVERLAP, MSG_SUM_OVERLAP);
      }
      for (uint32_t k = 0; k < keys; ++k) {
        if (overlap(f.position, f.length, key->keys[k].position, key_bytes(key->keys[k])))
          return refuse(ctx, RC_SUM_OVERLAP, MSG_SUM_OVERLAP);
      }
    }
    work += f.length;
  }
  work = (work + 3) & ~3ull;
  if (work > 0xFFFFFFFFu) return refuse_index(ctx, RC_SUM_FIELD, MSG_SUMMATION_FIELD, 0);
  ctx->sum_work_length = static_cast<uint32_t>(work);
  return 0;
}

// Step 22: selection operands inside the record (fixed positions).
int check_selection(SortContext* ctx) {
  const SelectionTable* table = ctx->selection_table;
  if (!ctx->select_on || table == nullptr || (is_text(ctx) && ctx->text_field_mode == FIELDMODE_SPLIT)) return 0;
  const uint64_t length = ctx->record_length;
  if (ctx->selection_max_position <= length) return 0;
  for (uint32_t i = table->count; i-- > 0;) {
    const SelectionEntry& e = table->entries[i];
    if (static_cast<uint64_t>(e.operand1_position) + e.operand1_length > length)
      return refuse_index(ctx, RC_SELECT_FIELD, MSG_SELECTION_FIELD, i);
    if (e.operand2_kind != SELKIND_CONSTANT && e.operand2_kind != SELKIND_RECORD_NUMBER &&
        static_cast<uint64_t>(e.operand2.position) + e.operand2_length > length)
      return refuse_index(ctx, RC_SELECT_FIELD, MSG_SELECTION_FIELD, i);
  }
  return 0;
}

// Step 13: one "disk full" word per work location.
int allocate_work_locations(SortContext* ctx) {
  uint32_t n = ctx->work_directory_count;
  if (n == 0) n = ctx->work_file_count;
  if (n == 0) n = 1;
  ctx->work_location_full = static_cast<uint32_t*>(setup_alloc_zeroed(ctx, sizeof(uint32_t) * static_cast<uint64_t>(n)));
  return ctx->work_location_full != nullptr ? 0 : -1;
}

}  // namespace

int kzr5xchk(SortContext* ctx, const DRVOPRIM* prim, const DRVOKEY* key, const DRVOOPT* opt) {
  const uint64_t left_at_start = remaining(ctx);
  InputFacts facts{};
  if (check_inputs(ctx, &facts) != 0) return -1;

  const uint32_t separator = is_text(ctx) ? ctx->attributes.separator_length : 0;
  if (!ctx->reconstruct_on) {
    ctx->output_record_length = ctx->record_length - std::min(ctx->record_length, separator);
    ctx->given_record_length = ctx->output_record_length;
  }
  if (check_outputs(ctx) != 0) return -1;
  if (ctx->attributes.record_form == 0 && !ctx->input_by_caller)
    ctx->attributes.record_form = ctx->input_groups->file->record_form;

  if (estimate_input(ctx, facts) != 0) return -1;
  size_work_memory(ctx, facts);
  if (check_same_files(ctx) != 0) return -1;

  if (is_text(ctx) && ctx->attributes.code_set == CODESET_EBCDIC) return refuse(ctx, RC_PARAMETER, MSG_TEXT_EBCDIC);

  const uint32_t keys = key != nullptr ? key->count : 0;
  if (is_text(ctx) && ctx->text_field_mode == FIELDMODE_SPLIT) {
    ctx->key_field_max = 0;
    for (uint32_t k = 0; k < keys; ++k) {
      ctx->key_field_max = std::max(ctx->key_field_max, key->keys[k].position);
      const KeyEntry& e = key->keys[k];
      if ((e.options & 0x20) != 0 && e.extra.kanji != nullptr && e.extra.kanji->reading_type != 0)
        ctx->key_field_max = std::max(ctx->key_field_max, e.extra.kanji->reading_position);
    }
    if (keys > 0 && ctx->reconstruct_on && !ctx->recon_to_end && ctx->reconstruction_table != nullptr &&
        ctx->reconstruction_table->count <= ctx->key_field_max)
      return refuse_key(ctx, keys);
  }

  if (build_classic_key_table(ctx, prim, key, opt) != 0) return -1;
  if (ctx->function == FUNC_SORT && allocate_work_locations(ctx) != 0) return -1;
  if (check_functions(ctx) != 0) return -1;
  if (check_reconstruction(ctx) != 0) return -1;

  if (is_text(ctx)) {
    ctx->output_record_length += ctx->attributes.separator_length;
    ctx->line_length_offset = ctx->sort_record_length;
  }
  if (is_text(ctx) || ctx->attributes.record_form == RECORD_FORM_VARIABLE) ctx->sort_record_length += 4;
  if (ctx->function == FUNC_SORT) ctx->index_entry_size = run_index_entry_size(ctx->key_image_length);

  if (ctx->record_length != 0 && ctx->sort_record_length / ctx->record_length > 1) {
    const uint64_t ratio = ctx->sort_record_length / ctx->record_length;
    const uint64_t product = ratio * ctx->work_memory_size;
    ctx->work_memory_size = product >= kMemoryCap ? left_at_start : std::min(product, left_at_start);
  }

  if (check_existing_outputs(ctx) != 0) return -1;
  if (check_summation(ctx, key, opt) != 0) return -1;
  if (check_selection(ctx) != 0) return -1;
  pool_free(ctx, POOL_TEMP);
  return 0;
}
