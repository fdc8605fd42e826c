// Reading an extended request's primary, key and option records, and the
// reading step as a whole.
//
//   read_main_structures  DRVOPRIM_EX, DRVOKEY, DRVOOPT_EX, DRVOFILE_EX in
//                         that order; then every output of more than one
//                         file gets the output-division flag 2 in its own
//                         RecordInfo (the plug-in status block is shared by
//                         every group on a library, so a flag kept there
//                         would divide every output), and the whole record
//                         becomes the key when the caller gave no key, no
//                         key options, no first/last choice and does not
//                         keep the input order. Without a file record both
//                         sides pass through the caller.
//   read_prim_ex          the fifteen checks of DRVOPRIM_EX (message 14 with
//                         the field name, result 56, unless noted), then
//                         stores the request's function, record form, code
//                         set, options, record length and field separator.
//   read_keys_ex          checks each key (message 7 with its 0-based index,
//                         result 59) and copies the list into the engine's
//                         own DRVOKEY (masks, collating tables and kanji
//                         definitions copied too).
//   read_options_ex       summation and reconstruction of the option record
//                         (checked and built), optfunc and outrecpos
//                         (result 69).
//
// Example: keys {asc 0/8 asc, bit 9 mask 0x0F} on fixed records give the
// engine's list {asc 0/8, bit 9/1 with a mask block holding 0x0F}; a third
// key of type 193 with a mask of 256 is refused with message 7 and 2.
#include "engine/api/extended/extended_read.h"

#include <algorithm>
#include <cstring>

#include "common/field_types.h"
#include "common/msg.h"
#include "common/msgnum.h"
#include "dravonix/drvo.h"
#include "dravonix/dvxfield.h"
#include "engine/api/extended/record_ops_extended.h"
#include "engine/api/setup/check_refusal.h"
#include "engine/context/request_codes.h"
#include "engine/context/setup_alloc.h"
#include "engine/context/sort_context.h"

