// The main window's commands: Run and Open with and without a pending file,
// the process commands, Save and Save As with their dialogs, the refusals
// (201, 202, 531, 532, 500), the option and View items, Help, closing
// with and without Save Status, and where the parameter window goes.
#include <gtest/gtest.h>

#include "gui/ids/main_menu.h"
#include "gui/ids/param_ids.h"
#include "gui/profile/history_file.h"
#include "gui/text/message_ids.h"
#include "shell_env.h"

namespace test_shell_commands {
namespace {

// Sends commands and window events to a shell built on fakes and then reads what the fakes
// recorded: messages, file dialog requests, posted commands and parameter windows. Answers to file
// dialogs are queued before the command that asks. Open and Run normally work in two stages,
// posting the process command first and making the parameter window when run_posted delivers it,
// whereas a process command sent directly opens its window at once. Tests that preset the history
// file, the screen width or a hidden start use ShellEnv and start it themselves; the others take
// Started.
const char kSortFile[] =
    "[Dravomat]\nProc=Sort\n[Sort]\nInputFiles=/in.txt\nOutputFile=/out.txt\nKeys=1.8asc\n"
    "InputFileFormat=Text\nOutputFileFormat=Text\nRecordLength=\n";

// A shell that is already running, with the commands posted by its start carried out, so a test
// sees just the posts it causes itself. The start is checked with EXPECT because a fatal gtest
// assertion cannot be used in a constructor.
struct Started : ShellEnv {
  Started() {
    EXPECT_TRUE(start());
    run_posted();
  }
  // Types the definition into the open parameter window.
  void type_definition(FakeParamWindow* p) {
    // The same values as in kSortFile, typed in instead of loaded.
    p->view.set_text(kIdInputFiles, "/in.txt");
    p->view.set_text(kIdOutputFile, "/out.txt");
    p->view.set_text(kIdKeys, "1.8asc");
    p->view.set_text(kIdInputFormat, "Text");
    p->view.set_text(kIdOutputFormat, "Text");
  }
};

TEST(ShellCommands, OpenAsksForAFileAndLoadsItsProcess) {
  Started env;
  testenv::write_file(env.file("s.ini"), kSortFile);
  // Queued first, since the dialog is answered while on_command is still running.
  env.files.answers.push_back(env.file("s.ini"));
  env.shell->on_command(kCmdOpen);
  ASSERT_EQ(env.files.requests.size(), 1u);
  const FileDialogRequest& r = env.files.requests[0];
  EXPECT_FALSE(r.save);
  EXPECT_EQ(r.title, "Open File");
  EXPECT_EQ(r.name, "");
  ASSERT_EQ(r.filters.size(), 2u);
  EXPECT_EQ(r.filters[0].label, "All files (*.*)");
  EXPECT_EQ(r.filters[0].patterns, "*");
  EXPECT_EQ(r.filters[1].patterns, "*.doc *.txt");
  // Open has just posted the process command at this point; the title and the storage path are
  // already set, but there is no parameter window yet.
  EXPECT_EQ(env.view.posted, std::deque<int>{kCmdSort});
  EXPECT_EQ(env.view.menu.title, "Dravonix - " + env.file("s.ini"));
  EXPECT_EQ(env.shell->state().storage_path, env.file("s.ini"));
  env.run_posted();
  FakeParamWindow* p = env.view.last_param();
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->view.text(kIdKeys), "1.8asc");
  // Open loads and stops there. Run would have posted kCmdOk to the window here.
  EXPECT_TRUE(p->posted.empty());
  EXPECT_EQ(env.shell->state().pending_command, kPendingNone);
  // Loading reads from the storage file, after which the profile must point at the history file
  // again, or later settings would go into the user's file.
  EXPECT_EQ(env.shell->state().profile.path, env.history());
  EXPECT_EQ(env.shell->state().profile.section, "Dravomat");
}

// Run takes the same way as Open and then posts OK to the loaded window. The press is posted, not
// sent, so it is still waiting in the window's queue here.
TEST(ShellCommands, RunPressesOkAfterLoading) {
  Started env;
  testenv::write_file(env.file("s.ini"), kSortFile);
  env.files.answers.push_back(env.file("s.ini"));
  env.shell->on_command(kCmdRun);
  EXPECT_EQ(env.files.requests[0].title, "Run File");
  env.run_posted();
  ASSERT_NE(env.view.last_param(), nullptr);
  EXPECT_EQ(env.view.last_param()->posted, std::vector<int>{kCmdOk});
}

// Each case must leave the shell as it was before the command. A name without a file, an unknown
// process and an empty Proc all give the same message, and Sortx shows that a name merely
// beginning with a known process is not enough.
TEST(ShellCommands, CancelledDialogAndInvalidFiles) {
  struct Case {
    const char* contents;  // nullptr: the dialog is cancelled; "" : no file
    int message;           // 0: none
  };
  const Case cases[] = {
      {nullptr, 0},
      {"", kMsgFileNotValid},
      {"[Dravomat]\nProc=Sortx\n", kMsgFileNotValid},
      {"[Dravomat]\nProc=\n", kMsgFileNotValid},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.contents ? c.contents : "(cancel)");
    Started env;
    if (c.contents) {
      if (*c.contents) testenv::write_file(env.file("x.ini"), c.contents);
      // Without a queued answer the dialog counts as cancelled, which is silent.
      env.files.answers.push_back(env.file("x.ini"));
    }
    env.shell->on_command(kCmdOpen);
    EXPECT_EQ(env.messages.ids(), c.message ? std::vector<int>{c.message} : std::vector<int>{});
    EXPECT_EQ(env.shell->state().pending_command, kPendingNone);
    // A failed load must also put the profile back on the history file.
    EXPECT_EQ(env.shell->state().profile.path, env.history());
    EXPECT_TRUE(env.view.posted.empty());
    EXPECT_EQ(env.shell->state().process_kind, 0);
  }
}

