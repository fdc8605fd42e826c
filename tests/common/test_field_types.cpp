// The field type table: every name a text may write maps to its code and
// the code back to the name, no name or code stands twice, and the codes
// no text names have no row.
#include <gtest/gtest.h>

#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "common/field_types.h"

namespace test_field_types {
namespace {

// Name and code as the key, selection, summation and reconstruction texts
// of both commands and the front end write them.
struct NamedCode {
  const char* name;
  int code;
};
constexpr NamedCode kNamedCodes[] = {
    {"asc", 161}, {"zdl", 162}, {"als", 163}, {"ats", 164}, {"alo", 165}, {"ato", 166}, {"zdu", 167},
    {"azu", 170}, {"fbm", 172}, {"ufl", 173}, {"ufm", 174}, {"pdu", 175}, {"ebc", 177}, {"sji", 179},
    {"bit", 193}, {"fbi", 194}, {"ifl", 195}, {"mfl", 196}, {"pdl", 197}, {"ufb", 198}, {"fbl", 199},
    {"pdf", 200}, {"col", 202}, {"euc", 203}, {"yyc", 209}, {"yyz", 210}, {"yyp", 211}, {"yyd", 212},
    {"uc2", 213}, {"ut8", 215}, {"vok", 218},
};

// Every code of the table, as one list a reader could hold.
std::vector<uint8_t> all_codes() {
  std::vector<uint8_t> codes;
  for (const FieldType& t : kFieldTypes) codes.push_back(t.code);
  return codes;
}

TEST(FieldTypes, EveryNameMapsToItsCodeAndBack) {
  const std::vector<uint8_t> codes = all_codes();
  ASSERT_EQ(std::size(kNamedCodes), std::size(kFieldTypes));
  for (const NamedCode& n : kNamedCodes) {
    SCOPED_TRACE(n.name);
    const FieldType* by_name = field_type_in(codes.data(), codes.size(), n.name);
    ASSERT_NE(by_name, nullptr);
    EXPECT_EQ(by_name->code, n.code);
    const FieldType* by_code = field_type_of(static_cast<uint8_t>(n.code));
    ASSERT_NE(by_code, nullptr);
    EXPECT_STREQ(by_code->name, n.name);
  }
}

TEST(FieldTypes, NamesAndCodesStandOnce) {
  std::set<std::string> names;
  std::set<int> codes;
  for (const FieldType& t : kFieldTypes) {
    EXPECT_TRUE(names.insert(t.name).second) << t.name;
    EXPECT_TRUE(codes.insert(t.code).second) << t.name;
    EXPECT_EQ(std::string(t.name).size(), 3u) << t.name;
  }
}

TEST(FieldTypes, CodesNoTextNamesHaveNoRow) {
  // 168 and 169 (digit forms), 214 (UTF-16 big endian, written for "uc2"),
  // the reserved and the internal codes; and codes that are no type.
  for (int code : {0, 160, 168, 169, 171, 176, 201, 214, 222, 223, 236, 238, 239, 240, 241, 255}) {
    EXPECT_EQ(field_type_of(static_cast<uint8_t>(code)), nullptr) << code;
  }
}

TEST(FieldTypes, ListTextsNameTheirType) {
  // Each list text of the front end ends in its type's name in brackets,
  // as "Packed decimal(pdl)".
  int listed = 0;
  for (const FieldType& t : kFieldTypes) {
    if (t.display_name == nullptr) continue;
    ++listed;
    const std::string text = t.display_name;
    EXPECT_EQ(text.substr(text.size() - 5), "(" + std::string(t.name) + ")") << text;
  }
  EXPECT_EQ(listed, 16);   // the key types of the front end
}

TEST(FieldTypes, ListLookupComparesThreeCharactersOfTheText) {
  constexpr uint8_t kList[] = {FT_ASC, FT_PDL, FT_UC2};
  struct Row {
    const char* text;
    int index;   // in kList, -1 none
  } rows[] = {
      {"pdl", 1},  {"pdlr", 1}, {"uc2,", 2}, {"asc", 0},  {"PDL", -1},
      {"UC2", -1}, {"pd", -1},  {"", -1},    {"zdl", -1},  // a type, but not in the list
  };
  for (const Row& r : rows) {
    EXPECT_EQ(field_type_index(kList, r.text), r.index) << r.text;
    const FieldType* t = field_type_in(kList, r.text);
    EXPECT_EQ(t == nullptr ? -1 : t->code, r.index < 0 ? -1 : kList[r.index]) << r.text;
  }
}

}  // namespace
}  // namespace test_field_types
