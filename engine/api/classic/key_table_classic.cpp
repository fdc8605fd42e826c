// The classic key table: DRVOKEY turned into the request's KeyTable.
//
// build_classic_key_table is a stage of the cross-checks (kzr5xchk). It
// checks every KeyEntry of the caller's list against the record form, the
// code set and the record length, and appends one KeyDescriptor per key
// with its place in the KeyImage; then the internal entries the sort needs:
// the input-order key (type 238, image bytes 0..7) when equal keys keep
// their input order, a copy of every summation field (fixed and variable
// records), and copy entries (type 236) for the record bytes that no key
// can give back. It fixes key_image_length, line_offset and
// sort_record_length, completes the SummationTable, and lets kzr1setf
// choose the encoders and restorers.
//
// Entries, in table order: input-order key; the user keys from the last
// (lowest image offset) to the first (highest, most significant) or the
// whole-record key when no key is given; summation copies; copy entries.
//
// Worked example (80-byte fixed records, keys asc 0/8 then fbi 19/4): the
// fbi key is entry 0 at image offset 0 (4 bytes), the asc key entry 1 at
// image offset 4 (8 bytes); the key image is 12 bytes. The restorable keys
// in field order are asc [0,8) and fbi [19,23), so copy entries carry
// [8,19) at image offset 12 and [23,80) at image offset 23; the SortRecord
// is 80 bytes. A zoned or packed key keeps its sign-carrying first or last
// byte in a copy entry, and a variable record's length word [0,4) always
// travels in one.
//
// A kanji key (attribute bit 0x20) gets the engine's own copy of its
// DVKANJI in its extra word (a reading type 161 entered as 179, the two
// conversion words filled later by kzr0kopn) and the image length that
// kanji_key_length gives; "asc" kanji keys are entered as "sji". The build
// counts the kanji keys and their longest key and reading fields, and ends
// by opening the kanji conversions (kzr0kopn) after kzr1setf.
#include "engine/api/classic/key_table_classic.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <vector>

#include "common/field_types.h"
#include "common/msg.h"
#include "common/msgnum.h"
#include "dravonix/dvxfield.h"
#include "engine/api/setup/check_refusal.h"
#include "engine/api/setup/key_copy_entries.h"
#include "engine/api/stub/stub_level.h"
#include "engine/context/request_codes.h"
#include "engine/context/setup_alloc.h"
#include "engine/context/sort_context.h"
#include "engine/keys/encoder_choice.h"
#include "engine/keys/kanji_keys.h"