TEST(ShellCommands, RunAndOpenRefusedWhileADialogIsBusy) {
  for (int id : {kCmdRun, kCmdOpen, kCmdSaveAs}) {
    Started env;
    env.shell->state().dialog_busy = true;
    // Save As is refused without a process, so one is set to leave the busy dialog as the reason.
    env.shell->state().process_kind = 1;
    env.shell->on_command(id);
    EXPECT_EQ(env.messages.ids(), std::vector<int>{kMsgDialogBusy}) << id;
    EXPECT_TRUE(env.files.requests.empty());
  }
}

// During a run, Run and Open (menu, accelerator or tool bar: one command)
// would cancel it and replace its window: both are refused with 532 and
// leave the run, its window, the storage file and the title alone; a
// process command that still arrives gives 531.
TEST(ShellCommands, RunAndOpenRefusedWhileARunIsOpen) {
  // Counts cancel requests, to show that a refused command sends none.
  struct Run : ExecutionPort {
    int cancels = 0;
    void send_cancel() override { ++cancels; }
    void set_visible(bool) override {}
  };
  for (int id : {kCmdRun, kCmdOpen}) {
    // Declared before env and so destroyed after it: the shell holds a pointer to this object
    // until it is gone itself.
    Run run;
    Started env;
    testenv::write_file(env.file("m.ini"), "[Dravomat]\nProc=Merge\n[Merge]\nInputFileFormat=Text\n");
    env.files.answers.push_back(env.file("m.ini"));
    env.shell->on_command(kCmdSort);
    FakeParamWindow* sort = env.view.last_param();
    env.shell->state().execution = &run;
    const std::string title = env.view.menu.title;
    env.shell->on_command(id);
    // Delivers anything the refused command might have posted, which would otherwise go unnoticed.
    env.run_posted();
    EXPECT_EQ(env.messages.ids(), std::vector<int>{kMsgDialogBusy}) << id;
    EXPECT_TRUE(env.files.requests.empty());
    EXPECT_EQ(run.cancels, 0);
    EXPECT_TRUE(sort->sent.empty());
    EXPECT_EQ(env.view.params.size(), 1u);
    EXPECT_EQ(env.shell->state().param, sort);
    EXPECT_EQ(env.shell->state().pending_command, kPendingNone);
    // 1 is Sort. The Merge file waiting in the dialog answers would have made it 2.
    EXPECT_EQ(env.shell->state().process_kind, 1);
    EXPECT_EQ(env.view.menu.title, title);

    env.shell->on_command(kCmdMerge);
    EXPECT_EQ(env.messages.ids(), (std::vector<int>{kMsgDialogBusy, kMsgTwoProcesses})) << id;
    EXPECT_EQ(env.view.params.size(), 1u);
  }
}

