// The name tables of dravo's options.
//
//   kDravoNameTables  every table the option parsers look names up in.
//   name_lookup       position of the name a text begins with.
//   name_code         the code that name stands for.
//
// The codes of field types are the engine's FieldTypeCode values; the
// operator codes 209..214 go into the operator byte of a selection
// condition and are no field types, although yyc..yyd, uc2 and 214 use the
// same numbers as type bytes.
#include "commands/dravo/name_tables.h"

#include <cstring>

namespace {

constexpr uint8_t kKeyTypeCodes[] = {
    161, 193, 195, 194, 198, 197, 162, 163, 164, 165,  // asc bit ifl fbi ufb pdl zdl als ats alo
    166, 202, 199, 172, 173, 174, 167, 170, 175, 177,  // ato col fbl fbm ufl ufm zdu azu pdu ebc
    196, 179, 218, 209, 210, 211, 212, 213, 215, 200,  // mfl sji vok yyc yyz yyp yyd uc2 ut8 pdf
};
constexpr char kKeyTypeNames[] =
    "ascbitiflfbiufbpdlzdlalsatsalo"
    "atocolfblfbmuflufmzduazupduebc"
    "mflsjivokyycyyzyypyyduc2ut8pdf";

constexpr uint8_t kSelectionTypeCodes[] = {
    161, 193, 194, 198, 197, 162, 163, 164, 165, 166, 199, 172,  // asc bit fbi ufb pdl zdl als ats alo ato fbl fbm
    173, 174, 167, 170, 175, 177, 179, 213, 215, 202, 200,       // ufl ufm zdu azu pdu ebc sji uc2 ut8 col pdf
};
constexpr char kSelectionTypeNames[] =
    "ascbitfbiufbpdlzdlalsatsaloatofblfbm"
    "uflufmzduazupduebcsjiuc2ut8colpdf";

constexpr uint8_t kOperatorCodes[] = {209, 210, 211, 212, 213, 214};
constexpr char kOperatorNames[] = ".eq..ne..gt..ge..lt..le.";

constexpr uint8_t kSummationTypeCodes[] = {
    161, 194, 198, 197, 162, 199, 172, 173, 174, 167, 175, 213, 215, 200,
};
constexpr char kSummationTypeNames[] = "ascfbiufbpdlzdlfblfbmuflufmzdupduuc2ut8pdf";

constexpr char kReconstructionCodeSetNames[] = "ascebcsjiuc2ut8";

constexpr uint8_t kReconstructionNumericCodes[] = {
    194, 198, 197, 162, 163, 164, 165, 166, 199, 172, 173, 174, 167, 170, 175, 200,
};
constexpr char kReconstructionNumericNames[] = "fbiufbpdlzdlalsatsaloatofblfbmuflufmzduazupdupdf";

constexpr uint8_t kIndexTypeCodes[] = {161, 213, 161};
constexpr char kIndexTypeNames[] = "ascuc2ut8";

constexpr uint8_t kKanjiDictionaryCodes[] = {177, 161, 179, 218};
constexpr char kKanjiDictionaryNames[] = "ebcascsjivok";

constexpr uint8_t kKanjiFormCodes[] = {1, 2, 4};
constexpr char kKanjiFormNames[] = "stddictel";

constexpr uint8_t kOrderCodes[] = {0x10, 0x20};
constexpr char kOrderLetters[] = "ar";

constexpr uint8_t kKeyOptionCodes[] = {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40};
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
