// Encoder and restorer choice.
//
//   kzr1setf  runs once per request, at the end of the key-table build:
//             for every KeyDescriptor it picks the encoder that writes the
//             key's image and the restorer that gives the field back, by
//             type, record form, code set, EBCDIC variant, form, order,
//             length, kanji bit and whole-line key. Nothing is chosen per
//             record afterwards.
//
// The choice is a table (kKeyCases): the cases of each type in order, each
// with its conditions and the routines it picks, the first case that
// applies winning. It is the key-encoder column of the table of field
// types (common/field_types.h), which says which types need a code set of
// 236 to 242 (FTF_CODE_SET_ZONES); routines that differ only by the code
// set or the EBCDIC variant stand in one case as a RoutineSet
// (routine_axis.h).
//
// Text records use the text call form (encode_text); fixed and variable
// records the fixed one (encode_fixed). A type whose encoder exists only in
// the fixed form (the numeric types, which the builders refuse for text
// records) gets, in text records, an adapter that hands the fixed encoder
// the key's bytes, zero-filled where a split field is shorter than the key,
// so that no encoder reads beyond its field.
//
// Restorers in text records: only the whole-line key has one (the line
// travels in the SortRecord), and the sequence and copy entries keep
// theirs; every other key's restore word stays empty.
//
// Kanji keys (attribute bit 0x20 on "sji", 203 and "vok") get the kanji
// encoder of their DVKANJI's form (1 attributes, 2 reading and attributes,
// 4 refused), in the call form of the record form, and no restorer: their
// field travels in a copy entry or in the line. A form the builders would
// have refused also gets the refusing encoder.
//
// Example: a descending "zdl" key of 3 bytes on fixed records under code
// set 238 takes its one case: AXIS_ZONES gives encode_zoned_zone7, and the
// field is long enough (3) for restore_zoned.
#include <cstring>

#include "common/field_types.h"
#include "common/msg.h"
#include "common/msgnum.h"
#include "dravonix/dvxfield.h"
#include "engine/context/sort_context.h"
#include "engine/keys/encode_char.h"
#include "engine/keys/encode_numeric.h"
#include "engine/keys/encode_text.h"
#include "engine/keys/encoder_choice.h"
#include "engine/keys/kanji_keys.h"
#include "engine/keys/restore.h"
#include "engine/keys/routine_axis.h"

