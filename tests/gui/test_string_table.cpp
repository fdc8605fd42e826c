// The string table: both languages hold the same ids, in order, with the
// same %s fields, and the settled entries read as decided.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "gui/text/message_ids.h"
#include "gui/text/string_table.h"

namespace test_string_table {
namespace {

// Steps two characters past each hit, so "%s'%s' cannot be registered." counts 2. The table test
// compares this count between the languages, so the same arguments can fill either text.
int count_fields(const char* s) {
  int n = 0;
  for (const char* p = std::strstr(s, "%s"); p; p = std::strstr(p + 2, "%s")) ++n;
  return n;
}

// Every '%' of a text starts "%s": no other field would be filled in.
bool only_s_fields(const char* s) {
  for (const char* p = std::strchr(s, '%'); p; p = std::strchr(p + 1, '%')) {
    // A '%' that ends the text fails too: p[1] is then the terminator, which is still readable.
    if (p[1] != 's') return false;
  }
  return true;
}

bool valid_utf8(const char* s) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(s);
  while (*p) {
    // n is the number of continuation bytes the lead byte calls for: 0xE6 >> 4 is 14, so two
    // follow. A continuation byte in lead place, such as 0x80, matches no case and gives -1.
    int n = *p < 0x80 ? 0 : (*p >> 5) == 6 ? 1 : (*p >> 4) == 14 ? 2 : (*p >> 3) == 30 ? 3 : -1;
    if (n < 0) return false;
    ++p;
    for (int i = 0; i < n; ++i, ++p) {
      // A text cut off inside a character stops here, since the terminator does not have the
      // 10xxxxxx form; the loop cannot run past the end.
      if ((*p & 0xC0) != 0x80) return false;
    }
  }
  return true;
}

TEST(StringTable, BothLanguagesHoldTheSameIdsInOrderWithTheSameFields) {
  // Must stop the test on a mismatch, because the loop indexes both tables by the English count.
  ASSERT_EQ(kStringsEnglishCount, kStringsJapaneseCount);
  for (size_t i = 0; i < kStringsEnglishCount; ++i) {
    const StringEntry& en = kStringsEnglish[i];
    const StringEntry& ja = kStringsJapanese[i];
    SCOPED_TRACE(en.id);
    EXPECT_EQ(en.id, ja.id);
    if (i > 0) {
      // Strictly less, so a duplicate id fails as well as a misplaced one. With the ids equal row
      // by row, this covers the Japanese order too.
      EXPECT_LT(kStringsEnglish[i - 1].id, en.id);
    }
    EXPECT_EQ(count_fields(en.text), count_fields(ja.text));
    EXPECT_TRUE(only_s_fields(en.text));
    EXPECT_TRUE(only_s_fields(ja.text));
    EXPECT_TRUE(valid_utf8(ja.text));
    EXPECT_GT(std::strlen(ja.text), 0u);
    // No stray tab or "&s" in any message.
    EXPECT_EQ(std::strchr(en.text, '\t'), nullptr);
    EXPECT_EQ(std::strstr(en.text, "&s"), nullptr);
  }
}

TEST(StringTable, LookupFindsTextsAndReportsGaps) {
  struct Case {
    int id;
    const char* english;  // nullptr: no entry
  };
  const Case cases[] = {
      {kMsgRegistryError, "There is an error in the Registry key."},
      {kMsgNotRegistered, "%s'%s' cannot be registered."},
      {kStrButton, "Button"},
      {kMsgIndexValueTo254, "Specify a value from 1 to limit(254) in %s of Index key."},
      {1247, "The specified output file drive cannot be found."},
      {1018, "File '%s' is specified as both the input file and output file.\nContinue processing?"},
      {kStrFileFilter, "All files (*.*)|*.*|WORD (*.DOC;*.TXT)|*.doc;*.txt|"},
      {1321, "Output file access was denied."},
      {302, nullptr},
      {9999, nullptr},
      {0, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    const char* en = string_text(c.id, GuiLanguage::kEnglish);
    const char* ja = string_text(c.id, GuiLanguage::kJapanese);
    if (!c.english) {
      EXPECT_EQ(en, nullptr);
      EXPECT_EQ(ja, nullptr);
    } else {
      ASSERT_NE(en, nullptr);
      EXPECT_STREQ(en, c.english);
      EXPECT_NE(ja, nullptr);
    }
  }
}

TEST(StringTable, FileErrorMessagesCoverResultCodes251To372) {
  for (int code = 251; code <= 372; ++code) {
    EXPECT_NE(string_text(code + kFileErrorMessageOffset, GuiLanguage::kEnglish), nullptr) << code;
  }
}

TEST(StringTable, LanguageFollowsTheUsersLocale) {
  const char* saved = std::getenv("LC_ALL");
  // The value is copied because setenv may invalidate what getenv returned; afterwards the pointer
  // only tells whether the variable was set.
  std::string keep = saved ? saved : "";
  setenv("LC_ALL", "ja_JP.UTF-8", 1);
  EXPECT_EQ(gui_language(), GuiLanguage::kJapanese);
  setenv("LC_ALL", "C", 1);
  // The second answer differs from the first within one process, so the language has to be worked
  // out from the current environment on each call.
  EXPECT_EQ(gui_language(), GuiLanguage::kEnglish);
  if (saved) {
    setenv("LC_ALL", keep.c_str(), 1);
  } else {
    // A variable that was unset is removed again, not left empty, so later tests see the
    // environment they started with.
    unsetenv("LC_ALL");
  }
}

}  // namespace
}  // namespace test_string_table