namespace {

constexpr uint32_t kSequenceKeyBytes = 8;
constexpr uint32_t kMaskBlock = 4;

// The state of one build.
struct Builder {
  SortContext* ctx;     // the request
  KeyTable* table;      // allocated with room for every entry the build can make
  uint64_t p;           // running image offset in the SortRecord, bytes
  bool variable;        // variable records: field offsets count the 4-byte length word
  bool text;            // text records (the key rules of text)
  uint8_t cs;           // the request's code set
  int level;            // layout level of the interface word
};

bool wide(uint8_t cs) { return cs == CODESET_UCS2_LE || cs == CODESET_UCS2_BE; }
bool unicode(uint8_t cs) { return wide(cs) || cs == CODESET_UTF8; }

KeyDescriptor* append(Builder* b) { return key_table_append(b->table); }

// The kanji part of a kanji key's entry: the engine's copy of the DVKANJI
// (the caller's 16 bytes; a reading type 161 entered as 179), the kanji
// maxima and count, and the image length in *image. -1 after a message:
// 153 (result 600) for form 4, 7 (result 59) for any other wrong
// definition (below 1 on fixed and variable records, below 0 on text).
int kanji_entry(Builder* b, KeyDescriptor* d, const KeyEntry& k, uint32_t index, uint64_t* image) {
  SortContext* ctx = b->ctx;
  auto* copy = static_cast<DVKANJI*>(setup_alloc_zeroed(ctx, sizeof(DVKANJI)));
  if (copy == nullptr) return -1;
  std::memcpy(copy, k.extra.kanji, offsetof(DVKANJI, key_conversion));
  if (copy->reading_type == FT_ASC) copy->reading_type = FT_SJI;
  d->extra.kanji = copy;
  ctx->kanji_key_max = std::max(ctx->kanji_key_max, d->length);
  if (copy->reading_type != 0) ctx->kanji_sub_max = std::max(ctx->kanji_sub_max, copy->reading_length);
  const int32_t r = kanji_key_length(ctx, d->length, copy);
  if (r == -2) {
    msg_put(ctx, RC_KANJI_DEFINITION, MSG_BAD_RECORD, MSGLEVEL_ERROR, "DVKANJI", "Kkey_form");
    return -1;
  }
  if (r < (b->text ? 0 : 1)) return refuse_key(ctx, index);
  *image = static_cast<uint64_t>(r);
  ++ctx->kanji_key_count;
  return 0;
}

// The reading field of a kanji key must lie inside the record.
bool reading_fits(const SortContext* ctx, const KeyEntry& k) {
  return static_cast<uint64_t>(k.extra.kanji->reading_position) + k.extra.kanji->reading_length <=
         ctx->output_record_length;
}

// The whole-record key (no key given): the whole record or line.
int whole_record_key(Builder* b) {
  SortContext* ctx = b->ctx;
  const uint32_t length = ctx->output_record_length;
  if (wide(b->cs) && (length % 2 != 0 || length < 2)) {
    msg_put(ctx, RC_PARAMETER, MSG_BAD_RECORD_LENGTH, MSGLEVEL_ERROR);
    return -1;
  }
  uint8_t type = FT_ASC;
  switch (b->cs) {
    case CODESET_EBCDIC: type = FT_EBC; break;
    case CODESET_UCS2_LE: type = FT_UC2; break;
    case CODESET_UCS2_BE: type = FT_UC2_BE; break;
    case CODESET_UTF8: type = FT_UT8; break;
    default: break;
  }
  const uint8_t options = ctx->key_options;
  if (!b->text && options != 0) {
    msg_put(ctx, RC_PARAMETER, MSG_KEY_OPTION_BINARY, MSGLEVEL_ERROR);
    return -1;
  }
  const uint8_t form = ctx->key_options2;
  const bool text_number = (options & (KEYATTR_TEXT_NUMBER_IN | KEYATTR_TEXT_NUMBER)) != 0;
  uint64_t image = length;
  if (form != 0) {
    if (type == FT_EBC || form != CHARFORM_CHARS) {
      msg_put(ctx, RC_PARAMETER, MSG_DRVOPRIM, MSGLEVEL_ERROR, "keyoption2");
      return -1;
    }
    image = type == FT_UT8 ? 3ull * length : 2ull * length;
  } else if (text_number) {
    image = 2ull * length;
  }
  if (form != 0 && (options & (KEYATTR_ARITHMETIC | KEYATTR_TEXT_NUMBER_IN | KEYATTR_TEXT_NUMBER)) != 0) {
    msg_put(ctx, RC_PARAMETER, MSG_DRVOPRIM, MSGLEVEL_ERROR, "keyoption2");
    return -1;
  }
  if (text_number && (options & KEYATTR_ARITHMETIC) != 0) {
    msg_put(ctx, RC_PARAMETER, MSG_EXCLUSIVE_KEY_OPTIONS, MSGLEVEL_ERROR);
    return -1;
  }

  KeyDescriptor* d = append(b);
  d->field_offset = b->variable ? 4 : 0;
  d->image_offset = static_cast<uint32_t>(b->p);
  d->length = length;
  d->type = type;
  d->order = ctx->reverse_order ? ORDER_DESCENDING : ORDER_ASCENDING;
  d->form = form;
  d->attributes = b->text ? options : 0;
  if (text_number) d->attributes = static_cast<uint8_t>((d->attributes & ~KEYATTR_TEXT_NUMBER_IN) | KEYATTR_TEXT_NUMBER);
  b->p += image;
  return 0;
}

// The engine's copy of a "col" key's collating table. 0, or -1: refused
// (message 7) when `refused` or without a table, or after the pool's
// message.
int collating_table(Builder* b, KeyDescriptor* d, const KeyEntry& k, uint32_t index, bool refused) {
  if (refused || k.extra.collating_table == nullptr) return refuse_key(b->ctx, index);
  d->extra.collating_table = setup_copy_collating_table(b->ctx, k.extra.collating_table);
  return d->extra.collating_table != nullptr ? 0 : -1;
}

// One key of text records: checks, entry, image length. The type's row of
// the table of field types (common/field_types.h) says whether it is a key
// of text records, under which code sets, with which lengths and options,
// and how many image bytes it takes.
int text_key(Builder* b, const KeyEntry& k, uint32_t index) {
  SortContext* ctx = b->ctx;
  const uint8_t type = k.type;
  const FieldType* t = field_type_row(type);
  const uint8_t attrs = k.options;
  const uint8_t form = b->level >= 2 ? k.options2 : 0;
  if (k.length == 0) return refuse_key(ctx, index);
  if (!field_used_as(t, USE_KEY_TEXT) || (field_unicode(t) && b->level < 8)) return refuse_key(ctx, index);
  if (!field_code_set_in(t->code_sets.key_text, b->cs)) return refuse_key(ctx, index);
  if (k.order != ORDER_ASCENDING && k.order != ORDER_DESCENDING) return refuse_key(ctx, index);
  if ((attrs & (KEYATTR_ARITHMETIC | KEYATTR_TEXT_NUMBER_IN)) != 0 && (t->flags & FTF_NUMBER_OPTIONS) == 0)
    return refuse_key(ctx, index);
  if ((attrs & KEYATTR_KANJI) != 0 && k.extra.kanji == nullptr) return refuse_key(ctx, index);
  if ((attrs & ~(0x0F | KEYATTR_ARITHMETIC | KEYATTR_TEXT_NUMBER_IN | KEYATTR_KANJI)) != 0)
    return refuse_key(ctx, index);
  if (type == FT_EBC && form != 0) return refuse_key(ctx, index);
  if (form != 0 && form != CHARFORM_CHARS) return refuse_key(ctx, index);
  if (form != 0 && (attrs & (KEYATTR_ARITHMETIC | KEYATTR_TEXT_NUMBER_IN)) != 0) return refuse_key(ctx, index);
  if ((attrs & KEYATTR_ARITHMETIC) != 0 && (attrs & KEYATTR_TEXT_NUMBER_IN) != 0) return refuse_key(ctx, index);
  const bool kanji = (attrs & KEYATTR_KANJI) != 0;
  if (ctx->text_field_mode == FIELDMODE_FIXED &&
      (static_cast<uint64_t>(k.position) + k.length > ctx->output_record_length || (kanji && !reading_fits(ctx, k))))
    return refuse_key(ctx, index);
  if (kanji) {
    const uint8_t reading = k.extra.kanji->reading_type;
    if ((type != FT_ASC && type != FT_SJI) || (reading != 0 && reading != FT_ASC && reading != FT_SJI))
      return refuse_key(ctx, index);
  }

  KeyDescriptor* d = append(b);
  d->field_offset = k.position;
  d->image_offset = static_cast<uint32_t>(b->p);
  d->length = k.length;
  d->type = type;
  d->order = k.order;
  d->attributes = attrs;
  d->form = form;
  const bool text_number = (attrs & KEYATTR_TEXT_NUMBER_IN) != 0;
  if (text_number) d->attributes = static_cast<uint8_t>((attrs & ~KEYATTR_TEXT_NUMBER_IN) | KEYATTR_TEXT_NUMBER);

  uint64_t image = k.length;
  if (kanji) {
    d->type = FT_SJI;
    if (kanji_entry(b, d, k, index, &image) != 0) return -1;
    b->p += image;
    return 0;
  }
  if (!field_width_ok(*t, b->cs, k.length)) return refuse_key(ctx, index);
  if (type == FT_COL && collating_table(b, d, k, index, attrs != 0 || form != 0) != 0) return -1;
  b->p += field_key_image(*t, form == CHARFORM_CHARS, text_number, k.length);
  return 0;
}

// A kanji key of fixed and variable records: its own checks instead of its
// type's row, then the last checks of every key.
int kanji_record_key(Builder* b, const KeyEntry& k, uint32_t index) {
  SortContext* ctx = b->ctx;
  const uint8_t type = k.type;
  const bool ebcdic = b->cs == CODESET_EBCDIC;
  if (!field_used_as(field_type_row(type), USE_KANJI_KEY)) return refuse_key(ctx, index);
  if (type == FT_VOK && (k.length < 2 || !ebcdic)) return refuse_key(ctx, index);
  if (k.extra.kanji == nullptr) return refuse_key(ctx, index);
  const DVKANJI& def = *k.extra.kanji;
  switch (def.reading_type) {
    case 0: case FT_ASC: case FT_SJI: break;
    case FT_EBC:
      if (!ebcdic) return refuse_key(ctx, index);
      break;
    case FT_VOK:
      if (!ebcdic || def.reading_length < 2) return refuse_key(ctx, index);
      break;
    default:
      return refuse_key(ctx, index);
  }

  KeyDescriptor* d = append(b);
  d->field_offset = k.position + (b->variable ? 4 : 0);
  d->image_offset = static_cast<uint32_t>(b->p);
  d->length = k.length;
  d->type = type == FT_ASC ? static_cast<uint8_t>(FT_SJI) : type;
  d->order = k.order;
  d->attributes = k.options;
  d->form = b->level >= 2 ? k.options2 : 0;
  uint64_t image = 0;
  if (kanji_entry(b, d, k, index, &image) != 0) return -1;

  if (k.length == 0) return refuse_key(ctx, index);
  if (k.order != ORDER_ASCENDING && k.order != ORDER_DESCENDING) return refuse_key(ctx, index);
  if (static_cast<uint64_t>(k.position) + d->length > ctx->output_record_length || !reading_fits(ctx, k))
    return refuse_key(ctx, index);
  b->p += image;
  return 0;
}

// One key of fixed and variable records, by its type's row of the table
// of field types: whether it is such a key, its code sets, its width rule,
// whether it has a character-wise form (a year key ignores the form) and
// its image bytes. A bit key's mask travels in its extra word, its length
// becomes 1; a collating table is the engine's copy.
int record_key(Builder* b, const KeyEntry& k, uint32_t index) {
  SortContext* ctx = b->ctx;
  const uint8_t type = k.type;
  const FieldType* t = field_type_row(type);
  const uint8_t form = b->level >= 2 ? k.options2 : 0;
  const uint8_t cs = b->cs;
  if ((k.options & KEYATTR_KANJI) != 0) return kanji_record_key(b, k, index);

  KeyDescriptor* d = append(b);
  d->field_offset = k.position + (b->variable ? 4 : 0);
  d->image_offset = static_cast<uint32_t>(b->p);
  d->length = k.length;
  d->type = type;
  d->order = k.order;
  d->attributes = k.options;
  d->form = form;

  if (!field_used_as(t, USE_KEY_RECORD) || !field_code_set_in(t->code_sets.key_record, cs))
    return refuse_key(ctx, index);
  const bool chars = form == CHARFORM_CHARS && (t->flags & FTF_CHAR_FORM) != 0;
  if (form != CHARFORM_PLAIN && !chars && t->group != GROUP_YEAR) return refuse_key(ctx, index);
  if (chars && cs == CODESET_EBCDIC) return refuse_key(ctx, index);
  if (!field_width_ok(*t, cs, k.length)) return refuse_key(ctx, index);
  if (type == FT_BIT) {
    auto* mask = static_cast<uint8_t*>(setup_alloc_zeroed(ctx, kMaskBlock));
    if (mask == nullptr) return -1;
    mask[0] = static_cast<uint8_t>(k.length);
    d->extra.mask = mask;
    d->length = 1;
  }
  if (type == FT_COL && collating_table(b, d, k, index, k.options != 0) != 0) return -1;
  const uint64_t image = field_key_image(*t, chars, false, k.length);

  if (k.options != 0 || k.length == 0) return refuse_key(ctx, index);
  if (k.order != ORDER_ASCENDING && k.order != ORDER_DESCENDING) return refuse_key(ctx, index);
  if (static_cast<uint64_t>(k.position) + d->length > ctx->output_record_length) return refuse_key(ctx, index);
  b->p += image;
  return 0;
}

// Summation fields: text records keep their positions and formats; fixed
// and variable records get a copy of each field behind the key image, and
// the table points at the copies.
int summation_entries(Builder* b, const DRVOOPT* opt) {
  SortContext* ctx = b->ctx;
  if (!ctx->keys_given) {
    msg_put(ctx, RC_SUM_OVERLAP, MSG_SUM_OVERLAP, MSGLEVEL_ERROR);
    return -1;
  }
  const SummationBlock* block = opt->summation;
  SummationTable* table = ctx->summation_table;
  for (uint32_t i = 0; i < block->count; ++i) {
    const SummationField& f = block->fields[i];
    SummationField& entry = table->entries[i];
    auto refuse = [&]() {
      msg_put(ctx, RC_SUM_FIELD, MSG_SUMMATION_FIELD, MSGLEVEL_ERROR, static_cast<int>(i));
      return -1;
    };
    if (b->text) {
      if (f.format1 != 0 && f.format1 != SUMFMT_SIGN_ALWAYS && f.format1 != SUMFMT_SIGN_NEGATIVE) return refuse();
      if (f.format2 != 0 && f.format2 != SUMFMT_ZERO_FILL && f.format2 != SUMFMT_BLANK_FILL &&
          f.format2 != SUMFMT_BLANK_TRIM)
        return refuse();
      if (f.format2 == SUMFMT_BLANK_TRIM && ctx->text_field_mode == FIELDMODE_FIXED) return refuse();
      if (field_unicode(field_type_row(f.type)) != unicode(b->cs)) return refuse();
      if (f.format1 != 0 || f.format2 != 0) ctx->sum_format_given = 1;
      entry.position = f.position;
      entry.length = f.length;
      entry.type = f.type;
      entry.format1 = f.format1;
      entry.format2 = f.format2;
      if (ctx->text_field_mode == FIELDMODE_SPLIT) ctx->sum_field_max = std::max(ctx->sum_field_max, f.position);
    } else {
      if (f.format1 != 0 || f.format2 != 0) return refuse();
      KeyDescriptor* d = append(b);
      d->type = FT_COPY;
      d->field_offset = f.position + (b->variable ? 4 : 0);
      d->image_offset = static_cast<uint32_t>(b->p);
      d->length = f.length;
      entry.position = static_cast<uint32_t>(b->p);
      entry.length = f.length;
      entry.type = f.type;
      b->p += f.length;
    }
    if (f.type == FT_UC2 || f.type == FT_UC2_BE)
      ctx->sum_ucs2_max_length = std::max(ctx->sum_ucs2_max_length, f.length);
  }
  ctx->sum_ucs2_max_length = round_up4(ctx->sum_ucs2_max_length);
  return 0;
}

// Copy entries for every record byte no restoring entry covers; entries
// at one offset are taken in table order.
void copy_entries(Builder* b) {
  std::vector<const KeyDescriptor*> nodes;
  nodes.reserve(b->table->count + 1);
  for (uint32_t i = 0; i < b->table->count; ++i) {
    if (restores_bytes(b->table->entries[i], b->cs)) nodes.push_back(&b->table->entries[i]);
  }
  add_copy_entries(b->table, &b->p, std::move(nodes), b->ctx->output_record_length + (b->variable ? 4 : 0));
}

uint64_t round_up4_64(uint64_t n) { return (n + 3) & ~static_cast<uint64_t>(3); }

}  // namespace

