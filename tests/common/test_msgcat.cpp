// Message catalogue: the entry form, line ends, identical printf fields in
// both languages, the quoted texts, and the choice of language.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "common/msgcat.h"
#include "dravonix/dvxcommon.h"
#include "support/testenv.h"

namespace test_msgcat {
namespace {

// The tests walk the English and Japanese tables number by number and compare them with each other
// and with the lookup function. A stored entry begins with a head such as "DRAVO:43:", and
// msg_catalogue_text returns the part after it. Callers pass the same arguments whatever the
// language, so both texts of a number must hold the same printf fields in the same order. The last
// test checks which table msg_catalogue_select puts into a context header for given locale
// variables.
const char* const* const kTables[] = {msg_catalogue_english, msg_catalogue_japanese};
// The order must match kTables, since one index serves both.
const char* const kTableNames[] = {"English", "Japanese"};

// These two numbers lie inside the table but have null entries, so loops must skip them before
// reading a text. It does not check the range.
bool has_text(int n) { return n != 97 && n != 174; }

// The printf conversions of a text, in order. Any '%' that does not start
// one of the conversions the suite uses shows up as "?".
std::vector<std::string> fields(const std::string& text) {
  // No conversion here is a prefix of another, so at most one matches at a position. "%d : %02d"
  // yields "%d" and "%02d". A text using a new conversion needs it added here.
  static const char* const kConversions[] = {"%s", "%d", "%u", "%02d"};
  std::vector<std::string> out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') continue;
    std::string found = "?";
    for (const char* c : kConversions) {
      if (text.compare(i, std::strlen(c), c) == 0) found = c;
    }
    out.push_back(found);
    // This moves to the last character of the conversion, and the loop's own increment then steps
    // past it.
    if (found != "?") i += found.size() - 1;
  }
  return out;
}

std::string printable(const char* const* table, int n) {
  const char* text = msg_catalogue_text(table, n);
  // Building a std::string from a null pointer is undefined, so a missing text becomes a visible
  // marker.
  return text != nullptr ? text : "<none>";
}

TEST(MsgCatalogue, EveryEntryHasTheHeadAndTheSameFieldsInBothLanguages) {
  for (int n = 0; n < MSG_CATALOGUE_SIZE; ++n) {
    SCOPED_TRACE(n);
    if (!has_text(n)) {
      EXPECT_EQ(msg_catalogue_english[n], nullptr);
      EXPECT_EQ(msg_catalogue_japanese[n], nullptr);
      EXPECT_EQ(msg_catalogue_text(msg_catalogue_english, n), nullptr);
      continue;
    }
    const std::string head = "DRAVO:" + std::to_string(n) + ":";
    for (int t = 0; t < 2; ++t) {
      ASSERT_NE(kTables[t][n], nullptr) << kTableNames[t];
      // rfind with position 0 can match only at the start, so this is a prefix test.
      EXPECT_EQ(std::string(kTables[t][n]).rfind(head, 0), 0u) << kTableNames[t];
      // Comparing pointers, not contents, shows that the lookup returns a place inside the stored
      // entry rather than a copy.
      EXPECT_EQ(msg_catalogue_text(kTables[t], n), kTables[t][n] + head.size());
    }
    std::vector<std::string> english = fields(msg_catalogue_english[n]);
    EXPECT_EQ(fields(msg_catalogue_japanese[n]), english);
    for (const std::string& f : english) EXPECT_NE(f, "?");
  }
}

TEST(MsgCatalogue, LineEnds) {
  for (int t = 0; t < 2; ++t) {
    for (int n = 0; n < MSG_CATALOGUE_SIZE; ++n) {
      if (!has_text(n)) continue;
      SCOPED_TRACE(std::string(kTableNames[t]) + " " + std::to_string(n));
      std::string text = kTables[t][n];
      std::string expected_end = "\r\n";
      // Only the English substitute text ends in a bare LF, and entry 53 adds an empty line in
      // both languages.
      if (n == 0 && t == 0) expected_end = "\n";
      if (n == 53) expected_end = "\r\n\r\n";
      // The extra character guarantees a non-empty body, because back() on an empty string is
      // undefined.
      ASSERT_GE(text.size(), expected_end.size() + 1);
      EXPECT_EQ(text.substr(text.size() - expected_end.size()), expected_end);
      // Exactly that line end: nothing of another one before it, no other breaks.
      std::string body = text.substr(0, text.size() - expected_end.size());
      // The suffix check alone would miss this: if English entry 0 ended in CR LF, its expected
      // "\n" would still match and only the leftover CR would show it.
      EXPECT_NE(body.back(), '\r');
      EXPECT_NE(body.back(), '\n');
      EXPECT_EQ(body.find_first_of("\r\n"), std::string::npos);
    }
  }
}

TEST(MsgCatalogue, QuotedTexts) {
  const struct {
    const char* const* table;
    int n;
    const char* text;
  } cases[] = {
      {msg_catalogue_english, 0, "Message(No.%d) not found!!\n"},
      {msg_catalogue_japanese, 0, "メッセージ(No.%d)の定義が見つかりません．\r\n"},
      {msg_catalogue_english, 23, "An necessary Dravonix working area cannot be secured.\r\n"},
      {msg_catalogue_english, 43, "Logical error occurred at Dravonix.(%s-%d)\r\n"},
      {msg_catalogue_japanese, 43, "Dravonixの処理で内部論理の矛盾を検出しました．(%s-%d) \r\n"},
      {msg_catalogue_english, 44, "Number of input records is %s.\r\n"},
      {msg_catalogue_english, 52, "Dravo Kernel  <<< %s >>>  DATE %s TIME %s \r\n"},
      {msg_catalogue_english, 53, "Dravo Kernel  <<< %s >>>  DATE %s TIME %s \r\n\r\n"},
      {msg_catalogue_english, 54, "ELAPSED TIME is %d : %02d.\r\n"},
      {msg_catalogue_english, 162, "%s Version %d.%d (Build %d: %s). \r\n"},
      {msg_catalogue_english, 173, "Attribute acquisition error of file(%s). (%s)\r\n"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(printable(c.table, c.n), c.text) << c.n;
  }
}

TEST(MsgCatalogue, EnglishIsAsciiAndJapaneseIsWellFormedUtf8) {
  for (int n = 0; n < MSG_CATALOGUE_SIZE; ++n) {
    if (!has_text(n)) continue;
    for (const char* p = msg_catalogue_english[n]; *p != '\0'; ++p) {
      // Plain char may be signed, and a byte of 0x80 or more would then be negative and pass the
      // comparison without the cast.
      ASSERT_LT(static_cast<unsigned char>(*p), 0x80) << n;
    }
    const auto* p = reinterpret_cast<const unsigned char*>(msg_catalogue_japanese[n]);
    while (*p != '\0') {
      // The lead byte tells how many bytes follow: 0xE3 masked with 0xF0 is 0xE0, so two. A
      // continuation byte in lead position gives -1 and fails.
      int extra = *p < 0x80 ? 0 : (*p & 0xE0) == 0xC0 ? 1 : (*p & 0xF0) == 0xE0 ? 2
                : (*p & 0xF8) == 0xF0 ? 3 : -1;
      ASSERT_GE(extra, 0) << n;
      ++p;
      // A sequence cut short meets the terminating zero, which is no continuation byte, so the
      // assertion stops the walk before it passes the end.
      for (int i = 0; i < extra; ++i, ++p) ASSERT_EQ(*p & 0xC0, 0x80) << n;
    }
  }
}

TEST(MsgCatalogue, LookupOutsideTheTable) {
  // The valid numbers run from 0 to MSG_CATALOGUE_SIZE - 1. Both neighbours of that range and a
  // null table give null.
  EXPECT_EQ(msg_catalogue_text(msg_catalogue_english, -1), nullptr);
  EXPECT_EQ(msg_catalogue_text(msg_catalogue_english, MSG_CATALOGUE_SIZE), nullptr);
  EXPECT_EQ(msg_catalogue_text(nullptr, 1), nullptr);
}

TEST(MsgCatalogue, LanguageChoice) {
  testenv::ScopedEnv all("LC_ALL", nullptr);
  // LC_MESSAGES stays unset for every row, so only LC_ALL and LANG decide, with LC_ALL looked at
  // first. The encoding after the dot does not matter: eucJP also selects Japanese.
  testenv::ScopedEnv messages("LC_MESSAGES", nullptr);
  const struct {
    const char* lc_all;
    const char* lang;
    bool japanese;
  } cases[] = {
      {nullptr, "ja_JP.UTF-8", true},
      {nullptr, "ja_JP.eucJP", true},
      {nullptr, "en_US.UTF-8", false},
      {nullptr, "ko_KR.UTF-8", false},
      {nullptr, "zh_TW.UTF-8", false},
      {nullptr, nullptr, false},
      {"en_US.UTF-8", "ja_JP.UTF-8", false},  // the first one set decides
      {"ja_JP.UTF-8", "en_US.UTF-8", true},
  };
  for (const auto& c : cases) {
    testenv::ScopedEnv a("LC_ALL", c.lc_all);
    testenv::ScopedEnv l("LANG", c.lang);
    // A fresh zeroed header per row means a catalogue pointer cannot be left over from the row
    // before.
    CommonContextHeader header{};
    msg_catalogue_select(&header);
    EXPECT_EQ(header.catalogue, c.japanese ? msg_catalogue_japanese : msg_catalogue_english)
        << (c.lc_all ? c.lc_all : "-") << " " << (c.lang ? c.lang : "-");
  }
  msg_catalogue_select(nullptr);  // harmless
}

}  // namespace
}  // namespace test_msgcat
