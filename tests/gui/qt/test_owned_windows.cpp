// How the windows stand to each other, offscreen: every window has the
// owner its role names (the parameter window the main window; the run
// dialog, the record and index dialogs the parameter window; a sub-dialog
// its dialog; a message box or file dialog the acting window), as a
// dialog-type window transient for it; a record or index dialog blocks the
// parameter window alone while the main window answers (Open gives 532,
// no second process opens); the parameter window's Enter and Esc; the
// Process commands and Run and Open during a run; the file dialog's
// filters, new names and missing folders; Qt's Japanese texts. (Stacking
// and activation by a real window manager: tests/gui/xvfb_windows.sh.)
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QTest>
#include <QTextLayout>
#include <QTimer>
#include <QTranslator>
#include <QTreeView>
#include <QWindow>
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "dialog_driver.h"
#include "gui/cobolindex/index_dialog.h"
#include "gui/edits/file_names.h"
#include "gui/ids/main_menu.h"
#include "gui/ids/param_ids.h"
#include "gui/keys/key_dialog_ids.h"
#include "gui/qt/owned_windows.h"
#include "gui/qt/qt_services.h"
#include "gui/qt/run_dialog.h"
#include "gui/recon/recon_ids.h"
#include "gui/select/select_ids.h"
#include "gui/sum/sum_ids.h"
#include "gui/text/message_ids.h"
#include "param_fixture.h"
#include "record_dialogs.h"
#include "render.h"