int build_classic_key_table(SortContext* ctx, const DRVOPRIM* /*prim*/, const DRVOKEY* key, const DRVOOPT* opt) {
  const uint32_t n = key != nullptr ? key->count : 0;
  const uint8_t form = ctx->attributes.record_form;
  const bool text = form == RECORD_FORM_TEXT;
  const bool variable = form == RECORD_FORM_VARIABLE;
  const bool summation = ctx->sum_on && opt != nullptr && opt->summation != nullptr && ctx->summation_table != nullptr;
  const uint32_t sum_fields = summation ? opt->summation->count : 0;

  ctx->keys_given = n > 0 ? 1 : 0;
  if (n == 0 && !ctx->keep_input_order && ctx->key_options == 0 && ctx->key_options2 == 0) ctx->whole_record_key = 1;

  // Room for every entry the build can make.
  uint64_t capacity = n > 0 ? (text ? n : 2ull * n + 1) : (variable ? 3u : 2u);
  if (ctx->keep_input_order) capacity += 1;
  if (!text) capacity += 2ull * sum_fields;
  auto* table = static_cast<KeyTable*>(setup_alloc_zeroed(ctx, sizeof(KeyTable) + capacity * sizeof(KeyDescriptor)));
  if (table == nullptr) return -1;
  ctx->key_table = table;

  Builder b{ctx, table, 0, variable, text, ctx->attributes.code_set,
            interface_level_index(ctx->interface_version)};

  if (ctx->keep_input_order) {
    KeyDescriptor* d = append(&b);
    d->type = FT_INPUT_ORDER;
    b.p = kSequenceKeyBytes;
  }
  if (n == 0) {
    if (whole_record_key(&b) != 0) return -1;
    ctx->user_key_count = 1;
  } else {
    ctx->user_key_count = n;
    ctx->kanji_key_max = 0;
    ctx->kanji_sub_max = 0;
    ctx->kanji_key_count = 0;
    for (uint32_t i = n; i-- > 0;) {
      int r = text ? text_key(&b, key->keys[i], i) : record_key(&b, key->keys[i], i);
      if (r != 0) return -1;
    }
  }

  b.p = std::max<uint64_t>(round_up4_64(b.p), 4);
  if (b.p > 0xFFFFFFFFu) return refuse_key(ctx, 0);
  ctx->key_image_length = static_cast<uint32_t>(b.p);

  if (ctx->sum_on && summation_entries(&b, opt) != 0) return -1;

  if (variable || (text && !ctx->whole_record_key)) {
    b.p = round_up4_64(b.p);
    ctx->line_offset = static_cast<uint32_t>(b.p);
    if (text) b.p += ctx->output_record_length;
  }
  if (!text) copy_entries(&b);

  b.p = round_up4_64(b.p);
  if (b.p > 0xFFFFFFFFu) return refuse_key(ctx, 0);
  ctx->sort_record_length = static_cast<uint32_t>(b.p);
  if (kzr1setf(ctx) != 0) return -1;
  if (ctx->kanji_key_count > 0 && kzr0kopn(ctx) != 0) return -1;
  return 0;
}