namespace {

constexpr uint8_t kKeyOptionBits = 0x01 | 0x02 | 0x04 | 0x08 | 0x10 | 0x80;
constexpr uint8_t kNumberOptions = KEYATTR_ARITHMETIC | KEYATTR_TEXT_NUMBER;

bool wide(uint8_t cs) { return cs == CODESET_UCS2_LE || cs == CODESET_UCS2_BE; }
bool is_text(const SortContext* ctx) { return ctx->attributes.record_form == RECORD_FORM_TEXT; }

// The fifteen checks of DRVOPRIM_EX, in their order.
int check_prim(SortContext* ctx, const DRVOPRIM_EX* p) {
  if (p->function != FUNC_SORT && p->function != FUNC_MERGE && p->function != FUNC_COPY)
    return refuse_prim(ctx, "function");
  if (p->recform != RECORD_FORM_FIXED && p->recform != RECORD_FORM_VARIABLE && p->recform != 0)
    return refuse_prim(ctx, "recform");
  if (p->fieldmode != 0 && p->fieldmode != FIELDMODE_SPLIT && p->fieldmode != FIELDMODE_FIXED)
    return refuse_prim(ctx, "fieldmode");
  if (p->recform == 0 && p->fieldmode == 0) {
    msg_put(ctx, RC_PARAMETER, MSG_NO_FORMAT, MSGLEVEL_ERROR);
    return -1;
  }
  const uint8_t ro = p->recoprat;
  if (p->function == FUNC_MERGE && (ro & (PASS_PUT_BLOCK | PASS_GET_BLOCK)) != 0) return refuse_prim(ctx, "recoprat");
  if ((ro & (PASS_PUT_RECORD | PASS_PUT_BLOCK)) == (PASS_PUT_RECORD | PASS_PUT_BLOCK) ||
      (ro & (PASS_GET_RECORD | PASS_GET_BLOCK)) == (PASS_GET_RECORD | PASS_GET_BLOCK) || (ro & ~0x0F) != 0)
    return refuse_prim(ctx, "recoprat");
  if (p->input_string != 0 && (p->function == FUNC_SORT || p->function == FUNC_COPY))
    return refuse_prim(ctx, "input_string");
  if ((p->optionfunc & ~(DRVO_OPT_REVERSE | DRVO_OPT_MESSAGES_TO_STDERR)) != 0) return refuse_prim(ctx, "optionfunc");
  if (p->cdmode != 0 && (p->cdmode < CODESET_EBCDIC || p->cdmode > CODESET_UCS2_BE)) return refuse_prim(ctx, "cdmode");
  if ((p->keyoption & KEYATTR_ARITHMETIC) != 0 && (p->keyoption & KEYATTR_TEXT_NUMBER) != 0) {
    msg_put(ctx, RC_PARAMETER, MSG_EXCLUSIVE_KEY_OPTIONS, MSGLEVEL_ERROR);
    return -1;
  }
  if ((p->keyoption & ~kKeyOptionBits) != 0) return refuse_prim(ctx, "keyoption");
  if (p->keyoption2 != 0 && (p->keyoption & kNumberOptions) != 0) {
    msg_put(ctx, RC_PARAMETER, MSG_EXCLUSIVE_KEY_OPTIONS, MSGLEVEL_ERROR);
    return -1;
  }
  if (p->keyoption2 != 0 && (p->cdmode == CODESET_EBCDIC || (p->keyoption2 & CHARFORM_CHARS) == 0))
    return refuse_prim(ctx, "keyoption2");
  if (p->altmode > 2) return refuse_prim(ctx, "altmode");
  if (p->debuginfo > 1) return refuse_prim(ctx, "debuginfo");
  return 0;
}

// The field separator: the caller's bytes up to the terminator (a zero
// byte, or a zero 16-bit unit under the UTF-16 code sets), else one blank.
int store_field_separator(SortContext* ctx, const DRVOPRIM_EX* p) {
  const uint8_t cs = ctx->attributes.code_set;
  if (p->fldsep == nullptr) {
    auto* blank = static_cast<uint8_t*>(setup_alloc_zeroed(ctx, 4));
    if (blank == nullptr) return -1;
    if (cs == CODESET_UCS2_BE) blank[1] = 0x20; else blank[0] = 0x20;
    ctx->field_separator = blank;
    ctx->field_separator_length = wide(cs) ? 2 : 1;
    ctx->field_separator_given = 0;
    return 0;
  }
  const auto* given = reinterpret_cast<const uint8_t*>(p->fldsep);
  uint32_t n = 0;
  if (wide(cs)) {
    while (given[n] != 0 || given[n + 1] != 0) n += 2;
  } else {
    while (given[n] != 0) ++n;
  }
  auto* copy = static_cast<uint8_t*>(setup_alloc_zeroed(ctx, round_up4(n + 2)));
  if (copy == nullptr) return -1;
  std::memcpy(copy, given, n);
  ctx->field_separator = copy;
  ctx->field_separator_length = n;
  ctx->field_separator_given = 1;
  return 0;
}

int store_prim(SortContext* ctx, const DRVOPRIM_EX* p) {
  ctx->function = p->function;
  ctx->attributes.record_form = p->recform;
  if (p->fieldmode != 0) {
    ctx->attributes.record_form = RECORD_FORM_TEXT;
    ctx->text_field_mode = p->fieldmode;
  }
  ctx->record_passing = p->recoprat;
  ctx->merge_input_count = p->input_string;
  if ((p->optionfunc & DRVO_OPT_REVERSE) != 0) ctx->reverse_order = 1;
  ctx->key_options = is_text(ctx) ? p->keyoption : 0;
  ctx->key_options2 = p->keyoption2;
  ctx->attributes.code_set = p->cdmode != 0 ? p->cdmode : static_cast<uint8_t>(CODESET_ASCII);
  ctx->ebcdic_variant = p->altmode;
  ctx->keep_work_files = p->debuginfo;
  ctx->record_length = p->reclen;
  return store_field_separator(ctx, p);
}

// ---- Keys ----

// Type and length rules of one key (checks 7 and 8), from the type's row of
// the table of field types: a key of the record form with a length its
// width rule allows; a "col" key needs its table.
bool key_type_ok(const SortContext* ctx, const KeyEntry& k) {
  const FieldType* t = field_type_row(k.type);
  if (!field_used_as(t, is_text(ctx) ? USE_KEY_TEXT : USE_KEY_TEXT | USE_KEY_RECORD)) return false;
  if (k.type == FT_COL) return k.extra.collating_table != nullptr;
  return field_width_ok(*t, ctx->attributes.code_set, k.length);
}

// Checks 1 to 11 of one key.
bool key_ok(const SortContext* ctx, const KeyEntry& k) {
  const uint8_t t = k.type;
  const FieldType* type = field_type_row(t);
  const uint8_t o = k.options;
  if (k.length == 0) return false;
  if (o != 0 && (o & (0x0F | KEYATTR_ARITHMETIC | KEYATTR_KANJI | KEYATTR_TEXT_NUMBER)) == 0) return false;
  if (t == FT_COL && o != 0) return false;
  if ((o & kNumberOptions) != 0 && !field_has(type, FTF_NUMBER_OPTIONS)) return false;
  if ((o & kNumberOptions) == kNumberOptions) return false;
  if (k.options2 != 0 &&
      (k.options2 != CHARFORM_CHARS || (o & kNumberOptions) != 0 || !field_has(type, FTF_CHAR_FORM)))
    return false;
  if (!key_type_ok(ctx, k)) return false;
  if (k.order != ORDER_ASCENDING && k.order != ORDER_DESCENDING) return false;
  if ((o & KEYATTR_KANJI) != 0) {
    const DVKANJI* kanji = k.extra.kanji;
    if (kanji == nullptr || !field_used_as(type, USE_KANJI_KEY)) return false;
    if (kanji->Kkey_form == 2 &&
        (!field_used_as(field_type_row(kanji->reading_type), USE_KANJI_READING) || kanji->reading_length % 2 != 0))
      return false;
  } else if (k.extra.collating_table != nullptr && t != FT_COL) {
    return false;
  }
  return true;
}

// The engine's own copy of the key list.
int copy_user_keys(SortContext* ctx, const DRVOKEY* key) {
  const uint32_t n = key->count;
  auto* copy = static_cast<DRVOKEY*>(setup_alloc_zeroed(ctx, sizeof(DRVOKEY) + static_cast<uint64_t>(n) * sizeof(KeyEntry)));
  if (copy == nullptr) return -1;
  copy->count = n;
  const bool text = is_text(ctx);
  const bool split = text && ctx->text_field_mode == FIELDMODE_SPLIT;
  uint32_t field_max = 0;
  for (uint32_t i = 0; i < n; ++i) {
    const KeyEntry& from = key->keys[i];
    KeyEntry& to = copy->keys[i];
    const bool kanji = (from.options & KEYATTR_KANJI) != 0;
    to.position = from.position;
    to.length = from.length;
    to.type = from.type;
    to.order = from.order;
    to.options = (text || kanji) ? from.options : 0;
    to.options2 = field_has(field_type_row(from.type), FTF_CHAR_FORM) ? from.options2 : 0;
    if (from.type == FT_BIT) {
      auto* mask = static_cast<uint8_t*>(setup_alloc_zeroed(ctx, 4));
      if (mask == nullptr) return -1;
      mask[0] = static_cast<uint8_t>(from.length);
      to.length = 1;
      to.extra.mask = mask;
    } else if (kanji) {
      auto* block = static_cast<DVKANJI*>(setup_alloc_zeroed(ctx, sizeof(DVKANJI)));
      if (block == nullptr) return -1;
      // The caller's 16 bytes; the conversion words are the engine's.
      std::memcpy(block, from.extra.kanji, offsetof(DVKANJI, key_conversion));
      block->key_conversion = nullptr;
      block->reading_conversion = nullptr;
      if (to.type == FT_ASC) to.type = FT_SJI;
      if (block->reading_type == FT_ASC) block->reading_type = FT_SJI;
      to.extra.kanji = block;
      if (split && block->reading_type != 0) field_max = std::max(field_max, block->reading_position);
    } else if (from.extra.collating_table != nullptr) {
      to.extra.collating_table = setup_copy_collating_table(ctx, from.extra.collating_table);
      if (to.extra.collating_table == nullptr) return -1;
    }
    if (split) field_max = std::max(field_max, from.position);
  }
  ctx->user_keys = copy;
  ctx->user_key_count = n;
  if (split) ctx->key_field_max = field_max;
  return 0;
}

// ---- Option record ----

int refuse_option(SortContext* ctx, int msg, const char* a = nullptr, const char* b = nullptr) {
  if (b != nullptr) {
    msg_put(ctx, RC_OPTION, msg, MSGLEVEL_ERROR, a, b);
  } else if (a != nullptr) {
    msg_put(ctx, RC_OPTION, msg, MSGLEVEL_ERROR, a);
  } else {
    msg_put(ctx, RC_OPTION, msg, MSGLEVEL_ERROR);
  }
  return -1;
}

void store_first_last(SortContext* ctx, uint8_t outrecpos) {
  if (outrecpos == 0) return;
  ctx->first_last_given = 1;
  ctx->first_last = outrecpos;
}

}  // namespace

