// The parameter window's record and index commands offscreen: each menu
// command opens its dialog over the window (listed in the shell's open
// dialogs while it is up), what the dialog's OK stores reaches the work
// area and the status pane (as the screen shows it), Ctrl+Tab turns
// between each dialog and the main window, and the dialog table returns
// the dialog's end code. Modal dialogs run their own event loop, so the
// tests act from a timer once the dialog is up.
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QScreen>
#include <QShortcut>
#include <QTest>
#include <QTimer>

#include <functional>
#include <gtest/gtest.h>

#include "dialog_driver.h"
#include "gui/cobolindex/index_dialog.h"
#include "gui/ids/main_menu.h"
#include "gui/ids/param_ids.h"
#include "gui/keys/key_dialog_ids.h"
#include "gui/keys/key_options.h"
#include "gui/qt/param_dialogs.h"
#include "gui/qt/param_window.h"
#include "gui/qt/status_bar.h"
#include "gui/recon/recon_ids.h"
#include "gui/select/field_view.h"
#include "gui/select/select_ids.h"
#include "gui/sum/sum_ids.h"
#include "param_fixture.h"
#include "record_dialogs.h"
#include "shell_fixture.h"
#include "support/run_fakes.h"

namespace test_param_dialogs {
namespace {

TEST(ParamDialogsWidget, RecordSelectionOpensTheSelectionDialog) {
  ParamWorld world;
  ASSERT_TRUE(world.open(kCmdSort));
  child<QLineEdit>(world.param(), kIdRecordLength)->setText("80");
  child<QComboBox>(world.param(), kIdInputFormat)->setCurrentIndex(1);   // not Text
  bool seen = false, seen_options = false;
  when_up("DMSELDLG", [&](QWidget* d) {
    seen = true;
    EXPECT_TRUE(world.shell->state().open_dialogs.count("DMSELDLG"));
    EXPECT_TRUE(world.shell->state().dialog_busy);
    // Non-Text input: every type, and the record length of the window.
    EXPECT_EQ(child<QComboBox>(d, kIdSelComparedType)->count(), 10);
    when_up("DMHIFLDB", [&](QWidget* o) {
      seen_options = true;
      EXPECT_TRUE(world.shell->state().open_dialogs.count("DMHIFLDB"));
      click(o, kIdFieldOptOk);
    });
    click(d, kIdSelExpand);
    click(d, kIdSelFieldValue);
    child<QLineEdit>(d, kIdSelComparedPosition)->setText("80");
    child<QLineEdit>(d, kIdSelComparedLength)->setText("1");
    child<QLineEdit>(d, kIdSelValue)->setText("AB");
    click(d, kIdSelApply);
    EXPECT_EQ(world.messages.ids(), std::vector<int>{443});   // beyond the record length of 80
    child<QLineEdit>(d, kIdSelComparedPosition)->setText("0");
    click(d, kIdSelApply);
    EXPECT_EQ(child<QListWidget>(d, kIdSelList)->count(), 1);
    click(d, kIdSelOk);
  });
  world.trigger(kCmdRecordSelection);
  EXPECT_TRUE(seen);
  EXPECT_TRUE(seen_options);
  EXPECT_TRUE(world.shell->state().open_dialogs.empty());
  EXPECT_FALSE(world.shell->state().dialog_busy);
  const Definition& d = world.shell->area().current;
  ASSERT_TRUE(d.selection_text && d.selection_block);
  EXPECT_EQ(d.selection_text->items, std::vector<std::string>{"0.1asc.eq.'AB'"});
  EXPECT_EQ(world.shell->panes().painted_text(kParamStatusBar, 0), "Record Select");
}

// The selection dialog's field view and expression dialog stand in the
// open dialogs while they run, as every other dialog of the parameter
// window: the main window's minimize then brings the sub-dialog itself to
// the top and nothing minimizes.
TEST(ParamDialogsWidget, TheSelectionSubDialogsAreListedWhileTheyRun) {
  ParamWorld world;
  ASSERT_TRUE(world.open(kCmdSort));
  child<QLineEdit>(world.param(), kIdRecordLength)->setText("8");
  std::vector<std::string> seen;
  auto look = [&](const char* name, int close_id) {
    when_up(name, [&, name, close_id](QWidget* sub) {
      seen.push_back(name);
      const auto& open = world.shell->state().open_dialogs;
      EXPECT_TRUE(open.count(name)) << name;
      EXPECT_TRUE(open.count("DMSELDLG")) << name;
      EXPECT_FALSE(world.shell->on_minimize_request()) << name;
      click(sub, close_id);
    });
  };
  when_up("DMSELDLG", [&](QWidget* d) {
    look("DMSELFDLG", kIdFieldViewCancel);
    click(d, kIdSelViewCompared);
    EXPECT_FALSE(world.shell->state().open_dialogs.count("DMSELFDLG"));
    // Three conditions: their logical expression can be set up.
    click(d, kIdSelFieldValue);
    for (const char* value : {"1", "2", "3"}) {
      child<QLineEdit>(d, kIdSelComparedPosition)->setText("0");
      child<QLineEdit>(d, kIdSelComparedLength)->setText("1");
      child<QLineEdit>(d, kIdSelValue)->setText(value);
      click(d, kIdSelApply);
    }
    click(d, kIdSelOther);
    look("DMSELSDLG", kIdSelCancel);
    click(d, kIdSelSetUp);
    EXPECT_FALSE(world.shell->state().open_dialogs.count("DMSELSDLG"));
    click(d, kIdSelCancel);
  });
  world.trigger(kCmdRecordSelection);
  EXPECT_EQ(seen, (std::vector<std::string>{"DMSELFDLG", "DMSELSDLG"}));
  EXPECT_TRUE(world.shell->state().open_dialogs.empty());
}

TEST(ParamDialogsWidget, RecordSummationAndReconstructionOpenTheirDialogs) {
  ParamWorld world;
  ASSERT_TRUE(world.open(kCmdSort));
  child<QLineEdit>(world.param(), kIdRecordLength)->setText("8");
  child<QComboBox>(world.param(), kIdInputFormat)->setCurrentIndex(1);
  bool seen_sum = false, seen_recon = false;
  when_up("DMSUMDLG", [&](QWidget* d) {
    seen_sum = true;
    EXPECT_TRUE(world.shell->state().open_dialogs.count("DMSUMDLG"));
    EXPECT_EQ(child<QComboBox>(d, kIdSumType)->count(), 4);   // not Text: no asc
    child<QLineEdit>(d, kIdSumPosition)->setText("4");
    child<QLineEdit>(d, kIdSumLength)->setText("5");
    click(d, kIdSumApply);
    EXPECT_EQ(world.messages.ids(), std::vector<int>{424});   // beyond the record length of 8
    child<QLineEdit>(d, kIdSumLength)->setText("4");
    click(d, kIdSumApply);
    click(d, kIdSumOk);
  });
  world.trigger(kCmdRecordSummation);
  when_up("DMRECONDLG", [&](QWidget* d) {
    seen_recon = true;
    EXPECT_TRUE(world.shell->state().open_dialogs.count("DMRECONDLG"));
    child<QLineEdit>(d, kIdReconPosition)->setText("4");
    child<QLineEdit>(d, kIdReconLength)->setText("4");
    click(d, kIdReconApplyField);
    child<QLineEdit>(d, kIdReconPosition)->setText("0");
    child<QLineEdit>(d, kIdReconLength)->setText("4");
    click(d, kIdReconApplyField);
    click(d, kIdReconOk);
  });
  world.trigger(kCmdRecordReconstruction);
  EXPECT_TRUE(seen_sum);
  EXPECT_TRUE(seen_recon);
  EXPECT_TRUE(world.shell->state().open_dialogs.empty());
  const Definition& d = world.shell->area().current;
  ASSERT_TRUE(d.sum_text && d.sum_block);
  EXPECT_EQ(d.sum_text->items, std::vector<std::string>{"4.4pdl"});
  ASSERT_TRUE(d.recon_text && d.recon_block);
  EXPECT_EQ(d.recon_text->items, (std::vector<std::string>{"4.4", "0.4"}));
  EXPECT_EQ(world.shell->panes().painted_text(kParamStatusBar, 1), "Record Reconst");
  EXPECT_EQ(world.shell->panes().painted_text(kParamStatusBar, 2), "Record Sum");
}

TEST(ParamDialogsWidget, IndexOpensTheIndexDialogForAnIndexedOutput) {
  ParamWorld world;
  ASSERT_TRUE(world.open(kCmdSort));
  child<QComboBox>(world.param(), kIdOutputFormat)->setCurrentIndex(kOutputIndexedEntry);
  bool seen = false;
  when_up("DMIDXCOB", [&](QWidget* d) {
    seen = true;
    EXPECT_TRUE(world.shell->state().open_dialogs.count("DMIDXCOB"));
    click(d, kIdIndexCancel);
  });
  world.trigger(kCmdIndex);
  EXPECT_TRUE(seen);
  EXPECT_TRUE(world.shell->state().open_dialogs.empty());
  EXPECT_TRUE(world.messages.shown.empty()) << world.messages.last().text;
}

// What the window system shows of a widget: its part of its window's
// picture as last painted (not a fresh paint of the widget).
QImage on_screen(QWidget* w) {
  QWidget* top = w->window();
  QPixmap shot = top->screen()->grabWindow(top->winId());
  return shot.copy(QRect(w->mapTo(top, QPoint(0, 0)), w->size())).toImage().convertToFormat(QImage::Format_RGB32);
}

// After each record dialog's OK the parameter window's status bar shows
// the operation in its pane, on the screen.
TEST(ParamDialogsWidget, StatusBarShowsEachRecordOperationAfterItsOk) {
  ParamWorld world;
  ASSERT_TRUE(world.open(kCmdSort));
  ParamWindow* w = world.param();
  child<QLineEdit>(w, kIdRecordLength)->setText("80");
  child<QComboBox>(w, kIdInputFormat)->setCurrentIndex(1);
  auto* bar = w->findChild<StatusBarWidget*>("ProcStatusBar");
  ASSERT_NE(bar, nullptr);
  QTest::qWait(50);
  struct Row {
    int command;
    const char* name;
    std::function<void(QWidget*)> define;
    int pane;
    const char* text;
  };
  const std::vector<Row> rows = {
      {kCmdRecordSelection, "DMSELDLG",
       [](QWidget* d) {
         click(d, kIdSelFieldValue);
         child<QLineEdit>(d, kIdSelComparedPosition)->setText("20");
         child<QLineEdit>(d, kIdSelComparedLength)->setText("5");
         child<QLineEdit>(d, kIdSelValue)->setText("ALPHA");
         click(d, kIdSelApply);
         click(d, kIdSelOk);
       },
       0, "Record Select"},
      {kCmdRecordReconstruction, "DMRECONDLG",
       [](QWidget* d) {
         child<QLineEdit>(d, kIdReconPosition)->setText("4");
         child<QLineEdit>(d, kIdReconLength)->setText("4");
         click(d, kIdReconApplyField);
         click(d, kIdReconOk);
       },
       1, "Record Reconst"},
      {kCmdRecordSummation, "DMSUMDLG",
       [](QWidget* d) {
         child<QLineEdit>(d, kIdSumPosition)->setText("4");
         child<QLineEdit>(d, kIdSumLength)->setText("4");
         click(d, kIdSumApply);
         click(d, kIdSumOk);
       },
       2, "Record Sum"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    const QImage before = on_screen(bar);
    when_up(r.name, r.define);
    world.trigger(r.command);
    QTest::qWait(50);
    EXPECT_EQ(world.shell->panes().painted_text(kParamStatusBar, r.pane), r.text);
    const QImage shown = on_screen(bar);
    EXPECT_NE(shown, before);
    EXPECT_EQ(shown, bar->grab().toImage().convertToFormat(QImage::Format_RGB32));
  }
  EXPECT_TRUE(world.messages.shown.empty()) << world.messages.last().text;
}

// Ctrl+Tab in the active dialog d brings the main window to the top; the
// same key reaching d while it is not active brings d back.
void ctrl_tab_turns(QWidget* d, QWidget* main) {
  d->activateWindow();
  active_soon(d);
  ASSERT_EQ(QApplication::activeWindow(), d);
  QTest::keyClick(d, Qt::Key_Tab, Qt::ControlModifier);
  active_soon(main);
  EXPECT_EQ(QApplication::activeWindow(), main);
  QShortcut* key = nullptr;
  for (QShortcut* s : d->findChildren<QShortcut*>()) {
    if (s->key() == QKeySequence(Qt::CTRL | Qt::Key_Tab)) key = s;
  }
  ASSERT_NE(key, nullptr);
  emit key->activated();
  active_soon(d);
  EXPECT_EQ(QApplication::activeWindow(), d);
}

// Ctrl+Tab in a dialog of the parameter window: the main window comes to
// the top while the dialog is the active window, otherwise the dialog.
TEST(ParamDialogsWidget, CtrlTabTurnsBetweenADialogAndTheMainWindow) {
  ParamWorld world;
  ASSERT_TRUE(world.open(kCmdSort));
  ready_for_record_dialogs(world.param());
  for (const RecordDialog& r : record_dialogs()) {
    SCOPED_TRACE(r.name);
    bool seen = false;
    when_up(r.name, [&](QWidget* d) {
      seen = true;
      ctrl_tab_turns(d, world.window.get());
      click(d, r.cancel);
    });
    open_record_dialog(world, r);
    EXPECT_TRUE(seen);
  }
}

// The table itself: each entry returns its dialog's end code.
TEST(ParamDialogsWidget, EntriesReturnTheDialogsEndCode) {
  ParamWorld world;
  ASSERT_TRUE(world.start());
  FakeView param;
  ParamDialogs dialogs = make_param_dialogs(world.window.get());
  ParamDialogContext c{world.shell->area(), world.shell->state(), world.messages, kProcSort, 0, param,
                       &world.help, {}, 0, true};
  struct Row {
    int command;
    const char* name;
    int button;
    int code;
  };
  for (const Row& r : std::vector<Row>{{kCmdRecordSelection, "DMSELDLG", kIdSelOk, 1},
                                       {kCmdRecordSelection, "DMSELDLG", kIdSelCancel, 2},
                                       {kCmdRecordSummation, "DMSUMDLG", kIdSumOk, 1},
                                       {kCmdRecordSummation, "DMSUMDLG", kIdSumCancel, 2},
                                       {kCmdRecordReconstruction, "DMRECONDLG", kIdReconOk, 1},
                                       {kCmdRecordReconstruction, "DMRECONDLG", kIdReconCancel, 2}}) {
    SCOPED_TRACE(r.name);
    ASSERT_TRUE(dialogs.count(r.command));
    when_up(r.name, [&](QWidget* d) { click(d, r.button); });
    EXPECT_EQ(dialogs[r.command](c), r.code);
  }
  when_up("DMIDXCOB", [&](QWidget* d) { click(d, kIdIndexCancel); });
  EXPECT_GT(dialogs[kCmdIndex](c), 0);
}

}  // namespace
}  // namespace test_param_dialogs
