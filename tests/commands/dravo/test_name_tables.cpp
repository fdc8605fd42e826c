// The names the options of dravo accept for field types, operators and
// letters: each option takes exactly its own names, case sensitively, and
// writes the listed codes.
#include <gtest/gtest.h>

#include <string>

#include "commands/dravo/name_tables.h"

namespace test_name_tables {
namespace {

// Looks names up in the dravo tables in two ways: name_code gives the code that goes into a
// record, or -1 for a name the table does not take, and name_lookup gives the name's position. One
// test samples names table by table, the other walks whole tables to show that every name in them
// is found at its own place.
const CommandNameTables& T = kDravoNameTables;

TEST(NameTables, EachOptionAcceptsItsOwnNames) {
  // The same name can mean different things by option: "ut8" is 215 as a key type but 161 as an
  // index type, and "col" is taken for keys and selections but not for summations. The last rows
  // show that a text shorter than the width, even an empty one, matches nothing.
  struct Row {
    const NameTable* table;
    const char* text;
    int code;   // -1: not accepted
  } rows[] = {
      {&T.key_types, "vok", 218},          {&T.summation_types, "vok", -1},
      {&T.key_types, "ut8", 215},          {&T.index_types, "ut8", 161},
      {&T.key_types, "uc2", 213},          {&T.index_types, "uc2", 213},
      {&T.key_types, "UC2", -1},           {&T.key_types, "col", 202},
      {&T.selection_types, "col", 202},    {&T.summation_types, "col", -1},
      {&T.key_types, "ifl", 195},          {&T.selection_types, "ifl", -1},
      {&T.key_types, "mfl", 196},          {&T.key_types, "yyd", 212},
      {&T.key_types, "pdf", 200},          {&T.summation_types, "pdf", 200},
      {&T.summation_types, "zdu", 167},    {&T.summation_types, "als", -1},
      {&T.reconstruction_numeric_types, "als", 163},
      {&T.reconstruction_numeric_types, "asc", -1},
      {&T.kanji_dictionary_types, "vok", 218}, {&T.kanji_dictionary_types, "sji", 179},
      {&T.kanji_key_forms, "tel", 4},      {&T.operators, ".le.", 214},
      {&T.operators, ".EQ.", -1},          {&T.operators, ".eq", -1},
      {&T.key_option_letters, "N", 0x40},  {&T.key_option_letters, "m", 0x20},
      {&T.index_flag_letters, "e", 0x40},  {&T.index_flag2_letters, "t", 0x04},
      {&T.kanji_attribute_letters, "C", 0x10},
      {&T.key_types, "as", -1},            {&T.key_types, "", -1},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.text);
    EXPECT_EQ(name_code(*r.table, r.text), r.code);
  }
  // Only the name's own width is compared; what follows is the caller's.
  EXPECT_EQ(name_code(T.key_types, "zdlr,"), 162);
  // This table carries names without codes, so callers must use the position, here 2 for the third
  // name; name_code gives -1 even though the name is present.
  EXPECT_EQ(name_lookup(T.reconstruction_code_sets, "sji"), 2);
  EXPECT_EQ(name_code(T.reconstruction_code_sets, "sji"), -1);   // names only
}

TEST(NameTables, SizesAndNoNameIsAPrefixOfAnother) {
  // Adding or removing a name means changing its count here as well.
  EXPECT_EQ(T.key_types.count, 30);
  EXPECT_EQ(T.selection_types.count, 23);
  EXPECT_EQ(T.summation_types.count, 14);
  EXPECT_EQ(T.reconstruction_code_sets.count, 5);
  EXPECT_EQ(T.reconstruction_numeric_types.count, 16);
  EXPECT_EQ(T.operators.count, 6);
  const NameTable* tables[] = {&T.key_types, &T.selection_types, &T.operators, &T.summation_types,
                               &T.reconstruction_code_sets, &T.reconstruction_numeric_types,
                               &T.index_types, &T.kanji_dictionary_types, &T.kanji_key_forms,
                               &T.key_option_letters, &T.index_flag_letters, &T.kanji_attribute_letters};
  for (const NameTable* table : tables) {
    for (int i = 0; i < table->count; ++i) {
      // The names are packed with no separator, so name i starts at i * width and needs an
      // explicit length; reading it as a plain C string would run on into the next name.
      std::string name(table->names + i * table->width, table->width);
      EXPECT_EQ(name_lookup(*table, name.c_str()), i) << name;   // equal widths: distinct names suffice
    }
  }
}

}  // namespace
}  // namespace test_name_tables