TEST(ShellCommands, SecondProcessIsRefusedButARunReplacesTheWindow) {
  Started env;
  env.shell->on_command(kCmdSort);
  FakeParamWindow* first = env.view.last_param();
  ASSERT_NE(first, nullptr);
  // A refused process command still returns 1; 0 is returned when the parameter window cannot be
  // made.
  EXPECT_EQ(env.shell->on_command(kCmdMerge), 1);
  EXPECT_EQ(env.messages.ids(), std::vector<int>{kMsgTwoProcesses});
  EXPECT_EQ(env.view.params.size(), 1u);

  // Run on a Merge file while the Sort window is open: the Sort window is
  // cancelled and the file's process opens with its definition.
  testenv::write_file(env.file("m.ini"), "[Dravomat]\nProc=Merge\n[Merge]\nKeys=2.2asc\n"
                                         "InputFileFormat=Text\nOutputFileFormat=Text\n");
  env.files.answers.push_back(env.file("m.ini"));
  env.shell->on_command(kCmdRun);
  env.run_posted();
  // The cancel is sent to the old window, not posted, and it is the one command sent there.
  EXPECT_EQ(first->sent, std::vector<int>{kCmdCancel});
  // The fake view keeps the cancelled window in its list, so the count goes up to two and first
  // can still be read.
  ASSERT_EQ(env.view.params.size(), 2u);
  EXPECT_EQ(env.view.last_param()->view.text(kIdKeys), "2.2asc");
  EXPECT_EQ(env.shell->state().param, env.view.last_param());
  EXPECT_EQ(env.shell->state().process_kind, 2);
}

// A failure to make the window must leave no pointer to it in the state.
TEST(ShellCommands, ParameterWindowThatCannotBeMadeReturns0) {
  Started env;
  env.view.refuse_param_window = true;
  EXPECT_EQ(env.shell->on_command(kCmdCopy), 0);
  EXPECT_EQ(env.shell->state().param, nullptr);
}

TEST(ShellCommands, SaveNeedsAProcessAndAsksForANameOnce) {
  Started env;
  env.shell->on_command(kCmdSave);
  env.shell->on_command(kCmdSaveAs);
  // Save and Save As are both refused before a dialog opens, so neither uses up an answer.
  EXPECT_EQ(env.messages.ids(), (std::vector<int>{kMsgNoProcess, kMsgNoProcess}));
  EXPECT_EQ(env.messages.last().text, "Processing is not defined.  Select the processing.");

  env.shell->on_command(kCmdSort);
  env.type_definition(env.view.last_param());
  // Two answers for two Saves: the first cannot be written, the second can.
  env.files.answers.push_back(env.file("dir/saved.ini"));  // a missing folder
  env.files.answers.push_back(env.file("saved.ini"));
  env.shell->on_command(kCmdSave);
  // The file could not be written: 204, the name is forgotten.
  EXPECT_EQ(env.messages.last().id, kMsgCannotOutput);
  EXPECT_EQ(env.view.menu.title, "Dravonix");
  EXPECT_EQ(env.shell->state().storage_path, "");
  env.shell->on_command(kCmdSave);
  EXPECT_EQ(env.view.menu.title, "Dravonix - " + env.file("saved.ini"));
  EXPECT_EQ(env.shell->state().storage_path, env.file("saved.ini"));
  // The pending command stays kPendingSave after a successful Save; a cancelled Save As leaves
  // kPendingNone.
  EXPECT_EQ(env.shell->state().pending_command, kPendingSave);
  // Two requests show that the second Save asked again because the failed name had been dropped.
  ASSERT_EQ(env.files.requests.size(), 2u);
  EXPECT_TRUE(env.files.requests[1].save);
  EXPECT_EQ(env.files.requests[1].title, "Save File As");
  const std::string saved = testenv::read_file(env.file("saved.ini"));
  EXPECT_NE(saved.find("Proc=Sort"), std::string::npos);
  EXPECT_NE(saved.find("Keys=1.8asc"), std::string::npos);
  // Options follow the definition in a storage file.
  EXPECT_LT(saved.find("Proc=Sort"), saved.find("MemorySize="));

  // A second Save writes to the same file without asking.
  env.view.last_param()->view.set_text(kIdKeys, "2.4asc");
  env.shell->on_command(kCmdSave);
  // Still two: the known storage path is used without a dialog.
  EXPECT_EQ(env.files.requests.size(), 2u);
  EXPECT_NE(testenv::read_file(env.file("saved.ini")).find("Keys=2.4asc"), std::string::npos);
  // Saving goes through the storage file, and the profile is back on the history file afterwards.
  EXPECT_EQ(env.shell->state().profile.path, env.history());
}

