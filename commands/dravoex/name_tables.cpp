// The name tables of dravoex and their lookups.
//
//   name_code_exact   a value that must be one name as a whole (filesys=,
//                     icode=).
//   name_code_prefix  a name at the start of an operand, followed by more
//                     (the type behind position.length, a letter).
//
// Names are compared as bytes, case-sensitively: 1.2UC2 is no type. No name
// of a table is a prefix of another, so the order of the rows only matters
// for the first match in the condition type table. The rows of the field
// type tables take their names from common/field_types.h (typed).
#include "commands/dravoex/name_tables.h"

#include <cstring>

#include "common/field_types.h"

namespace {

// A row of a field type table: the type's name from common/field_types.h.
constexpr NameCode typed(uint8_t code) { return NameCode{field_type_of(code)->name, code}; }

constexpr NameCode kFieldTypeRows[] = {
    typed(FT_ASC), typed(FT_BIT), typed(FT_IFL), typed(FT_FBI), typed(FT_UFB), typed(FT_PDL),
    typed(FT_ZDL), typed(FT_ALS), typed(FT_ATS), typed(FT_ALO), typed(FT_ATO), typed(FT_COL),
    typed(FT_FBL), typed(FT_FBM), typed(FT_UFL), typed(FT_UFM), typed(FT_ZDU), typed(FT_AZU),
    typed(FT_PDU), typed(FT_EBC), typed(FT_MFL), typed(FT_SJI), typed(FT_VOK), typed(FT_YYC),
    typed(FT_YYZ), typed(FT_YYP), typed(FT_YYD), typed(FT_UC2), typed(FT_UT8), typed(FT_PDF),
};
// An index item names asc, uc2 or ut8; a ut8 item is written as asc.
constexpr NameCode kIndexTypeRows[] = {typed(FT_ASC), typed(FT_UC2), {field_type_of(FT_UT8)->name, FT_ASC}};
constexpr NameCode kVokDictionaryRows[] = {{"std", 1}, {"dic", 2}, {"tel", 4}};
constexpr NameCode kVokFieldTypeRows[] = {
    typed(FT_ASC), typed(FT_KANJI_FIELD), typed(FT_EBC), typed(FT_SJI), typed(FT_VOK),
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
    typed(FT_ASC), typed(FT_SJI), typed(FT_EBC), typed(FT_BIT), typed(FT_FBI), typed(FT_UFB),
    typed(FT_FBL), typed(FT_UFL), typed(FT_FBM), typed(FT_UFM), typed(FT_PDL), typed(FT_PDU),
    typed(FT_PDF), typed(FT_ZDL), typed(FT_ZDU), typed(FT_AZU), typed(FT_ALS), typed(FT_ATS),
    typed(FT_ALO), typed(FT_ATO), typed(FT_YYC), typed(FT_YYP), typed(FT_YYZ), typed(FT_YYD),
    typed(FT_UC2), typed(FT_UT8), typed(FT_COL),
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
