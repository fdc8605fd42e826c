// The viewer's Qt window offscreen over a copy of the shipped sample
// documentation set: the parts by their ids, the tree filled from
// folian.ini, a click and Enter reaching the opening rules, "Search..."
// going to the desktop, Tab between the panes, the PDF menu entry, and the
// state written when the window closes. The window, its About box and a
// message box are rendered to PNG files to look at.
#include <gtest/gtest.h>

#include <QAction>
#include <QDialog>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QSplitter>
#include <QStatusBar>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <QTreeWidget>

#include <filesystem>
#include <string>
#include <vector>

#include "support/mnemonics.h"
#include "support/testenv.h"
#include "support/widget_png.h"
#include "viewer/qt/viewer_window.h"
#include "viewer/viewer_ids.h"
#include "viewer/viewer_texts.h"

namespace test_viewer_window {
namespace {

using Strings = std::vector<std::string>;

class RecordedMessages : public ViewerMessages {
 public:
  void show(const std::string& text) override { shown.push_back(text); }
  Strings shown;
};

class RecordedDesktop : public Desktop {
 public:
  void open(const std::string& path) override { opened.push_back(path); }
  Strings opened;
};

// Runs `act` on the application's modal widget once it is up, from
// inside its modal loop, then lets `open` (which starts the loop) run.
template <typename Act, typename Open>
void with_modal(Act act, Open open) {
  QTimer poll;
  poll.setInterval(10);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || !modal->isVisible()) return;
    poll.stop();
    act(modal);
  });
  poll.start();
  open();
}

class ViewerWindowTest : public testing::Test {
 protected:
  ViewerWindowTest() {
    std::filesystem::copy(DVX_TEST_SAMPLE_DOCS, dir_.path(), std::filesystem::copy_options::recursive);
    window_.start();
    window_.show();
    widgettest::settle();
  }

  QTreeWidgetItem* find(const char* text) {
    QList<QTreeWidgetItem*> found = tree()->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.first();
  }
  QTreeWidget* tree() { return window_.tree_widget(); }
  QTextBrowser* html() { return window_.findChild<QTextBrowser*>(viewer_text::kHtmlViewName); }
  std::string page() { return html()->source().toLocalFile().toStdString(); }
  void click(QTreeWidgetItem* item) {
    tree()->scrollToItem(item);
    QTest::mouseClick(tree()->viewport(), Qt::LeftButton, Qt::NoModifier,
                      tree()->visualItemRect(item).center());
  }

  widgettest::AppFirst app_;
  testenv::TempDir dir_;
  testenv::ScopedEnv hklm_{"DRAVONIX_HKLM", dir_.file("machine.ini").c_str()};
  testenv::ScopedEnv hkcu_{"DRAVONIX_HKCU", dir_.file("user.ini").c_str()};
  RecordedMessages messages_;
  RecordedDesktop desktop_;
  RegistryMachineValues machine_;
  ViewerWindow window_{dir_.path() + "/", messages_, desktop_, machine_};
};

TEST_F(ViewerWindowTest, ShowsTheSampleSet) {
  EXPECT_TRUE(messages_.shown.empty()) << testing::PrintToString(messages_.shown);
  EXPECT_EQ(window_.windowTitle().toStdString(), "Start Page - Documentation Viewer");
  ASSERT_NE(window_.findChild<QSplitter*>("59648"), nullptr);
  ASSERT_NE(window_.findChild<QStatusBar*>("59393"), nullptr);
  Strings indicators;
  for (QLabel* l : window_.statusBar()->findChildren<QLabel*>()) indicators.push_back(l->text().toStdString());
  EXPECT_EQ(indicators, (Strings{"CAP", "NUM", "SCRL"}));
  ASSERT_NE(window_.findChild<QAction*>("32771"), nullptr);
  EXPECT_TRUE(window_.findChild<QAction*>("32771")->isCheckable());
  EXPECT_NE(window_.findChild<QAction*>("57665"), nullptr);
  EXPECT_NE(window_.findChild<QAction*>("57664"), nullptr);

  // Top level: the two documents and the two folders, all collapsed.
  Strings top;
  for (int i = 0; i < tree()->topLevelItemCount(); ++i) top.push_back(tree()->topLevelItem(i)->text(0).toStdString());
  EXPECT_EQ(top, (Strings{"Start Page", "Search...", "Dravonix", "Reference"}));
  ASSERT_NE(find("dravoex"), nullptr);
  EXPECT_EQ(find("dravoex")->parent()->text(0).toStdString(), "Commands");
  EXPECT_FALSE(find("Dravonix")->isExpanded());
  EXPECT_EQ(tree()->currentItem(), find("Start Page"));
  EXPECT_EQ(page(), dir_.path() + "/start.htm");
  EXPECT_NE(html()->toPlainText().indexOf("Dravonix documentation"), -1);
  const QList<int> sizes = window_.findChild<QSplitter*>("59648")->sizes();
  EXPECT_EQ(sizes.value(0), 320);
  EXPECT_EQ(sizes.value(1), 916);
  EXPECT_FALSE(widgettest::save_png(&window_, "paginor_start").empty());
}

