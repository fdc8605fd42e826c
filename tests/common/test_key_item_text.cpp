// The key list scanner under each of its rules: one table of texts read by
// rules that differ in one field from a plain base, so a row shows what
// that field changes; and the values of the items of one text.
#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

#include "common/key_item_text.h"
#include "dravonix/dvxfield.h"

namespace test_key_item_text {
namespace {

constexpr uint8_t kTypes[] = {FT_ASC, FT_ZDL, FT_COL};
constexpr uint8_t kOptionTypes[] = {FT_ASC};
// The base: option letters b, n and w behind asc; "a" makes a key
// ascending; one minus before an item; collating items with their minus
// and only before the first or after the last key item; all digits read.
KeyTextRules base() {
  return KeyTextRules{.types = kTypes,
                      .type_count = std::size(kTypes),
                      .option_types = kOptionTypes,
                      .option_type_count = std::size(kOptionTypes),
                      .option_letters = "bnw",
                      .a_keeps_order = false,
                      .arithmetic_excludes_wide = false,
                      .minus = KEYTEXT_MINUS_BEFORE_ITEM,
                      .digits = KEYTEXT_DIGITS_ALL,
                      .collating_needs_minus = true,
                      .collating_between_keys = false};
}

// The items as "text" per item joined by "|", or "!" and the fault.
std::string scan(const std::string& text, const KeyTextRules& rules, size_t limit = SIZE_MAX) {
  std::vector<KeyTextItem> items;
  const KeyTextScan s = scan_key_text(text, rules, limit, &items);
  if (s.fault != KEYTEXT_OK) return "!" + std::to_string(s.fault);
  std::string out;
  for (const KeyTextItem& i : items) out += (out.empty() ? "" : "|") + text.substr(i.begin, i.end - i.begin);
  return out;
}

const std::string kNotAKey = "!" + std::to_string(KEYTEXT_NOT_A_KEY);
const std::string kNoPoint = "!" + std::to_string(KEYTEXT_NO_POINT);
const std::string kBadLength = "!" + std::to_string(KEYTEXT_BAD_LENGTH);
const std::string kBadType = "!" + std::to_string(KEYTEXT_BAD_TYPE);
const std::string kBadOption = "!" + std::to_string(KEYTEXT_BAD_OPTION);
const std::string kBadCollating = "!" + std::to_string(KEYTEXT_BAD_COLLATING);

TEST(KeyItemText, EachRuleChangesWhatItSays) {
  KeyTextRules minus_after_key = base();
  minus_after_key.minus = KEYTEXT_MINUS_AFTER_KEY;
  KeyTextRules minus_separates = base();
  minus_separates.minus = KEYTEXT_MINUS_SEPARATES;
  minus_separates.collating_needs_minus = false;
  KeyTextRules ten_digits = base();
  ten_digits.digits = KEYTEXT_DIGITS_TEN;
  KeyTextRules bare_x = base();
  bare_x.collating_needs_minus = false;
  KeyTextRules anywhere = base();
  anywhere.collating_between_keys = true;
  KeyTextRules exclusive = base();
  exclusive.arithmetic_excludes_wide = true;
  const KeyTextRules plain = base();
  struct Row {
    const char* text;
    const KeyTextRules* rules;
    std::string want;   // items joined by "|", or "!" and a fault
  } rows[] = {
      // Separators and the minus sign.
      {"0.4asc,1.2zdl\t2.1asc", &plain, "0.4asc|1.2zdl|2.1asc"},
      {"-0.4asc -1.2zdl", &plain, "0.4asc|1.2zdl"},
      {"0.4asc --1.2zdl", &plain, kNotAKey},
      {"0.4asc --1.2zdl", &minus_after_key, "0.4asc|1.2zdl"},
      {"0.4asc -", &plain, kNotAKey},
      {"0.4asc -", &minus_after_key, "0.4asc"},
      {"--0.4asc", &minus_after_key, kNotAKey},   // runs of minus signs only behind a key item
      {"0.4asc--1.2zdl", &minus_separates, kBadOption},   // a minus among the letters is a letter
      {"--0.4asc -1.2zdl", &minus_separates, "0.4asc|1.2zdl"},
      {"0.4asc1.2zdl", &plain, "0.4asc|1.2zdl"},   // a digit ends the letters
      // Collating items.
      {"-x4142,6162 0.1col", &plain, "-x4142,6162|0.1col"},
      {"0.1col -x4142", &plain, "0.1col|-x4142"},
      {"x4142 0.1col", &plain, kNotAKey},
      {"x4142 0.1col", &bare_x, "x4142|0.1col"},
      {"0.1col -x4142 1.1asc", &plain, kNotAKey},
      {"0.1col -x4142 1.1asc", &anywhere, "0.1col|-x4142|1.1asc"},
      {"-x41", &plain, kBadCollating},
      {"-x41G2", &plain, kBadCollating},
      {"-x4142-", &plain, kBadCollating},
      // Digits: all of them, the first ten counting, at most 32 bits; or at
      // most ten, 31 bits.
      {"00000000001.1asc", &plain, "00000000001.1asc"},
      {"00000000001.1asc", &ten_digits, kNoPoint},
      {"4294967295.1asc", &plain, "4294967295.1asc"},
      {"4294967296.1asc", &plain, kNoPoint},
      {"2147483648.1asc", &ten_digits, kNoPoint},
      {"0.4294967296asc", &plain, kBadLength},   // not wrapped into a length of 0
      {"0.4294967297asc", &plain, kBadLength},   // nor of 1
      {"0.00000000001asc", &plain, kBadLength},  // its ten counted digits are 0
      {"0.0asc", &plain, kBadLength},
      {"5asc", &plain, kNoPoint},
      {"5.asc", &plain, kBadLength},
      // Types and letters.
      {"0.4ASC", &plain, kBadType},
      {"0.4pdl", &plain, kBadType},   // a type, but not the reader's
      {"0.4zdlb", &plain, kBadOption},
      {"0.4zdlra", &plain, "0.4zdlra"},
      {"0.4ascq", &plain, kBadOption},
      {"0.4ascd", &plain, kBadOption},   // an option letter, but not one the rules take
      {"0.4ascnw", &plain, "0.4ascnw"},
      {"0.4ascnw", &exclusive, kBadOption},
      {"0.4ascwn", &exclusive, kBadOption},
  };
  for (const Row& r : rows) EXPECT_EQ(scan(r.text, *r.rules), r.want) << r.text;
}

TEST(KeyItemText, ValuesOfTheItems) {
  KeyTextRules keeping_a = base();
  keeping_a.a_keeps_order = true;
  std::vector<KeyTextItem> items;
  ASSERT_EQ(scan_key_text("-x41aA 12.34ascbw 7.1zdlra 9.9col", base(), SIZE_MAX, &items).fault, KEYTEXT_OK);
  ASSERT_EQ(items.size(), 4u);
  EXPECT_TRUE(items[0].collating);
  ASSERT_EQ(items[0].weights.size(), 1u);
  EXPECT_EQ(items[0].weights[0], std::make_pair(uint8_t{0x41}, uint8_t{0xAA}));
  EXPECT_EQ(items[1].position, 12u);
  EXPECT_EQ(items[1].length, 34u);
  EXPECT_EQ(items[1].type, FT_ASC);
  EXPECT_EQ(items[1].type_index, 0);
  EXPECT_EQ(items[1].order, ORDER_ASCENDING);
  EXPECT_EQ(items[1].options, KEYATTR_SKIP_BLANKS);
  EXPECT_EQ(items[1].options2, CHARFORM_CHARS);
  EXPECT_EQ(items[2].type_index, 1);
  EXPECT_EQ(items[2].order, ORDER_ASCENDING);   // the last of r and a wins
  EXPECT_EQ(items[3].type, FT_COL);

  // Where "a" keeps the order, "ra" stays descending.
  ASSERT_EQ(scan_key_text("7.1zdlra", keeping_a, SIZE_MAX, &items).fault, KEYTEXT_OK);
  EXPECT_EQ(items[0].order, ORDER_DESCENDING);
}

TEST(KeyItemText, TheKeyLimitEndsTheScanAtTheNextItemThatIsNoCollatingItem) {
  std::vector<KeyTextItem> items;
  // What follows the counted keys is not read: "12" would be refused.
  EXPECT_EQ(scan_key_text("0.8asc -x4142 12", base(), 1, &items).fault, KEYTEXT_OK);
  ASSERT_EQ(items.size(), 2u);
  EXPECT_TRUE(items[1].collating);
  // A collating item behind the counted keys is still read, and checked.
  EXPECT_EQ(scan_key_text("0.8asc -x41", base(), 1, &items).fault, KEYTEXT_BAD_COLLATING);
  EXPECT_EQ(scan_key_text("0.8asc", base(), 0, &items).fault, KEYTEXT_OK);
  EXPECT_TRUE(items.empty());
}

}  // namespace
}  // namespace test_key_item_text
