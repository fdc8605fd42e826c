// kzr1setf: the encoder and restorer of every KeyDescriptor, chosen once by
// type, record form, code set, variant, form, order, length and whole-line
// key; the refusals.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/field_types.h"
#include "engine/keys/encode_char.h"
#include "engine/keys/encode_numeric.h"
#include "engine/keys/encode_text.h"
#include "engine/keys/encoder_choice.h"
#include "engine/keys/kanji_keys.h"
#include "engine/keys/keys_test_support.h"
#include "engine/keys/restore.h"

namespace test_encoder_choice {
using keytest::Bytes;
using keytest::hex;
using keytest::show;

namespace {

// Checks which routines kzr1setf writes into the entries of a request's key table. A test fills
// the request's attributes, lets TableBuilder lay out the keys, calls kzr1setf and then reads the
// entries back. That order matters, because the choice depends on both the attributes and the
// table. Success is a return of 0; a refusal is -1 with result code 250 and a message naming the
// place. The routines are compared as pointers, and one test also runs a chosen encoder on real
// bytes.
const uint8_t kAsc = ORDER_ASCENDING;
const uint8_t kDesc = ORDER_DESCENDING;

// One line of the expectation table: the first fields are the input that choose() puts into the
// request, the last three are the pointers the finished descriptor must hold. The rows are filled
// by position, so a field added or moved here shifts the values of every row below.
struct Row {
  const char* name;
  char form;            // record form
  // Changes the routine for the zoned types above all: at ascending order zdl takes
  // encode_zoned_ebcdic under 236, encode_zoned_ascii under 241 and encode_zoned_overpunch under
  // 239.
  uint8_t code_set;
  // Matters where the key's type and the code set disagree: asc under 236 takes
  // encode_asc_ebcdic0, 1 or 2 by this number, and ebc under 237 or 238 takes the matching
  // encode_ebc_ascii routine.
  uint8_t variant;
  // Is 1 in text rows alone, where it decides the restorer: text asc gets restore_text_key with it
  // and null without it, while the encoder stays encode_text_key.
  uint8_t whole_line;   // whole_record_key
  uint8_t type;
  uint8_t order;
  // Picks among encoders of one type: asc on fixed records gives encode_reverse for 0,
  // encode_unsupported for 1 and encode_sjis_chars for 2.
  uint8_t char_form;
  // Can decide the restorer as well as the image size: pdl of 2 bytes gets restore_pdl, but pdl of
  // 1 byte gets restore_none with the same encoder. The input order and first/last rows carry 0,
  // since they have no field.
  uint32_t length;
  EncodeFixedFn fixed;  // expected encode_fixed (null for text records)
  EncodeTextFn text;    // expected encode_text (null for fixed and variable records)
  // Fixed and variable rows expect restore_none where there is no way back, never null. Text rows
  // expect null for a key that is not the whole line, except input order and first/last, which
  // expect restore_none.
  RestoreFn restore;
};

// One descriptor, chosen under the row's request.
KeyDescriptor choose(keytest::Request& r, const Row& row) {
  // The attributes, variant and whole-line flag must all be in place before kzr1setf runs, since
  // it picks the routines from them and a later change would not reach the descriptor.
  r.ctx->attributes.record_form = static_cast<uint8_t>(row.form);
  r.ctx->attributes.code_set = row.code_set;
  r.ctx->ebcdic_variant = row.variant;
  r.ctx->whole_record_key = row.whole_line;
  // The length is passed twice: once for the field and once for its image, which are equally long
  // here. Kanji keys below differ, with 4 bytes of field and 8 of image.
  keytest::TableBuilder(r).key({0, row.length, row.type, row.order, row.length, 0, row.char_form}).build();
  // A fatal assertion cannot be used in a function that returns a value, so a refusal is only
  // recorded and the descriptor is still returned for the caller's comparisons.
  EXPECT_EQ(kzr1setf(r.ctx), 0);
  return r.ctx->key_table->entries[0];
}

TEST(EncoderChoice, TheTableOfRoutines) {
  // Where one routine is both encoder and restorer, as encode_reverse is for ascending asc,
  // running it twice has to give the field back. Descending asc pairs encode_reverse_complement
  // with itself in the same way, so changing such a routine affects the output of restored records
  // too.
  const std::vector<Row> rows = {
      {"asc ascending", 'f', 237, 0, 0, FT_ASC, kAsc, 0, 4, encode_reverse, nullptr, encode_reverse},
      {"asc descending", 'f', 237, 0, 0, FT_ASC, kDesc, 0, 4, encode_reverse_complement, nullptr,
       encode_reverse_complement},
      {"asc under 236, variant 1", 'v', 236, 1, 0, FT_ASC, kAsc, 0, 4, encode_asc_ebcdic1, nullptr, restore_none},
      {"asc under 236, variant 2", 'f', 236, 2, 0, FT_ASC, kDesc, 0, 4, encode_asc_ebcdic2, nullptr, restore_none},
      {"asc form 1", 'f', 237, 0, 0, FT_ASC, kAsc, 1, 4, encode_unsupported, nullptr, restore_none},
      {"asc form 2", 'f', 237, 0, 0, FT_ASC, kAsc, 2, 4, encode_sjis_chars, nullptr, restore_none},
      {"zdu descending", 'f', 237, 0, 0, FT_ZDU, kDesc, 0, 4, encode_reverse_complement, nullptr,
       encode_reverse_complement},
      {"ufb", 'f', 237, 0, 0, FT_UFB, kAsc, 0, 4, encode_reverse, nullptr, encode_reverse},
      {"169", 'f', 237, 0, 0, FT_DIGITS, kAsc, 0, 4, encode_reverse, nullptr, encode_reverse},
      {"azu descending", 'v', 237, 0, 0, FT_AZU, kDesc, 0, 4, encode_reverse_complement, nullptr,
       encode_reverse_complement},
      {"pdu", 'f', 237, 0, 0, FT_PDU, kAsc, 0, 4, encode_reverse, nullptr, encode_reverse},
      {"zdl 237", 'f', 237, 0, 0, FT_ZDL, kDesc, 0, 3, encode_zoned_ascii, nullptr, restore_zoned},
      {"ato 240", 'f', 240, 0, 0, FT_ATO, kAsc, 0, 3, encode_zoned_ascii, nullptr, restore_zoned},
      {"zdl 242", 'v', 242, 0, 0, FT_ZDL, kAsc, 0, 4, encode_zoned_ascii, nullptr, restore_zoned},
      {"alo 236", 'f', 236, 0, 0, FT_ALO, kAsc, 0, 2, encode_alo_ebcdic, nullptr, restore_alo},
      {"alo 238", 'f', 238, 0, 0, FT_ALO, kDesc, 0, 3, encode_alo_zone7, nullptr, restore_alo},
      {"alo 241", 'f', 241, 0, 0, FT_ALO, kAsc, 0, 3, encode_alo_ascii, nullptr, restore_alo},
      {"als 237", 'f', 237, 0, 0, FT_ALS, kAsc, 0, 3, encode_als, nullptr, restore_als},
      {"ats 236", 'f', 236, 0, 0, FT_ATS, kAsc, 0, 3, encode_ats_ebcdic, nullptr, restore_ats},
      {"ebc under 237, variant 0", 'f', 237, 0, 0, FT_EBC, kAsc, 0, 2, encode_ebc_ascii0, nullptr, restore_none},
      {"ebc under 238, variant 1", 'v', 238, 1, 0, FT_EBC, kDesc, 0, 2, encode_ebc_ascii1, nullptr, restore_none},
      {"asc under 236, variant 0", 'f', 236, 0, 0, FT_ASC, kAsc, 0, 4, encode_asc_ebcdic0, nullptr, restore_none},
      {"ifl", 'f', 237, 0, 0, FT_IFL, kDesc, 0, 4, encode_float, nullptr, restore_float},
      {"fbl", 'v', 237, 0, 0, FT_FBL, kDesc, 0, 4, encode_fbl, nullptr, restore_fbl},
      {"pdf, 3 bytes", 'f', 237, 0, 0, FT_PDF, kDesc, 0, 3, encode_pdf, nullptr, restore_pdf},
      {"sji descending", 'f', 237, 0, 0, FT_SJI, kDesc, 0, 2, encode_reverse_complement, nullptr,
       encode_reverse_complement},
      {"ut8 descending", 'f', 241, 0, 0, FT_UT8, kDesc, 0, 4, encode_reverse_complement, nullptr,
       encode_reverse_complement},
      {"223", 'v', 237, 0, 0, FT_RESERVED_223, kAsc, 0, 4, encode_unsupported, nullptr, restore_none},
      {"203 on variable records", 'v', 237, 0, 0, FT_KANJI_FIELD, kAsc, 2, 2, encode_unsupported, nullptr,
       restore_none},
      {"zdl 236, 3 bytes", 'f', 236, 0, 0, FT_ZDL, kAsc, 0, 3, encode_zoned_ebcdic, nullptr, restore_zoned},
      {"ato 238, 2 bytes", 'f', 238, 0, 0, FT_ATO, kAsc, 0, 2, encode_zoned_zone7, nullptr, restore_none},
      {"zdl 239", 'f', 239, 0, 0, FT_ZDL, kAsc, 0, 5, encode_zoned_overpunch, nullptr, restore_zoned},
      {"zdl 241", 'f', 241, 0, 0, FT_ZDL, kAsc, 0, 5, encode_zoned_ascii, nullptr, restore_zoned},
      {"als 236", 'f', 236, 0, 0, FT_ALS, kAsc, 0, 3, encode_als_ebcdic, nullptr, restore_als},
      {"ats 237", 'f', 237, 0, 0, FT_ATS, kAsc, 0, 3, encode_ats, nullptr, restore_ats},
      {"alo 239, 2 bytes", 'f', 239, 0, 0, FT_ALO, kAsc, 0, 2, encode_alo_overpunch, nullptr, restore_alo},
      {"alo 237, 1 byte", 'f', 237, 0, 0, FT_ALO, kAsc, 0, 1, encode_alo_ascii, nullptr, restore_none},
      {"168", 'f', 237, 0, 0, FT_DIGITS_SIGN, kAsc, 0, 3, encode_digit_sign, nullptr, restore_ats},
      {"fbm", 'f', 237, 0, 0, FT_FBM, kAsc, 0, 2, encode_fbl, nullptr, restore_fbl},
      {"ufl", 'f', 237, 0, 0, FT_UFL, kAsc, 0, 2, encode_ufl, nullptr, restore_ufl},
      {"ufm", 'f', 237, 0, 0, FT_UFM, kAsc, 0, 2, encode_ufm, nullptr, restore_ufm},
      {"ebc under 236", 'f', 236, 0, 0, FT_EBC, kAsc, 0, 2, encode_reverse, nullptr, encode_reverse},
      {"ebc under 237, variant 2", 'f', 237, 2, 0, FT_EBC, kAsc, 0, 2, encode_ebc_ascii2, nullptr, restore_none},
      {"sji form 2", 'f', 237, 0, 0, FT_SJI, kAsc, 2, 2, encode_sjis_chars, nullptr, restore_none},
      {"sji", 'f', 237, 0, 0, FT_SJI, kAsc, 0, 2, encode_reverse, nullptr, encode_reverse},
      {"bit", 'f', 237, 0, 0, FT_BIT, kAsc, 0, 1, encode_bit, nullptr, restore_none},
      {"fbi", 'f', 237, 0, 0, FT_FBI, kAsc, 0, 4, encode_fbi, nullptr, restore_fbi},
      {"mfl", 'f', 237, 0, 0, FT_MFL, kAsc, 0, 8, encode_float, nullptr, restore_float},
      {"pdl, 2 bytes", 'f', 237, 0, 0, FT_PDL, kAsc, 0, 2, encode_pdl, nullptr, restore_pdl},
      {"pdl, 1 byte", 'f', 237, 0, 0, FT_PDL, kAsc, 0, 1, encode_pdl, nullptr, restore_none},
      {"pdf, 1 byte", 'f', 237, 0, 0, FT_PDF, kAsc, 0, 1, encode_pdf, nullptr, restore_none},
      {"col", 'f', 237, 0, 0, FT_COL, kAsc, 0, 2, encode_col, nullptr, restore_none},
      {"203 without the kanji bit", 'f', 237, 0, 0, FT_KANJI_FIELD, kAsc, 0, 2, encode_unsupported, nullptr,
       restore_none},
      {"yyc 240", 'f', 240, 0, 0, FT_YYC, kAsc, 0, 4, encode_yyc_ucs2le, nullptr, restore_none},
      {"yyc 242", 'f', 242, 0, 0, FT_YYC, kAsc, 0, 4, encode_yyc_ucs2be, nullptr, restore_none},
      {"yyc 237", 'f', 237, 0, 0, FT_YYC, kAsc, 0, 2, encode_yyc, nullptr, restore_none},
      {"yyz", 'f', 237, 0, 0, FT_YYZ, kAsc, 0, 2, encode_yyz, nullptr, restore_none},
      {"yyp", 'f', 237, 0, 0, FT_YYP, kAsc, 0, 2, encode_yyp, nullptr, restore_none},
      {"yyd", 'f', 237, 0, 0, FT_YYD, kAsc, 0, 1, encode_yyd, nullptr, restore_none},
      {"uc2 on fixed records is its own restorer", 'f', 240, 0, 0, FT_UC2, kAsc, 0, 4, encode_uc2le, nullptr,
       encode_uc2le},
      {"214", 'v', 242, 0, 0, FT_UC2_BE, kDesc, 0, 4, encode_uc2be, nullptr, encode_uc2be},
      {"ut8 form 1", 'f', 241, 0, 0, FT_UT8, kAsc, 1, 4, encode_unsupported, nullptr, restore_none},
      {"ut8 form 2", 'f', 241, 0, 0, FT_UT8, kAsc, 2, 4, encode_utf8_chars, nullptr, restore_none},
      {"ut8", 'f', 241, 0, 0, FT_UT8, kAsc, 0, 4, encode_reverse, nullptr, encode_reverse},
      {"vok", 'f', 236, 0, 0, FT_VOK, kDesc, 0, 4, encode_reverse_complement, nullptr, encode_reverse_complement},
      {"222", 'f', 237, 0, 0, FT_RESERVED_222, kAsc, 0, 4, encode_unsupported, nullptr, restore_none},
      {"copy", 'v', 237, 0, 0, FT_COPY, 0, 0, 4, encode_copy, nullptr, encode_copy},
      {"input order", 'f', 237, 0, 0, FT_INPUT_ORDER, 0, 0, 0, encode_stable_seq, nullptr, restore_none},
      {"first/last", 'f', 237, 0, 0, FT_FIRST_LAST, 0, 0, 0, encode_first_last_seq, nullptr, restore_none},
      // text records
      {"text asc, whole line", 'r', 237, 0, 1, FT_ASC, kAsc, 0, 8, nullptr, encode_text_key, restore_text_key},
      {"text asc, a key", 'r', 237, 0, 0, FT_ASC, kAsc, 0, 8, nullptr, encode_text_key, nullptr},
      {"text asc form 1", 'r', 237, 0, 0, FT_ASC, kAsc, 1, 8, nullptr, encode_unsupported_text, nullptr},
      {"text asc form 2", 'r', 237, 0, 0, FT_ASC, kAsc, 2, 8, nullptr, encode_text_sjis, nullptr},
      {"text sji form 2", 'r', 237, 0, 0, FT_SJI, kAsc, 2, 8, nullptr, encode_text_sjis, nullptr},
      {"text sji", 'r', 237, 0, 0, FT_SJI, kAsc, 0, 8, nullptr, encode_text_key, nullptr},
      {"text ebc", 'r', 237, 0, 0, FT_EBC, kAsc, 0, 8, nullptr, encode_text_ebc, nullptr},
      {"text ebc under 236, whole line", 'r', 236, 0, 1, FT_EBC, kAsc, 0, 8, nullptr, encode_text_key,
       restore_text_key},
      {"text col", 'r', 237, 0, 0, FT_COL, kAsc, 0, 8, nullptr, encode_text_col, nullptr},
      {"text sji descending", 'r', 237, 0, 0, FT_SJI, kDesc, 0, 8, nullptr, encode_text_key, nullptr},
      {"text asc, a key, under 239", 'r', 239, 0, 0, FT_ASC, kDesc, 0, 8, nullptr, encode_text_key, nullptr},
      {"text uc2, a key", 'r', 240, 0, 0, FT_UC2, kAsc, 0, 8, nullptr, encode_text_uc2le, nullptr},
      {"text ut8, a key", 'r', 241, 0, 0, FT_UT8, kDesc, 0, 8, nullptr, encode_text_utf8, nullptr},
      {"text 203 without the kanji bit", 'r', 237, 0, 0, FT_KANJI_FIELD, kAsc, 0, 8, nullptr,
       encode_unsupported_text, nullptr},
      {"text 222", 'r', 237, 0, 0, FT_RESERVED_222, kAsc, 0, 8, nullptr, encode_unsupported_text, nullptr},
      {"text yyc 242", 'r', 242, 0, 0, FT_YYC, kAsc, 0, 4, nullptr, encode_yyc_ucs2be_text, nullptr},
      {"text yyc 240", 'r', 240, 0, 0, FT_YYC, kAsc, 0, 4, nullptr, encode_yyc_ucs2le_text, nullptr},
      {"text yyc 241", 'r', 241, 0, 0, FT_YYC, kAsc, 0, 2, nullptr, encode_yyc_text, nullptr},
      {"text uc2, whole line", 'r', 240, 0, 1, FT_UC2, kAsc, 0, 8, nullptr, encode_text_uc2le, restore_text_uc2le},
      {"text 214, whole line", 'r', 242, 0, 1, FT_UC2_BE, kAsc, 0, 8, nullptr, encode_text_uc2be,
       restore_text_uc2be},
      {"text 214, a key", 'r', 242, 0, 0, FT_UC2_BE, kAsc, 0, 8, nullptr, encode_text_uc2be, nullptr},
      {"text ut8, whole line", 'r', 241, 0, 1, FT_UT8, kAsc, 0, 8, nullptr, encode_text_utf8, restore_text_key},
      {"text ut8 form 1", 'r', 241, 0, 0, FT_UT8, kAsc, 1, 8, nullptr, encode_text_utf8_collate, nullptr},
      {"text ut8 form 2", 'r', 241, 0, 0, FT_UT8, kAsc, 2, 8, nullptr, encode_text_utf8_chars, nullptr},
      {"text input order", 'r', 237, 0, 0, FT_INPUT_ORDER, 0, 0, 0, nullptr, encode_stable_seq_text, restore_none},
      {"text first/last", 'r', 237, 0, 0, FT_FIRST_LAST, 0, 0, 0, nullptr, encode_first_last_seq_text,
       restore_none},
      {"text 223", 'r', 237, 0, 0, FT_RESERVED_223, kAsc, 0, 8, nullptr, encode_unsupported_text, nullptr},
  };
  // Each row gets its own request, so a code set, variant or whole-line flag set for one row
  // cannot influence the next.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    keytest::Request r;
    const KeyDescriptor d = choose(r, row);
    // All three pointers are compared, including the one expected to be null: a fixed-record row
    // fails if a text encoder is set beside the right fixed one, and the other way round.
    EXPECT_TRUE(d.encode_fixed == row.fixed);
    EXPECT_TRUE(d.encode_text == row.text);
    EXPECT_TRUE(d.restore == row.restore);
  }
}

// A type without a text encoder of its own still gets a callable one on text records, where a line
// may end inside the field. It has to fill up the missing bytes itself.
TEST(EncoderChoice, FixedOnlyEncodersServeTextRecordsWithoutReadingBeyondTheField) {
  keytest::Request r;
  // choose() does not read the row's last three fields, so the nulls here state no expectation;
  // the pointers are checked one by one below.
  const KeyDescriptor d = choose(r, {"text fbi", 'r', 237, 0, 0, FT_FBI, kAsc, 0, 4, nullptr, nullptr, nullptr});
  // Fatal on purpose: the calls below go through this pointer.
  ASSERT_NE(d.encode_text, nullptr);
  EXPECT_TRUE(d.restore == nullptr);
  // a split field of 2 bytes for a 4-byte key: the bytes behind it read as zeros
  const Bytes field = hex("00 01 99 99");
  // Filled with EE so that an image byte the encoder leaves unwritten shows up in the comparison.
  Bytes image(4, 0xEE);
  // The key is 4 bytes long but only 2 are present, so 00 01 is taken as 00 01 00 00. Turned
  // lowest byte first and with the sign bit flipped in the top byte, that is 00 00 01 80. The 99
  // bytes must not appear, and the return value is still the full image length of 4.
  EXPECT_EQ(d.encode_text(r.ctx, image.data(), field.data(), 4, 2, kAsc, 0, KeyExtra{nullptr}), 4);
  EXPECT_EQ(show(image), show(hex("00 00 01 80")));
  // With all 4 bytes present the same field gives 99 99 01 80, which shows that the zeros above
  // came from the shorter length and not from the data.
  EXPECT_EQ(d.encode_text(r.ctx, image.data(), field.data(), 4, 4, kAsc, 0, KeyExtra{nullptr}), 4);
  EXPECT_EQ(show(image), show(hex("99 99 01 80")));
}

TEST(EncoderChoice, RefusesUnknownTypesAndZonedKeysOutsideTheCodeSets) {
  {
    keytest::Request r;
    r.ctx->attributes.record_form = 'f';
    r.ctx->attributes.code_set = 237;
    keytest::TableBuilder(r).key({0, 4, FT_ASC, kAsc, 4}).key({4, 4, 171, kAsc, 4}).build();
    EXPECT_EQ(kzr1setf(r.ctx), -1);
    EXPECT_EQ(r.result(), 250);
    // The number in the message tells the refusals apart: 130 for a type that has no case, 120
    // below for a known type under a code set it cannot take.
    EXPECT_TRUE(r.reported("Logical error occurred at Dravonix.(kzr1setf-130)"));
    // the table runs from the last key: 171 is entry 0, the asc key stays unset
    EXPECT_TRUE(r.ctx->key_table->entries[1].encode_fixed == nullptr);
  }
  // These types are accepted elsewhere in this file under a real code set, as zdl is under 237, so
  // the refusal here comes from the code set alone.
  for (uint8_t type : {FT_ZDL, FT_ALO, FT_ATO, FT_YYC, FT_YYZ}) {
    keytest::Request r;
    r.ctx->attributes.record_form = 'f';
    r.ctx->attributes.code_set = 0;
    keytest::TableBuilder(r).key({0, 2, type, kAsc, 2}).build();
    EXPECT_EQ(kzr1setf(r.ctx), -1) << int(type);
    EXPECT_EQ(r.result(), 250);
    EXPECT_TRUE(r.reported("Logical error occurred at Dravonix.(kzr1setf-120)"));
  }
}

// Runs each form over three field types and three record forms. The encoder must follow Kkey_form
// alone, whatever the field type, and differ only between the fixed and text variants.
TEST(EncoderChoice, KanjiKeysTakeTheEncoderOfTheirFormAndNoRestorer) {
  struct Row {
    uint8_t kkey_form;
    EncodeFixedFn fixed;
    EncodeTextFn text;
  };
  const Row rows[] = {
      {1, encode_kanji_attr, encode_kanji_attr_text},
      {2, encode_kanji_full, encode_kanji_full_text},
      {4, encode_kanji_form4, encode_kanji_form4_text},
      {3, encode_kanji_form4, encode_kanji_form4_text},  // never admitted by a builder: refused when met
  };
  for (const Row& row : rows) {
    for (uint8_t type : {FT_SJI, FT_KANJI_FIELD, FT_VOK}) {
      for (char form : {'f', 'v', 'r'}) {
        SCOPED_TRACE(std::string(1, form) + " type " + std::to_string(type) + " form " + std::to_string(row.kkey_form));
        keytest::Request r;
        r.ctx->attributes.record_form = static_cast<uint8_t>(form);
        r.ctx->attributes.code_set = 236;
        // The descriptor keeps a pointer to this definition through its extra, so it has to stay
        // alive while the table is in use.
        DVKANJI kanji{};
        kanji.Kkey_form = row.kkey_form;
        KeyExtra extra;
        extra.kanji = &kanji;
        // KEYATTR_KANJI is what leads to the kanji encoders: the table above shows type 203
        // without it getting the refusing encoder. The character form 2 given here would send a
        // plain sji key to encode_sjis_chars, so the row also shows that the kanji attribute goes
        // first.
        keytest::TableBuilder(r).key({0, 4, type, kDesc, 8, KEYATTR_KANJI, 2, extra}).build();
        ASSERT_EQ(kzr1setf(r.ctx), 0);
        const KeyDescriptor& d = r.ctx->key_table->entries[0];
        if (form == 'r') {
          EXPECT_TRUE(d.encode_text == row.text);
          // Kanji text keys have no restorer at all, while fixed and variable records below get
          // restore_none, the same split as in the table of routines.
          EXPECT_TRUE(d.restore == nullptr);
        } else {
          EXPECT_TRUE(d.encode_fixed == row.fixed);
          EXPECT_TRUE(d.restore == restore_none);
        }
      }
    }
  }
}

// kzr1setf also sets the unit size for text in the context, so it is tested here by calling it
// twice on one request.
TEST(EncoderChoice, Utf16TextIsScannedUnitByUnit) {
  keytest::Request r;
  r.ctx->attributes.record_form = 'r';
  r.ctx->attributes.code_set = CODESET_UCS2_BE;
  keytest::TableBuilder(r).key({0, 4, FT_UC2_BE, kAsc, 4}).build();
  ASSERT_EQ(kzr1setf(r.ctx), 0);
  EXPECT_EQ(r.ctx->text_unit_size, 2);
  r.ctx->attributes.code_set = CODESET_UTF8;
  // Only the type and the code set change; the context still holds the 2 from the first call. The
  // second call must set the size back to 1 and not merely raise it for two-byte text.
  r.ctx->key_table->entries[0].type = FT_UT8;
  ASSERT_EQ(kzr1setf(r.ctx), 0);
  EXPECT_EQ(r.ctx->text_unit_size, 1);
}

// Every type the table of field types admits as a key finds a case in the
// choice under every record form it may stand in, every code set of its
// rows, every form and both orders: a type added to the table without its
// encoders fails here, not in a user's sort. (kzr1setf never leaves an
// encoder empty: a case without one gets the refusing encoder, which no
// plain-form key of an admitted type may end with.)
TEST(EncoderChoice, EveryKeyTypeOfTheTableHasItsEncoders) {
  // One request serves every combination; the attributes are overwritten and the table is built
  // anew each time round.
  keytest::Request r;
  for (const FieldType& t : kFieldTypeTable) {
    for (char form : {'f', 'v', 'r'}) {
      const bool text = form == 'r';
      // Text records and the other two forms have separate permissions in the type table, so a
      // type may be tested under one and passed over under the other.
      if (!field_used_as(&t, text ? USE_KEY_TEXT : USE_KEY_RECORD)) continue;
      // Walks the code sets as plain numbers, which relies on the constants from CODESET_EBCDIC to
      // CODESET_UCS2_BE forming an unbroken rising run.
      for (int cs = CODESET_EBCDIC; cs <= CODESET_UCS2_BE; ++cs) {
        for (uint8_t char_form : {0, 1, 2}) {
          for (uint8_t order : {kAsc, kDesc}) {
            SCOPED_TRACE(std::string(1, form) + " type " + std::to_string(t.code) + " code set " + std::to_string(cs) +
                         " form " + std::to_string(char_form));
            r.ctx->attributes.record_form = static_cast<uint8_t>(form);
            r.ctx->attributes.code_set = static_cast<uint8_t>(cs);
            // A type of exact width has to be given that width, which can depend on the code set:
            // the yyc rows above use 4 bytes under 240 and 2 under 237. Other types take 4 bytes.
            const uint32_t length = t.width.exact != 0 ? field_exact_length(t, static_cast<uint8_t>(cs)) : 4;
            keytest::TableBuilder(r).key({0, length, t.code, order, length, 0, char_form}).build();
            ASSERT_EQ(kzr1setf(r.ctx), 0);
            const KeyDescriptor& d = r.ctx->key_table->entries[0];
            // Text keys need only an encoder, because a null restorer is normal for them; fixed
            // and variable records need both pointers.
            EXPECT_TRUE(text ? d.encode_text != nullptr : d.encode_fixed != nullptr && d.restore != nullptr);
            // Forms 1 and 2 may rightly end in the refusing encoder, as asc form 1 does on fixed
            // records, so only the plain form is held to a working one.
            if (char_form == CHARFORM_PLAIN) {
              EXPECT_TRUE(text ? d.encode_text != encode_unsupported_text : d.encode_fixed != encode_unsupported);
            }
          }
        }
      }
    }
  }
}

}  // namespace
}  // namespace test_encoder_choice
