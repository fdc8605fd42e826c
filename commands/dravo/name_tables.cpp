// The name tables of dravo's options.
//
//   kDravoNameTables  every table the option parsers look names up in.
//   name_lookup       position of the name a text begins with.
//   name_code         the code that name stands for.
//
// The codes of field types are the FieldTypeCode values of
// dravonix/dvxfield.h, in the order of the names; the operator codes
// (SELOP_*, 209..214, of the same header) go into the operator byte of a
// selection condition and are no field types, although yyc..yyd, uc2 and
// 214 use the same numbers as type bytes.
#include "commands/dravo/name_tables.h"

#include <cstring>

namespace {

constexpr uint8_t kKeyTypeCodes[] = {
    FT_ASC, FT_BIT, FT_IFL, FT_FBI, FT_UFB, FT_PDL, FT_ZDL, FT_ALS, FT_ATS, FT_ALO, FT_ATO, FT_COL,
    FT_FBL, FT_FBM, FT_UFL, FT_UFM, FT_ZDU, FT_AZU, FT_PDU, FT_EBC, FT_MFL, FT_SJI, FT_VOK, FT_YYC,
    FT_YYZ, FT_YYP, FT_YYD, FT_UC2, FT_UT8, FT_PDF,
};
constexpr char kKeyTypeNames[] =
    "ascbitiflfbiufbpdlzdlalsatsalo"
    "atocolfblfbmuflufmzduazupduebc"
    "mflsjivokyycyyzyypyyduc2ut8pdf";

constexpr uint8_t kSelectionTypeCodes[] = {
    FT_ASC, FT_BIT, FT_FBI, FT_UFB, FT_PDL, FT_ZDL, FT_ALS, FT_ATS, FT_ALO, FT_ATO, FT_FBL, FT_FBM,
    FT_UFL, FT_UFM, FT_ZDU, FT_AZU, FT_PDU, FT_EBC, FT_SJI, FT_UC2, FT_UT8, FT_COL, FT_PDF,
};
constexpr char kSelectionTypeNames[] =
    "ascbitfbiufbpdlzdlalsatsaloatofblfbm"
    "uflufmzduazupduebcsjiuc2ut8colpdf";

constexpr uint8_t kOperatorCodes[] = {SELOP_EQ, SELOP_NE, SELOP_GT, SELOP_GE, SELOP_LT, SELOP_LE};
constexpr char kOperatorNames[] = ".eq..ne..gt..ge..lt..le.";

constexpr uint8_t kSummationTypeCodes[] = {
    FT_ASC, FT_FBI, FT_UFB, FT_PDL, FT_ZDL, FT_FBL, FT_FBM, FT_UFL, FT_UFM, FT_ZDU, FT_PDU, FT_UC2,
    FT_UT8, FT_PDF,
};
constexpr char kSummationTypeNames[] = "ascfbiufbpdlzdlfblfbmuflufmzdupduuc2ut8pdf";

constexpr char kReconstructionCodeSetNames[] = "ascebcsjiuc2ut8";

constexpr uint8_t kReconstructionNumericCodes[] = {
    FT_FBI, FT_UFB, FT_PDL, FT_ZDL, FT_ALS, FT_ATS, FT_ALO, FT_ATO, FT_FBL, FT_FBM, FT_UFL, FT_UFM,
    FT_ZDU, FT_AZU, FT_PDU, FT_PDF,
};
constexpr char kReconstructionNumericNames[] = "fbiufbpdlzdlalsatsaloatofblfbmuflufmzduazupdupdf";

constexpr uint8_t kIndexTypeCodes[] = {FT_ASC, FT_UC2, FT_ASC};
constexpr char kIndexTypeNames[] = "ascuc2ut8";

constexpr uint8_t kKanjiDictionaryCodes[] = {FT_EBC, FT_ASC, FT_SJI, FT_VOK};
constexpr char kKanjiDictionaryNames[] = "ebcascsjivok";

constexpr uint8_t kKanjiFormCodes[] = {1, 2, 4};
constexpr char kKanjiFormNames[] = "stddictel";

constexpr uint8_t kOrderCodes[] = {ORDER_ASCENDING, ORDER_DESCENDING};
constexpr char kOrderLetters[] = "ar";

constexpr uint8_t kKeyOptionCodes[] = {
    KEYATTR_SKIP_BLANKS, KEYATTR_DICTIONARY, KEYATTR_NO_CONTROLS, KEYATTR_FOLD_CASE,
    KEYATTR_ARITHMETIC,  KEYATTR_KANJI,      KEYATTR_TEXT_NUMBER_IN,
};
constexpr char kKeyOptionLetters[] = "bdijnmN";

constexpr uint8_t kWideCodes[] = {0x02};
constexpr char kWideLetter[] = "w";

constexpr uint8_t kIndexFlagCodes[] = {0x04, 0x02, 0x40};
constexpr char kIndexFlagLetters[] = "nde";

constexpr uint8_t kIndexFlag2Codes[] = {0x01, 0x02, 0x04};
constexpr char kIndexFlag2Letters[] = "slt";

constexpr uint8_t kKanjiAttributeCodes[] = {0x01, 0x02, 0x04, 0x08, 0x10};
constexpr char kKanjiAttributeLetters[] = "BSOKC";

// A table over a string of W-character names, one code per name.
template <uint8_t W, size_t N, size_t M>
constexpr NameTable table(const char (&names)[N], const uint8_t (&codes)[M]) {
  static_assert(N - 1 == W * M, "one code per name");
  return NameTable{names, W, static_cast<uint8_t>(M), codes};
}

}  // namespace

const CommandNameTables kDravoNameTables = {
    table<3>(kKeyTypeNames, kKeyTypeCodes),
    table<3>(kSelectionTypeNames, kSelectionTypeCodes),
    table<4>(kOperatorNames, kOperatorCodes),
    table<3>(kSummationTypeNames, kSummationTypeCodes),
    NameTable{kReconstructionCodeSetNames, 3, 5, nullptr},
    table<3>(kReconstructionNumericNames, kReconstructionNumericCodes),
    table<3>(kIndexTypeNames, kIndexTypeCodes),
    table<3>(kKanjiDictionaryNames, kKanjiDictionaryCodes),
    table<3>(kKanjiFormNames, kKanjiFormCodes),
    table<1>(kOrderLetters, kOrderCodes),
    table<1>(kKeyOptionLetters, kKeyOptionCodes),
    table<1>(kWideLetter, kWideCodes),
    table<1>(kOrderLetters, kOrderCodes),
    table<1>(kIndexFlagLetters, kIndexFlagCodes),
    table<1>(kIndexFlag2Letters, kIndexFlag2Codes),
    table<1>(kKanjiAttributeLetters, kKanjiAttributeCodes),
};

int name_lookup(const NameTable& table, const char* text) {
  if (text == nullptr) return -1;
  for (int i = 0; i < table.count; ++i) {
    // strncmp stops at a NUL in text: a text shorter than a name never matches.
    if (std::strncmp(text, table.names + i * table.width, table.width) == 0) return i;
  }
  return -1;
}

int name_code(const NameTable& table, const char* text) {
  int index = name_lookup(table, text);
  if (index < 0 || table.codes == nullptr) return -1;
  return table.codes[index];
}
