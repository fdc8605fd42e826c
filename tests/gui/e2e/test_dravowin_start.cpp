// The real dravowin, offscreen: it checks the installed version, finds or
// creates the history file, opens its main window, and when asked to end
// (SIGTERM, as a desktop session's end does) writes its state back and
// exits 0; with Save Status off it leaves the history file as it was.
// The build tree holds the help page of every help context the windows
// open, where the program looks for it.
#include <gtest/gtest.h>

#include "gui/cobolindex/index_dialog.h"
#include "gui/e2e/dravowin_support.h"
#include "gui/environment/environment_dialog.h"
#include "gui/ids/main_menu.h"
#include "gui/keys/key_dialog_ids.h"
#include "gui/param/param_presenter.h"
#include "gui/recon/recon_ids.h"
#include "gui/record/record_dialog.h"
#include "gui/select/field_view.h"
#include "gui/select/select_ids.h"
#include "gui/services/help.h"
#include "gui/sum/sum_ids.h"

namespace test_dravowin_start {
namespace {

using dravowin_e2e::Dravowin;
namespace fs = std::filesystem;

TEST(DravowinEndToEnd, StartsCreatesTheHistoryFileAndSavesItsStateAtTheEnd) {
  Dravowin app;
  app.start(DVX_E2E_REGISTRY);
  const std::string history = app.wait_for_history();
  ASSERT_FALSE(history.empty());
  EXPECT_EQ(fs::path(history).filename().string().substr(0, 3), "Dmh");
  EXPECT_EQ(app.terminate(), 0);
  const std::string store = testenv::read_file(app.dir.file("user.ini"));
  EXPECT_NE(store.find("HISTORY_FNAME=sz:" + fs::path(history).filename().string()), std::string::npos) << store;
  const std::string saved = testenv::read_file(history);
  for (const char* line : {"[Dravomat]", "Position=", "WindowStatus=Normal", "ToolBar=Yes", "StatusBar=Yes",
                           "Iconic=No", "Resume=Yes", "SaveAtEnd=Yes", "Proc=\n"}) {
    EXPECT_NE(saved.find(line), std::string::npos) << line << "\n" << saved;
  }
}

TEST(DravowinEndToEnd, SaveStatusOffLeavesTheHistoryFileAsItWas) {
  Dravowin app;
  const std::string folder = app.dir.file("hist");
  fs::create_directories(folder);
  const std::string history = folder + "/mine.ini";
  const std::string contents = "[Dravomat]\r\nSaveAtEnd=No\r\nToolBar=No\r\n";
  testenv::write_file(history, contents);
  testenv::write_file(app.dir.file("user.ini"), "[Software\\Talvera\\Dravomat]\nHISTORY_DIR=sz:" + folder +
                                                    "\nHISTORY_FNAME=sz:mine.ini\n");
  app.start(DVX_E2E_REGISTRY);
  EXPECT_EQ(app.terminate(), 0);
  EXPECT_EQ(testenv::read_file(history), contents);
}

TEST(DravowinEndToEnd, OldInstalledVersionStopsBeforeTheHistoryFile) {
  Dravowin app;
  testenv::write_file(app.dir.file("machine.ini"), "[SOFTWARE\\Talvera\\Dravomat]\nVer=sz:V02.0L09\n");
  app.start(app.dir.file("machine.ini"));
  // The program shows message 514 and waits for it to be read; it must
  // not have made a history file meanwhile.
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  kill(app.pid, SIGKILL);
  waitpid(app.pid, nullptr, 0);
  EXPECT_FALSE(fs::exists(app.dir.file("data") + "/Dravomat"));
  EXPECT_FALSE(fs::exists(app.dir.file("user.ini")));
}

TEST(DravowinEndToEnd, TheBuildTreeHoldsAHelpPageForEveryContext) {
  // Contents, Sort, Merge and Copy, then the dialogs' own pages.
  const int contexts[] = {
      kHelpContents,           kHelpSort,           kHelpSort + 1,          kHelpSort + 2,
      kHelpKeyField,           kHelpFieldOptions,   kHelpSelection,         kHelpSelectionFieldView,
      kHelpSelectionExpression, kHelpReconstruction, kHelpSummation,        kHelpEnvironment,
      kHelpRecord,             kHelpDefaultKey,     kIndexHelpContext,
  };
  for (int id : contexts) {
    const std::string page = help_page_path(DVX_E2E_BIN_DIR, id);
    EXPECT_TRUE(fs::is_regular_file(page)) << page;
  }
}

}  // namespace
}  // namespace test_dravowin_start