namespace {

// A fixed-form encoder in the text call form. A split field shorter than
// the key is copied with zeros behind it into the key scratch first.
template <EncodeFixedFn F>
int32_t fixed_as_text(SortContext* ctx, uint8_t* image, const uint8_t* field, uint32_t key_length,
                      uint32_t available, uint8_t order, uint8_t, KeyExtra extra) {
  if (available < key_length) {
    uint8_t* scratch = ctx->key_work_buffer;
    std::memcpy(scratch, field, available);
    std::memset(scratch + available, 0, key_length - available);
    field = scratch;
  }
  return F(ctx, image, field, key_length, order, extra);
}

// The outcome of one row of the choice.
struct Choice {
  EncodeFixedFn fixed;  // encoder of fixed and variable records
  EncodeTextFn text;    // encoder of text records (null: take `fixed` through an adapter)
  RestoreFn restore;    // restorer (fixed and variable records; text: see restore_text)
  RestoreFn restore_text;  // restorer in text records (null: none)
};

// Text adapters of the fixed-only encoders, looked up by encoder.
struct Adapter {
  EncodeFixedFn fixed;
  EncodeTextFn text;
};
#define DVX_ADAPT(f) {f, fixed_as_text<f>}
const Adapter kAdapters[] = {
    DVX_ADAPT(encode_reverse),        DVX_ADAPT(encode_reverse_complement), DVX_ADAPT(encode_asc_ebcdic0),
    DVX_ADAPT(encode_asc_ebcdic1),    DVX_ADAPT(encode_asc_ebcdic2),        DVX_ADAPT(encode_ebc_ascii0),
    DVX_ADAPT(encode_ebc_ascii1),     DVX_ADAPT(encode_ebc_ascii2),         DVX_ADAPT(encode_col),
    DVX_ADAPT(encode_sjis_chars),     DVX_ADAPT(encode_utf8_chars),         DVX_ADAPT(encode_uc2le),
    DVX_ADAPT(encode_uc2be),          DVX_ADAPT(encode_bit),                DVX_ADAPT(encode_fbi),
    DVX_ADAPT(encode_fbl),            DVX_ADAPT(encode_ufl),                DVX_ADAPT(encode_ufm),
    DVX_ADAPT(encode_float),          DVX_ADAPT(encode_pdl),                DVX_ADAPT(encode_pdf),
    DVX_ADAPT(encode_als),            DVX_ADAPT(encode_als_ebcdic),         DVX_ADAPT(encode_ats),
    DVX_ADAPT(encode_ats_ebcdic),     DVX_ADAPT(encode_alo_ascii),          DVX_ADAPT(encode_alo_ebcdic),
    DVX_ADAPT(encode_alo_zone7),      DVX_ADAPT(encode_alo_overpunch),      DVX_ADAPT(encode_zoned_ascii),
    DVX_ADAPT(encode_zoned_ebcdic),   DVX_ADAPT(encode_zoned_zone7),        DVX_ADAPT(encode_zoned_overpunch),
    DVX_ADAPT(encode_digit_sign),     DVX_ADAPT(encode_yyc),                DVX_ADAPT(encode_yyc_ucs2le),
    DVX_ADAPT(encode_yyc_ucs2be),     DVX_ADAPT(encode_yyz),                DVX_ADAPT(encode_yyp),
    DVX_ADAPT(encode_yyd),
};
#undef DVX_ADAPT

EncodeTextFn text_adapter(EncodeFixedFn f) {
  for (const Adapter& a : kAdapters) {
    if (a.fixed == f) return a.text;
  }
  return encode_unsupported_text;
}

// Plain keys: reversed, complemented when descending; self-restoring.
Choice plain(uint8_t order) {
  EncodeFixedFn f = order == ORDER_DESCENDING ? encode_reverse_complement : encode_reverse;
  return {f, nullptr, f, nullptr};
}

// Kanji keys: the encoder of the DVKANJI's form, in the record form's call
// form; never a restorer of their own.
Choice kanji_choice(const KeyDescriptor& d, bool text) {
  const uint8_t form = d.extra.kanji != nullptr ? d.extra.kanji->Kkey_form : 0;
  Choice c{};
  if (text) {
    c.text = form == 1 ? encode_kanji_attr_text : form == 2 ? encode_kanji_full_text : encode_kanji_form4_text;
  } else {
    c.fixed = form == 1 ? encode_kanji_attr : form == 2 ? encode_kanji_full : encode_kanji_form4;
    c.restore = restore_none;
  }
  return c;
}

// ---- The table of choices ----
//
// One case per line of the choice: the type, the conditions under which it
// applies, and the routines it chooses. The cases of one type stand
// together and the first that applies wins; every type's last case has no
// condition (the test of this table checks it). Conditions left out hold
// for any value.

constexpr uint8_t kAnyForm = 0xFF;

struct KeyCase {
  uint8_t type = 0;                        // FieldTypeCode
  // When it applies:
  bool text_only = false;                  // only on text records (else on every record form)
  uint8_t code_sets = 0xFF;                // mask of field_code_set_bit
  uint8_t form = kAnyForm;                 // the character form it needs
  bool whole_line = false;                 // only when the whole line is the key
  bool kanji = false;                      // only for a kanji key: the kanji encoders of its DVKANJI's form
  // What it chooses:
  bool plain_key = false;                  // reversed, complemented when descending, self-restoring
  RoutineSet<EncodeFixedFn> fixed{};       // encoder of fixed and variable records (text: through an adapter
                                           // unless `text` has one)
  RoutineSet<EncodeTextFn> text{};         // encoder of text records
  RestoreFn restore = nullptr;             // restorer of fixed and variable records
  uint8_t restore_least = 0;               // shorter fields get restore_none (their copy entry keeps them)
  RestoreFn text_restore = nullptr;        // restorer of text records
  RestoreFn line_restore = nullptr;        // restorer of text records when the whole line is the key

