// The rule sets of the six places that build constants, side by side.
//
//   kRulesDravoReconstruction    dravo -e: written lengths, code names checked
//                                against the code set, shortest binary form
//   kRulesExReconstruction       dravoex reconst=: as -e, but hexadecimal
//                                literals pass every code set and a uc2 one
//                                always needs even lengths
//   kRulesProcdefReconstruction  Reconstruct of a procedure-definition file:
//                                asc/euc, hex for asc pdl zdl fbi ufb (the
//                                numbers' bytes right-aligned, as the front
//                                end writes them), decimal fbi ufb pdl zdl;
//                                what does not fit the length is dropped,
//                                zoned signs are always +0x10 / +0x20
//   kRulesGuiReconstruction      dravowin's reconstruction values: as the
//                                procedure file's, asc characters only
//   kRulesDravoSelection         dravo -p: sizes from the value, up to 256
//                                bytes, 4-byte binaries
//   kRulesExCondition            dravoex include=/omit=/case=: as -p plus the
//                                two-digit year types, and hexadecimal of any
//                                length (the engine bounds it by the record
//                                form: text records 256 bytes)
//   kRulesProcdefSelection       Select of a procedure-definition file: asc
//                                text up to 256 characters and hex, nine
//                                decimal types, ufb up to 4294967295, a
//                                negative bit value as its complement (the
//                                front end writes these files)
//   kRulesGuiSelection           dravowin's conditions: as Select, but fbi
//                                and ufb of at most ten digits, fbi not
//                                below -2147483647, bit of at most three
#include "common/constant_encode.h"

#include "common/field_types.h"

namespace {

bool is_ucs2_code_set(int cd) { return cd == CODESET_UCS2_LE || cd == CODESET_UCS2_BE; }

// The character types a literal may be written for: the ones that are
// characters and typed reconstruction items (asc, ebc, sji, the Unicode
// types); their rows carry the code sets they stand under.
const FieldType* literal_type(uint8_t type) {
  const FieldType* t = field_type_row(type);
  if (!field_has(t, FTF_CHARACTERS) || !field_used_as(t, USE_RECON_TEXT | USE_RECON_RECORD)) return nullptr;
  return t;
}

// Character literals of a reconstruction (dravo -e and dravoex reconst=):
// the code sets of a selection operand of the type. A UTF-16 literal in
// text records passes under either UTF-16 code set: the callers pass the
// big-endian type for the BIG_ENDIAN byte order.
bool character_literal_allowed(uint8_t type, const ConstantEnv& env) {
  const FieldType* t = literal_type(type);
  if (t == nullptr) return false;
  const uint8_t cd = static_cast<uint8_t>(env.cdmode);
  if (!env.text_records) return field_code_set_in(t->code_sets.select_record, cd);
  if (t->form == FORM_UTF16_LE || t->form == FORM_UTF16_BE) return is_ucs2_code_set(cd);
  return field_code_set_in(t->code_sets.select_text, cd);
}

// dravo -e: hexadecimal literals stand under the code sets of the type's
// own characters.
bool dravo_reconstruction_code_set(ConstantForm form, uint8_t type, const ConstantEnv& env) {
  if (form == CONST_CHARACTER) return character_literal_allowed(type, env);
  if (form != CONST_HEX) return true;
  const FieldType* t = literal_type(type);
  return t != nullptr && field_code_set_in(t->code_sets.literal, static_cast<uint8_t>(env.cdmode));
}

bool ex_reconstruction_code_set(ConstantForm form, uint8_t type, const ConstantEnv& env) {
  return form == CONST_CHARACTER ? character_literal_allowed(type, env) : true;
}

// Type lists, 0-ended.
constexpr uint8_t kReconCharacterTypes[] = {FT_ASC, FT_EBC, FT_SJI, FT_UC2, FT_UC2_BE, FT_UT8, 0};
constexpr uint8_t kReconHexTypes[] = {FT_ASC, FT_EBC, FT_UC2, FT_UC2_BE, FT_UT8, 0};
constexpr uint8_t kReconDecimalTypes[] = {FT_FBI, FT_UFB, FT_PDL, FT_ZDL, FT_ALS, FT_ATS,
                                          FT_ALO, FT_ATO, FT_FBL, FT_FBM, FT_UFL, FT_UFM,
                                          FT_ZDU, FT_AZU, FT_PDU, FT_PDF, 0};

constexpr uint8_t kProcdefReconCharacterTypes[] = {FT_ASC, FT_KANJI_FIELD, 0};
constexpr uint8_t kAscOnly[] = {FT_ASC, 0};
constexpr uint8_t kProcdefReconDecimalTypes[] = {FT_FBI, FT_UFB, FT_PDL, FT_ZDL, 0};
constexpr uint8_t kReconNumericHexTypes[] = {FT_ASC, FT_PDL, FT_ZDL, FT_FBI, FT_UFB, 0};

constexpr uint8_t kSelectCharacterTypes[] = {FT_ASC, FT_EBC, FT_SJI, FT_UC2, FT_UC2_BE, FT_UT8, FT_COL, 0};
constexpr uint8_t kSelectHexTypes[] = {FT_ASC, FT_EBC, FT_UC2, FT_UC2_BE, FT_UT8, FT_COL, 0};
constexpr uint8_t kSelectDecimalTypes[] = {FT_ZDL, FT_ALO, FT_ATO, FT_ZDU, FT_AZU, FT_ALS,
                                           FT_ATS, FT_PDL, FT_PDF, FT_PDU, FT_FBI, FT_UFB,
                                           FT_FBL, FT_FBM, FT_UFL, FT_UFM, FT_BIT, 0};

constexpr uint8_t kExCharacterTypes[] = {FT_ASC, FT_SJI, FT_EBC, FT_YYC, FT_UC2, FT_UC2_BE, FT_UT8, FT_COL, 0};
constexpr uint8_t kExHexTypes[] = {FT_ASC, FT_EBC, FT_UC2, FT_UC2_BE, FT_UT8, FT_YYC, FT_COL, 0};
constexpr uint8_t kExDecimalTypes[] = {FT_ZDL, FT_ALO, FT_ATO, FT_YYZ, FT_ZDU, FT_AZU, FT_ALS,
                                       FT_ATS, FT_FBM, FT_FBL, FT_UFL, FT_UFM, FT_FBI, FT_UFB,
                                       FT_PDL, FT_YYP, FT_PDF, FT_PDU, FT_YYD, FT_BIT, FT_YYC, 0};

constexpr uint8_t kProcdefSelectDecimalTypes[] = {FT_ZDL, FT_ALO, FT_ATO, FT_ALS, FT_ATS,
                                                  FT_PDL, FT_BIT, FT_FBI, FT_UFB, 0};

constexpr uint32_t kInt32Max = 2147483647u;
constexpr uint32_t kInt32MinMagnitude = 2147483648u;
constexpr uint32_t kUint32Max = 4294967295u;

}  // namespace

