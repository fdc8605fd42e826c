// The key table of an extended request.
//
//   default_record_key     without keys from the caller, one key over the
//                          whole record: position 0, the given record length,
//                          type 177 under EBCDIC, 213 / 214 / 215 under the
//                          UTF-16 and UTF-8 code sets, else 161; descending
//                          under reverse order; the whole-record key options
//                          (text records only).
//   build_key_table        the KeyTable and the SortRecord layout from the
//                          engine's checked key list: the input-order key
//                          (type 238, image bytes 0..7) and the first/last
//                          key (type 240, the next 8 bytes) at the low end;
//                          the user keys from the last to the first (so the
//                          first is the most significant); for fixed and
//                          variable records with summation a copy of each
//                          summation field behind the KeyImage (the table's
//                          positions then point at the copies); the line
//                          area of variable records and of text records
//                          without a whole-line key; for fixed and variable
//                          records copy entries (type 236) for every stretch
//                          of the record no entry restores. Then kzr1setf
//                          chooses the routines.
//   set_kanji_key_limits   counts the kanji keys and their largest key and
//                          reading lengths and opens the code conversions.
//
// Image length per key (L its length; options2 2 is character-wise, option
// 0x80 text part then number part): 161 2L character-wise (text: also with
// 0x80), else L; 177, 213, 214 2L with 0x80 on text, else L; 179 2L
// character-wise, else L; 215 3L character-wise, 2L with 0x80 on text, else
// L; 209, 193, 210, 211 one byte; kanji keys as the kanji module says;
// every other type L. (Both text encodings are 3, so the character-wise
// 161 image is 2L.)
//
// Differences from the classic builder: there is always at least one user
// key (default_record_key), the first/last key exists only here, the keys
// were checked before, and a key whose image cannot give its bytes back
// (character-wise, kanji, collating table, masks, years) never counts as
// restoring them, so the copy entries always carry those bytes.
//
// Worked example (80-byte fixed records, keys asc 0/8 then fbi 19/4): fbi
// is entry 0 at image offset 0 (4 bytes), asc entry 1 at offset 4 (8
// bytes); the KeyImage is 12 bytes; copy entries carry [8,19) at 12 and
// [23,80) at 23; the SortRecord is 80 bytes.
#include "engine/api/extended/key_table_extended.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "common/field_types.h"
#include "common/msg.h"
#include "common/msgnum.h"
#include "dravonix/dvxfield.h"
#include "engine/api/setup/check_refusal.h"
#include "engine/api/setup/key_copy_entries.h"
#include "engine/context/request_codes.h"
#include "engine/context/setup_alloc.h"
#include "engine/context/sort_context.h"
#include "engine/keys/encoder_choice.h"
#include "engine/keys/kanji_keys.h"

namespace {

constexpr uint32_t kSequenceKeyBytes = 8;

struct Builder {
  SortContext* ctx;  // the request
  KeyTable* table;   // room for every entry the build can make
  uint64_t p;        // running image offset in the SortRecord, bytes
  bool variable;     // variable records: field offsets count the length word
  bool text;         // text records
};

KeyDescriptor* append(Builder* b) { return key_table_append(b->table); }

uint64_t round4(uint64_t n) { return (n + 3) & ~uint64_t{3}; }

// Image bytes of one non-kanji key (common/field_types.h).
uint64_t image_length(const Builder& b, const KeyEntry& k) {
  const FieldType* t = field_type_row(k.type);
  if (t == nullptr) return k.length;
  const bool text_number = b.text && (k.options & KEYATTR_TEXT_NUMBER) != 0;
  return field_key_image(*t, k.options2 == CHARFORM_CHARS, text_number, k.length);
}

// One user key: its entry and its image.
int user_key(Builder* b, const KeyEntry& k, uint32_t index) {
  SortContext* ctx = b->ctx;
  KeyDescriptor* d = append(b);
  d->field_offset = k.position + (b->variable ? 4 : 0);
  d->image_offset = static_cast<uint32_t>(b->p);
  d->length = k.length;
  d->type = k.type;
  d->attributes = k.options;
  d->order = k.order;
  d->form = k.options2;
  static_assert(sizeof d->extra == sizeof k.extra, "one pointer each");
  std::memcpy(&d->extra, &k.extra, sizeof d->extra);  // mask, collating table or kanji definition
  if ((k.options & KEYATTR_KANJI) != 0) {
    const int32_t image = kanji_key_length(ctx, k.length, k.extra.kanji);
    if (image == -2) {
      msg_put(ctx, RC_KANJI_DEFINITION, MSG_BAD_RECORD, MSGLEVEL_ERROR, "DVKANJI", "Kkey_form");
      return -1;
    }
    if (image <= 0) return refuse_key(ctx, index);
    b->p += static_cast<uint64_t>(image);
    return 0;
  }
  b->p += image_length(*b, k);
  return 0;
}

// Copy entries for every record stretch no restoring entry covers; entries
// at one offset are taken from the highest index down.
void copy_entries(Builder* b) {
  const uint8_t cs = b->ctx->attributes.code_set;
  std::vector<const KeyDescriptor*> nodes;
  nodes.reserve(b->table->count + 1);
  for (uint32_t i = b->table->count; i-- > 0;) {
    if (restores_bytes(b->table->entries[i], cs)) nodes.push_back(&b->table->entries[i]);
  }
  add_copy_entries(b->table, &b->p, std::move(nodes), b->ctx->given_record_length + (b->variable ? 4 : 0));
}

uint8_t whole_record_type(uint8_t cs) {
  switch (cs) {
    case CODESET_EBCDIC: return FT_EBC;
    case CODESET_UCS2_LE: return FT_UC2;
    case CODESET_UCS2_BE: return FT_UC2_BE;
    case CODESET_UTF8: return FT_UT8;
    default: return FT_ASC;
  }
}

}  // namespace