TEST(ShellCommands, SaveAsOffersOnlyTheLastNameComponent) {
  Started env;
  env.shell->on_command(kCmdSort);
  // Set directly, as if a file had been opened or saved before.
  env.shell->state().storage_path = env.file("old.ini");
  env.files.answers.push_back("");  // cancel
  env.shell->on_command(kCmdSaveAs);
  ASSERT_EQ(env.files.requests.size(), 1u);
  EXPECT_EQ(env.files.requests[0].name, "old.ini");
  // The folder is left empty although the stored path has one; just the last component is offered
  // as the name.
  EXPECT_EQ(env.files.requests[0].folder, "");
  EXPECT_EQ(env.shell->state().pending_command, kPendingNone);
  // Cancelling keeps the old path, unlike a failed write, which forgets it.
  EXPECT_EQ(env.shell->state().storage_path, env.file("old.ini"));
  EXPECT_EQ(strip_folder("/a/b/c.ini"), "c.ini");
  EXPECT_EQ(strip_folder("c.ini"), "c.ini");
}

TEST(ShellCommands, SaveAfterAResumedStartAsksForANewName) {
  ShellEnv env;
  // SaveAtEnd=Yes together with Proc=Sort makes the start open the Sort window again by itself,
  // with the definition read from the history file.
  env.preset_history("[Dravomat]\nSaveAtEnd=Yes\nProc=Sort\n[Sort]\nInputFileFormat=Text\nOutputFileFormat=Text\n");
  ASSERT_TRUE(env.start());
  env.run_posted();
  ASSERT_NE(env.view.last_param(), nullptr);
  env.files.answers.push_back("");
  env.shell->on_command(kCmdSave);
  ASSERT_EQ(env.files.requests.size(), 1u);
  EXPECT_EQ(env.files.requests[0].name, "");  // the history file is not offered
}

TEST(ShellCommands, WriteProtectedStorageFileGives204) {
  Started env;
  env.shell->on_command(kCmdSort);
  testenv::write_file(env.file("ro.ini"), "[Other]\n");
  // EROFS is the POSIX error for a read-only file system. The fault is set after ro.ini has been
  // written, so the file exists with known contents when the shell tries to open it.
  testenv::ScopedEnv fault("DVX_FAULT_INJECT", "open:ro.ini:0:EROFS");
  env.files.answers.push_back(env.file("ro.ini"));
  env.shell->on_command(kCmdSaveAs);
  EXPECT_EQ(env.messages.ids(), std::vector<int>{kMsgCannotOutput});
  EXPECT_EQ(env.messages.last().text, "The program cannot output to file '" + env.file("ro.ini") + "'.");
  // The old contents must survive: the failure has to come before anything is cut off or replaced.
  EXPECT_EQ(testenv::read_file(env.file("ro.ini")), "[Other]\n");
  EXPECT_EQ(env.view.menu.title, "Dravonix");
}