const ConstantRules kRulesDravoReconstruction = {
    "dravo -e", kReconCharacterTypes, kReconHexTypes, kReconDecimalTypes,
    dravo_reconstruction_code_set,
    /*length_written*/ 1, /*truncate*/ 0, /*zoned_by_code_set*/ 1, /*minus_zero_is_plus*/ 1,
    /*binary_shortest*/ 1, /*hex_uc2_even_always*/ 0, /*hex_uc2_units*/ 0, /*year_types*/ 0,
    /*character_max*/ 256, /*utf16_max*/ 256, /*hex_digits_max*/ 0, /*zoned_max*/ 18,
    /*separate_max*/ 18, /*packed_max*/ 16, /*binary_bytes*/ 8, /*length_max*/ 256,
    kInt32MinMagnitude, kInt32Max, kUint32Max,
    /*bit_ones_complement*/ 0, /*binary_digits_max*/ 0, /*bit_digits_max*/ 0, 0,
    /*hex_unbounded*/ 0};

const ConstantRules kRulesExReconstruction = {
    "dravoex reconst=", kReconCharacterTypes, kReconHexTypes, kReconDecimalTypes,
    ex_reconstruction_code_set,
    /*length_written*/ 1, /*truncate*/ 0, /*zoned_by_code_set*/ 1, /*minus_zero_is_plus*/ 0,
    /*binary_shortest*/ 1, /*hex_uc2_even_always*/ 1, /*hex_uc2_units*/ 0, /*year_types*/ 0,
    /*character_max*/ 256, /*utf16_max*/ 256, /*hex_digits_max*/ 0, /*zoned_max*/ 18,
    /*separate_max*/ 18, /*packed_max*/ 16, /*binary_bytes*/ 8, /*length_max*/ 256,
    kInt32MinMagnitude, kInt32Max, kUint32Max,
    /*bit_ones_complement*/ 0, /*binary_digits_max*/ 0, /*bit_digits_max*/ 0, 0,
    /*hex_unbounded*/ 0};

const ConstantRules kRulesProcdefReconstruction = {
    "procedure file Reconstruct", kProcdefReconCharacterTypes, kReconNumericHexTypes, kProcdefReconDecimalTypes,
    nullptr,
    /*length_written*/ 1, /*truncate*/ 1, /*zoned_by_code_set*/ 0, /*minus_zero_is_plus*/ 0,
    /*binary_shortest*/ 0, /*hex_uc2_even_always*/ 0, /*hex_uc2_units*/ 0, /*year_types*/ 0,
    /*character_max*/ 0xFFFF, /*utf16_max*/ 0, /*hex_digits_max*/ 0, /*zoned_max*/ 18,
    /*separate_max*/ 0, /*packed_max*/ 16, /*binary_bytes*/ 8, /*length_max*/ 256,
    kInt32Max, kInt32Max, kUint32Max,
    /*bit_ones_complement*/ 0, /*binary_digits_max*/ 10, /*bit_digits_max*/ 0, /*hex_numeric_images*/ 1,
    /*hex_unbounded*/ 0};

