// The name tables of dravoex and their lookups.
//
//   name_code_exact   a value that must be one name as a whole (filesys=,
//                     icode=).
//   name_code_prefix  a name at the start of an operand, followed by more
//                     (the type behind position.length, a letter).
//
// Names are compared as bytes, case-sensitively: 1.2UC2 is no type. No name
// of a table is a prefix of another, so the order of the rows only matters
// for the first match in the condition type table.
#include "commands/dravoex/name_tables.h"

#include <cstring>

namespace {

constexpr NameCode kFieldTypeRows[] = {
    {"asc", FT_ASC}, {"bit", FT_BIT}, {"ifl", FT_IFL}, {"fbi", FT_FBI}, {"ufb", FT_UFB}, {"pdl", FT_PDL},
    {"zdl", FT_ZDL}, {"als", FT_ALS}, {"ats", FT_ATS}, {"alo", FT_ALO}, {"ato", FT_ATO}, {"col", FT_COL},
    {"fbl", FT_FBL}, {"fbm", FT_FBM}, {"ufl", FT_UFL}, {"ufm", FT_UFM}, {"zdu", FT_ZDU}, {"azu", FT_AZU},
    {"pdu", FT_PDU}, {"ebc", FT_EBC}, {"mfl", FT_MFL}, {"sji", FT_SJI}, {"vok", FT_VOK}, {"yyc", FT_YYC},
    {"yyz", FT_YYZ}, {"yyp", FT_YYP}, {"yyd", FT_YYD}, {"uc2", FT_UC2}, {"ut8", FT_UT8}, {"pdf", FT_PDF},
};
constexpr NameCode kIndexTypeRows[] = {{"asc", FT_ASC}, {"uc2", FT_UC2}, {"ut8", FT_ASC}};
constexpr NameCode kVokDictionaryRows[] = {{"std", 1}, {"dic", 2}, {"tel", 4}};
constexpr NameCode kVokFieldTypeRows[] = {
    {"asc", FT_ASC}, {"euc", FT_KANJI_FIELD}, {"ebc", FT_EBC}, {"sji", FT_SJI}, {"vok", FT_VOK},
};
constexpr NameCode kVokAttributeRows[] = {{"B", 0x01}, {"S", 0x02}, {"O", 0x04}, {"K", 0x08}, {"C", 0x10}};
constexpr NameCode kKeyOptionRows[] = {
    {"b", KEYATTR_SKIP_BLANKS}, {"d", KEYATTR_DICTIONARY}, {"i", KEYATTR_NO_CONTROLS},
    {"j", KEYATTR_FOLD_CASE}, {"n", KEYATTR_ARITHMETIC}, {"m", KEYATTR_KANJI}, {"N", KEYATTR_TEXT_NUMBER},
};
constexpr NameCode kWholeKeyRows[] = {
    {"b", KEYATTR_SKIP_BLANKS}, {"d", KEYATTR_DICTIONARY}, {"i", KEYATTR_NO_CONTROLS},
    {"j", KEYATTR_FOLD_CASE}, {"n", KEYATTR_ARITHMETIC}, {"N", KEYATTR_TEXT_NUMBER},
};
constexpr NameCode kConditionTypeRows[] = {
    {"asc", FT_ASC}, {"sji", FT_SJI}, {"ebc", FT_EBC}, {"bit", FT_BIT}, {"fbi", FT_FBI}, {"ufb", FT_UFB},
    {"fbl", FT_FBL}, {"ufl", FT_UFL}, {"fbm", FT_FBM}, {"ufm", FT_UFM}, {"pdl", FT_PDL}, {"pdu", FT_PDU},
    {"pdf", FT_PDF}, {"zdl", FT_ZDL}, {"zdu", FT_ZDU}, {"azu", FT_AZU}, {"als", FT_ALS}, {"ats", FT_ATS},
    {"alo", FT_ALO}, {"ato", FT_ATO}, {"yyc", FT_YYC}, {"yyp", FT_YYP}, {"yyz", FT_YYZ}, {"yyd", FT_YYD},
    {"uc2", FT_UC2}, {"ut8", FT_UT8}, {"col", FT_COL},
};
constexpr NameCode kOperatorRows[] = {
    {".eq.", SELOP_EQ}, {".ne.", SELOP_NE}, {".gt.", SELOP_GT},
    {".ge.", SELOP_GE}, {".lt.", SELOP_LT}, {".le.", SELOP_LE},
};
constexpr NameCode kFileSystemRows[] = {
    {"dos", FS_TYPE_NATIVE}, {"cobseq", FS_TYPE_COBOL_SEQUENTIAL}, {"cobrel", FS_TYPE_COBOL_RELATIVE},
    {"cobidx", FS_TYPE_COBOL_INDEXED}, {"mfcseq", FS_TYPE_MF_SEQUENTIAL}, {"mfcrel", FS_TYPE_MF_RELATIVE},
    {"vql", 5}, {"cobs64", 32}, {"zpfseq", 35}, {"zpfrel", 36}, {"zpfidx", 37},
};
constexpr NameCode kInputOnlyFileSystemRows[] = {{"mfcidx", FS_TYPE_MF_INDEXED}, {"btrv", FS_TYPE_BTRIEVE}};
constexpr NameCode kCodeSetRows[] = {
    {"au", CODESET_ASCII}, {"eb", CODESET_EBCDIC}, {"ac", CODESET_ASCII_ZONE37},
    {"ar", CODESET_ASCII_OVERPUNCH}, {"af", CODESET_ASCII_OVERPUNCH}, {"u2", CODESET_UCS2_LE},
    {"u8", CODESET_UTF8},
};

template <size_t N>
constexpr NameTable table(const NameCode (&rows)[N]) {
  return NameTable{rows, N};
}

}  // namespace

const NameTable kExFieldTypes = table(kFieldTypeRows);
const NameTable kExIndexTypes = table(kIndexTypeRows);
const NameTable kExVokDictionaries = table(kVokDictionaryRows);
const NameTable kExVokFieldTypes = table(kVokFieldTypeRows);
const NameTable kExVokAttributes = table(kVokAttributeRows);
const NameTable kExKeyOptionLetters = table(kKeyOptionRows);
const NameTable kExWholeKeyLetters = table(kWholeKeyRows);
const NameTable kExConditionTypes = table(kConditionTypeRows);
const NameTable kExOperators = table(kOperatorRows);
const NameTable kExOutputFileSystems = table(kFileSystemRows);
const NameTable kExInputOnlyFileSystems = table(kInputOnlyFileSystemRows);
const NameTable kExCodeSets = table(kCodeSetRows);

int name_code_exact(const NameTable& table, const char* begin, const char* end) {
  const size_t n = static_cast<size_t>(end - begin);
  for (size_t i = 0; i < table.count; ++i) {
    if (std::strlen(table.rows[i].name) == n && std::strncmp(table.rows[i].name, begin, n) == 0) {
      return table.rows[i].code;
    }
  }
  return -1;
}

int name_code_prefix(const NameTable& table, const char* text, size_t* width) {
  for (size_t i = 0; i < table.count; ++i) {
    const size_t n = std::strlen(table.rows[i].name);
    if (std::strncmp(table.rows[i].name, text, n) == 0) {
      *width = n;
      return table.rows[i].code;
    }
  }
  return -1;
}
