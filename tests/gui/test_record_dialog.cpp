// The record definition dialog: the field-separator literal checks (with
// the chosen record separator), what OK stores and shows in the status
// bar, and the literal history of the history file.
#include <gtest/gtest.h>

#include <memory>

#include "gui/edits/separator_literal.h"
#include "gui/profile/options.h"
#include "gui/profile/profile.h"
#include "gui/record/record_dialog.h"
#include "gui/text/message_ids.h"
#include "support/gui_fakes.h"
#include "support/testenv.h"

namespace test_record_dialog {
namespace {

TEST(SeparatorLiteral, ChecksInOrder) {
  // Sixteen backslashes make eight escaped ones, and eight escaped quotes follow, so 32 typed
  // characters stand for 16 separator bytes, the longest allowed. The outer quotes bring the text
  // to 34 characters.
  const std::string sixteen_escaped = "'" + std::string(8, '\\') + std::string(8, '\\') + "\\'\\'\\'\\'\\'\\'\\'\\'" + "'";
  struct Case {
    std::string text;
    int record_separator;
    int message;
  };
  // The record separator index is 0 for CR LF, 1 for CR and 2 for LF. The row with seventeen
  // characters and a trailing x shows the order: length is reported before text after the quote.
  // The quoted single backslash has no end because its second quote is escaped. Thirty-four
  // hexadecimal digits are 17 bytes, one too many, and x410d0a is refused because the record end
  // is looked for beyond the first pair too.
  const Case cases[] = {
      {"'a\\'b'", 0, 0},
      {"'\\\\'", 0, 0},
      {sixteen_escaped, 0, 0},
      {"'0123456789abcdef'", 0, 0},
      {"'0123456789abcdefg'", 0, kMsgSeparatorLength},
      {"'0123456789abcdefg'x", 0, kMsgSeparatorLength},
      {"'ab", 0, kMsgMissingQuote},
      {"''", 0, kMsgNoSeparator},
      {"'ab'c", 0, kMsgAfterQuote},
      // A lone backslash would cut the separator short in the run.
      {"'a\\nb'", 0, kMsgAfterQuote},
      {"'\\'", 0, kMsgMissingQuote},
      {"'\r'", 1, 0},
      {"x", 0, kMsgNoSeparator},
      {"x0", 0, kMsgHexPairs},
      {"x'2c'", 0, kMsgHexDigits},
      {"x2G", 0, kMsgHexDigits},
      {"X2C", 0, 0},
      {"x" + std::string(32, 'a'), 0, 0},
      {"x" + std::string(34, 'a'), 0, kMsgSeparatorLength},
      {"x0d0a", 0, kMsgSeparatorHasRecordEnd},
      {"x410d0a", 0, kMsgSeparatorHasRecordEnd},
      {"x0D0A", 0, kMsgSeparatorHasRecordEnd},
      {"x0d", 0, 0},
      {"x0d", 1, kMsgSeparatorHasRecordEnd},
      {"x0a", 1, 0},
      {"x0a", 2, kMsgSeparatorHasRecordEnd},
      {"x0d", kNoRecordSeparatorTest, 0},
      // Pairs are taken from the first digit on: "d0" "a4" holds no CR LF.
      {"xd0a4", 0, 0},
      {"ab", 0, kMsgSeparatorForm},
      {",", 0, kMsgSeparatorForm},
  };
  EXPECT_EQ(sixteen_escaped.size(), 34u);
  for (const Case& c : cases) {
    EXPECT_EQ(check_field_separator(c.text, c.record_separator), c.message) << c.text << " " << c.record_separator;
  }
}

// dir stands before history because the initializer of history calls it. One environment serves
// several ok() calls, so the history file, area, view and panes carry over from one to the next.
struct RecordEnv {
  testenv::TempDir dir;
  std::string history = dir.file("h.ini");
  FakeView view;
  ScriptedMessages messages;
  FakeHelp help;
  StatusPanes panes;
  std::unique_ptr<GuiWorkArea> area = std::make_unique<GuiWorkArea>();