// Iconic starts off and NonInitialize starts on, so one toggle turns them opposite ways.
TEST(ShellCommands, OptionItemsToggleAndSaveStatusIsWrittenAtOnce) {
  Started env;
  env.shell->on_command(kCmdIconic);
  env.shell->on_command(kCmdNonInitialize);
  EXPECT_TRUE(env.view.checked(kCmdIconic));
  EXPECT_FALSE(env.view.checked(kCmdNonInitialize));
  // Read before Save Status is touched: the empty text checked at the end shows that the two
  // toggles above wrote nothing to the history file.
  const std::string before = testenv::read_file(env.history());
  env.shell->on_command(kCmdSaveStatus);
  EXPECT_FALSE(env.view.checked(kCmdSaveStatus));
  // Turning it off has to be written at once, because a close with Save Status off does not write
  // the file any more.
  EXPECT_EQ(profile_get(env.history(), "Dravomat", "SaveAtEnd", "?"), "No");
  env.shell->on_command(kCmdSaveStatus);
  EXPECT_EQ(profile_get(env.history(), "Dravomat", "SaveAtEnd", "?"), "Yes");
  EXPECT_EQ(before, "");
}

TEST(ShellCommands, MenuDialogsAndHelp) {
  Started env;
  // The view cannot show dialogs by default, so each command reports the dialog that failed to
  // open.
  const std::pair<int, const char*> dialogs[] = {{kCmdEnvironment, "Environment was not called."},
                                                 {kCmdRecord, "Record was not called."},
                                                 {kCmdKey, "Key was not called."},
                                                 {kCmdAbout, "About was not called."}};
  for (const auto& d : dialogs) {
    env.shell->on_command(d.first);
    EXPECT_EQ(env.messages.last().text, d.second);
    // The open dialog must be cleared even after a failure, or the shell would still count one as
    // open.
    EXPECT_EQ(env.shell->state().modal_dialog, 0);
  }
  env.view.dialogs_available = true;
  size_t before = env.messages.shown.size();
  env.shell->on_command(kCmdAbout);
  // With dialogs available the same command shows no message.
  EXPECT_EQ(env.messages.shown.size(), before);
  env.shell->on_command(kCmdContents);
  EXPECT_EQ(env.help.contexts, std::vector<int>{kHelpContents});
  env.shell->on_command(kCmdExit);
  // Exit posts a close to the window and does not close it within the command.
  EXPECT_EQ(env.view.close_posts, 1);
}

TEST(ShellCommands, HidingAndShowingTheBarsRestoresTheHeight) {
  for (int width : {1024, 800}) {
    Started env;
    (void)width;
    const int full = env.view.client_height;
    const int band = static_cast<int>(env.shell->toolbar().band_height);
    env.shell->on_command(kCmdToolBar);
    EXPECT_EQ(env.view.toolbar, nullptr);
    EXPECT_EQ(env.view.background_y, 0);
    // The 1 is the line under the tool bar. With a full height of 400, a band of 30 and a status
    // bar of 20, hiding the tool bar gives 369 and hiding the status bar as well gives 349;
    // showing both again must give exactly 400.
    EXPECT_EQ(env.view.client_height, full - band - 1);
    env.shell->on_command(kCmdStatusBar);
    EXPECT_FALSE(env.view.status_bar);
    EXPECT_EQ(env.view.client_height, full - band - 1 - env.view.status_height);
    env.shell->on_command(kCmdToolBar);
    env.shell->on_command(kCmdStatusBar);
    EXPECT_EQ(env.view.client_height, full);
    // The picture starts below the band and its line, so it moves to 0 without the tool bar and
    // back to band + 1 with it.
    EXPECT_EQ(env.view.background_y, band + 1);
    EXPECT_TRUE(env.view.status_bar);
  }
}

