// The name tables of dravo's options.
//
//   kDravoNameTables  every table the option parsers look names up in.
//   name_lookup       position of the name a text begins with.
//   name_code         the code that name stands for.
//
// A field type table is a list of FieldTypeCodes in the order the names
// are tried; its names are made from the list at compile time (names_of),
// from the rows of common/field_types.h. The operator codes
// (SELOP_*, 209..214, of the same header) go into the operator byte of a
// selection condition and are no field types, although yyc..yyd, uc2 and
// 214 use the same numbers as type bytes.
#include "commands/dravo/name_tables.h"

#include <cstring>
#include <iterator>

#include "common/field_types.h"

namespace {

// The names of a list of field types back to back, in the list's order.
template <size_t N>
struct TypeNames {
  char text[3 * N + 1];
};

template <size_t N>
constexpr TypeNames<N> names_of(const uint8_t (&codes)[N]) {
  TypeNames<N> out{};
  for (size_t i = 0; i < N; ++i) {
    const FieldType* type = field_type_of(codes[i]);   // a code without a name does not compile
    for (size_t k = 0; k < 3; ++k) out.text[3 * i + k] = type->name[k];
  }
  return out;
}

constexpr uint8_t kKeyTypeCodes[] = {
    FT_ASC, FT_BIT, FT_IFL, FT_FBI, FT_UFB, FT_PDL, FT_ZDL, FT_ALS, FT_ATS, FT_ALO, FT_ATO, FT_COL,
    FT_FBL, FT_FBM, FT_UFL, FT_UFM, FT_ZDU, FT_AZU, FT_PDU, FT_EBC, FT_MFL, FT_SJI, FT_VOK, FT_YYC,
    FT_YYZ, FT_YYP, FT_YYD, FT_UC2, FT_UT8, FT_PDF,
};
constexpr auto kKeyTypeNames = names_of(kKeyTypeCodes);

constexpr uint8_t kSelectionTypeCodes[] = {
    FT_ASC, FT_BIT, FT_FBI, FT_UFB, FT_PDL, FT_ZDL, FT_ALS, FT_ATS, FT_ALO, FT_ATO, FT_FBL, FT_FBM,
    FT_UFL, FT_UFM, FT_ZDU, FT_AZU, FT_PDU, FT_EBC, FT_SJI, FT_UC2, FT_UT8, FT_COL, FT_PDF,
};
constexpr auto kSelectionTypeNames = names_of(kSelectionTypeCodes);

constexpr uint8_t kOperatorCodes[] = {SELOP_EQ, SELOP_NE, SELOP_GT, SELOP_GE, SELOP_LT, SELOP_LE};
constexpr char kOperatorNames[] = ".eq..ne..gt..ge..lt..le.";

constexpr uint8_t kSummationTypeCodes[] = {
    FT_ASC, FT_FBI, FT_UFB, FT_PDL, FT_ZDL, FT_FBL, FT_FBM, FT_UFL, FT_UFM, FT_ZDU, FT_PDU, FT_UC2,
    FT_UT8, FT_PDF,
};
constexpr auto kSummationTypeNames = names_of(kSummationTypeCodes);

constexpr auto kReconstructionCodeSetNames = names_of(kReconstructionCodeSetTypes);

constexpr uint8_t kReconstructionNumericCodes[] = {
    FT_FBI, FT_UFB, FT_PDL, FT_ZDL, FT_ALS, FT_ATS, FT_ALO, FT_ATO, FT_FBL, FT_FBM, FT_UFL, FT_UFM,
    FT_ZDU, FT_AZU, FT_PDU, FT_PDF,
};
constexpr auto kReconstructionNumericNames = names_of(kReconstructionNumericCodes);

// An index item names asc, uc2 or ut8; a ut8 item is written as asc.
constexpr uint8_t kIndexTypeNamed[] = {FT_ASC, FT_UC2, FT_UT8};
constexpr uint8_t kIndexTypeCodes[] = {FT_ASC, FT_UC2, FT_ASC};
constexpr auto kIndexTypeNames = names_of(kIndexTypeNamed);

constexpr uint8_t kKanjiDictionaryCodes[] = {FT_EBC, FT_ASC, FT_SJI, FT_VOK};
constexpr auto kKanjiDictionaryNames = names_of(kKanjiDictionaryCodes);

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
    table<3>(kKeyTypeNames.text, kKeyTypeCodes),
    table<3>(kSelectionTypeNames.text, kSelectionTypeCodes),
    table<4>(kOperatorNames, kOperatorCodes),
    table<3>(kSummationTypeNames.text, kSummationTypeCodes),
    NameTable{kReconstructionCodeSetNames.text, 3, std::size(kReconstructionCodeSetTypes), nullptr},
    table<3>(kReconstructionNumericNames.text, kReconstructionNumericCodes),
    table<3>(kIndexTypeNames.text, kIndexTypeCodes),
    table<3>(kKanjiDictionaryNames.text, kKanjiDictionaryCodes),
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
