// The parameter window's text rules: file-name lists, the numeric edit
// check, separator literals, and the key list (its shape check and the
// engine key entries it builds).
#include <gtest/gtest.h>

#include <cstring>

#include "gui/edits/file_names.h"
#include "gui/param/key_items.h"
#include "gui/text/message_ids.h"
#include "support/gui_fakes.h"

namespace test_param_texts {
namespace {

// Each row runs through both the splitter and the counter, which have to agree on the number of
// names. Runs of blanks, tabs and commas are skipped, so " ,, " holds no name, while an empty pair
// of quotes does count as one. A closing quote ends a name even with no separator after it, and a
// missing closing quote lets the name run to the end of the text.
TEST(FileNames, CountsAndSplitsByTheListGrammar) {
  struct Case {
    const char* text;
    std::vector<std::string> names;
  } cases[] = {
      {"a, b,c", {"a", "b", "c"}},
      {"\"a b\" c", {"a b", "c"}},
      {"\"a b", {"a b"}},
      {"\"a\"b", {"a", "b"}},
      {" ,, ", {}},
      {"\t/x/in.txt,/y/z", {"/x/in.txt", "/y/z"}},
      {"\"\" x", {"", "x"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(split_file_names(c.text), c.names) << c.text;
    EXPECT_EQ(count_file_names(c.text), c.names.size()) << c.text;
  }
  // The length leaves out the quotes and any separators skipped in front: my file is 7 characters,
  // and ",,abc,def" gives 3 for abc.
  EXPECT_EQ(first_name_length("\"my file\" x"), 7u);
  EXPECT_EQ(first_name_length(",,abc,def"), 3u);
  EXPECT_EQ(first_name_length(" , "), 0u);
}

TEST(FileNames, AppendsAndQuotesNamesWithBlanks) {
  EXPECT_EQ(append_file_name("", "/my files/a.txt"), "\"/my files/a.txt\"");
  EXPECT_EQ(append_file_name("x", "/my files/a.txt"), "x \"/my files/a.txt\"");
  EXPECT_EQ(append_file_name("x", "a,b"), "x a,b");  // a comma alone is not quoted
  EXPECT_EQ(quote_name("plain"), "plain");
  // The second argument bounds the scan. The blank in "ab c" is at index 2, so it is seen within 3
  // characters but not within 2.
  EXPECT_TRUE(contains_blank("ab c", 3));
  EXPECT_FALSE(contains_blank("ab c", 2));
}

// The result is the number of digits, or -1 on refusal. Leading blanks are skipped and not counted
// ("  42" gives 2), and trailing blanks are accepted, but anything else after the digits is
// refused. With 16 as the last argument, 15 digits pass and 16 are a logical error. An unknown
// kind is a logical error too, even though its text "x" is not a number.
TEST(NumericEdit, DigitsThenOnlyBlanks) {
  struct Case {
    const char* text;
    int kind;
    int result;
    int message;  // 0 none
    int name;     // string of message 423
  } cases[] = {
      {"123456789012345", kNumRecordLength, 15, 0, 0},
      {"1234567890123456", kNumRecordLength, -1, kMsgLogicalError, 0},
      {"5   ", kNumRecordLength, 1, 0, 0},
      {"  42", kNumLength, 2, 0, 0},
      {"5 x", kNumRecordLength, -1, kMsgSpecError, kStrRecordLength},
      {"12a", kNumPosition, -1, kMsgSpecError, kStrPosition},
      {"", kNumMemorySize, -1, kMsgSpecError, kStrMemorySize},
      {"x", 9, -1, kMsgLogicalError, 0},
  };
  for (const Case& c : cases) {
    ScriptedMessages m;
    std::string digits;
    EXPECT_EQ(check_numeric_edit(m, &digits, c.text, c.kind, 16), c.result) << c.text;
    if (c.message == 0) {
      EXPECT_TRUE(m.shown.empty()) << c.text;
      continue;
    }
    ASSERT_EQ(m.shown.size(), 1u) << c.text;
    EXPECT_EQ(m.last().id, c.message) << c.text;
    // Only specification errors carry the name of the edit, so rows with a logical error leave the
    // parameters unread.
    if (c.name) {
      EXPECT_EQ(m.last().params.at(0).id, c.name) << c.text;
    }
  }
}

// In the quoted form a backslash may precede a quote or another backslash. The copy stops at 16
// bytes, so the 20-digit row loses its last four. The hex form takes two digits a byte and accepts
// either case of the leading x.
TEST(SeparatorLiteral, DecodesQuotedAndHexForms) {
  struct Case {
    const char* literal;
    bool ok;
    std::string bytes;
  } cases[] = {
      {"'a\\'b'", true, "a'b"},
      {"'a\\\\b'", true, "a\\b"},
      {"'a\\xb'", true, "a"},  // another escape ends the copy
      {"x2C09", true, "\x2C\x09"},
      {"x2G", true, "\xFF"},
      {"X41", true, "A"},
      {"x41004142", true, "A"},  // a 0x00 byte ends it
      {"'12345678901234567890'", true, "1234567890123456"},
      {"abc", false, ""},
  };
  for (const Case& c : cases) {
    // The preset text shows two things: a refused literal leaves the output alone, and an accepted
    // one replaces it instead of appending.
    std::string out = "untouched";
    EXPECT_EQ(parse_separator_literal(c.literal, &out), c.ok) << c.literal;
    EXPECT_EQ(out, c.ok ? c.bytes : std::string("untouched")) << c.literal;
  }
}

struct Key {
  uint32_t position, length;
  uint8_t type, order, options, options2;
  // True when the entry must point at the caller's collating table. That table is local to the
  // loop, so a row cannot hold its address.
  bool col;
};

// A key reads as position, dot, length, format, then option letters. "10.4zdlr" gives position 10,
// length 4 and type 0xA2, and the r turns the order from 0x10 into 0x20. The next key may follow
// with no separator, as in "1.2ascr3.4asc".
TEST(KeyItems, BuildTheEngineEntries) {
  struct Case {
    const char* text;
    std::vector<Key> keys;
  } cases[] = {
      {"0.8asc", {{0, 8, 0xA1, 0x10, 0, 0, false}}},
      {"10.4zdlr", {{10, 4, 0xA2, 0x20, 0, 0, false}}},
      {"0.20ascbjw", {{0, 20, 0xA1, 0x10, 0x09, 0x02, false}}},
      {"0.6ascn", {{0, 6, 0xA1, 0x10, 0x10, 0, false}}},
      {"1.2ascr3.4asc", {{1, 2, 0xA1, 0x20, 0, 0, false}, {3, 4, 0xA1, 0x10, 0, 0, false}}},
      {"-0.4asc", {{0, 4, 0xA1, 0x10, 0, 0, false}}},
      {"0.1col -x4142,6162", {{0, 1, 0xCA, 0x10, 0, 0, true}}},
      {"-x4142 2.3pdla, 7.1bit", {{2, 3, 0xC5, 0x10, 0, 0, false}, {7, 1, 0xC1, 0x10, 0, 0, false}}},
      {"", {}},
  };
  for (const Case& c : cases) {
    ScriptedMessages m;
    uint8_t table[256];
    // Every byte starts out mapped to itself, so an entry that differs afterwards was changed by
    // the parse.
    for (int i = 0; i < 256; ++i) table[i] = static_cast<uint8_t>(i);
    // The count has to come first because the parse takes it as an argument. An -x item is not a
    // key: "0.1col -x4142,6162" counts 1.
    int count = count_key_items(m, c.text);
    ASSERT_EQ(count, static_cast<int>(c.keys.size())) << c.text;
    std::vector<KeyEntry> keys;
    ASSERT_TRUE(parse_key_items(m, c.text, static_cast<size_t>(count), table, &keys)) << c.text;
    EXPECT_TRUE(m.shown.empty()) << c.text;
    ASSERT_EQ(keys.size(), c.keys.size()) << c.text;
    for (size_t i = 0; i < keys.size(); ++i) {
      const Key& k = c.keys[i];
      EXPECT_EQ(keys[i].position, k.position) << c.text;
      EXPECT_EQ(keys[i].length, k.length) << c.text;
      EXPECT_EQ(keys[i].type, k.type) << c.text;
      EXPECT_EQ(keys[i].order, k.order) << c.text;
      EXPECT_EQ(keys[i].options, k.options) << c.text;
      EXPECT_EQ(keys[i].options2, k.options2) << c.text;
      EXPECT_EQ(keys[i].extra.collating_table, k.col ? table : nullptr) << c.text;
    }
    // Each group of four hex digits is a pair: 4142 makes byte 0x41 sort as 0x42 and leaves the
    // entry of 0x42 as it was.
    if (std::string(c.text).find("x4142") != std::string::npos) {
      EXPECT_EQ(table[0x41], 0x42);
      EXPECT_EQ(table[0x42], 0x42);
    }
    if (std::string(c.text).find("6162") != std::string::npos) {
      EXPECT_EQ(table[0x61], 0x62);
    }
  }
}

// An option can be valid alone and still be refused in context: b is accepted after asc but not
// after zdl, and n and w do not go together. Formats are case-sensitive. An -x item may stand
// before or after the keys, but not between them.
TEST(KeyItems, RefusalsNameTheFaultyPart) {
  struct Case {
    const char* text;
    bool at_count;  // refused by the shape check, else by the build
    int message;
    std::vector<int> names;
  } cases[] = {
      {"10.4zdlb", false, kMsgSpecError, {kStrKeyOption}},
      {"0.4ascnw", false, kMsgSpecError, {kStrKeyOption}},
      {"0.4ascw 1.2ascbwdn", false, kMsgSpecError, {kStrKeyOption}},
      {"-x41", false, kMsgSpecError, {kStrKeyAlterableSequence}},
      {"5asc", true, kMsgSpecPairError, {kStrKeyPosition, kStrKeyLength}},
      {"5.", true, kMsgSpecError, {kStrKeyLength}},
      {"5.0asc", false, kMsgSpecError, {kStrKeyLength}},
      {"5.2", true, kMsgSpecError, {kStrKeyFormat}},
      {"0.4ASC", false, kMsgSpecError, {kStrKeyFormat}},
      {"0.4asc -x4142 1.2asc", false, kMsgSpecError, {kStrKey}},
      {"x4142 0.4asc", true, kMsgSpecError, {kStrKey}},
      {"0.4xyz", false, kMsgSpecError, {kStrKeyFormat}},
  };
  for (const Case& c : cases) {
    ScriptedMessages m;
    uint8_t table[256] = {};
    int count = count_key_items(m, c.text);
    if (c.at_count) {
      EXPECT_EQ(count, -1) << c.text;
    } else {
      // Stops the row here on a refusal, since -1 cast to size_t would become a huge count.
      ASSERT_GE(count, 0) << c.text;
      std::vector<KeyEntry> keys;
      EXPECT_FALSE(parse_key_items(m, c.text, static_cast<size_t>(count), table, &keys)) << c.text;
    }
    // Exactly one message for each refusal, whichever of the two steps finds it.
    ASSERT_EQ(m.shown.size(), 1u) << c.text;
    EXPECT_EQ(m.last().id, c.message) << c.text;
    std::vector<int> names;
    for (const MessageParam& p : m.last().params) names.push_back(p.id);
    EXPECT_EQ(names, c.names) << c.text;
  }
}

}  // namespace
}  // namespace test_param_texts