TEST(ShellCommands, StatusBarComesBackWithThePanesOfTheDefinition) {
  Started env;
  env.shell->on_command(kCmdSort);
  FakeParamWindow* p = env.view.last_param();
  // The sum block and the key order are changed behind the window's back, so the panes can show
  // them only if they are filled anew when the status bar returns.
  env.shell->area().current.sum_block = EngineBlock{};
  env.shell->area().key_option_block->order = 1;
  env.shell->on_command(kCmdStatusBar);
  env.shell->on_command(kCmdStatusBar);
  // The parameter window is told of both changes, in order.
  EXPECT_EQ(p->status_bar_calls, (std::vector<bool>{false, true}));
  StatusPanes& panes = env.shell->panes();
  EXPECT_EQ(panes.painted_text(kParamStatusBar, 0), "");
  EXPECT_EQ(panes.painted_text(kParamStatusBar, 2), "Record Sum");
  EXPECT_EQ(panes.painted_text(kMainStatusBar, 1), "Rev");
}

TEST(ShellCommands, CloseWithSaveStatusOffLeavesTheHistoryFileAlone) {
  ShellEnv env;
  // Carriage returns and a comment line are there because a rewrite could lose them; the
  // comparison is on the whole text.
  const std::string history = env.preset_history("[Dravomat]\r\nSaveAtEnd=No\r\nPosition=3,4\r\n; note\r\n");
  ASSERT_TRUE(env.start());
  env.shell->on_command(kCmdSort);
  env.shell->on_close();
  EXPECT_EQ(testenv::read_file(history), "[Dravomat]\r\nSaveAtEnd=No\r\nPosition=3,4\r\n; note\r\n");
  EXPECT_TRUE(env.view.destroyed);
  // False means that no run was open. With a run the same request carries true.
  EXPECT_EQ(env.view.last_param()->close_requests, std::vector<bool>{false});
  EXPECT_EQ(env.help.closed, 1);
}

TEST(ShellCommands, CloseWritesStateOptionsAndDefinitionInOrder) {
  ShellEnv env;
  // A foreign section that has to survive the write and stay in front.
  const std::string history = env.preset_history("[Other]\nkeep=1\n");
  ASSERT_TRUE(env.start());
  env.shell->on_command(kCmdMerge);
  FakeParamWindow* p = env.view.last_param();
  p->view.set_text(kIdInputFiles, "\"a b\" c");
  p->view.set_text(kIdInputFormat, "Text");
  p->view.set_text(kIdOutputFormat, "Text");
  env.view.left = 120;
  env.view.top = 45;
  env.shell->on_close();
  const std::string h = testenv::read_file(history);
  const char* order[] = {"[Other]\nkeep=1\n", "Position=120,45", "WindowStatus=Normal", "ToolBar=Yes",
                         "StatusBar=Yes",     "Iconic=No",       "Resume=Yes",          "MemorySize=0",
                         "AvailWideChar=No",  "SaveAtEnd=Yes",   "Proc=Merge",          "[Merge]",
                         "InputFiles=/\"a b\" c", "Sum="};
  size_t at = 0;
  // Each search starts where the last one matched, so a key that is present but too early fails as
  // well.
  for (const char* key : order) {
    size_t found = h.find(key, at);
    ASSERT_NE(found, std::string::npos) << key << "\n" << h;
    at = found;
  }
  EXPECT_EQ(profile_get(history, "Dravomat", "Proc", "?"), "Merge");

  // Started again, the definition comes back.
  ShellEnv* again = &env;
  // A new view replaces the old one, so the window and the position found below can come only from
  // the history file. The windows of the old view are gone with it, and p must not be used from
  // here on.
  again->view = FakeMainView();
  ASSERT_TRUE(again->start());
  again->run_posted();
  ASSERT_NE(again->view.last_param(), nullptr);
  // The stored value has a slash before the first quote; the window gets the text back without it.
  EXPECT_EQ(again->view.last_param()->view.text(kIdInputFiles), "\"a b\" c");
  EXPECT_EQ(read_window_placement(history).left, "120");
  EXPECT_EQ(again->view.left, 120);
}

