// The options of section Dravomat: each key's default and its words, the
// field-separator literal, the status panes and menu checks they set, and
// the order and words they are written with.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "gui/ids/main_menu.h"
#include "gui/profile/options.h"
#include "gui/text/message_ids.h"
#include "support/gui_fakes.h"
#include "support/testenv.h"

namespace test_profile_options {
namespace {

// Feeds option lines to load_options, checks the blocks of the work area, the menu checks, the
// status panes and the messages, and then checks what save_options writes. Each OptionsEnv starts
// with a new work area and new fakes, and its load() writes the lines under a [Dravomat] heading
// before reading them. Tests about refused values put known contents into the blocks before
// load(), so that a block left alone can be told from one set to its default. Loading fills the
// blocks and, if the status bar is shown, paints the panes; show_option_panes paints them later
// from the blocks.
struct OptionsEnv {
  testenv::TempDir dir;
  std::unique_ptr<GuiWorkArea> area = std::make_unique<GuiWorkArea>();
  FakeView menu;
  StatusPanes panes;
  ScriptedMessages messages;

  // Returns what load_options returns, false when a value was refused. The lines come as a
  // std::string so that a NUL byte inside them is not taken for the end.
  bool load(const std::string& dravomat_lines, bool status_bar = true) {
    testenv::write_file(dir.file("o.ini"), "[Dravomat]\n" + dravomat_lines);
    return load_options(dir.file("o.ini"), *area, menu, panes, status_bar, messages);
  }
};

TEST(Options, DefaultsOfAnEmptySection) {
  OptionsEnv env;
  ASSERT_TRUE(env.load(""));
  EXPECT_TRUE(env.menu.checked(kCmdSaveStatus));
  EXPECT_FALSE(env.menu.checked(kCmdIconic));
  EXPECT_TRUE(env.menu.checked(kCmdNonInitialize));
  // An empty section still has to create the three blocks: the accesses below are undefined on an
  // empty optional.
  const GuiWorkArea& a = *env.area;
  EXPECT_EQ(a.environment_block->memory_kb, 0);
  EXPECT_EQ(a.environment_block->temp_directory, "");
  EXPECT_EQ(a.record_definition->field_form, kFieldFormFixed);
  EXPECT_EQ(a.record_definition->separator_literal, "");
  EXPECT_EQ(a.record_definition->record_separator_index, 0);
  const KeyOptionBlock& k = *a.key_option_block;
  EXPECT_EQ(k.equal_key, 0);
  EXPECT_EQ(k.order, 0);
  EXPECT_FALSE(k.any_key_option());
  // The first two panes name the default in words, while the panes for EqualKey and the key
  // options stay blank until something is set.
  EXPECT_EQ(env.panes.painted_text(kMainStatusBar, 0), "Fixed Field");
  EXPECT_EQ(env.panes.painted_text(kMainStatusBar, 1), "Asn");
  EXPECT_EQ(env.panes.painted_text(kMainStatusBar, 2), "");
  EXPECT_EQ(env.panes.painted_text(kMainStatusBar, 3), "");
  EXPECT_TRUE(env.messages.shown.empty());
}

TEST(Options, KeyWordsAndTheirValues) {
  struct Case {
    const char* line;
    std::function<int(const GuiWorkArea&)> get;
    int expected;
    int pane;             // status pane it sets, -1 none
    const char* pane_text;
  };
  // Each of these picks one number out of a block, so that a single table can cover keys kept in
  // different blocks.
  auto mem = [](const GuiWorkArea& a) { return a.environment_block->memory_kb; };
  auto form = [](const GuiWorkArea& a) { return a.record_definition->field_form; };
  auto recsep = [](const GuiWorkArea& a) { return a.record_definition->record_separator_index; };
  auto equal = [](const GuiWorkArea& a) { return a.key_option_block->equal_key; };
  auto order = [](const GuiWorkArea& a) { return a.key_option_block->order; };
  auto lower = [](const GuiWorkArea& a) { return a.key_option_block->lower_as_upper; };
  auto wide = [](const GuiWorkArea& a) { return a.key_option_block->avail_wide_char; };
  // Words match whole and in any case, and an unknown word gives 0: "lf" is 2, but "CRCR" is not
  // taken as CR and "True" is not Yes. A memory size is read from its leading digits, so "64KB" is
  // 64 and "lots" is 0.
  const Case cases[] = {
      {"MemorySize=2048\n", mem, 2048, -1, nullptr},
      {"MemorySize=64KB\n", mem, 64, -1, nullptr},
      {"MemorySize=lots\n", mem, 0, -1, nullptr},
      {"MemorySize=2147483647\n", mem, 2147483647, -1, nullptr},
      {"MemorySize=-0\n", mem, 0, -1, nullptr},
      {"FieldPosition=Field\n", form, kFieldFormFloating, 0, "Floating Field"},
      {"FieldPosition=byte\n", form, kFieldFormFixed, 0, "Fixed Field"},
      {"FieldPosition=Bytes\n", form, 0, 0, "Fixed Field"},
      {"RecordSeparator=CR\n", recsep, 1, -1, nullptr},
      {"RecordSeparator=lf\n", recsep, 2, -1, nullptr},
      {"RecordSeparator=CRCR\n", recsep, 0, -1, nullptr},
      {"EqualKey=FIFO\n", equal, 1, 2, "FIFO"},
      {"Equalkey=suppress\n", equal, 2, 2, "Suppress"},
      {"EqualKey=Both\n", equal, 0, 2, ""},
      {"Order=Reverse\n", order, 1, 1, "Rev"},
      {"Order=Down\n", order, 0, 1, "Asn"},
      {"LowerAsUpper=yes\n", lower, 1, 3, "Key Option"},
      {"LowerAsUpper=True\n", lower, 0, 3, ""},
      {"AvailWideChar=Yes\n", wide, 1, 3, "Key Option"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    // A new environment for each row keeps pane texts and blocks of one row out of the next.
    OptionsEnv env;
    // Panes start from their initial texts; shown panes 2 and 3 say what
    // was set.
    ASSERT_TRUE(env.load(c.line));
    EXPECT_EQ(c.get(*env.area), c.expected);
    // Rows with pane -1 carry a null pane_text, which must not reach the comparison.
    if (c.pane >= 0) {
      EXPECT_EQ(env.panes.painted_text(kMainStatusBar, c.pane), c.pane_text);
    }
  }
}

// A memory size the command's reader of storage files refuses (a negative
// number, one above 2147483647) is refused here too, with 537, instead of
// being cut to another size; the EnvironmentBlock keeps what it held and
// nothing after it is read. So is a file in which some value holds a NUL
// byte, before anything is set.
TEST(Options, ValuesTheCommandRefusesAreRefused) {
  // The rows with a NUL give their length, as the literal would otherwise end at that byte: 14 for
  // the first line, 13 for "Order=Reverse", the NUL and the newline make 29. Among the numbers,
  // 2147483648 is the first one past the limit, and " -1KB" shows that neither the blank nor the
  // suffix hides the sign.
  for (const std::string& lines :
       {std::string("MemorySize=-5\n"), std::string("MemorySize=99999999999\n"),
        std::string("MemorySize=2147483648\n"), std::string("MemorySize=18446744073709551615\n"),
        std::string("MemorySize= -1KB\n"), std::string("SaveAtEnd=No\nMemorySize=12\nKeys=0.10\0asc\n", 41),
        std::string("MemorySize=12\nOrder=Reverse\0\n", 29)}) {
    SCOPED_TRACE(lines);
    OptionsEnv env;
    // 512 and "/kept" differ from the defaults 0 and "", so a block that was reset would show.
    env.area->environment_block = EnvironmentBlock{512, "/kept"};
    // Checked beforehand, so that taking SaveAtEnd=No would be visible as a cleared check.
    env.menu.set_checked(kCmdSaveStatus, true);
    EXPECT_FALSE(env.load(lines + "FieldPosition=Field\n"));
    EXPECT_EQ(env.messages.ids(), std::vector<int>{kMsgFileContents});
    EXPECT_EQ(env.area->environment_block->memory_kb, 512);
    EXPECT_EQ(env.area->environment_block->temp_directory, "/kept");
    // The FieldPosition line added to each row is valid; the missing block shows that loading
    // stopped before the record definition.
    EXPECT_FALSE(env.area->record_definition.has_value());
    if (lines.find('\0') != std::string::npos) {
      EXPECT_TRUE(env.menu.checked(kCmdSaveStatus));  // SaveAtEnd=No was not taken
    }
  }
}

TEST(Options, PanesStayWhileTheStatusBarIsHidden) {
  OptionsEnv env;
  // With false the blocks are filled but nothing is painted. Each line differs from its default,
  // so a pane painted by mistake would show.
  ASSERT_TRUE(env.load("FieldPosition=Field\nOrder=Reverse\nEqualKey=FIFO\n", false));
  EXPECT_EQ(env.panes.painted_text(kMainStatusBar, 0), "Fixed Field");
  EXPECT_EQ(env.panes.painted_text(kMainStatusBar, 1), "Asn");
  EXPECT_EQ(env.panes.painted_text(kMainStatusBar, 2), "");
  // Showing the bar again takes the panes from the blocks.
  show_option_panes(*env.area, env.panes);
  EXPECT_EQ(env.panes.painted_text(kMainStatusBar, 0), "Floating Field");
  EXPECT_EQ(env.panes.painted_text(kMainStatusBar, 1), "Rev");
  EXPECT_EQ(env.panes.painted_text(kMainStatusBar, 2), "FIFO");
}

TEST(Options, OnlyWideCharacterOptionShowsKeyOptionAfterTheBarReturns) {
  OptionsEnv env;
  // No load runs here, so the blocks are built by hand, with avail_wide_char as the one key option
  // set. Pane 3 has to take that option into account by itself.
  env.area->key_option_block = KeyOptionBlock{};
  env.area->key_option_block->avail_wide_char = 1;
  env.area->record_definition = RecordDefinition{kFieldFormFixed, "", 0};
  show_option_panes(*env.area, env.panes);
  EXPECT_EQ(env.panes.painted_text(kMainStatusBar, 3), "Key Option");
}

TEST(Options, FieldSeparatorLiterals) {
  struct Case {
    const char* value;
    bool ok;
    const char* literal;
  };
  // A literal is either quoted characters or x with pairs of hexadecimal digits. A c or C in front
  // is accepted and dropped from the result: C',' gives ','. An odd digit count, an x without
  // digits and text after the closing quote are refused. In '\' the backslash escapes the quote,
  // so the literal has no end. At the limit, the row ending in 17 has 17 bytes and is refused, the
  // one ending in 16 is accepted.
  const Case cases[] = {
      {"c'\\''", true, "'\\''"},     {"'ab'", true, "'ab'"},        {"C','", true, "','"},
      {"x0D0A", true, "x0D0A"},      {"X09", true, "X09"},          {"cx2C", true, "x2C"},
      {"''", false, ""},             {"x0D0", false, ""},          {"'ab'c", false, ""},
      {"'ab", false, ""},            {"x", false, ""},             {"xZZ", false, ""},
      {"ab", false, ""},             {"'\\\\'", true, "'\\\\'"},   {"'\\'", false, ""},
      {"c", false, ""},
      // The dialog's limits hold on load too: 16 bytes (32 digits) and 16
      // characters, escapes counting one; more is refused, not cut.
      {"x0102030405060708091011121314151617", false, ""},
      {"x01020304050607080910111213141516", true, "x01020304050607080910111213141516"},
      {"'0123456789012345678901234567890123'", false, ""},
      {"c'0123456789abcdef'", true, "'0123456789abcdef'"},
      {"c'0123456789abcdefg'", false, ""},
      {"c'\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\'", true, "'\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\'"},
      // A lone backslash would cut the separator short in the run.
      {"c'a\\nb'", false, ""},
      {"c'a\\tb'", false, ""},
  };
  for (const Case& c : cases) {
    std::string lit;
    EXPECT_EQ(check_separator_literal(c.value, &lit), c.ok) << c.value;
    // The output is compared for accepted literals alone; the "" in refused rows is not checked.
    if (c.ok) {
      EXPECT_EQ(lit, c.literal) << c.value;
    }
  }
}

TEST(Options, MalformedSeparatorStopsAfterTheEnvironment) {
  OptionsEnv env;
  // Order is set to 1 because a completed load of "Order=Ascend" would give 0; finding 1
  // afterwards proves the key options were not reached.
  env.area->key_option_block = KeyOptionBlock{};
  env.area->key_option_block->order = 1;
  // The memory size is taken before the separator is refused, so 128 stays. Unlike after a refused
  // memory size, the record definition exists by then, but still with field form 0 and no
  // separator, although FieldPosition=Field is valid.
  EXPECT_FALSE(env.load("MemorySize=128\nFieldSeparator=x0D0\nFieldPosition=Field\nOrder=Ascend\n"));
  EXPECT_EQ(env.messages.ids(), std::vector<int>{kMsgFileContents});
  EXPECT_EQ(env.area->environment_block->memory_kb, 128);
  EXPECT_EQ(env.area->record_definition->field_form, 0);
  EXPECT_EQ(env.area->record_definition->separator_literal, "");
  EXPECT_EQ(env.area->key_option_block->order, 1);
}

TEST(Options, SaveWritesEveryBlockInOrder) {
  testenv::TempDir dir;
  auto area = std::make_unique<GuiWorkArea>();
  area->environment_block = EnvironmentBlock{4096, "/var/tmp"};
  // Index 2 is written as LF, and the separator gets back the c in front that loading drops: '\''
  // becomes c'\''.
  area->record_definition = RecordDefinition{kFieldFormFloating, "'\\''", 2};
  area->key_option_block = KeyOptionBlock{2, 1, 1, 0, 1, 0, 1, 1};
  ProfileWriter w(dir.file("o.ini"));
  save_options(w, *area);
  // Comparing the whole trace checks the order of the keys as well as their words. A key added to
  // save_options needs its place in this list.
  EXPECT_EQ(w.trace(), (std::vector<std::string>{
                           "Dravomat/MemorySize=4096", "Dravomat/DRAVO_TMPDIR=/var/tmp",
                           "Dravomat/FieldPosition=Field", "Dravomat/FieldSeparator=c'\\''",
                           "Dravomat/RecordSeparator=LF", "Dravomat/EqualKey=Suppress", "Dravomat/Order=Reverse",
                           "Dravomat/LowerAsUpper=Yes", "Dravomat/DictionaryOrder=No",
                           "Dravomat/IgnoreFirstBlank=Yes", "Dravomat/IgnoreCtrlCode=No",
                           "Dravomat/CompareAsArith=Yes", "Dravomat/AvailWideChar=No"}));
  ASSERT_TRUE(w.commit());

  // What was written reads back (EqualKey through the name "Equalkey").
  FakeView menu;
  StatusPanes panes;
  ScriptedMessages messages;
  auto back = std::make_unique<GuiWorkArea>();
  // Loads into a new work area, so the values below can come from the file alone.
  ASSERT_TRUE(load_options(dir.file("o.ini"), *back, menu, panes, true, messages));
  EXPECT_EQ(back->environment_block->memory_kb, 4096);
  EXPECT_EQ(back->environment_block->temp_directory, "/var/tmp");
  EXPECT_EQ(back->record_definition->separator_literal, "'\\''");
  EXPECT_EQ(back->record_definition->record_separator_index, 2);
  EXPECT_EQ(back->key_option_block->equal_key, 2);
  EXPECT_EQ(back->key_option_block->compare_as_arith, 1);
  EXPECT_EQ(back->key_option_block->avail_wide_char, 0);

  // Blocks that do not exist are not written.
  ProfileWriter none(dir.file("n.ini"));
  // A default work area has no blocks, so even the default words must not appear in the trace.
  save_options(none, GuiWorkArea{});
  EXPECT_TRUE(none.trace().empty());
}

}  // namespace
}  // namespace test_profile_options
