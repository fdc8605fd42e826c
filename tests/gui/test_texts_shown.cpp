// Texts the windows show for names kept in English (the format lists and
// the status panes), and the help page that cannot be shown.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "gui/edits/value_codes.h"
#include "gui/ids/shown_names.h"
#include "gui/ids/status_panes.h"
#include "gui/services/help.h"
#include "gui/text/message_ids.h"
#include "gui/workarea/name_tables.h"
#include "support/gui_fakes.h"

namespace test_texts_shown {
namespace {

// Every name a format list or a status pane shows has its own Japanese
// text (FIFO stays as it is); English shows the names themselves.
TEST(ShownNames, EveryListAndPaneNameIsTranslatedAndDistinct) {
  std::vector<const char*> names;
  for (const FileFormatEntry& e : kInputFormats) names.push_back(e.name);
  for (const FileFormatEntry& e : kOutputFormats) names.push_back(e.name);
  for (int pane = 0; pane < kMainPaneCount; ++pane) {
    for (const char* t : pane_texts(kMainStatusBar, pane)) names.push_back(t);
  }
  for (int pane = 0; pane < kParamPaneCount; ++pane) {
    for (const char* t : pane_texts(kParamStatusBar, pane)) names.push_back(t);
  }
  std::set<std::string> japanese;
  for (const char* name : names) {
    EXPECT_STREQ(shown_name(name, GuiLanguage::kEnglish), name);
    const std::string ja = shown_name(name, GuiLanguage::kJapanese);
    if (std::string(name) != "FIFO") {
      EXPECT_NE(ja, name) << name;
    }
    japanese.insert(std::string(name) + "=" + ja);
  }
  // Text and Binary(Fix) are in both lists: one text each.
  std::set<std::string> texts;
  for (const std::string& pair : japanese) texts.insert(pair.substr(pair.find('=') + 1));
  EXPECT_EQ(texts.size(), japanese.size());
  EXPECT_STREQ(shown_name("not a name", GuiLanguage::kJapanese), "not a name");
}

// The Code list beside a self-defined value: its rows are the value codes
// (character string, hexadecimal, decimal but for text input), in the
// window's language.
TEST(ShownNames, TheCodeListOfAValueIsTranslated) {
  const std::vector<std::string> english{"Character-string", "Hexadecimal Number", "Decimal Number"};
  const std::vector<std::string> japanese{"文字列", "16進数", "10進数"};
  EXPECT_EQ(value_code_texts(false, GuiLanguage::kEnglish), english);
  EXPECT_EQ(value_code_texts(false, GuiLanguage::kJapanese), japanese);
  EXPECT_EQ(value_code_texts(true, GuiLanguage::kJapanese), std::vector<std::string>(japanese.begin(), japanese.end() - 1));
}

// A help page is handed to the browser only when it is there; a missing
// page, or one no browser opens, gives one warning naming it.
TEST(HelpPages, AMissingOrUnopenedPageIsNamedInOneWarning) {
  struct Case {
    const char* what;
    std::string page;
    bool exists;
    bool opens;
    bool shown;
    std::string named;  // "" when no warning
  } cases[] = {
      {"opened", "/p/share/dravonix/help/1000.html", true, true, true, ""},
      {"missing", "/p/share/dravonix/help/1000.html", false, true, false, "/p/share/dravonix/help/1000.html"},
      {"no browser", "/p/share/dravonix/help/1000.html", true, false, false, "/p/share/dravonix/help/1000.html"},
      {"no page path", "", true, true, false, "1000.html"},
  };
  for (const Case& c : cases) {
    ScriptedMessages messages;
    int opened = 0;
    bool shown = show_help_page(
        c.page, 1000, [&c](const std::string&) { return c.exists; },
        [&](const std::string&) {
          ++opened;
          return c.opens;
        },
        messages);
    EXPECT_EQ(shown, c.shown) << c.what;
    if (c.named.empty()) {
      EXPECT_TRUE(messages.shown.empty()) << c.what;
    } else {
      ASSERT_EQ(messages.ids(), std::vector<int>{kMsgHelpNotShown}) << c.what;
      EXPECT_EQ(messages.last().severity, kSevWarning);
      EXPECT_EQ(messages.last().text, "The help page '" + c.named + "' cannot be shown.") << c.what;
    }
    EXPECT_EQ(opened, c.exists && !c.page.empty() ? 1 : 0) << c.what;
  }
}

}  // namespace
}  // namespace test_texts_shown