TEST_F(ViewerWindowTest, ClickEnterAndSearch) {
  find("Dravonix")->setExpanded(true);
  find("Commands")->setExpanded(true);
  widgettest::settle();
  click(find("dravo"));
  EXPECT_EQ(page(), dir_.path() + "/doc/dravo.htm");
  EXPECT_EQ(window_.windowTitle().toStdString(), "dravo - Documentation Viewer");

  // A link in the page stays in the pane.
  html()->setSource(QUrl::fromLocalFile(QString::fromStdString(dir_.path() + "/doc/overview.htm")));
  click(find("dravo"));  // the open entry: nothing happens
  EXPECT_EQ(page(), dir_.path() + "/doc/overview.htm");
  tree()->setFocus();
  QTest::keyClick(tree(), Qt::Key_Return);
  EXPECT_EQ(page(), dir_.path() + "/doc/dravo.htm");

  click(find("Search..."));
  EXPECT_EQ(desktop_.opened, Strings{dir_.path() + "/doc/search.htm"});
  EXPECT_EQ(page(), dir_.path() + "/doc/dravo.htm");
  EXPECT_TRUE(messages_.shown.empty());

  find("Reference")->setExpanded(true);
  widgettest::settle();
  click(find("Configuration store"));
  EXPECT_EQ(page(), dir_.path() + "/doc/store.txt");
  EXPECT_FALSE(widgettest::save_png(&window_, "paginor_window").empty());
}

TEST_F(ViewerWindowTest, TabMovesBetweenThePanes) {
  window_.activateWindow();
  tree()->setFocus();
  widgettest::settle();
  tree()->setCurrentItem(find("Search..."));
  QTest::keyClick(tree(), Qt::Key_Tab);
  EXPECT_TRUE(html()->hasFocus());
  tree()->setCurrentItem(find("Start Page"));
  QTest::keyClick(html(), Qt::Key_Tab);
  EXPECT_TRUE(tree()->hasFocus());
  EXPECT_EQ(tree()->currentItem(), find("Search..."));
}

TEST_F(ViewerWindowTest, StateIsWrittenWhenTheWindowCloses) {
  find("Dravonix")->setExpanded(true);
  find("Tools")->setExpanded(true);
  QTest::keyClick(tree(), Qt::Key_Down);  // a navigation key recomputes the mask
  window_.findChild<QAction*>("32771")->trigger();
  EXPECT_TRUE(window_.findChild<QAction*>("32771")->isChecked());
  window_.close();
  const std::string user = testenv::read_file(dir_.file("user.ini"));
  // Folders with entries in pre-order: Dravonix 0, Commands 1, Tools 2,
  // Reference 3.
  EXPECT_NE(user.find("tree_mask=hex:a0,00,00,00,00,00,00,00\npdf_separate=dword:1\n"), std::string::npos) << user;
  EXPECT_NE(user.find("[SOFTWARE\\Talvera\\Orbalix Documentation]\ntree_cur=dword:"), std::string::npos) << user;
}

TEST_F(ViewerWindowTest, AboutBoxAndMessageBox) {
  std::string title;
  std::string png;
  with_modal(
      [&](QWidget* modal) {
        title = modal->windowTitle().toStdString();
        png = widgettest::save_png(modal, "paginor_about");
        EXPECT_NE(modal->findChild<QLabel*>(), nullptr);
        static_cast<QDialog*>(modal)->accept();
      },
      [&] { window_.findChild<QAction*>("57664")->trigger(); });
  EXPECT_EQ(title, "About Documentation Viewer");
  EXPECT_FALSE(png.empty());

  std::string text;
  with_modal(
      [&](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        ASSERT_NE(box, nullptr);
        text = box->text().toStdString();
        png = widgettest::save_png(box, "paginor_message");
        box->button(QMessageBox::Ok)->click();
      },
      [&] { QtViewerMessages().show(viewer_text::kNoPdfReader); });
  EXPECT_EQ(text, viewer_text::kNoPdfReader);
}

// Alt and a letter reach one menu or control of the window, and one item
// of each menu; the About box likewise.
TEST_F(ViewerWindowTest, NoTwoControlsShareAMnemonic) {
  EXPECT_EQ(mnemonics::clashes(&window_, "paginor"), Strings{});
  Strings about;
  with_modal(
      [&](QWidget* modal) {
        about = mnemonics::clashes(modal, "paginor about");
        static_cast<QDialog*>(modal)->accept();
      },
      [&] { window_.findChild<QAction*>("57664")->trigger(); });
  EXPECT_EQ(about, Strings{});
}

}  // namespace
}  // namespace test_viewer_window