  // A copy with one word changed (defined before its first use, so that
  // every compiler can evaluate the table below).
  template <typename T>
  constexpr KeyCase with(T KeyCase::*word, T value) const {
    KeyCase c = *this;
    c.*word = value;
    return c;
  }
  constexpr KeyCase in_text() const { return with(&KeyCase::text_only, true); }
  constexpr KeyCase under(uint8_t mask) const { return with(&KeyCase::code_sets, mask); }
  constexpr KeyCase in_form(uint8_t f) const { return with(&KeyCase::form, f); }
  constexpr KeyCase for_whole_line() const { return with(&KeyCase::whole_line, true); }
  constexpr KeyCase kanji_key() const { return with(&KeyCase::kanji, true); }
  constexpr KeyCase plain() const { return with(&KeyCase::plain_key, true); }
  constexpr KeyCase encode(EncodeFixedFn f) const { return by(AXIS_NONE, f, nullptr); }
  constexpr KeyCase encode(EncodeTextFn f) const { return by(AXIS_NONE, f, nullptr); }
  constexpr KeyCase by(RoutineAxis axis, EncodeFixedFn a, EncodeFixedFn b, EncodeFixedFn c3 = nullptr,
                       EncodeFixedFn d = nullptr) const {
    return with(&KeyCase::fixed, RoutineSet<EncodeFixedFn>{axis, {a, b, c3, d}});
  }
  constexpr KeyCase by(RoutineAxis axis, EncodeTextFn a, EncodeTextFn b, EncodeTextFn c3 = nullptr,
                       EncodeTextFn d = nullptr) const {
    return with(&KeyCase::text, RoutineSet<EncodeTextFn>{axis, {a, b, c3, d}});
  }
  constexpr KeyCase restorer(RestoreFn f, uint8_t least = 0) const {
    return with(&KeyCase::restore, f).with(&KeyCase::restore_least, least);
  }
  constexpr KeyCase self() const { return restorer(fixed.slot[0]); }
  constexpr KeyCase in_text_restorer(RestoreFn f) const { return with(&KeyCase::text_restore, f); }
  constexpr KeyCase line_restorer(RestoreFn f) const { return with(&KeyCase::line_restore, f); }
};

constexpr KeyCase on(uint8_t type) {
  KeyCase c;
  c.type = type;
  return c;
}

constexpr uint8_t kEbcdic = field_code_set_bit(CODESET_EBCDIC);

// clang-format off
constexpr KeyCase kKeyCases[] = {
    on(FT_ASC).in_text().in_form(CHARFORM_COLLATE).encode(encode_unsupported_text),
    on(FT_ASC).in_text().in_form(CHARFORM_CHARS).encode(encode_text_sjis),
    on(FT_ASC).in_text().encode(encode_text_key).line_restorer(restore_text_key),
    on(FT_ASC).under(kEbcdic).by(AXIS_VARIANT, encode_asc_ebcdic0, encode_asc_ebcdic1, encode_asc_ebcdic2)
        .restorer(restore_none),
    on(FT_ASC).in_form(CHARFORM_COLLATE).encode(encode_unsupported).restorer(restore_none),
    on(FT_ASC).in_form(CHARFORM_CHARS).encode(encode_sjis_chars).restorer(restore_none),
    on(FT_ASC).plain(),
    on(FT_ZDL).by(AXIS_ZONES, encode_zoned_ebcdic, encode_zoned_ascii, encode_zoned_zone7, encode_zoned_overpunch)
        .restorer(restore_zoned, 3),
    on(FT_ALS).by(AXIS_EBCDIC, encode_als_ebcdic, encode_als).restorer(restore_als),
    on(FT_ATS).by(AXIS_EBCDIC, encode_ats_ebcdic, encode_ats).restorer(restore_ats),
    on(FT_ALO).by(AXIS_ZONES, encode_alo_ebcdic, encode_alo_ascii, encode_alo_zone7, encode_alo_overpunch)
        .restorer(restore_alo, 2),
    on(FT_ATO).by(AXIS_ZONES, encode_zoned_ebcdic, encode_zoned_ascii, encode_zoned_zone7, encode_zoned_overpunch)
        .restorer(restore_zoned, 3),
    on(FT_ZDU).plain(),
    on(FT_DIGITS_SIGN).encode(encode_digit_sign).restorer(restore_ats),
    on(FT_DIGITS).plain(),
    on(FT_AZU).plain(),
    on(FT_FBM).encode(encode_fbl).restorer(restore_fbl),
    on(FT_UFL).encode(encode_ufl).restorer(restore_ufl),
    on(FT_UFM).encode(encode_ufm).restorer(restore_ufm),
    on(FT_PDU).plain(),
    // The whole line reversed in place: the in-place text encoder and its
    // restorer, as for the other code sets' whole-line keys.
    on(FT_EBC).under(kEbcdic).for_whole_line().encode(encode_text_key).in_text_restorer(restore_text_key),
    on(FT_EBC).under(kEbcdic).plain(),
    on(FT_EBC).in_text().encode(encode_text_ebc),
    on(FT_EBC).by(AXIS_VARIANT, encode_ebc_ascii0, encode_ebc_ascii1, encode_ebc_ascii2).restorer(restore_none),
    on(FT_SJI).kanji_key(),
    on(FT_SJI).in_text().in_form(CHARFORM_CHARS).encode(encode_text_sjis),
    on(FT_SJI).in_text().encode(encode_text_key),
    on(FT_SJI).in_form(CHARFORM_CHARS).encode(encode_sjis_chars).restorer(restore_none),
    on(FT_SJI).plain(),
    on(FT_BIT).encode(encode_bit).restorer(restore_none),
    on(FT_FBI).encode(encode_fbi).restorer(restore_fbi),
    on(FT_IFL).encode(encode_float).restorer(restore_float),
    on(FT_MFL).encode(encode_float).restorer(restore_float),
    on(FT_PDL).encode(encode_pdl).restorer(restore_pdl, 2),
    on(FT_UFB).plain(),
    on(FT_FBL).encode(encode_fbl).restorer(restore_fbl),
    on(FT_PDF).encode(encode_pdf).restorer(restore_pdf, 2),
    on(FT_COL).in_text().encode(encode_text_col),
    on(FT_COL).encode(encode_col).restorer(restore_none),
    on(FT_KANJI_FIELD).kanji_key(),
    on(FT_KANJI_FIELD).encode(encode_unsupported).encode(encode_unsupported_text).restorer(restore_none),
    on(FT_YYC).in_text().by(AXIS_UCS2, encode_yyc_ucs2le_text, encode_yyc_ucs2be_text, encode_yyc_text),
    on(FT_YYC).by(AXIS_UCS2, encode_yyc_ucs2le, encode_yyc_ucs2be, encode_yyc).restorer(restore_none),
    on(FT_YYZ).encode(encode_yyz).restorer(restore_none),
    on(FT_YYP).encode(encode_yyp).restorer(restore_none),
    on(FT_YYD).encode(encode_yyd).restorer(restore_none),
    on(FT_UC2).encode(encode_uc2le).self().encode(encode_text_uc2le).line_restorer(restore_text_uc2le),
    on(FT_UC2_BE).encode(encode_uc2be).self().encode(encode_text_uc2be).line_restorer(restore_text_uc2be),
    on(FT_UT8).in_text().in_form(CHARFORM_COLLATE).encode(encode_text_utf8_collate),
    on(FT_UT8).in_text().in_form(CHARFORM_CHARS).encode(encode_text_utf8_chars),
    on(FT_UT8).in_text().encode(encode_text_utf8).line_restorer(restore_text_key),
    on(FT_UT8).in_form(CHARFORM_COLLATE).encode(encode_unsupported).restorer(restore_none),
    on(FT_UT8).in_form(CHARFORM_CHARS).encode(encode_utf8_chars).restorer(restore_none),
    on(FT_UT8).plain(),
    on(FT_VOK).kanji_key(),
    on(FT_VOK).plain(),
    on(FT_RESERVED_222).encode(encode_unsupported).encode(encode_unsupported_text).restorer(restore_none),
    on(FT_RESERVED_223).encode(encode_unsupported).encode(encode_unsupported_text).restorer(restore_none),
    on(FT_COPY).encode(encode_copy).self().encode(encode_copy_text).in_text_restorer(encode_copy),
    on(FT_INPUT_ORDER).encode(encode_stable_seq).encode(encode_stable_seq_text).restorer(restore_none)
        .in_text_restorer(restore_none),
    on(FT_FIRST_LAST).encode(encode_first_last_seq).encode(encode_first_last_seq_text).restorer(restore_none)
        .in_text_restorer(restore_none),
};
// clang-format on

// The request's side of a key, as the conditions of the cases read it.
struct KeyRequest {
  bool text;        // text records
  uint8_t cs;       // code set
  bool whole_line;  // text records whose whole line is the key
};

bool applies(const KeyCase& c, const KeyRequest& r, const KeyDescriptor& d) {
  if (c.text_only && !r.text) return false;
  if (!field_code_set_in(c.code_sets, r.cs)) return false;
  if (c.form != kAnyForm && d.form != c.form) return false;
  if (c.whole_line && !r.whole_line) return false;
  if (c.kanji && (d.attributes & KEYATTR_KANJI) == 0) return false;
  return true;
}

// Result of a row lookup: 0 chosen, 1 not in the table, 2 code set outside
// 236..242 for a sign-zone or year type.
enum RowResult { ROW_OK = 0, ROW_UNKNOWN_TYPE = 1, ROW_BAD_CODE_SET = 2 };

bool zoned_code_set(uint8_t cs) { return cs >= CODESET_EBCDIC && cs <= CODESET_UCS2_BE; }

RowResult choose(const SortContext* ctx, const KeyDescriptor& d, Choice* c) {
  const KeyRequest r{ctx->attributes.record_form == RECORD_FORM_TEXT, ctx->attributes.code_set,
                     ctx->attributes.record_form == RECORD_FORM_TEXT && ctx->whole_record_key == 1};
  *c = Choice{};
  if (field_has(field_type_row(d.type), FTF_CODE_SET_ZONES) && !zoned_code_set(r.cs)) return ROW_BAD_CODE_SET;
  for (const KeyCase& k : kKeyCases) {
    if (k.type != d.type || !applies(k, r, d)) continue;
    if (k.kanji) {
      *c = kanji_choice(d, r.text);
    } else if (k.plain_key) {
      *c = plain(d.order);
    } else {
      c->fixed = routine_of(ctx, k.fixed, d.form);
      c->text = routine_of(ctx, k.text, d.form);
      c->restore = d.length >= k.restore_least ? k.restore : restore_none;
      c->restore_text = k.text_restore != nullptr ? k.text_restore : r.whole_line ? k.line_restore : nullptr;
    }
    return ROW_OK;
  }
  return ROW_UNKNOWN_TYPE;
}

}  // namespace