int default_record_key(SortContext* ctx) {
  auto* copy = static_cast<DRVOKEY*>(setup_alloc_zeroed(ctx, sizeof(DRVOKEY) + sizeof(KeyEntry)));
  if (copy == nullptr) return -1;
  const bool text = ctx->attributes.record_form == RECORD_FORM_TEXT;
  copy->count = 1;
  KeyEntry& k = copy->keys[0];
  k.position = 0;
  k.length = ctx->given_record_length;
  k.type = whole_record_type(ctx->attributes.code_set);
  k.order = ctx->reverse_order == 1 ? ORDER_DESCENDING : ORDER_ASCENDING;
  k.options = text ? ctx->key_options : 0;
  k.options2 = ctx->key_options2;
  ctx->user_keys = copy;
  ctx->user_key_count = 1;
  ctx->kanji_key_count = 0;
  ctx->kanji_key_max = 0;
  ctx->kanji_sub_max = 0;
  return 0;
}

int build_key_table(SortContext* ctx) {
  const DRVOKEY* keys = ctx->user_keys;
  const uint32_t n = keys != nullptr ? keys->count : 0;
  const uint8_t form = ctx->attributes.record_form;
  const bool text = form == RECORD_FORM_TEXT;
  const bool variable = form == RECORD_FORM_VARIABLE;
  SummationTable* sums = ctx->sum_on ? ctx->summation_table : nullptr;
  const uint32_t sum_fields = sums != nullptr ? sums->count : 0;

  uint64_t capacity = text ? n : 2ull * n + 1;
  if (ctx->keep_input_order) capacity += 1;
  if (ctx->first_last_given) capacity += 1;
  if (!text) capacity += 2ull * sum_fields;
  auto* table = static_cast<KeyTable*>(setup_alloc_zeroed(ctx, sizeof(KeyTable) + capacity * sizeof(KeyDescriptor)));
  if (table == nullptr) return -1;
  ctx->key_table = table;
  ctx->user_key_count = n;
  Builder b{ctx, table, 0, variable, text};

  if (ctx->keep_input_order) {
    KeyDescriptor* d = append(&b);
    d->type = FT_INPUT_ORDER;
    b.p = kSequenceKeyBytes;
  }
  if (ctx->first_last_given) {
    KeyDescriptor* d = append(&b);
    d->type = FT_FIRST_LAST;
    d->image_offset = static_cast<uint32_t>(b.p);
    b.p = round4(b.p + kSequenceKeyBytes);
  }
  for (uint32_t i = n; i-- > 0;) {
    if (user_key(&b, keys->keys[i], i) != 0) return -1;
  }
  b.p = std::max<uint64_t>(round4(b.p), 4);
  if (b.p > 0xFFFFFFFFu) return refuse_key(ctx, 0);
  ctx->key_image_length = static_cast<uint32_t>(b.p);

  if (!text && sums != nullptr) {
    for (uint32_t i = 0; i < sum_fields; ++i) {
      SummationField& f = sums->entries[i];
      KeyDescriptor* d = append(&b);
      d->type = FT_COPY;
      d->field_offset = f.position + (variable ? 4 : 0);
      d->image_offset = static_cast<uint32_t>(b.p);
      d->length = f.length;
      f.position = static_cast<uint32_t>(b.p);
      b.p += f.length;
    }
  }

  if (variable || (text && !ctx->whole_record_key)) {
    b.p = round4(b.p);
    ctx->line_offset = static_cast<uint32_t>(b.p);
    if (text) b.p += ctx->given_record_length;
  }
  if (!text) copy_entries(&b);

  b.p = round4(b.p);
  if (b.p > 0xFFFFFFFFu) return refuse_key(ctx, 0);
  ctx->sort_record_length = static_cast<uint32_t>(b.p);
  if (kzr1setf(ctx) != 0) return -1;
  if (variable) ctx->sort_record_length += 4;
  if (text) {
    ctx->line_length_offset = ctx->sort_record_length;
    ctx->sort_record_length += 4;
  }
  return 0;
}

int set_kanji_key_limits(SortContext* ctx) {
  const DRVOKEY* keys = ctx->user_keys;
  ctx->kanji_key_count = 0;
  ctx->kanji_key_max = 0;
  ctx->kanji_sub_max = 0;
  if (keys == nullptr) return 0;
  for (uint32_t i = 0; i < keys->count; ++i) {
    const KeyEntry& k = keys->keys[i];
    if ((k.options & KEYATTR_KANJI) == 0) continue;
    ctx->kanji_key_count += 1;
    ctx->kanji_key_max = std::max(ctx->kanji_key_max, k.length);
    if (k.extra.kanji != nullptr && k.extra.kanji->reading_type != 0)
      ctx->kanji_sub_max = std::max(ctx->kanji_sub_max, k.extra.kanji->reading_length);
  }
  if (ctx->kanji_key_count == 0) return 0;
  return kzr0kopn(ctx);
}