int read_prim_ex(SortContext* ctx, const DRVOPRIM_EX* prim) {
  if (check_prim(ctx, prim) != 0) return -1;
  return store_prim(ctx, prim);
}

int read_keys_ex(SortContext* ctx, const DRVOKEY* key) {
  if (key->count == 0) {
    ctx->keys_given = 0;
    return 0;
  }
  ctx->keys_given = 1;
  for (uint32_t i = 0; i < key->count; ++i) {
    if (!key_ok(ctx, key->keys[i])) return refuse_key(ctx, i);
  }
  return copy_user_keys(ctx, key);
}

int read_options_ex(SortContext* ctx, const DRVOOPT_EX* opt, uint32_t reclen) {
  const bool summation = opt->summation != nullptr && opt->summation->count > 0;
  const bool reconstruction = opt->reconstruction != nullptr && opt->reconstruction->count > 0;
  if (summation) {
    if (kzr5ex_sum(ctx, opt->summation) != 0) return -1;
    ctx->summation_table = kzr5ex_set_sum(ctx, opt->summation);
    if (ctx->summation_table == nullptr) return -1;
  }
  if (reconstruction) {
    const uint32_t rebuilt = kzr5ex_rcon(ctx, opt->reconstruction, reclen);
    if (rebuilt == 0) return -1;
    ctx->output_record_length = rebuilt;
    ctx->reconstruction_table = kzr5ex_set_rcon(ctx, opt->reconstruction, reclen, false);
    if (ctx->reconstruction_table == nullptr) return -1;
  }
  if (opt->optfunc != 0 && opt->optfunc != DRVO_EX_KEEP_INPUT_ORDER && opt->optfunc != DRVO_EX_SUPPRESS)
    return refuse_option(ctx, MSG_DRVOOPT, "optfunc");
  if (opt->outrecpos != 0 && opt->outrecpos != DRVO_EX_KEEP_FIRST && opt->outrecpos != DRVO_EX_KEEP_LAST)
    return refuse_option(ctx, MSG_BAD_RECORD, "DRVOOPT", "outrecpos");
  if (opt->outrecpos != 0 && opt->optfunc != DRVO_EX_SUPPRESS && !summation)
    return refuse_option(ctx, MSG_FIRST_LAST_ALONE);

  ctx->summation_mode = SUMMODE_NONE;
  if (opt->optfunc == DRVO_EX_KEEP_INPUT_ORDER) ctx->keep_input_order = 1;
  if (opt->optfunc == DRVO_EX_SUPPRESS) {
    ctx->suppress_on = 1;
    ctx->summation_mode = SUMMODE_SUPPRESS;
    store_first_last(ctx, opt->outrecpos);
  }
  if (summation) {
    ctx->summation_mode = SUMMODE_SUM;
    ctx->sum_on = 1;
    store_first_last(ctx, opt->outrecpos);
  }
  // A built reconstruction is applied whether or not summation is asked
  // for: its rebuilt length is already the output record length, so a
  // table left switched off would write records it never rebuilt.
  if (reconstruction) ctx->reconstruct_on = 1;
  return 0;
}

