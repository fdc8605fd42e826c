// Start of dravowin: the installed-version check, the command-line storage
// file, and the main window's first state from the history file: position,
// show mode, options, bars, a resumed definition and a batch run.
#include <gtest/gtest.h>

#include "gui/ids/main_menu.h"
#include "gui/ids/param_ids.h"
#include "gui/shell/startup.h"
#include "gui/text/message_ids.h"
#include "platform/registry.h"
#include "shell_env.h"

namespace test_shell_startup {
namespace {

// The rows fix how versions compare. Letter case does not matter, V02.0L10 is accepted and
// V02.0L09 is refused. V03.0L00 passes although its level 00 is below 10, so the version part
// outweighs the level part. An empty Ver, a key without Ver, a different key and no store at all
// are refused alike.
TEST(ShellStartup, InstalledVersionCheck) {
  struct Case {
    const char* store;  // machine store contents; nullptr: no store
    bool accepted;
  };
  const Case cases[] = {
      {"[SOFTWARE\\Talvera\\Dravomat]\nVer=sz:V02.0L10\n", true},
      {"[SOFTWARE\\Talvera\\Dravomat]\nVer=sz:v02.0l10\n", true},
      {"[SOFTWARE\\Talvera\\Dravomat]\nVer=sz:V05.0L10\n", true},
      {"[SOFTWARE\\Talvera\\Dravomat]\nVer=sz:V03.0L00\n", true},
      {"[SOFTWARE\\Talvera\\Dravomat]\nVer=sz:V02.0L09\n", false},
      {"[SOFTWARE\\Talvera\\Dravomat]\nVer=sz:\n", false},
      {"[SOFTWARE\\Talvera\\Dravomat]\nDLL_Name=sz:x\n", false},
      {"[SOFTWARE\\Talvera\\Other]\nVer=sz:V05.0L10\n", false},
      {nullptr, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.store ? c.store : "(no store)");
    testenv::TempDir dir;
    // The variable is set even in the row without a store; it then names a file that was never
    // written. A fresh directory for each row keeps one row's store from reaching the next.
    testenv::ScopedEnv machine("DRAVONIX_HKLM", dir.file("machine.ini").c_str());
    if (c.store) testenv::write_file(dir.file("machine.ini"), c.store);
    ScriptedMessages messages;
    EXPECT_EQ(check_installed_version(messages), c.accepted);
    if (c.accepted) {
      EXPECT_TRUE(messages.shown.empty());
    } else {
      // ASSERT, because last() below needs a recorded message. A refusal shows exactly one.
      ASSERT_EQ(messages.ids(), std::vector<int>{kMsgRegistryError});
      EXPECT_EQ(messages.last().severity, kSevFatal);
      EXPECT_EQ(messages.last().text, "There is an error in the Registry key.");
    }
  }
}

// The limit lies between 519 and 520 characters: 519 come back whole, while 520 give an empty name
// and a message instead of a shortened name.
TEST(ShellStartup, CommandLineStorageName) {
  ScriptedMessages messages;
  const std::string n519(519, 'a');
  const std::string n520(520, 'a');
  const char* none[] = {"dravowin"};
  const char* ok[] = {"dravowin", n519.c_str()};
  // Blanks inside one argument belong to the name, and the arguments after it are ignored.
  const char* blanks[] = {"dravowin", "/my files/a b.ini", "extra"};
  const char* over[] = {"dravowin", n520.c_str()};
  EXPECT_EQ(command_line_storage(1, none, messages), "");
  EXPECT_EQ(command_line_storage(2, ok, messages), n519);
  EXPECT_EQ(command_line_storage(3, blanks, messages), "/my files/a b.ini");
  // The same message double serves the whole test, so this has to be checked before the call that
  // is refused.
  EXPECT_TRUE(messages.shown.empty());
  EXPECT_EQ(command_line_storage(2, over, messages), "");
  ASSERT_EQ(messages.ids(), std::vector<int>{kMsgNameTooLong});
  EXPECT_EQ(messages.last().text, "Save file name is too long.");
}

// Without stored settings the bars, saving at the end and resuming are all on and Iconic is off.
// Nothing is posted, since there is no definition to resume.
TEST(ShellStartup, FirstStartWithAnEmptyStore) {
  ShellEnv env;
  ASSERT_TRUE(env.start());
  EXPECT_EQ(env.view.left, 0);
  EXPECT_EQ(env.view.top, 0);
  EXPECT_EQ(env.view.shows, std::vector<WindowShow>{WindowShow::kShowNormal});
  EXPECT_FALSE(env.shell->state().started_hidden);
  EXPECT_EQ(env.shell->state().profile.path, env.history());
  EXPECT_EQ(env.shell->state().profile.section, "Dravomat");
  for (int id : {kCmdToolBar, kCmdStatusBar, kCmdSaveStatus, kCmdNonInitialize}) {
    EXPECT_TRUE(env.view.checked(id)) << id;
  }
  EXPECT_FALSE(env.view.checked(kCmdIconic));
  // Comparing addresses works because toolbar_layout returns a reference to the same layout object
  // whenever it is asked for this width.
  EXPECT_EQ(env.view.toolbar, &toolbar_layout(1024));
  EXPECT_TRUE(env.view.status_bar);
  EXPECT_EQ(env.view.background_y, 43);
  EXPECT_EQ(env.view.client_width, 640);
  // The height is a stack: 43 down to the background, 340 for the background itself, then whatever
  // the status bar takes.
  EXPECT_EQ(env.view.client_height, 43 + 340 + env.view.status_height);
  EXPECT_TRUE(env.view.posted.empty());
  EXPECT_EQ(env.shell->area().key_type_table[8].field_type_code, 175);
  EXPECT_TRUE(env.messages.shown.empty());
}

// A stored position counts only while no other window exists and the start is not iconic;
// otherwise the system places the window and -1,-1 is expected. "Position=120" without a second
// number gives 120,0. Iconic with no SaveAtEnd entry minimizes the window, iconic with Proc and
// SaveAtEnd=No hides it, and a minimized start hides it but still uses the stored position 5,6.
TEST(ShellStartup, PlacementAndShowMode) {
  struct Case {
    const char* history;
    bool other_window;
    bool minimized_start;
    bool system_placed;
    int left, top;
    WindowShow show;
    bool hidden_start;
  };
  const Case cases[] = {
      {"[Dravomat]\nPosition=120,45\n", false, false, false, 120, 45, WindowShow::kShowNormal, false},
      {"[Dravomat]\nPosition=120\n", false, false, false, 120, 0, WindowShow::kShowNormal, false},
      {"[Dravomat]\nPosition=120,45\n", true, false, true, -1, -1, WindowShow::kShowNormal, false},
      {"[Dravomat]\nPosition=1,2\nWindowStatus=iconic\n", false, false, true, -1, -1, WindowShow::kMinimize, true},
      {"[Dravomat]\nWindowStatus=Iconic\nProc=Merge\nSaveAtEnd=No\n", false, false, true, -1, -1, WindowShow::kHide,
       true},
      {"[Dravomat]\nPosition=5,6\n", false, true, false, 5, 6, WindowShow::kHide, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.history);
    ShellEnv env;
    env.preset_history(c.history);
    env.view.other_window = c.other_window;
    ASSERT_TRUE(env.start("", c.minimized_start));
    EXPECT_EQ(env.view.system_placed, c.system_placed);
    EXPECT_EQ(env.view.left, c.left);
    EXPECT_EQ(env.view.top, c.top);
    // Exactly one show call is allowed, so the window never appears in one mode before switching
    // to another.
    ASSERT_EQ(env.view.shows.size(), 1u);
    EXPECT_EQ(env.view.shows[0], c.show);
    EXPECT_EQ(env.shell->state().started_hidden, c.hidden_start);
  }
}

// The directory named by HISTORY_DIR exists, so it is the injected EACCES on opening files below
// it that makes the start fail. The start must report this before the window is shown, which is
// why no show call may be recorded.
TEST(ShellStartup, HistoryLocationFailureEndsTheStart) {
  ShellEnv env;
  std::filesystem::create_directories(env.file("locked"));
  testenv::write_file(env.file("user.ini"),
                      "[Software\\Talvera\\Dravomat]\nHISTORY_DIR=sz:" + env.file("locked") + "\n");
  testenv::ScopedEnv fault("DVX_FAULT_INJECT", ("open:" + env.file("locked/") + ":0:EACCES").c_str());
  EXPECT_FALSE(env.start());
  EXPECT_EQ(env.messages.ids(), std::vector<int>{kMsgRegistryError});
  EXPECT_TRUE(env.view.shows.empty());
}

// Every option is set against its first-start value, so a setting that was not read would show up
// as the default. "StatusBar=no" in small letters must work like "No".
TEST(ShellStartup, BarsAndOptionsComeFromTheHistoryFile) {
  ShellEnv env;
  // This width selects the M layout. With both bars off, the client area is just that layout's
  // background, 370 by 200, starting at y 0.
  env.screen.screen_width = 800;
  env.preset_history("[Dravomat]\nToolBar=No\nStatusBar=no\nIconic=Yes\nResume=No\nSaveAtEnd=No\n"
                     "FieldPosition=Field\nMemorySize=512\n");
  ASSERT_TRUE(env.start());
  EXPECT_FALSE(env.view.checked(kCmdToolBar));
  EXPECT_FALSE(env.view.checked(kCmdStatusBar));
  EXPECT_TRUE(env.view.checked(kCmdIconic));
  EXPECT_FALSE(env.view.checked(kCmdNonInitialize));
  EXPECT_FALSE(env.view.checked(kCmdSaveStatus));
  EXPECT_EQ(env.view.toolbar, nullptr);
  EXPECT_FALSE(env.view.status_bar);
  EXPECT_EQ(env.view.background_y, 0);
  EXPECT_EQ(env.view.client_width, 370);
  EXPECT_EQ(env.view.client_height, 200);
  EXPECT_EQ(env.shell->area().record_definition->field_form, kFieldFormFloating);
  EXPECT_EQ(env.shell->area().environment_block->memory_kb, 512);
}

// The history file doubles as the storage file of the resumed definition: its [Merge] section
// fills the parameter window. Unlike a batch start, no OK is posted to that window and the main
// title stays as it was.
TEST(ShellStartup, ResumesTheLastDefinitionWithoutARun) {
  ShellEnv env;
  env.preset_history("[Dravomat]\nSaveAtEnd=Yes\nProc=Merge\n[Merge]\nInputFiles=/a /b\nOutputFile=/c\n"
                     "Keys=1.4asc\nInputFileFormat=Text\nOutputFileFormat=Text\nRecordLength=\n");
  ASSERT_TRUE(env.start());
  EXPECT_TRUE(env.shell->state().history_resumed);
  EXPECT_EQ(env.shell->state().storage_path, env.history());
  env.view.visible = true;
  env.run_posted();
  FakeParamWindow* p = env.view.last_param();
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(env.shell->state().process_kind, 2);
  EXPECT_EQ(p->view.text(kIdInputFiles), "/a /b");
  EXPECT_EQ(p->view.text(kIdKeys), "1.4asc");
  EXPECT_TRUE(p->posted.empty());  // no run
  EXPECT_EQ(env.view.menu.title, "");  // the title is kept
  // Both pending marks must be cleared once the definition has been loaded, or the load would
  // still count as outstanding.
  EXPECT_FALSE(env.shell->state().storage_pending);
  EXPECT_EQ(env.shell->state().pending_command, kPendingNone);
  EXPECT_TRUE(env.messages.shown.empty());
}

// SaveAtEnd=No outweighs a valid Proc entry, so no command is posted.
TEST(ShellStartup, NothingResumedWhenSaveAtEndIsOff) {
  ShellEnv env;
  env.preset_history("[Dravomat]\nSaveAtEnd=No\nProc=Merge\n");
  ASSERT_TRUE(env.start());
  EXPECT_TRUE(env.view.posted.empty());
  EXPECT_FALSE(env.shell->state().history_resumed);
}

// A storage file on the command line starts a batch run. "Proc=copy" in small letters still
// selects Copy, process kind 3.
TEST(ShellStartup, BatchRunOpensTheFilesProcessAndPressesOk) {
  ShellEnv env;
  testenv::write_file(env.file("job.ini"), "[Dravomat]\nProc=copy\nFieldPosition=Field\n[Copy]\nInputFiles=/in\n"
                                           "OutputFile=/out\nInputFileFormat=Binary\nOutputFileFormat=Binary\n"
                                           "RecordLength=80\n");
  ASSERT_TRUE(env.start(env.file("job.ini")));
  EXPECT_TRUE(env.shell->state().batch_mode);
  EXPECT_EQ(env.view.menu.title, "Dravonix - " + env.file("job.ini"));
  // The start itself only queues Run. The parameter window is looked up after run_posted below,
  // because it does not exist until that command has been handled.
  ASSERT_EQ(env.view.posted, std::deque<int>{kCmdRun});
  env.view.visible = true;
  env.run_posted();
  FakeParamWindow* p = env.view.last_param();
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(env.shell->state().process_kind, 3);
  EXPECT_EQ(p->view.text(kIdRecordLength), "80");
  // This posted OK is what starts the processing without a user, and it goes to the parameter
  // window, not to the main window.
  EXPECT_EQ(p->posted, std::vector<int>{kCmdOk});
  // FieldPosition comes from the job file here; the history file was given no such entry.
  EXPECT_EQ(env.shell->area().record_definition->field_form, kFieldFormFloating);
  EXPECT_EQ(env.shell->state().storage_path, env.file("job.ini"));
  // The definition belongs to the job file, but the program's own profile stays on the history
  // file. The two paths must not be merged.
  EXPECT_EQ(env.shell->state().profile.path, env.history());
}

// "Sortx" begins with a valid process name, so this also shows that the whole word has to match.
TEST(ShellStartup, BatchFileWithoutAValidProcEndsBatchMode) {
  ShellEnv env;
  testenv::write_file(env.file("bad.ini"), "[Dravomat]\nProc=Sortx\n");
  // The start still succeeds with a bad batch file. The user gets a message, batch mode is
  // switched off, and the main window stays open without a parameter window.
  ASSERT_TRUE(env.start(env.file("bad.ini")));
  env.run_posted();
  EXPECT_EQ(env.messages.ids(), std::vector<int>{kMsgFileNotValid});
  EXPECT_EQ(env.messages.last().text, "File '" + env.file("bad.ini") +
                                          "' does not exist, or there is an error in the contents.  Specify the "
                                          "correct file name.");
  EXPECT_FALSE(env.shell->state().batch_mode);
  EXPECT_EQ(env.view.last_param(), nullptr);
  EXPECT_FALSE(env.view.destroyed);
}

}  // namespace
}  // namespace test_shell_startup