const ConstantRules kRulesGuiReconstruction = {
    "dravowin reconstruction", kAscOnly, kReconNumericHexTypes, kProcdefReconDecimalTypes,
    nullptr,
    /*length_written*/ 1, /*truncate*/ 1, /*zoned_by_code_set*/ 0, /*minus_zero_is_plus*/ 0,
    /*binary_shortest*/ 0, /*hex_uc2_even_always*/ 0, /*hex_uc2_units*/ 0, /*year_types*/ 0,
    /*character_max*/ 0xFFFF, /*utf16_max*/ 0, /*hex_digits_max*/ 0, /*zoned_max*/ 18,
    /*separate_max*/ 0, /*packed_max*/ 16, /*binary_bytes*/ 8, /*length_max*/ 256,
    kInt32Max, kInt32Max, kUint32Max,
    /*bit_ones_complement*/ 0, /*binary_digits_max*/ 10, /*bit_digits_max*/ 0, /*hex_numeric_images*/ 1,
    /*hex_unbounded*/ 0};

const ConstantRules kRulesDravoSelection = {
    "dravo -p", kSelectCharacterTypes, kSelectHexTypes, kSelectDecimalTypes,
    nullptr,
    /*length_written*/ 0, /*truncate*/ 0, /*zoned_by_code_set*/ 1, /*minus_zero_is_plus*/ 0,
    /*binary_shortest*/ 0, /*hex_uc2_even_always*/ 0, /*hex_uc2_units*/ 1, /*year_types*/ 0,
    /*character_max*/ 256, /*utf16_max*/ 256, /*hex_digits_max*/ 512, /*zoned_max*/ 256,
    /*separate_max*/ 256, /*packed_max*/ 256, /*binary_bytes*/ 4, /*length_max*/ 0,
    kInt32MinMagnitude, kInt32Max, kUint32Max,
    /*bit_ones_complement*/ 0, /*binary_digits_max*/ 0, /*bit_digits_max*/ 0, 0,
    /*hex_unbounded*/ 0};

const ConstantRules kRulesExCondition = {
    "dravoex include=", kExCharacterTypes, kExHexTypes, kExDecimalTypes,
    nullptr,
    /*length_written*/ 0, /*truncate*/ 0, /*zoned_by_code_set*/ 1, /*minus_zero_is_plus*/ 0,
    /*binary_shortest*/ 0, /*hex_uc2_even_always*/ 0, /*hex_uc2_units*/ 1, /*year_types*/ 1,
    /*character_max*/ 256, /*utf16_max*/ 256, /*hex_digits_max*/ 0, /*zoned_max*/ 256,
    /*separate_max*/ 256, /*packed_max*/ 256, /*binary_bytes*/ 4, /*length_max*/ 0,
    kInt32MinMagnitude, kInt32Max, kUint32Max,
    /*bit_ones_complement*/ 0, /*binary_digits_max*/ 0, /*bit_digits_max*/ 0, 0,
    /*hex_unbounded*/ 1};

const ConstantRules kRulesProcdefSelection = {
    "procedure file Select", kAscOnly, kAscOnly, kProcdefSelectDecimalTypes,
    nullptr,
    /*length_written*/ 0, /*truncate*/ 0, /*zoned_by_code_set*/ 0, /*minus_zero_is_plus*/ 0,
    /*binary_shortest*/ 0, /*hex_uc2_even_always*/ 0, /*hex_uc2_units*/ 0, /*year_types*/ 0,
    /*character_max*/ 256, /*utf16_max*/ 0, /*hex_digits_max*/ 512, /*zoned_max*/ 256,
    /*separate_max*/ 256, /*packed_max*/ 256, /*binary_bytes*/ 4, /*length_max*/ 0,
    kInt32MinMagnitude, kInt32Max, kUint32Max,
    /*bit_ones_complement*/ 1, /*binary_digits_max*/ 0, /*bit_digits_max*/ 0, 0,
    /*hex_unbounded*/ 0};

const ConstantRules kRulesGuiSelection = {
    "dravowin selection", kAscOnly, kAscOnly, kProcdefSelectDecimalTypes,
    nullptr,
    /*length_written*/ 0, /*truncate*/ 0, /*zoned_by_code_set*/ 0, /*minus_zero_is_plus*/ 0,
    /*binary_shortest*/ 0, /*hex_uc2_even_always*/ 0, /*hex_uc2_units*/ 0, /*year_types*/ 0,
    /*character_max*/ 256, /*utf16_max*/ 0, /*hex_digits_max*/ 512, /*zoned_max*/ 256,
    /*separate_max*/ 256, /*packed_max*/ 256, /*binary_bytes*/ 4, /*length_max*/ 0,
    kInt32Max, kInt32Max, kUint32Max,
    /*bit_ones_complement*/ 1, /*binary_digits_max*/ 10, /*bit_digits_max*/ 3, 0,
    /*hex_unbounded*/ 0};