namespace test_owned_windows {
namespace {

QWindow* owner_of(QWidget* w) { return w && w->windowHandle() ? w->windowHandle()->transientParent() : nullptr; }

// The main window's accelerator of a command, pressed.
void press_accelerator(MainWindow& main, int command) {
  auto* key = main.findChild<QShortcut*>(QStringLiteral("accel_") + control_name(command));
  ASSERT_NE(key, nullptr) << command;
  emit key->activated();
}

QAbstractButton* toolbar_button(MainWindow& main, int command) {
  for (QAbstractButton* b : main.findChildren<QAbstractButton*>(control_name(command))) return b;
  return nullptr;
}

// A dialog of the parameter window: inside the screen's available area,
// centred across its owner where the screen leaves room for that, and
// clear of the main window's title, menu bar and tool bar (its frame down
// to where the parameter window stands) where there is room below them.
void expect_placed_in_sight(QWidget* w, QWidget* owner, QWidget* main) {
  const QRect available = w->screen()->availableGeometry();
  const QRect frame = w->frameGeometry();
  EXPECT_TRUE(available.contains(frame)) << frame.x() << "," << frame.y() << " " << frame.width() << "x"
                                         << frame.height();
  const QRect o = owner->frameGeometry();
  const int centred_x = o.x() + o.width() / 2 - frame.width() / 2;
  if (centred_x >= available.left() && centred_x + frame.width() <= available.right() + 1) {
    EXPECT_LE(std::abs(frame.x() - centred_x), 1);
  }
  const QRect m = main->frameGeometry();
  const QRect band(m.x(), m.y(), m.width(), o.y() - m.y());
  if (o.y() + frame.height() <= available.bottom() + 1) {
    EXPECT_FALSE(frame.intersects(band)) << frame.y() << " over a band down to " << o.y();
  }
}

TEST(OwnedWindows, ParameterWindowIsOwnedByTheMainWindowWithAFixedSize) {
  ParamWorld world;
  ASSERT_TRUE(world.open(kCmdSort));
  ParamWindow* w = world.param();
  EXPECT_EQ(w->windowType(), Qt::Dialog);
  EXPECT_EQ(owner_of(w), world.window->windowHandle());
  EXPECT_FALSE(w->windowFlags() & Qt::WindowMaximizeButtonHint);
  EXPECT_TRUE(w->windowFlags() & Qt::WindowMinimizeButtonHint);
  EXPECT_EQ(w->minimumSize(), w->maximumSize());
  EXPECT_EQ(w->windowTitle(), "Sort");
  // Only the status bar changes its height.
  const QSize with_bar = w->size();
  world.shell->on_command(kCmdStatusBar);
  EXPECT_EQ(w->width(), with_bar.width());
  EXPECT_LT(w->height(), with_bar.height());
  EXPECT_EQ(w->minimumSize(), w->maximumSize());
  world.shell->on_command(kCmdStatusBar);
  EXPECT_EQ(w->size(), with_bar);
}

// Each record or index dialog (and a sub-dialog of one) is owned by the
// window that opened it and blocks only that window: a click on the
// parameter window's Cancel does nothing, while the main window takes its
// accelerators (Open gives 532; the Process commands stay greyed) and
// Ctrl+Tab can make it the active window.
TEST(OwnedWindows, RecordAndIndexDialogsAreModalToTheParameterWindowAlone) {
  ParamWorld world;
  ASSERT_TRUE(world.open(kCmdSort));
  ParamWindow* w = world.param();
  ready_for_record_dialogs(w);
  for (const RecordDialog& r : record_dialogs()) {
    SCOPED_TRACE(r.name);
    world.messages.shown.clear();
    bool seen = false;
    when_up(r.name, [&](QWidget* d) {
      seen = true;
      EXPECT_EQ(owner_of(d), w->windowHandle());
      EXPECT_EQ(d->windowModality(), Qt::NonModal);
      expect_placed_in_sight(d, w, world.window.get());
      QTest::mouseClick(child<QPushButton>(w, kIdParamCancel), Qt::LeftButton);
      QTest::keyClick(child<QComboBox>(w, kIdInputFiles), Qt::Key_Escape);
      QTest::qWait(20);
      EXPECT_TRUE(w->isVisible());
      // Activated, the blocked window hands the activation to the dialog.
      w->activateWindow();
      active_soon(d);
      EXPECT_EQ(QApplication::activeWindow(), d);
      EXPECT_FALSE(world.window->findChild<QMenu*>(control_name(kPopupFile))->isEnabled());
      press_accelerator(*world.window, kCmdOpen);
      press_accelerator(*world.window, kCmdMerge);
      EXPECT_EQ(world.messages.ids(), std::vector<int>{kMsgDialogBusy});
      EXPECT_EQ(world.window->findChildren<ParamWindow*>().size(), 1u);
      world.window->activateWindow();
      active_soon(world.window.get());
      EXPECT_EQ(QApplication::activeWindow(), world.window.get());
      if (r.expand) {
        bool sub = false;
        when_up("DMHIFLD", [&](QWidget* o) {
          sub = true;
          EXPECT_EQ(owner_of(o), d->windowHandle());
          QTest::mouseClick(child<QPushButton>(d, r.cancel), Qt::LeftButton);
          EXPECT_TRUE(d->isVisible());
          static_cast<QDialog*>(o)->reject();
        });
        click(d, r.expand);
        EXPECT_TRUE(sub);
      }
      click(d, r.cancel);
    });
    open_record_dialog(world, r);
    EXPECT_TRUE(seen);
    // Given back: the parameter window takes its clicks again.
    EXPECT_TRUE(world.window->findChild<QMenu*>(control_name(kPopupFile))->isEnabled());
  }
  QTest::mouseClick(child<QPushButton>(w, kIdParamCancel), Qt::LeftButton);
  EXPECT_EQ(world.param(), nullptr);
}

// A run: the run dialog is owned by the parameter window, with a fixed
// size; Run and Open give 532 and change nothing, the Process commands
// stay greyed (menu, accelerators and tool bar), and the parameter
// window's Enter and Esc do nothing while OK and Cancel are disabled.
TEST(OwnedWindows, DuringARunNothingReplacesItsWindow) {
  ParamWorld world;
  ASSERT_TRUE(world.open(kCmdSort));
  ParamWindow* w = world.param();
  world.fill_runnable_definition();
  world.engine.result = 1;  // stopped: the window stays
  bool looked = false;
  world.engine.on_pump = [&](FakeRequest&, int n) {
    if (n != 2) return;
    looked = true;
    RunDialog* run = w->run_dialog();
    ASSERT_NE(run, nullptr);
    EXPECT_EQ(owner_of(run), w->windowHandle());
    EXPECT_EQ(run->minimumSize(), run->maximumSize());
    EXPECT_FALSE(run->windowFlags() & (Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint));
    for (int id : {int{kCmdRun}, int{kCmdOpen}}) press_accelerator(*world.window, id);
    for (int id : {int{kCmdSort}, int{kCmdMerge}, int{kCmdCopy}}) {
      press_accelerator(*world.window, id);
      QAbstractButton* b = toolbar_button(*world.window, id);
      ASSERT_NE(b, nullptr) << id;
      EXPECT_FALSE(b->isEnabled()) << id;
      EXPECT_FALSE(world.window->findChild<QAction*>(control_name(id))->isEnabled()) << id;
    }
    QTest::keyClick(child<QComboBox>(w, kIdInputFiles), Qt::Key_Return);
    QTest::keyClick(child<QComboBox>(w, kIdInputFiles), Qt::Key_Escape);
    EXPECT_EQ(world.messages.ids(), (std::vector<int>{kMsgDialogBusy, kMsgDialogBusy}));
    EXPECT_TRUE(world.files.requests.empty());
    EXPECT_EQ(world.window->findChildren<ParamWindow*>().size(), 1u);
    EXPECT_EQ(world.shell->state().param, w);
  };
  click(w, kIdParamOk);
  for (int i = 0; i < 50 && (w->run_dialog() || world.engine.opens == 0); ++i) QTest::qWait(20);
  EXPECT_TRUE(looked);
  EXPECT_EQ(world.engine.opens, 1);
  ASSERT_EQ(world.param(), w);
  // After the run the window is as it was; closed, the Process commands
  // come back on the tool bar too.
  EXPECT_TRUE(child<QPushButton>(w, kIdParamOk)->isEnabled());
  w->close();
  for (int id : {int{kCmdSort}, int{kCmdMerge}, int{kCmdCopy}}) EXPECT_TRUE(toolbar_button(*world.window, id)->isEnabled());
}

// Enter presses the focused push button, else OK (from the edits inside
// the combo boxes too); Esc presses Cancel; Tab moves on.
TEST(OwnedWindows, ParameterWindowTakesEnterAndEsc) {
  ParamWorld world;
  ASSERT_TRUE(world.open(kCmdSort));
  ParamWindow* w = world.param();
  w->activateWindow();
  QTest::qWait(20);
  QLineEdit* input = child<QComboBox>(w, kIdInputFiles)->lineEdit();
  input->setFocus();
  QTest::keyClick(input, Qt::Key_Return);
  ASSERT_EQ(world.messages.ids(), std::vector<int>{kMsgNoInputName});
  QTest::keyClick(child<QLineEdit>(w, kIdRecordLength), Qt::Key_Enter, Qt::KeypadModifier);
  EXPECT_EQ(world.messages.ids(), (std::vector<int>{kMsgNoInputName, kMsgNoInputName}));

  auto* view = child<QPushButton>(w, kIdViewInput);
  view->setFocus();
  QTest::keyClick(view, Qt::Key_Return);
  ASSERT_EQ(world.files.requests.size(), 1u);
  EXPECT_EQ(world.files.requests[0].title, "Input File");
  EXPECT_EQ(world.messages.shown.size(), 2u);

  input->setFocus();
  QTest::keyClick(input, Qt::Key_Tab);
  ASSERT_NE(w->focusWidget(), nullptr);
  EXPECT_NE(w->focusWidget(), input);

  QTest::keyClick(input, Qt::Key_Escape);
  EXPECT_EQ(world.param(), nullptr);
}

// A message box belongs to the acting window (else the window the port
// was given): raised and activated first, the box transient for it, and
// active again after; the box is wide enough for its caption.
TEST(OwnedWindows, MessageBoxesBelongToTheActingWindow) {
  ParamWorld world;
  ASSERT_TRUE(world.open(kCmdSort));
  ParamWindow* w = world.param();
  world.window->activateWindow();
  QTest::qWait(20);
  QtMessageBoxPort port(world.window.get());
  const MessageBoxStyle ok = message_box_style(kSevWarning);
  struct Row {
    const char* what;
    QWidget* acting;
    QWidget* owner;
  };
  for (const Row& r : std::vector<Row>{{"the parameter window acts", w, w},
                                       {"none acts", nullptr, world.window.get()}}) {
    SCOPED_TRACE(r.what);
    bool seen = false;
    when_up("ShowMessage", [&](QWidget* box) {
      seen = true;
      EXPECT_EQ(box->parentWidget(), r.owner);
      EXPECT_EQ(owner_of(box), r.owner->windowHandle());
      EXPECT_GE(box->width(), box->fontMetrics().horizontalAdvance("Dravonix") + 120);
      static_cast<QMessageBox*>(box)->accept();
    });
    std::unique_ptr<ActingWindow> acting = r.acting ? std::make_unique<ActingWindow>(r.acting) : nullptr;
    EXPECT_EQ(port.show_box("Dravonix", "x", ok), MsgButton::kOk);
    EXPECT_TRUE(seen);
    active_soon(r.owner);
    EXPECT_EQ(QApplication::activeWindow(), r.owner);
  }
  // A hidden acting window hands its boxes to the nearest visible owner.
  {
    w->hide();
    ActingWindow acting(w);
    EXPECT_EQ(acting_window(), world.window.get());
  }
}

// A long path in a message (the help page it cannot show) wraps at its
// folder separators, never inside a folder's name, in both languages; the
// box says nothing else than the message.
TEST(OwnedWindows, ALongPathInAMessageWrapsAtItsSeparators) {
  std::string path;
  for (int i = 0; i < 12; ++i) path += "/folder-number-" + std::to_string(i);
  path += "/1000.html";
  for (const char* language : {"C", "ja_JP.UTF-8"}) {
    SCOPED_TRACE(language);
    ParamWorld world;
    ASSERT_TRUE(world.start());
    testenv::ScopedEnv lang("LC_ALL", language);
    QtMessageBoxPort port(world.window.get());
    StringTableMessages messages(port);
    bool seen = false;
    when_up("ShowMessage", [&](QWidget* box) {
      seen = true;
      auto* label = box->findChild<QLabel*>("qt_msgbox_label");
      ASSERT_NE(label, nullptr);
      QString shown = label->text();
      const MessageParams params{MessageParam::of(path)};
      EXPECT_EQ(QString(shown).remove(QChar(0x200B)).remove(QChar(0x2060)).toStdString(),
                compose_message(kMsgHelpNotShown, &params, gui_language()));
      // Laid out at the label's width, a line that ends inside the path
      // ends just after one of its separators.
      const qsizetype path_begin = shown.indexOf(u'/');
      const qsizetype path_end = shown.indexOf("1000.html") + 9;
      QTextLayout layout(shown, label->font());
      layout.beginLayout();
      int breaks = 0;
      for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(label->contentsRect().width());
        const qsizetype end = line.textStart() + line.textLength();
        if (end <= path_begin || end >= path_end) continue;
        ++breaks;
        EXPECT_EQ(shown.mid(end - 2, 2), QString("/") + QChar(0x200B)) << shown.left(end).toStdString();
      }
      layout.endLayout();
      EXPECT_GT(breaks, 0);
      render_window(box, QString("message_box_long_path") + (language[0] == 'j' ? "_ja" : ""));
      static_cast<QMessageBox*>(box)->accept();
    });
    messages.show(kMsgHelpNotShown, {MessageParam::of(path)});
    EXPECT_TRUE(seen);
  }
}

// The file dialog belongs to the acting window, shows the filter list,
// takes a name that does not exist yet (only its folder must), and refuses
// a name whose folder is missing, or a missing file when asked for one.
TEST(OwnedWindows, FileDialogsTakeNewNamesInAFolderThatExists) {
  ParamWorld world;
  ASSERT_TRUE(world.open(kCmdSort));
  ParamWindow* w = world.param();
  QtFileDialogs files(world.window.get());
  FileDialogRequest r;
  r.title = "Output File";
  r.folder = world.dir.path();
  r.filters = parse_file_filters(string_text(kStrFileFilter, GuiLanguage::kEnglish));
  struct Row {
    const char* what;
    std::string name;
    bool file_must_exist;
    bool taken;
    bool warned;
  };
  const std::vector<Row> rows = {
      {"new name", world.dir.file("new.txt"), false, true, false},
      {"missing folder", world.dir.file("none/new.txt"), false, false, true},
      {"missing file asked for", world.dir.file("new.txt"), true, false, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    r.file_must_exist = row.file_must_exist;
    QStringList filters;
    QWidget* parent = nullptr;
    bool warned = false;
    QTimer poll;
    poll.setInterval(10);
    int stage = 0;
    QObject::connect(&poll, &QTimer::timeout, [&] {
      for (QWidget* top : QApplication::topLevelWidgets()) {
        if (!top->isVisible()) continue;
        if (auto* box = qobject_cast<QMessageBox*>(top)) {
          warned = true;
          box->accept();
          return;
        }
      }
      auto* dialog = QApplication::activeModalWidget() ? qobject_cast<QFileDialog*>(QApplication::activeModalWidget())
                                                       : nullptr;
      if (!dialog || !dialog->isVisible()) return;
      if (stage == 0) {
        parent = dialog->parentWidget();
        filters = dialog->nameFilters();
        // Typed, as a user gives a name the folder does not list.
        auto* edit = dialog->findChild<QLineEdit*>("fileNameEdit");
        ASSERT_NE(edit, nullptr);
        edit->setText(qs(row.name));
        stage = 1;
        // (Outside this tick: a refusal's warning runs a loop of its own.)
        QTimer::singleShot(0, dialog, [dialog] { static_cast<QDialog*>(dialog)->accept(); });
      } else if (!QApplication::activeModalWidget() || QApplication::activeModalWidget() == dialog) {
        poll.stop();
        dialog->reject();
      }
    });
    poll.start();
    ActingWindow acting(w);
    std::string chosen;
    EXPECT_EQ(files.choose(r, &chosen), row.taken);
    poll.stop();
    EXPECT_EQ(parent, w);
    EXPECT_EQ(filters.join(" | ").toStdString(), "All files (*.*) (*) | WORD (*.DOC;*.TXT) (*.doc *.txt)");
    EXPECT_EQ(warned, row.warned);
    if (row.taken) {
      EXPECT_EQ(chosen, row.name);
    }
  }
}

// A short message box and the View... file dialog in both languages, for
// a person to look at (DVX_RENDER_DIR): the whole caption fits, the file
// list's columns are whole, the filter list is there, Qt's own texts are
// in the window's language.
TEST(OwnedWindows, MessageBoxAndFileDialogRender) {
  for (const char* language : {"C", "ja_JP.UTF-8"}) {
    SCOPED_TRACE(language);
    ParamWorld world;
    ASSERT_TRUE(world.open(kCmdSort));
    testenv::ScopedEnv lang("LC_ALL", language);
    QTranslator* qt_texts = install_qt_translations();
    const QString suffix = language[0] == 'j' ? "_ja" : "";
    testenv::write_file(world.dir.file("in.txt"), "0001\r\n");
    QtMessageBoxPort port(world.window.get());
    QSize box_size;
    when_up("ShowMessage", [&](QWidget* box) {
      box_size = render_window(box, "message_box" + suffix);
      static_cast<QMessageBox*>(box)->accept();
    });
    StringTableMessages messages(port);
    messages.show(kMsgNoInputName);
    EXPECT_GT(box_size.width(), box_size.height());
    QtFileDialogs files(world.window.get());
    FileDialogRequest r;
    r.title = string_text(kStrOutputFile, gui_language());
    r.folder = world.dir.path();
    r.filters = parse_file_filters(string_text(kStrFileFilter, gui_language()));
    QTimer poll;
    poll.setInterval(10);
    int ticks = 0;
    QObject::connect(&poll, &QTimer::timeout, [&] {
      auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
      if (!dialog || !dialog->isVisible()) return;
      // The folder is read in the background: its file shows after a while.
      if (++ticks < 30) return;
      poll.stop();
      QApplication::processEvents();
      // Fixed at a size inside the screen that leaves every column whole:
      // the name's room for a long name, the others as wide as what they
      // show.
      EXPECT_EQ(dialog->minimumSize(), dialog->maximumSize());
      EXPECT_TRUE(dialog->screen()->availableGeometry().contains(dialog->frameGeometry()));
      if (auto* tree = dialog->findChild<QTreeView*>("treeView")) {
        QHeaderView* header = tree->header();
        EXPECT_GE(header->sectionSize(0), tree->fontMetrics().horizontalAdvance("customer-records-2024.txt"));
        const QModelIndex root = tree->rootIndex();
        const QAbstractItemModel* model = tree->model();
        EXPECT_GT(model->rowCount(root), 0);
        for (int i = 1; i < header->count(); ++i) {
          EXPECT_GE(header->sectionSize(i), header->sectionSizeHint(i)) << i;
          for (int row = 0; row < model->rowCount(root); ++row) {
            const QString shown = model->data(model->index(row, i, root)).toString();
            EXPECT_GT(header->sectionSize(i), tree->fontMetrics().horizontalAdvance(shown)) << shown.toStdString();
          }
        }
        EXPECT_LE(header->length(), tree->viewport()->width());
      } else {
        ADD_FAILURE() << "no file list";
      }
      const std::string pictures = widgettest::render_dir();
      dialog->grab().save(!pictures.empty()
                              ? QString::fromStdString(pictures) + "/file_dialog" + suffix + ".png"
                              : QString("/dev/null"));
      dialog->reject();
    });
    poll.start();
    std::string chosen;
    ActingWindow acting(world.param());
    EXPECT_FALSE(files.choose(r, &chosen));
    delete qt_texts;
  }
}

// In Japanese, Qt's own texts come in Japanese where the system has Qt's
// translations.
TEST(OwnedWindows, QtTextsFollowTheLanguage) {
  {
    testenv::ScopedEnv lang("LC_ALL", "C");
    EXPECT_EQ(install_qt_translations(), nullptr);
  }
  testenv::ScopedEnv lang("LC_ALL", "ja_JP.UTF-8");
  QTranslator* t = install_qt_translations();
  if (!t) GTEST_SKIP() << "Qt's Japanese translations (qt6-translations-l10n) are not installed";
  EXPECT_NE(QCoreApplication::translate("QPlatformTheme", "Cancel"), "Cancel");
  EXPECT_NE(QCoreApplication::translate("QFileDialog", "Files of type:"), "Files of type:");
  delete t;
  EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), "Cancel");
}

}  // namespace
}  // namespace test_owned_windows