  // A new presenter is built per call, like reopening the dialog. The input is set after on_init,
  // which fills the controls from the stored definition and would overwrite it.
  void ok(const std::string& literal, int record_separator = 0, bool floating = true, bool bar = true) {
    RecordPresenter p(view, messages, help, *area, panes, bar, history);
    p.on_init();
    view.set_text(kIdRecSeparator, literal);
    view.select(kIdRecRecordSeparator, {record_separator});
    view.set_checked(kIdRecFixed, !floating);
    view.set_checked(kIdRecFloating, floating);
    p.on_ok();
  }
  // The default "-" tells a missing key from one that is stored empty.
  std::string key(int n) {
    return profile_get(history, "Option", ("FieldSeparator" + std::to_string(n)).c_str(), "-");
  }
};

TEST(RecordDialog, OpensWithTheDefinitionAndTheHistory) {
  RecordEnv env;
  // In the file a quoted literal has a c in front, which the list leaves out: c'ab' is offered as
  // 'ab'. The list is filled up to five rows with empty ones.
  testenv::write_file(env.history, "[Option]\nFieldSeparator1=c'ab'\nFieldSeparator2=x2c\n");
  env.area->record_definition = RecordDefinition{kFieldFormFloating, "x09", 2};
  RecordPresenter p(env.view, env.messages, env.help, *env.area, env.panes, true, env.history);
  p.on_init();
  EXPECT_EQ(env.view.list_items(kIdRecSeparator), (std::vector<std::string>{"'ab'", "x2c", "", "", ""}));
  EXPECT_EQ(env.view.list_items(kIdRecRecordSeparator),
            (std::vector<std::string>{"CRLF(0x0d,0x0a)", "CR(0x0d)", "LF(0x0a)"}));
  EXPECT_TRUE(env.view.checked(kIdRecFloating));
  EXPECT_FALSE(env.view.checked(kIdRecFixed));
  EXPECT_EQ(env.view.text(kIdRecSeparator), "x09");
  EXPECT_EQ(env.view.selected(kIdRecRecordSeparator), std::vector<int>{2});
}

TEST(RecordDialog, OkStoresTheDefinitionAndShowsTheFieldForm) {
  RecordEnv env;
  env.ok("','", 2, true);
  ASSERT_TRUE(env.messages.shown.empty());
  EXPECT_EQ(env.area->record_definition->field_form, kFieldFormFloating);
  EXPECT_EQ(env.area->record_definition->separator_literal, "','");
  EXPECT_EQ(env.area->record_definition->record_separator_index, 2);
  EXPECT_EQ(env.panes.painted_text(kMainStatusBar, 0), "Floating Field");
  EXPECT_EQ(env.key(1), "c','");
  EXPECT_EQ(env.view.close_calls, std::vector<int>{1});

  // An empty literal clears the separator, keeps the history, and the pane
  // stays as it is while the status bar is hidden.
  env.ok("", 0, false, false);
  EXPECT_EQ(env.area->record_definition->separator_literal, "");
  EXPECT_EQ(env.area->record_definition->field_form, kFieldFormFixed);
  EXPECT_EQ(env.panes.painted_text(kMainStatusBar, 0), "Floating Field");
  EXPECT_EQ(env.key(1), "c','");
  // An unused history slot is written as an empty key, so key 2 gives an empty text and not the
  // default.
  EXPECT_EQ(env.key(2), "");
}

TEST(RecordDialog, RefusalKeepsTheDefinition) {
  RecordEnv env;
  env.area->record_definition = RecordDefinition{kFieldFormFixed, "x09", 0};
  env.ok("x410d0a", 0, true);
  EXPECT_EQ(env.messages.ids(), std::vector<int>{kMsgSeparatorHasRecordEnd});
  EXPECT_EQ(env.view.last_focus(), kIdRecSeparator);
  EXPECT_TRUE(env.view.close_calls.empty());
  EXPECT_EQ(env.area->record_definition->separator_literal, "x09");
  EXPECT_EQ(env.area->record_definition->field_form, kFieldFormFixed);
  // A refused literal must not enter the history; the default shows that key 1 was not written.
  EXPECT_EQ(env.key(1), "-");
}

TEST(RecordDialog, SixLiteralsKeepTheFiveNewestAndARepeatMovesUp) {
  RecordEnv env;
  // Newest first, this leaves 'f', x03, x02, x01 and 'b'; 'a' falls out as the sixth.
  for (const char* lit : {"'a'", "'b'", "x01", "x02", "x03", "'f'"}) env.ok(lit);
  EXPECT_EQ(env.key(1), "c'f'");
  EXPECT_EQ(env.key(2), "x03");
  EXPECT_EQ(env.key(5), "c'b'");
  EXPECT_EQ(env.key(6), "-");
  // X02 matches the stored x02 without regard to case. It leaves slot 3, enters slot 1 in the new
  // spelling and pushes 'f' and x03 down by one, while slots 4 and 5 stay.
  env.ok("X02");
  EXPECT_EQ(env.key(1), "X02");
  EXPECT_EQ(env.key(2), "c'f'");
  EXPECT_EQ(env.key(3), "x03");
  EXPECT_EQ(env.key(4), "x01");
  EXPECT_EQ(env.key(5), "c'b'");
}

TEST(RecordDialog, StoredLiteralsAreCheckedOnLoad) {
  struct Case {
    const char* value;
    bool ok;
  };
  // Values have the form used in the history, with c before a quoted literal. The hexadecimal row
  // runs from 01 to 11, which is 17 bytes and one over the limit, while sixteen characters just
  // pass.
  const Case cases[] = {
      {"c'a\\nb'", false},   // lone backslash
      {"c'0123456789abcdefg'", false},
      {"x" "0102030405060708090a0b0c0d0e0f1011", false},
      {"c'0123456789abcdef'", true},
      {"x0d0a", true},  // the record separator is the run's to refuse
  };
  for (const Case& c : cases) {
    testenv::TempDir dir;
    testenv::write_file(dir.file("s.ini"), std::string("[Dravomat]\nFieldSeparator=") + c.value + "\n");
    auto area = std::make_unique<GuiWorkArea>();
    FakeView menu;
    StatusPanes panes;
    ScriptedMessages messages;
    EXPECT_EQ(load_options(dir.file("s.ini"), *area, menu, panes, true, messages), c.ok) << c.value;
    EXPECT_EQ(messages.ids(), c.ok ? std::vector<int>{} : std::vector<int>{kMsgFileContents}) << c.value;
  }
}

}  // namespace
}  // namespace test_record_dialog