TEST(ShellCommands, CloseWithoutAParameterWindowEmptiesProc) {
  ShellEnv env;
  const std::string history = env.preset_history("[Dravomat]\nProc=Sort\nSaveAtEnd=No\n");
  ASSERT_TRUE(env.start());
  // The preset file has it off, and without this toggle the close would write nothing.
  env.shell->on_command(kCmdSaveStatus);  // on again
  env.view.minimized = true;
  env.shell->on_close();
  // The stale Proc=Sort must be emptied, otherwise the next start would bring back a window that
  // was not open.
  EXPECT_EQ(profile_get(history, "Dravomat", "Proc", "?"), "");
  EXPECT_EQ(profile_get(history, "Dravomat", "WindowStatus", "?"), "Iconic");
}

// Minimizing hides the run's window and restoring shows it again. The close cancels the run once
// and passes true to the parameter window, which then closes by a posted message.
TEST(ShellCommands, CloseCancelsARunAndPostsTheParameterWindowsClose) {
  struct Run : ExecutionPort {
    int cancels = 0;
    std::vector<bool> shown;
    void send_cancel() override { ++cancels; }
    void set_visible(bool s) override { shown.push_back(s); }
  } run;
  Started env;
  env.shell->on_command(kCmdSort);
  env.shell->state().execution = &run;
  env.shell->on_size_state(true);
  env.shell->on_size_state(false);
  EXPECT_EQ(run.shown, (std::vector<bool>{false, true}));
  env.shell->on_close();
  EXPECT_EQ(run.cancels, 1);
  EXPECT_EQ(env.view.last_param()->close_requests, std::vector<bool>{true});
}

// The second minimize event must not disturb the flag that says the shell itself hid the window,
// since that flag lets the restore show it again.
TEST(ShellCommands, MinimizingHidesTheParameterWindowOnce) {
  Started env;
  env.shell->on_command(kCmdSort);
  FakeParamWindow* p = env.view.last_param();
  env.shell->on_activate(true);
  env.shell->on_activate(true);
  EXPECT_FALSE(p->visible);
  EXPECT_TRUE(env.shell->state().params_hidden_by_minimize);
  env.shell->on_activate(false);
  EXPECT_TRUE(p->visible);
  EXPECT_FALSE(env.shell->state().params_hidden_by_minimize);
}

TEST(ShellCommands, HiddenStartRunSendsTheProcessCommandAtOnce) {
  ShellEnv env;
  testenv::write_file(env.file("job.ini"), kSortFile);
  ASSERT_TRUE(env.start(env.file("job.ini"), true));
  EXPECT_FALSE(env.view.visible);
  // The posted Run is taken out of the queue and handled directly, so nothing else is delivered
  // before the checks.
  EXPECT_EQ(env.shell->on_command(env.view.take_posted()), 1);
  // Sent, not posted: the parameter window exists before Run returns.
  ASSERT_NE(env.view.last_param(), nullptr);
  EXPECT_EQ(env.view.menu.title, "Dravonix - " + env.file("job.ini"));
  // Iconic is off: the main window is restored with the parameter window.
  EXPECT_EQ(env.view.shows.back(), WindowShow::kRestore);
  EXPECT_EQ(env.view.last_param()->restores, 1);
  // Cleared after the first run, so that the hidden start does not affect later commands.
  EXPECT_FALSE(env.shell->state().started_hidden);
}

