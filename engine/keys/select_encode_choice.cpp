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
// The selectors call these once per condition they evaluate, so the choice
// is one look-up: kSelectEncoders is the selection-encoder column of the
// table of field types (common/field_types.h), a row per row of that
// table, in its order (checked when this file compiles), with the type's
// RoutineSet (routine_axis.h) for each call form. The image factor and
// whether a type compares as characters are read from the table's row.
//
// A type that has an image in no form answers nullptr (the selector
// reports message 43 with its own name); a combination without an operand
// image answers encode_unsupported, whose -1 ends the selection without a
// message of its own (the builders refuse character form 1, so only a
// table built against those rules reaches it).
//
// "asc" in character form 2 follows the text encoding of the data: with a
// Shift-JIS-style encoding (3) on either side the operand is encoded 2
// bytes a character; otherwise with the three-byte form (4) 3 bytes a
// character; with neither it has no image (AXIS_FORM_ENCODING).
//
// Example: a "zdl" operand under code set 239 takes slot 3 of its row's
// AXIS_ZONES set, encode_zdl_sel_overpunch.
#include <array>

#include "common/field_types.h"
#include "dravonix/dvxfield.h"
#include "engine/context/code_set.h"
#include "engine/context/sort_context.h"
#include "engine/keys/encode_char.h"
#include "engine/keys/encode_numeric.h"
#include "engine/keys/routine_axis.h"
#include "engine/keys/select_encode.h"

