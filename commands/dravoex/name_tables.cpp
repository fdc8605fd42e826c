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
    {"asc", 161}, {"bit", 193}, {"ifl", 195}, {"fbi", 194}, {"ufb", 198}, {"pdl", 197},
    {"zdl", 162}, {"als", 163}, {"ats", 164}, {"alo", 165}, {"ato", 166}, {"col", 202},
    {"fbl", 199}, {"fbm", 172}, {"ufl", 173}, {"ufm", 174}, {"zdu", 167}, {"azu", 170},
    {"pdu", 175}, {"ebc", 177}, {"mfl", 196}, {"sji", 179}, {"vok", 218}, {"yyc", 209},
    {"yyz", 210}, {"yyp", 211}, {"yyd", 212}, {"uc2", 213}, {"ut8", 215}, {"pdf", 200},
};
constexpr NameCode kIndexTypeRows[] = {{"asc", 161}, {"uc2", 213}, {"ut8", 161}};
constexpr NameCode kVokDictionaryRows[] = {{"std", 1}, {"dic", 2}, {"tel", 4}};
constexpr NameCode kVokFieldTypeRows[] = {{"asc", 161}, {"euc", 203}, {"ebc", 177}, {"sji", 179}, {"vok", 218}};
constexpr NameCode kVokAttributeRows[] = {{"B", 0x01}, {"S", 0x02}, {"O", 0x04}, {"K", 0x08}, {"C", 0x10}};
constexpr NameCode kKeyOptionRows[] = {{"b", 0x01}, {"d", 0x02}, {"i", 0x04}, {"j", 0x08},
                                       {"n", 0x10}, {"m", 0x20}, {"N", 0x80}};
constexpr NameCode kWholeKeyRows[] = {{"b", 0x01}, {"d", 0x02}, {"i", 0x04}, {"j", 0x08}, {"n", 0x10}, {"N", 0x80}};
constexpr NameCode kConditionTypeRows[] = {
    {"asc", 161}, {"sji", 179}, {"ebc", 177}, {"bit", 193}, {"fbi", 194}, {"ufb", 198}, {"fbl", 199},
    {"ufl", 173}, {"fbm", 172}, {"ufm", 174}, {"pdl", 197}, {"pdu", 175}, {"pdf", 200}, {"zdl", 162},
    {"zdu", 167}, {"azu", 170}, {"als", 163}, {"ats", 164}, {"alo", 165}, {"ato", 166}, {"yyc", 209},
    {"yyp", 211}, {"yyz", 210}, {"yyd", 212}, {"uc2", 213}, {"ut8", 215}, {"col", 202},
};
constexpr NameCode kOperatorRows[] = {{".eq.", 209}, {".ne.", 210}, {".gt.", 211},
                                      {".ge.", 212}, {".lt.", 213}, {".le.", 214}};
constexpr NameCode kFileSystemRows[] = {
    {"dos", 16},    {"cobseq", 25}, {"cobrel", 19}, {"cobidx", 18}, {"mfcseq", 21}, {"mfcrel", 23},
    {"vql", 5},     {"cobs64", 32}, {"zpfseq", 35}, {"zpfrel", 36}, {"zpfidx", 37},
};
constexpr NameCode kInputOnlyFileSystemRows[] = {{"mfcidx", 22}, {"btrv", 20}};
constexpr NameCode kCodeSetRows[] = {{"au", 237}, {"eb", 236}, {"ac", 238}, {"ar", 239},
                                     {"af", 239}, {"u2", 240}, {"u8", 241}};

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