TEST(ShellCommands, CtrlTabAndMinimizeGoToTheFirstOpenDialog) {
  Started env;
  std::vector<std::string> raised;
  // Makes the callback an open dialog registers; calling it notes the name in place of raising a
  // window. The list is captured by reference and the name by value, as the callback outlives this
  // call.
  auto slot = [&raised](const char* name) {
    return std::function<void()>([&raised, name] { raised.push_back(name); });
  };
  auto& open = env.shell->state().open_dialogs;
  // Without a parameter window Ctrl+Tab does nothing; minimize goes ahead.
  env.shell->on_ctrl_tab();
  EXPECT_TRUE(env.shell->on_minimize_request());

  env.shell->on_command(kCmdSort);
  FakeParamWindow* p = env.view.last_param();
  env.shell->on_ctrl_tab();
  EXPECT_EQ(p->brought_to_top, 1);

  struct Case {
    std::vector<const char*> open;
    const char* ctrl_tab;   // nullptr: the parameter window
    const char* minimize;   // nullptr: the window minimizes
  };
  // Ctrl+Tab and minimize rank the dialogs differently: with DMKEYFLD and DMRECONDLG open, the
  // first goes to DMKEYFLD and the second to DMRECONDLG. DMSELFDLG alone holds back neither, so
  // Ctrl+Tab reaches the parameter window and the minimize goes ahead.
  const Case cases[] = {
      {{"DMSUMDLG"}, "DMSUMDLG", "DMSUMDLG"},
      {{"DMKEYFLD", "DMHIFLD"}, "DMHIFLD", "DMHIFLD"},
      {{"DMKEYFLD", "DMRECONDLG"}, "DMKEYFLD", "DMRECONDLG"},
      {{"DMSELDLG", "DMSELSDLG"}, "DMSELSDLG", "DMSELSDLG"},
      {{"DMSELDLG", "DMSELFDLG", "DMHIFLDB"}, "DMHIFLDB", "DMHIFLDB"},
      {{"DMIDXCOB", "DMICMOVE"}, "DMICMOVE", "DMICMOVE"},
      {{"DMIDXCOB"}, "DMIDXCOB", "DMIDXCOB"},
      {{"DMSELFDLG"}, nullptr, nullptr},
  };
  for (const Case& c : cases) {
    open.clear();
    for (const char* n : c.open) open[n] = slot(n);
    raised.clear();
    // The count runs on over all cases, so the check compares it with its value before the key.
    int before = p->brought_to_top;
    env.shell->on_ctrl_tab();
    if (c.ctrl_tab) {
      EXPECT_EQ(raised, std::vector<std::string>{c.ctrl_tab});
    } else {
      EXPECT_EQ(p->brought_to_top, before + 1);
    }
    raised.clear();
    // False means the minimize is refused because a dialog was raised in its place.
    EXPECT_EQ(env.shell->on_minimize_request(), c.minimize == nullptr);
    if (c.minimize) {
      EXPECT_EQ(raised, std::vector<std::string>{c.minimize});
    }
  }
  open.clear();
  // The browse dialog has no entry among the open dialogs; its flag alone must hold back the
  // minimize.
  env.shell->state().browse_dialog_open = true;
  EXPECT_FALSE(env.shell->on_minimize_request());
}

// The parameter window goes below the tool bar and its line (the top of
// the picture), or right under the menu bar without a tool bar, at the
// main window frame's left; in both layouts.
TEST(ShellCommands, ParameterWindowOriginIsBelowTheToolBar) {
  for (int width : {1024, 800}) {
    SCOPED_TRACE(width);
    ShellEnv env;
    // Set before the start, since the tool bar layout is chosen by the screen width.
    env.screen.screen_width = width;
    ASSERT_TRUE(env.start());
    env.view.move_to(37, 21);
    // Differs from the frame's top of 21 to show that the height is measured from the client area
    // and not from the frame.
    env.view.client_top_y = 64;
    const int band = static_cast<int>(toolbar_layout(width).band_height);
    WindowPoint p = env.shell->param_window_origin();
    EXPECT_EQ(p.x, 37);
    // With a band of 30 this would be 64 + 30 + 1 = 95.
    EXPECT_EQ(p.y, 64 + band + 1);
    EXPECT_EQ(p.y, 64 + env.view.background_y);
    env.shell->on_command(kCmdToolBar);
    p = env.shell->param_window_origin();
    EXPECT_EQ(p.x, 37);
    EXPECT_EQ(p.y, 64);
  }
}

}  // namespace
}  // namespace test_shell_commands
