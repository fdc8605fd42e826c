// Which encoder writes a selection operand's image.
//
// Routines:
//   select_encoder_fixed   the encoder of an operand of fixed and variable
//                          records, by its type, the condition's character
//                          form, the code set and the text encodings
//   select_encoder_text    the same for text records (text call form)
//   select_image_factor    the area an operand's image lies at the top of,
//                          as a multiple of its length
//   select_character_type  whether a type compares as characters
//
// The selectors call these once per condition they evaluate. A type that
// has an image in no form answers nullptr (the selector reports message 43
// with its own name); a combination without an operand image answers
// encode_unsupported, whose -1 ends the selection without a message of its
// own (the builders refuse character form 1, so only a table built against
// those rules reaches it).
//
// "asc" in character form 2 follows the text encoding of the data: with a
// Shift-JIS-style encoding (3) on either side the operand is encoded 2
// bytes a character; otherwise with the three-byte form (4) 3 bytes a
// character; with neither it has no image.
#include "dravonix/dvxfield.h"
#include "engine/context/code_set.h"
#include "engine/context/sort_context.h"
#include "engine/keys/encode_char.h"
#include "engine/keys/encode_numeric.h"
#include "engine/keys/select_encode.h"

namespace {

bool either_encoding(const SortContext* ctx, uint8_t encoding) {
  return ctx->input_text_encoding == encoding || ctx->output_text_encoding == encoding;
}

// The per-character factor of "asc" in form 2: 2, 3, or 0 for no image.
uint32_t asc_chars_factor(const SortContext* ctx) {
  if (either_encoding(ctx, TEXTENC_SHIFT_JIS)) return 2;
  if (either_encoding(ctx, TEXTENC_THREE_BYTE)) return 3;
  return 0;
}

}  // namespace

EncodeFixedFn select_encoder_fixed(const SortContext* ctx, uint8_t type, uint8_t form) {
  const uint8_t cs = ctx->attributes.code_set;
  switch (type) {
    case FT_ASC:
      if (form == CHARFORM_PLAIN) return encode_reverse;
      if (form == CHARFORM_CHARS) {
        const uint32_t factor = asc_chars_factor(ctx);
        if (factor == 2) return encode_sjis_sel;
        if (factor == 3) return encode_utf8_chars_sel;
      }
      return encode_unsupported;
    case FT_ZDL:
      if (cs == CODESET_EBCDIC) return encode_zdl_sel_ebcdic;
      if (cs == CODESET_ASCII_ZONE37) return encode_zdl_sel_zone7;
      if (cs == CODESET_ASCII_OVERPUNCH) return encode_zdl_sel_overpunch;
      return encode_zdl_sel_ascii;
    case FT_ALS:
      return cs == CODESET_EBCDIC ? encode_als_sel_ebcdic : encode_als_sel;
    case FT_ATS:
      return cs == CODESET_EBCDIC ? encode_ats_sel_ebcdic : encode_ats_sel;
    case FT_ALO:
      if (cs == CODESET_EBCDIC) return encode_alo_ebcdic;
      if (cs == CODESET_ASCII_ZONE37) return encode_alo_zone7;
      if (cs == CODESET_ASCII_OVERPUNCH) return encode_alo_overpunch;
      return encode_alo_ascii;
    case FT_ATO:
      if (cs == CODESET_EBCDIC) return encode_zoned_ebcdic;
      if (cs == CODESET_ASCII_ZONE37) return encode_zoned_zone7;
      if (cs == CODESET_ASCII_OVERPUNCH) return encode_zoned_overpunch;
      return encode_zoned_ascii;
    case FT_ZDU:
    case FT_DIGITS:
      return encode_zdu_sel;
    case FT_DIGITS_SIGN:
      return encode_digit_sign_sel;
    case FT_AZU:
      return encode_azu_sel;
    case FT_FBM:
    case FT_FBL:
      return encode_fbl;
    case FT_UFL:
    case FT_UFM:
      return encode_ufl;
    case FT_PDU:
      return encode_pdu_sel;
    case FT_EBC:
      return encode_reverse;  // compared in its own code, untranslated
    case FT_SJI:
      return form == CHARFORM_CHARS ? encode_sjis_sel : encode_reverse;
    case FT_BIT:
      return encode_bit;
    case FT_FBI:
      return encode_fbi;
    case FT_PDL:
      return encode_pdl_sel;
    case FT_UFB:
      return encode_reverse;
    case FT_PDF:
      return encode_pdf_sel;
    case FT_COL:
      return encode_col;
    case FT_KANJI_FIELD:
    case FT_RESERVED_222:
    case FT_RESERVED_223:
      return encode_unsupported;
    case FT_YYC:
      if (cs == CODESET_UCS2_LE) return encode_yyc_ucs2le;
      if (cs == CODESET_UCS2_BE) return encode_yyc_ucs2be;
      return encode_yyc;
    case FT_YYZ:
      return encode_yyz;
    case FT_YYP:
      return encode_yyp;
    case FT_YYD:
      return encode_yyd;
    case FT_UC2:
      return encode_uc2le;
    case FT_UC2_BE:
      return encode_uc2be;
    case FT_UT8:
      if (form == CHARFORM_PLAIN) return encode_reverse;
      if (form == CHARFORM_CHARS) return encode_utf8_chars_sel;
      return encode_unsupported;
    default:
      return nullptr;
  }
}

EncodeTextFn select_encoder_text(const SortContext* ctx, uint8_t type, uint8_t form) {
  switch (type) {
    case FT_ASC:
      if (form == CHARFORM_PLAIN) return encode_text_key_sel;
      if (form == CHARFORM_CHARS) {
        const uint32_t factor = asc_chars_factor(ctx);
        if (factor == 2) return encode_text_sjis_sel;
        if (factor == 3) return encode_text_utf8_chars_sel;
      }
      return encode_unsupported_text;
    case FT_SJI:
      return form == CHARFORM_CHARS ? encode_text_sjis_sel : encode_text_key_sel;
    case FT_COL:
      return encode_text_col_sel;
    case FT_KANJI_FIELD:
      return encode_unsupported_text;
    case FT_UC2:
      return encode_text_uc2le_sel;
    case FT_UC2_BE:
      return encode_text_uc2be_sel;
    case FT_UT8:
      if (form == CHARFORM_COLLATE) return encode_text_utf8_collate_sel;
      if (form == CHARFORM_CHARS) return encode_text_utf8_chars_sel;
      return encode_text_utf8_sel;
    default:
      return nullptr;
  }
}

uint32_t select_image_factor(const SortContext* ctx, uint8_t type, uint8_t form, bool text) {
  switch (type) {
    case FT_ASC:
      if (form != CHARFORM_CHARS) return 1;
      return either_encoding(ctx, TEXTENC_SHIFT_JIS) ? 2 : 3;
    case FT_SJI:
      return form == CHARFORM_CHARS ? 2 : 1;
    case FT_UT8:
      if (form == CHARFORM_CHARS) return 3;
      return text && form == CHARFORM_COLLATE ? 12 : 1;
    default:
      return 1;
  }
}

bool select_character_type(uint8_t type) {
  switch (type) {
    case FT_ASC:
    case FT_EBC:
    case FT_SJI:
    case FT_COL:
    case FT_KANJI_FIELD:
    case FT_UC2:
    case FT_UC2_BE:
    case FT_UT8:
    case FT_RESERVED_222:
    case FT_RESERVED_223:
      return true;
    default:
      return false;
  }
}