namespace {

// The selection encoders of one type.
struct SelectEncoders {
  uint8_t code;                      // FieldTypeCode: the row of the table of field types
  RoutineSet<EncodeFixedFn> fixed;   // fixed and variable records
  RoutineSet<EncodeTextFn> text;     // text records
};

constexpr RoutineSet<EncodeFixedFn> one(EncodeFixedFn f) { return {AXIS_NONE, {f}}; }
constexpr RoutineSet<EncodeTextFn> one(EncodeTextFn f) { return {AXIS_NONE, {f}}; }
constexpr RoutineSet<EncodeFixedFn> kNoFixed{};
constexpr RoutineSet<EncodeTextFn> kNoText{};

// clang-format off
constexpr SelectEncoders kSelectEncoders[] = {
    {FT_ASC, {AXIS_FORM_ENCODING, {encode_reverse, encode_unsupported, encode_sjis_sel, encode_utf8_chars_sel}},
     {AXIS_FORM_ENCODING, {encode_text_key_sel, encode_unsupported_text, encode_text_sjis_sel,
                           encode_text_utf8_chars_sel}}},
    {FT_ZDL, {AXIS_ZONES, {encode_zdl_sel_ebcdic, encode_zdl_sel_ascii, encode_zdl_sel_zone7,
                           encode_zdl_sel_overpunch}}, kNoText},
    {FT_ALS, {AXIS_EBCDIC, {encode_als_sel_ebcdic, encode_als_sel}}, kNoText},
    {FT_ATS, {AXIS_EBCDIC, {encode_ats_sel_ebcdic, encode_ats_sel}}, kNoText},
    {FT_ALO, {AXIS_ZONES, {encode_alo_ebcdic, encode_alo_ascii, encode_alo_zone7, encode_alo_overpunch}}, kNoText},
    {FT_ATO, {AXIS_ZONES, {encode_zoned_ebcdic, encode_zoned_ascii, encode_zoned_zone7, encode_zoned_overpunch}},
     kNoText},
    {FT_ZDU, one(encode_zdu_sel), kNoText},
    {FT_DIGITS_SIGN, one(encode_digit_sign_sel), kNoText},
    {FT_DIGITS, one(encode_zdu_sel), kNoText},
    {FT_AZU, one(encode_azu_sel), kNoText},
    {FT_FBM, one(encode_fbl), kNoText},
    {FT_UFL, one(encode_ufl), kNoText},
    {FT_UFM, one(encode_ufl), kNoText},
    {FT_PDU, one(encode_pdu_sel), kNoText},
    {FT_EBC, one(encode_reverse), kNoText},  // compared in its own code, untranslated
    {FT_SJI, {AXIS_FORM, {encode_reverse, encode_reverse, encode_sjis_sel, encode_reverse}},
     {AXIS_FORM, {encode_text_key_sel, encode_text_key_sel, encode_text_sjis_sel, encode_text_key_sel}}},
    {FT_BIT, one(encode_bit), kNoText},
    {FT_FBI, one(encode_fbi), kNoText},
    {FT_IFL, kNoFixed, kNoText},
    {FT_MFL, kNoFixed, kNoText},
    {FT_PDL, one(encode_pdl_sel), kNoText},
    {FT_UFB, one(encode_reverse), kNoText},
    {FT_FBL, one(encode_fbl), kNoText},
    {FT_PDF, one(encode_pdf_sel), kNoText},
    {FT_COL, one(encode_col), one(encode_text_col_sel)},
    {FT_KANJI_FIELD, one(encode_unsupported), one(encode_unsupported_text)},
    // "yyc" is encoded in the fixed call form on text records too.
    {FT_YYC, {AXIS_UCS2, {encode_yyc_ucs2le, encode_yyc_ucs2be, encode_yyc}}, kNoText},
    {FT_YYZ, one(encode_yyz), kNoText},
    {FT_YYP, one(encode_yyp), kNoText},
    {FT_YYD, one(encode_yyd), kNoText},
    {FT_UC2, one(encode_uc2le), one(encode_text_uc2le_sel)},
    {FT_UC2_BE, one(encode_uc2be), one(encode_text_uc2be_sel)},
    {FT_UT8, {AXIS_FORM, {encode_reverse, encode_unsupported, encode_utf8_chars_sel, encode_unsupported}},
     {AXIS_FORM, {encode_text_utf8_sel, encode_text_utf8_collate_sel, encode_text_utf8_chars_sel,
                  encode_text_utf8_sel}}},
    {FT_VOK, kNoFixed, kNoText},
    {FT_RESERVED_222, one(encode_unsupported), kNoText},
    {FT_RESERVED_223, one(encode_unsupported), kNoText},
    {FT_COPY, kNoFixed, kNoText},
    {FT_INPUT_ORDER, kNoFixed, kNoText},
    {FT_RECORD_CHECK, kNoFixed, kNoText},
    {FT_FIRST_LAST, kNoFixed, kNoText},
};
// clang-format on

constexpr bool rows_match_the_table() {
  if (std::size(kSelectEncoders) != kFieldTypeTableSize) return false;
  for (size_t i = 0; i < kFieldTypeTableSize; ++i) {
    if (kSelectEncoders[i].code != kFieldTypeTable[i].code) return false;
  }
  return true;
}
static_assert(rows_match_the_table(), "one row per row of the table of field types, in its order");

// The row of a code (nullptr: no type): the rows stand in the order of the
// table of field types, so its row index is theirs.
const SelectEncoders* row_of(uint8_t type) {
  const int i = field_type_row_index(type);
  return i < 0 ? nullptr : &kSelectEncoders[i];
}

// Text records compare "ut8" in form 1 by the locale's collation, whose
// transform may take this many bytes a field byte.
constexpr uint32_t kCollationFactor = 12;

}  // namespace

EncodeFixedFn select_encoder_fixed(const SortContext* ctx, uint8_t type, uint8_t form) {
  const SelectEncoders* row = row_of(type);
  if (row == nullptr) return nullptr;
  return routine_of(ctx, row->fixed, form);
}

EncodeTextFn select_encoder_text(const SortContext* ctx, uint8_t type, uint8_t form) {
  const SelectEncoders* row = row_of(type);
  if (row == nullptr) return nullptr;
  return routine_of(ctx, row->text, form);
}

uint32_t select_image_factor(const SortContext* ctx, uint8_t type, uint8_t form, bool text) {
  const FieldType* t = field_type_row(type);
  if (t == nullptr) return 1;
  if (form == CHARFORM_CHARS) {
    if ((t->flags & FTF_CHARS_BY_ENCODING) != 0)
      return ctx->input_text_encoding == TEXTENC_SHIFT_JIS || ctx->output_text_encoding == TEXTENC_SHIFT_JIS ? 2 : 3;
    return t->chars_image != 0 ? t->chars_image : 1;
  }
  return text && form == CHARFORM_COLLATE && (t->flags & FTF_COLLATION) != 0 ? kCollationFactor : 1;
}

bool select_character_type(uint8_t type) { return field_has(field_type_row(type), FTF_CHARACTERS); }
