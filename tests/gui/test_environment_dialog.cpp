// The Environment dialog: the memory size checks, what OK stores, and the
// work-folder history of the history file (five entries, newest first, a
// repeated folder moving to the top in any letter case).
#include <gtest/gtest.h>

#include <memory>

#include "gui/environment/environment_dialog.h"
#include "gui/profile/profile.h"
#include "gui/text/message_ids.h"
#include "support/gui_fakes.h"
#include "support/testenv.h"

namespace test_environment_dialog {
namespace {

// The tests drive the presenter as the window would and then look at what it left behind: the
// environment block in the work area, the messages, the close codes and the DRAVO_TMPDIR keys of a
// history file in a temporary folder. View, work area and history file belong to this fixture, so
// they outlive each presenter and carry state from one opening of the dialog to the next. A close
// code of 1 comes from OK and 2 from Cancel.
struct EnvDialogEnv {
  testenv::TempDir dir;
  std::string history = dir.file("h.ini");
  FakeView view;
  ScriptedMessages messages;
  FakeHelp help;
  std::unique_ptr<GuiWorkArea> area = std::make_unique<GuiWorkArea>();

  // The texts go in after on_init, because on_init fills both fields from the block and would
  // overwrite them.
  void open_and_ok(const std::string& memory, const std::string& folder) {
    EnvironmentPresenter p(view, messages, help, *area, history);
    p.on_init();
    view.set_text(kIdEnvMemory, memory);
    view.set_text(kIdEnvTempDir, folder);
    p.on_ok();
  }
  // The default "-" marks a key that is absent, which an empty string could not tell from a key
  // stored empty.
  std::string key(int n) { return profile_get(history, "Option", ("DRAVO_TMPDIR" + std::to_string(n)).c_str(), "-"); }
};

TEST(EnvironmentDialog, MemorySizeChecks) {
  struct Case {
    const char* text;
    int message;
    uint32_t kb;
  };
  // The accepted sizes are 0 and 64 to 2097151. Blanks alone count as 0, while an empty field is
  // refused as missing. The twenty-digit text is beyond 64 bits and must still be reported as too
  // large, not wrap into range.
  const Case cases[] = {
      {"", kMsgMemorySizeMissing, 0},      {"12 34", kMsgMemorySizeNotNumeric, 0},
      {"63", kMsgMemorySizeTooSmall, 0},   {"1", kMsgMemorySizeTooSmall, 0},
      {"2097152", kMsgMemorySizeTooLarge, 0}, {"99999999999999999999", kMsgMemorySizeTooLarge, 0},
      {"-64", kMsgMemorySizeNotNumeric, 0}, {"64K", kMsgMemorySizeNotNumeric, 0},
      {"0", 0, 0},                         {" 64 ", 0, 64},
      {"2097151", 0, 2097151},             {"   ", 0, 0},
  };
  for (const Case& c : cases) {
    EnvDialogEnv env;
    // The old values differ from the typed ones, so a refusal can be seen to leave both fields of
    // the block alone, the valid folder included.
    env.area->environment_block = EnvironmentBlock{512, "/old"};
    env.open_and_ok(c.text, "/work");
    SCOPED_TRACE(c.text);
    if (c.message) {
      EXPECT_EQ(env.messages.ids(), std::vector<int>{c.message});
      EXPECT_EQ(env.view.last_focus(), kIdEnvMemory);
      EXPECT_TRUE(env.view.close_calls.empty());
      EXPECT_EQ(env.area->environment_block->memory_kb, 512);
      EXPECT_EQ(env.area->environment_block->temp_directory, "/old");
    } else {
      EXPECT_TRUE(env.messages.shown.empty());
      EXPECT_EQ(env.area->environment_block->memory_kb, static_cast<int32_t>(c.kb));
      EXPECT_EQ(env.area->environment_block->temp_directory, "/work");
      EXPECT_EQ(env.view.close_calls, std::vector<int>{1});
    }
  }
}

TEST(EnvironmentDialog, OpensWithTheBlockAndFiveHistoryEntries) {
  EnvDialogEnv env;
  testenv::write_file(env.history, "[Option]\nDRAVO_TMPDIR1=/a\nDRAVO_TMPDIR3=/c\n");
  env.area->environment_block = EnvironmentBlock{2048, "/tmp/w"};
  EnvironmentPresenter p(env.view, env.messages, env.help, *env.area, env.history);
  p.on_init();
  // Keys 2, 4 and 5 are absent and show as empty items, so list index n - 1 stays tied to key n.
  EXPECT_EQ(env.view.list_items(kIdEnvTempDir), (std::vector<std::string>{"/a", "", "/c", "", ""}));
  EXPECT_EQ(env.view.text(kIdEnvMemory), "2048");
  EXPECT_EQ(env.view.text(kIdEnvTempDir), "/tmp/w");
  p.on_help();
  EXPECT_EQ(env.help.contexts, std::vector<int>{kHelpEnvironment});
}

TEST(EnvironmentDialog, FolderHistoryKeepsFiveAndMovesARepeatToTheTop) {
  EnvDialogEnv env;
  // Six folders go through five places: /one drops out, leaving /six in key 1 down to /two in key
  // 5.
  for (const char* f : {"/one", "/two", "/three", "/four", "/five", "/six"}) env.open_and_ok("0", f);
  EXPECT_EQ(env.key(1), "/six");
  EXPECT_EQ(env.key(5), "/two");
  EXPECT_EQ(env.key(6), "-");
  // The list six, five, four, three, two becomes FOUR, six, five, three, two: the old entry is
  // removed, the new spelling is kept and nothing falls off the end.
  env.open_and_ok("0", "/FOUR");
  EXPECT_EQ(env.key(1), "/FOUR");
  EXPECT_EQ(env.key(2), "/six");
  EXPECT_EQ(env.key(3), "/five");
  EXPECT_EQ(env.key(4), "/three");
  EXPECT_EQ(env.key(5), "/two");

  // Blanks only: stored in the block, not put into the history.
  env.open_and_ok("0", "   ");
  EXPECT_EQ(env.area->environment_block->temp_directory, "   ");
  EXPECT_EQ(env.key(1), "/FOUR");
}

TEST(EnvironmentDialog, CancelChangesNothing) {
  EnvDialogEnv env;
  env.area->environment_block = EnvironmentBlock{128, "/x"};
  EnvironmentPresenter p(env.view, env.messages, env.help, *env.area, env.history);
  p.on_init();
  env.view.set_text(kIdEnvMemory, "4096");
  p.on_cancel();
  EXPECT_EQ(env.area->environment_block->memory_kb, 128);
  EXPECT_EQ(env.view.close_calls, std::vector<int>{2});
  EXPECT_EQ(env.key(1), "-");
}

}  // namespace
}  // namespace test_environment_dialog