int read_main_structures(SortContext* ctx, DRVOPRIM_EX* prim, const DRVOKEY* key, const DRVOOPT_EX* opt,
                         const DRVOFILE_EX* file, DRVOREC* rec) {
  int r = 0;
  if (prim == nullptr) {
    msg_put(ctx, RC_PARAMETER, MSG_NO_DRVOPRIM, MSGLEVEL_ERROR);
    r = -1;
  }
  if (r == 0) r = read_prim_ex(ctx, prim);
  if (r == 0 && key != nullptr) r = read_keys_ex(ctx, key);
  if (r == 0 && opt != nullptr) r = read_options_ex(ctx, opt, prim->reclen);
  if (r == 0) {
    if (file != nullptr) {
      r = read_files_ex(ctx, file);
    } else {
      ctx->input_by_caller = 1;
      ctx->output_by_caller = 1;
    }
  }
  if (r != 0) {
    if (rec != nullptr) rec->result_code = ctx->header.result_code;
    return -1;
  }

  // Each output of several files divides on its own: the flag lives in the
  // group's RecordInfo and is lent to the shared status block only for the
  // plug-in calls that concern this group's files.
  for (FileGroup* group = ctx->output_group; group != nullptr; group = group->next) {
    if (group->file_list != nullptr && group->file_list->next != nullptr) group->info.output_division = 2;
  }
  if (ctx->keys_given == 0 && ctx->keep_input_order != 1 && ctx->key_options == 0 && ctx->key_options2 == 0 &&
      ctx->first_last_given == 0)
    ctx->whole_record_key = 1;
  return 0;
}

int check_file_name(SortContext* ctx, const char* name, uint64_t spare, char** out) {
  if (std::strlen(name) > EX_FILE_NAME_MAX) return 1;
  *out = setup_copy_name(ctx, name, spare);
  return *out != nullptr ? 0 : -1;
}
