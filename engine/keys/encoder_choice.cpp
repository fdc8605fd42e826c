// Encoder and restorer choice.
//
//   kzr1setf  runs once per request, at the end of the key-table build:
//             for every KeyDescriptor it picks the encoder that writes the
//             key's image and the restorer that gives the field back, by
//             type, record form, code set, EBCDIC variant, form, order,
//             length, kanji bit and whole-line key. Nothing is chosen per
//             record afterwards.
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
#include <cstring>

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

constexpr uint8_t kEbcdic = CODESET_EBCDIC;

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

bool zoned_code_set(uint8_t cs) { return cs >= CODESET_EBCDIC && cs <= CODESET_UCS2_BE; }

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

// Result of a row lookup: 0 chosen, 1 not in the table, 2 code set outside
// 236..242 for a sign-zone or year type.
enum RowResult { ROW_OK = 0, ROW_UNKNOWN_TYPE = 1, ROW_BAD_CODE_SET = 2 };

RowResult choose(const SortContext* ctx, const KeyDescriptor& d, Choice* c) {
  const bool text = ctx->attributes.record_form == RECORD_FORM_TEXT;
  const uint8_t cs = ctx->attributes.code_set;
  const uint8_t variant = ctx->ebcdic_variant;
  const bool whole_line = text && ctx->whole_record_key == 1;
  const bool kanji = (d.attributes & KEYATTR_KANJI) != 0;
  const uint8_t form = d.form;
  const uint32_t len = d.length;
  *c = Choice{};
  switch (d.type) {
    case FT_ASC:
      if (text) {
        if (form == CHARFORM_COLLATE) {
          c->text = encode_unsupported_text;
        } else if (form == CHARFORM_CHARS) {
          c->text = encode_text_sjis;
        } else {
          c->text = encode_text_key;
          c->restore_text = whole_line ? restore_text_key : nullptr;
        }
        return ROW_OK;
      }
      if (cs == kEbcdic) {
        c->fixed = variant == 1 ? encode_asc_ebcdic1 : variant == 2 ? encode_asc_ebcdic2 : encode_asc_ebcdic0;
        c->restore = restore_none;
      } else if (form == CHARFORM_COLLATE) {
        c->fixed = encode_unsupported;
        c->restore = restore_none;
      } else if (form == CHARFORM_CHARS) {
        c->fixed = encode_sjis_chars;
        c->restore = restore_none;
      } else {
        *c = plain(d.order);
      }
      return ROW_OK;
    case FT_ZDL:
    case FT_ATO:
      if (!zoned_code_set(cs)) return ROW_BAD_CODE_SET;
      c->fixed = cs == CODESET_EBCDIC            ? encode_zoned_ebcdic
                 : cs == CODESET_ASCII_ZONE37    ? encode_zoned_zone7
                 : cs == CODESET_ASCII_OVERPUNCH ? encode_zoned_overpunch
                                                 : encode_zoned_ascii;
      c->restore = len >= 3 ? restore_zoned : restore_none;
      return ROW_OK;
    case FT_ALS:
      c->fixed = cs == kEbcdic ? encode_als_ebcdic : encode_als;
      c->restore = restore_als;
      return ROW_OK;
    case FT_ATS:
      c->fixed = cs == kEbcdic ? encode_ats_ebcdic : encode_ats;
      c->restore = restore_ats;
      return ROW_OK;
    case FT_ALO:
      if (!zoned_code_set(cs)) return ROW_BAD_CODE_SET;
      c->fixed = cs == CODESET_EBCDIC            ? encode_alo_ebcdic
                 : cs == CODESET_ASCII_ZONE37    ? encode_alo_zone7
                 : cs == CODESET_ASCII_OVERPUNCH ? encode_alo_overpunch
                                                 : encode_alo_ascii;
      c->restore = len >= 2 ? restore_alo : restore_none;
      return ROW_OK;
    case FT_ZDU:
    case FT_DIGITS:
    case FT_AZU:
    case FT_PDU:
    case FT_UFB:
      *c = plain(d.order);
      return ROW_OK;
    case FT_DIGITS_SIGN:
      c->fixed = encode_digit_sign;
      c->restore = restore_ats;
      return ROW_OK;
    case FT_FBM:
    case FT_FBL:
      c->fixed = encode_fbl;
      c->restore = restore_fbl;
      return ROW_OK;
    case FT_UFL:
      c->fixed = encode_ufl;
      c->restore = restore_ufl;
      return ROW_OK;
    case FT_UFM:
      c->fixed = encode_ufm;
      c->restore = restore_ufm;
      return ROW_OK;
    case FT_EBC:
      if (cs == kEbcdic) {
        if (whole_line) {
          // The whole line reversed in place: the in-place text encoder and
          // its restorer, as for the other code sets' whole-line keys.
          c->text = encode_text_key;
          c->restore_text = restore_text_key;
        } else {
          *c = plain(d.order);
        }
      } else if (text) {
        c->text = encode_text_ebc;
      } else {
        c->fixed = variant == 1 ? encode_ebc_ascii1 : variant == 2 ? encode_ebc_ascii2 : encode_ebc_ascii0;
        c->restore = restore_none;
      }
      return ROW_OK;
    case FT_SJI:
      if (kanji) {
        *c = kanji_choice(d, text);
        return ROW_OK;
      }
      if (text) {
        c->text = form == CHARFORM_CHARS ? encode_text_sjis : encode_text_key;
      } else if (form == CHARFORM_CHARS) {
        c->fixed = encode_sjis_chars;
        c->restore = restore_none;
      } else {
        *c = plain(d.order);
      }
      return ROW_OK;
    case FT_BIT:
      c->fixed = encode_bit;
      c->restore = restore_none;
      return ROW_OK;
    case FT_FBI:
      c->fixed = encode_fbi;
      c->restore = restore_fbi;
      return ROW_OK;
    case FT_IFL:
    case FT_MFL:
      c->fixed = encode_float;
      c->restore = restore_float;
      return ROW_OK;
    case FT_PDL:
      c->fixed = encode_pdl;
      c->restore = len >= 2 ? restore_pdl : restore_none;
      return ROW_OK;
    case FT_PDF:
      c->fixed = encode_pdf;
      c->restore = len >= 2 ? restore_pdf : restore_none;
      return ROW_OK;
    case FT_COL:
      if (text) {
        c->text = encode_text_col;
      } else {
        c->fixed = encode_col;
        c->restore = restore_none;
      }
      return ROW_OK;
    case FT_KANJI_FIELD:
      if (kanji) {
        *c = kanji_choice(d, text);
        return ROW_OK;
      }
      c->fixed = encode_unsupported;
      c->text = encode_unsupported_text;
      c->restore = restore_none;
      return ROW_OK;
    case FT_YYC:
      if (!zoned_code_set(cs)) return ROW_BAD_CODE_SET;
      if (text) {
        c->text = cs == CODESET_UCS2_LE   ? encode_yyc_ucs2le_text
                  : cs == CODESET_UCS2_BE ? encode_yyc_ucs2be_text
                                          : encode_yyc_text;
      } else {
        c->fixed = cs == CODESET_UCS2_LE   ? encode_yyc_ucs2le
                   : cs == CODESET_UCS2_BE ? encode_yyc_ucs2be
                                           : encode_yyc;
        c->restore = restore_none;
      }
      return ROW_OK;
    case FT_YYZ:
      if (!zoned_code_set(cs)) return ROW_BAD_CODE_SET;
      c->fixed = encode_yyz;
      c->restore = restore_none;
      return ROW_OK;
    case FT_YYP:
      c->fixed = encode_yyp;
      c->restore = restore_none;
      return ROW_OK;
    case FT_YYD:
      c->fixed = encode_yyd;
      c->restore = restore_none;
      return ROW_OK;
    case FT_UC2:
      c->fixed = encode_uc2le;
      c->restore = encode_uc2le;
      c->text = encode_text_uc2le;
      c->restore_text = whole_line ? restore_text_uc2le : nullptr;
      return ROW_OK;
    case FT_UC2_BE:
      c->fixed = encode_uc2be;
      c->restore = encode_uc2be;
      c->text = encode_text_uc2be;
      c->restore_text = whole_line ? restore_text_uc2be : nullptr;
      return ROW_OK;
    case FT_UT8:
      if (text) {
        if (form == CHARFORM_COLLATE) {
          c->text = encode_text_utf8_collate;
        } else if (form == CHARFORM_CHARS) {
          c->text = encode_text_utf8_chars;
        } else {
          c->text = encode_text_utf8;
          c->restore_text = whole_line ? restore_text_key : nullptr;
        }
      } else if (form == CHARFORM_COLLATE) {
        c->fixed = encode_unsupported;
        c->restore = restore_none;
      } else if (form == CHARFORM_CHARS) {
        c->fixed = encode_utf8_chars;
        c->restore = restore_none;
      } else {
        *c = plain(d.order);
      }
      return ROW_OK;
    case FT_VOK:
      if (kanji) {
        *c = kanji_choice(d, text);
        return ROW_OK;
      }
      *c = plain(d.order);
      return ROW_OK;
    case FT_RESERVED_222:
    case FT_RESERVED_223:
      c->fixed = encode_unsupported;
      c->text = encode_unsupported_text;
      c->restore = restore_none;
      return ROW_OK;
    case FT_COPY:
      c->fixed = encode_copy;
      c->text = encode_copy_text;
      c->restore = encode_copy;
      c->restore_text = encode_copy;
      return ROW_OK;
    case FT_INPUT_ORDER:
      c->fixed = encode_stable_seq;
      c->text = encode_stable_seq_text;
      c->restore = restore_none;
      c->restore_text = restore_none;
      return ROW_OK;
    case FT_FIRST_LAST:
      c->fixed = encode_first_last_seq;
      c->text = encode_first_last_seq_text;
      c->restore = restore_none;
      c->restore_text = restore_none;
      return ROW_OK;
    default:
      return ROW_UNKNOWN_TYPE;
  }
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
