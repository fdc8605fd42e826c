// The key list text grammar shared by the key field dialog and the run:
// items and their separators, collating items, option letters, and each
// refusal with its message and field names; and the same answers as the
// run's key list.
#include <gtest/gtest.h>

#include "gui/keys/key_item_grammar.h"
#include "gui/param/key_items.h"
#include "gui/text/message_ids.h"
#include "gui/workarea/name_tables.h"
#include "support/gui_fakes.h"

namespace test_keys_grammar {
namespace {

// The tests feed key texts to scan_key_items, which either fills a vector of items or describes
// the refusal in a KeyItemError, and compare the results with tables. The last test sends the same
// texts through the run's pair, count_key_items and then parse_key_items, and requires equal
// answers, so a change to the grammar has to be made on both sides. Joining the item texts with
// "|" shows in one string where the scanner split.
std::string joined(const std::vector<KeyItem>& items) {
  std::string s;
  for (const KeyItem& k : items) s += (s.empty() ? "" : "|") + k.text;
  return s;
}

TEST(KeyItemGrammar, ItemsAsListed) {
  struct Case {
    const char* text;
    const char* items;  // item texts joined by "|"
    size_t keys;
  };
  // The key count leaves out collating items: "0.1col -x4142,6162" is two items but one key. The
  // comma there separates two groups of one item, whereas between keys it separates items. A
  // leading minus before a key is accepted and dropped from the item's text.
  const Case cases[] = {
      {"", "", 0},
      {" ,\t ", "", 0},
      {"0.4asca 10.2pdlr", "0.4asca|10.2pdlr", 2},
      {"0.4asca12.2asca", "0.4asca|12.2asca", 2},
      {"0.4ascn,3.2ascw", "0.4ascn|3.2ascw", 2},
      {"-0.4asca", "0.4asca", 1},
      {"1.2ascr3.4asc", "1.2ascr|3.4asc", 2},
      {"0.1col -x4142,6162", "0.1col|-x4142,6162", 1},
      {"-x4142 0.1col", "-x4142|0.1col", 1},
      {"0.20ascbjw", "0.20ascbjw", 1},
      {"10.4zdlr", "10.4zdlr", 1},
  };
  for (const Case& c : cases) {
    std::vector<KeyItem> items;
    KeyItemError error;
    ASSERT_TRUE(scan_key_items(c.text, &items, &error)) << c.text;
    EXPECT_EQ(joined(items), c.items) << c.text;
    EXPECT_EQ(key_item_count(items), c.keys) << c.text;
  }
}

TEST(KeyItemGrammar, ValuesOfAnItem) {
  std::vector<KeyItem> items;
  KeyItemError error;
  // In the first item b and j land in options while w lands in options2, so both fields must be
  // compared to know an item's options.
  ASSERT_TRUE(scan_key_items("0.20ascbjw 10.4zdlr 0.6ascn 0.1col -x4142,6162", &items, &error));
  ASSERT_EQ(items.size(), 5u);
  EXPECT_EQ(items[0].position, 0u);
  EXPECT_EQ(items[0].length, 20u);
  EXPECT_EQ(items[0].type_index, 0);
  EXPECT_EQ(items[0].options, kKeyOptBlanks | kKeyOptUpper);
  EXPECT_EQ(items[0].options2, kKeyOpt2Wide);
  EXPECT_FALSE(items[0].reverse);
  EXPECT_EQ(items[1].position, 10u);
  EXPECT_EQ(items[1].type_index, 9);
  EXPECT_TRUE(items[1].reverse);
  EXPECT_EQ(items[2].options, kKeyOptArith);
  EXPECT_EQ(items[3].type_index, 15);
  ASSERT_EQ(items[4].kind, KeyItemKind::kCollating);
  ASSERT_EQ(items[4].collating.size(), 2u);
  // Each group of four hex digits is one pair of bytes: 4142 gives 0x41 and 0x42, and the comma
  // starts the second pair.
  EXPECT_EQ(items[4].collating[0], std::make_pair(uint8_t{0x41}, uint8_t{0x42}));
  EXPECT_EQ(items[4].collating[1], std::make_pair(uint8_t{0x61}, uint8_t{0x62}));
}

TEST(KeyItemGrammar, Refusals) {
  struct Case {
    const char* text;
    int message;
    int name1;
    int name2;
  };
  // name1 and name2 are the ids of the field names put into the message, with 0 for no second
  // name. The name tells how far the scan got: "5." has a position but no length, "5.2" lacks the
  // type, and "5asc" lacks the period, so position and length are named together. Type names are
  // matched in lower case only, and n and w exclude each other in either order.
  const Case cases[] = {
      {"0.4pdlab", kMsgSpecError, kStrKeyOption, 0},
      {"10.4zdlb", kMsgSpecError, kStrKeyOption, 0},
      {"0.4ascnw", kMsgSpecError, kStrKeyOption, 0},
      {"0.4ascwn", kMsgSpecError, kStrKeyOption, 0},
      {"0.4ascq", kMsgSpecError, kStrKeyOption, 0},
      {"5asc", kMsgSpecPairError, kStrKeyPosition, kStrKeyLength},
      {"5.", kMsgSpecError, kStrKeyLength, 0},
      {"5.0asc", kMsgSpecError, kStrKeyLength, 0},
      {"5.2", kMsgSpecError, kStrKeyFormat, 0},
      {"0.4ASC", kMsgSpecError, kStrKeyFormat, 0},
      {"abc", kMsgSpecError, kStrKey, 0},
      // A collating item needs its minus sign and groups of four digits.
      {"xABC,1.2asca", kMsgSpecError, kStrKey, 0},
      {"-xABC,1.2asca", kMsgSpecError, kStrKeyAlterableSequence, 0},
      {"-x41", kMsgSpecError, kStrKeyAlterableSequence, 0},
      {"-x41G2", kMsgSpecError, kStrKeyAlterableSequence, 0},
      // Collating items stand before the first key item or after the last.
      {"0.4asc -x4142 1.2asc", kMsgSpecError, kStrKey, 0},
  };
  for (const Case& c : cases) {
    std::vector<KeyItem> items;
    KeyItemError error;
    EXPECT_FALSE(scan_key_items(c.text, &items, &error)) << c.text;
    EXPECT_EQ(error.message, c.message) << c.text;
    EXPECT_EQ(error.name1, c.name1) << c.text;
    EXPECT_EQ(error.name2, c.name2) << c.text;
  }
}

}  // namespace

// The dialog's scanner and the run's key list read one grammar: for every
// text both accept or both refuse with the same message, and accepted
// texts give the same key entries.
namespace {

TEST(KeyItemGrammar, AgreesWithTheRunsKeyList) {
  // No expected results stand here, only agreement is tested; the tables above pin the results
  // themselves.
  const char* texts[] = {
      "", "0.4asca 10.2pdlr", "0.4asca12.2asca", "0.4ascn,3.2ascw", "-0.4asca", "1.2ascr3.4asc",
      "0.1col -x4142,6162", "-x4142 0.1col", "0.20ascbjw", "10.4zdlr", "0.4pdlab", "10.4zdlb", "0.4ascnw",
      "0.4ascwn", "5asc", "5.", "5.0asc", "5.2", "0.4ASC", "abc", "xABC,1.2asca", "-xABC,1.2asca", "-x41",
      "0.4asc -x4142 1.2asc", "0.4xyz", "0.4ascq", "12.7bitr 3.2fbl", "0.4asc-1.2asc",
  };
  for (const char* t : texts) {
    std::vector<KeyItem> items;
    KeyItemError error;
    const bool scanned = scan_key_items(t, &items, &error);

    ScriptedMessages m;
    uint8_t table[256] = {};
    std::vector<KeyEntry> keys;
    int count = count_key_items(m, t);
    // A negative count means the run's side has already refused and shown its message. The && then
    // keeps parse_key_items from running, which would turn the negative count into a huge size_t
    // and could add a second message.
    const bool listed = count >= 0 && parse_key_items(m, t, static_cast<size_t>(count), table, &keys);

    // This must be an ASSERT: the code below reads either the error or the keys, and only one of
    // them is meaningful for each outcome.
    ASSERT_EQ(scanned, listed) << t;
    if (!scanned) {
      ASSERT_EQ(m.shown.size(), 1u) << t;
      EXPECT_EQ(m.last().id, error.message) << t;
      std::vector<int> names;
      for (const MessageParam& p : m.last().params) names.push_back(p.id);
      std::vector<int> want = {error.name1};
      // A name2 of 0 means there is none, so it is left out to match the length of the run's
      // parameter list.
      if (error.name2) want.push_back(error.name2);
      EXPECT_EQ(names, want) << t;
      continue;
    }
    // Equal counts are required before the loop, since keys is indexed without a further check.
    ASSERT_EQ(keys.size(), key_item_count(items)) << t;
    size_t k = 0;
    for (const KeyItem& item : items) {
      // Collating items have no entry in keys, so k advances for key items only and stays in step
      // with them.
      if (item.kind != KeyItemKind::kKey) continue;
      const KeyEntry& e = keys[k++];
      EXPECT_EQ(e.position, item.position) << t;
      EXPECT_EQ(e.length, item.length) << t;
      // The two sides hold the type differently: the scanner gives an index into kKeyTypes, the
      // run the code found there.
      EXPECT_EQ(e.type, kKeyTypes[item.type_index].field_type_code) << t;
      EXPECT_EQ(e.order, item.reverse ? 0x20 : 0x10) << t;
      EXPECT_EQ(e.options, item.options) << t;
      EXPECT_EQ(e.options2, item.options2) << t;
    }
  }
}

}  // namespace
}  // namespace test_keys_grammar