int kzr1setf(SortContext* ctx) {
  KeyTable* table = ctx->key_table;
  if (table == nullptr) return 0;
  const bool text = ctx->attributes.record_form == RECORD_FORM_TEXT;
  for (uint32_t i = 0; i < table->count; ++i) {
    KeyDescriptor& d = table->entries[i];
    Choice c;
    switch (choose(ctx, d, &c)) {
      case ROW_OK:
        break;
      case ROW_UNKNOWN_TYPE:
        msg_put(ctx, RC_LOGIC_ERROR, MSG_LOGIC_ERROR, MSGLEVEL_ERROR, "kzr1setf", 130);
        return -1;
      case ROW_BAD_CODE_SET:
        msg_put(ctx, RC_LOGIC_ERROR, MSG_LOGIC_ERROR, MSGLEVEL_ERROR, "kzr1setf", 120);
        return -1;
    }
    if (text) {
      d.encode_fixed = nullptr;
      d.encode_text = c.text != nullptr ? c.text : text_adapter(c.fixed);
      d.restore = c.restore_text;
    } else {
      d.encode_fixed = c.fixed != nullptr ? c.fixed : encode_unsupported;
      d.encode_text = nullptr;
      d.restore = c.restore;
    }
  }
  // Lines of UTF-16 text are scanned for their separator unit by unit.
  ctx->text_unit_size =
      (ctx->attributes.code_set == CODESET_UCS2_LE || ctx->attributes.code_set == CODESET_UCS2_BE) ? 2 : 1;
  return 0;
}
