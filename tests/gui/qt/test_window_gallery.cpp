// Every window of the front end, opened the way a user opens it, in both
// layouts (H on a 1024-pixel screen, M on an 800-pixel one) and in both
// languages: the main window, the Option menu's dialogs and About, the
// three parameter windows, the key field, selection, summation,
// reconstruction and index dialogs with the dialogs they open, the run
// dialog and the result box. Each is rendered to PNG (DVX_RENDER_DIR:
// <window>_<H|M>[_ja].png) and its keyboard mnemonics are checked: Alt and
// a letter must reach one control or menu of a window, and one item of a
// menu; a group box's title stands in its frame's top border; in the H
// layout no window is wider than the main window; a window is
// fixed in size, without a maximize box, and only the main and parameter
// windows have a minimize box.
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QGroupBox>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "dialog_driver.h"
#include "gui/cobolindex/index_dialog.h"
#include "gui/ids/main_menu.h"
#include "gui/ids/param_ids.h"
#include "gui/keys/key_dialog_ids.h"
#include "gui/qt/definition_dialogs.h"
#include "gui/qt/param_window.h"
#include "gui/qt/run_dialog.h"
#include "gui/recon/recon_ids.h"
#include "gui/select/select_ids.h"
#include "gui/sum/sum_ids.h"
#include "param_fixture.h"
#include "render.h"
#include "support/mnemonics.h"

namespace test_window_gallery {
namespace {

// A group box's frame whose top border does not run through its title
// (drawn as a label above an untitled frame): the first row that differs
// from the background near the box's right end, where no title is,
// lies below the title's line.
std::vector<std::string> titles_above_their_frames(QWidget* w, const std::string& name) {
  std::vector<std::string> out;
  for (QGroupBox* box : w->findChildren<QGroupBox*>()) {
    if (box->title().isEmpty() || !box->isVisible()) continue;
    const QImage picture = box->grab().toImage();
    const int border = first_drawn_row(picture, picture.width() - 6);
    if (border < 0 || border >= box->fontMetrics().height()) {
      out.push_back(name + ": \"" + box->title().toStdString() + "\" stands above its frame");
    }
  }
  return out;
}

struct Gallery {
  std::string suffix;                 // "_H", "_M_ja", ...
  std::vector<std::string> problems;  // mnemonic clashes, titles above their frames, widths
  std::set<std::string> seen;
  int main_width = 0;                 // the main window's, once visited

  void visit(QWidget* w, const std::string& name) {
    seen.insert(name);
    // In the H layout (a screen of 1024 pixels and more) no window is
    // wider than the main window: centred across the Sort window, a wider
    // one would stand out of the main window on its right.
    if (name == "DMMainClass") {
      main_width = w->width();
    } else if (suffix.rfind("_H", 0) == 0 && w->width() > main_width) {
      problems.push_back(name + suffix + " is " + std::to_string(w->width()) + " pixels wide, the main window " +
                         std::to_string(main_width));
    }
    // As it stands on the screen (render_window would fit it first).
    QApplication::processEvents();
    if (const std::string dir = widgettest::render_dir(); !dir.empty()) {
      QDir().mkpath(QString::fromStdString(dir));
      w->grab().save(QDir(QString::fromStdString(dir)).filePath(QString::fromStdString(name + suffix + ".png")));
    }
    for (const std::string& c : mnemonics::clashes(w, name)) problems.push_back(c + suffix);
    for (const std::string& t : titles_above_their_frames(w, name)) problems.push_back(t + suffix);
    // Fixed in size with no maximize box, so that a window manager offers
    // neither; a minimize box on the main and parameter windows alone.
    const bool minimizes = name == "DMMainClass" || name.rfind("DMPARAMDLG", 0) == 0;
    if (w->minimumSize() != w->maximumSize()) problems.push_back(name + suffix + " can be resized");
    if (w->windowFlags() & Qt::WindowMaximizeButtonHint) problems.push_back(name + suffix + " has a maximize box");
    if (static_cast<bool>(w->windowFlags() & Qt::WindowMinimizeButtonHint) != minimizes) {
      problems.push_back(name + suffix + (minimizes ? " has no minimize box" : " has a minimize box"));
    }
  }
};

void trigger_main(MainWindow& w, int id) {
  QAction* a = w.findChild<QAction*>(control_name(id));
  ASSERT_NE(a, nullptr) << id;
  a->trigger();
}

// Shows the dialog `name` once it is up, then closes it.
void visit_and_close(Gallery& g, const char* name) {
  when_up(name, [&g, name](QWidget* d) {
    g.visit(d, name);
    static_cast<QDialog*>(d)->reject();
  });
}

void walk(Gallery& g, int screen_width, const char* language) {
  ParamWorld world(screen_width);
  testenv::ScopedEnv lang("LC_ALL", language);
  ASSERT_TRUE(world.start());
  install_definition_dialogs(*world.window, *world.shell, world.messages, world.help);
  world.use_param_windows();
  g.visit(world.window.get(), "DMMainClass");
  for (const auto& [command, name] : std::vector<std::pair<int, const char*>>{
           {kCmdEnvironment, "DMENV"}, {kCmdRecord, "DMREC"}, {kCmdKey, "DMDEFKEY"}, {kCmdAbout, "DMVERSION"}}) {
    visit_and_close(g, name);
    trigger_main(*world.window, command);
  }

  const std::string input = world.dir.file("sales.txt");
  testenv::write_file(input, "0001 Tokyo    0012000\r\n0002 Osaka    0004500\r\n");
  for (const auto& [command, name] : std::vector<std::pair<int, const char*>>{
           {kCmdMerge, "DMPARAMDLG_merge"}, {kCmdCopy, "DMPARAMDLG_copy"}, {kCmdSort, "DMPARAMDLG_sort"}}) {
    world.control_reset();
    world.shell->on_command(command);
    ASSERT_NE(world.param(), nullptr) << name;
    g.visit(world.param(), name);
    if (command != kCmdSort) world.param()->close();
  }
  ParamWindow* param = world.param();
  child<QComboBox>(param, kIdInputFiles)->setEditText(qs(input));
  child<QLineEdit>(param, kIdRecordLength)->setText("21");

  // The key field dialog and its option dialog (Text input: DMHIFLD).
  when_up("DMKEYFLD", [&](QWidget* d) {
    g.visit(d, "DMKEYFLD");
    visit_and_close(g, "DMHIFLD");
    click(d, kIdKeyExpand);
    click(d, kIdKeyFieldCancel);
  });
  click(param, kIdViewKeys);

  // The selection dialog with its option, field view and expression
  // dialogs.
  when_up("DMSELDLG", [&](QWidget* d) {
    g.visit(d, "DMSELDLG");
    visit_and_close(g, "DMHIFLD");
    click(d, kIdSelExpand);
    visit_and_close(g, "DMSELFDLG");
    click(d, kIdSelViewCompared);
    // Three conditions: a logical expression of them can be set up.
    click(d, kIdSelFieldValue);
    for (const char* value : {"0001", "0002", "0003"}) {
      child<QLineEdit>(d, kIdSelComparedPosition)->setText("0");
      child<QLineEdit>(d, kIdSelComparedLength)->setText("4");
      child<QLineEdit>(d, kIdSelValue)->setText(value);
      click(d, kIdSelApply);
    }
    click(d, kIdSelOther);
    visit_and_close(g, "DMSELSDLG");
    click(d, kIdSelSetUp);
    click(d, kIdSelCancel);
  });
  world.trigger(kCmdRecordSelection);

  visit_and_close(g, "DMSUMDLG");
  world.trigger(kCmdRecordSummation);
  visit_and_close(g, "DMRECONDLG");
  world.trigger(kCmdRecordReconstruction);

  // The index dialog with its Move box (two sub keys to move between).
  child<QComboBox>(param, kIdOutputFormat)->setCurrentIndex(kOutputIndexedEntry);
  when_up("DMIDXCOB", [&](QWidget* d) {
    g.visit(d, "DMIDXCOB");
    child<QLineEdit>(d, kIdMainKey)->setText("(0,4)");
    for (const char* sub : {"(5,4)", "(14,7)"}) {
      child<QLineEdit>(d, kIdSubKey)->setText(sub);
      click(d, kIdSubKeyAdd);
    }
    child<QListWidget>(d, kIdSubKeyList)->setCurrentRow(1);
    visit_and_close(g, "DMICMOVE");
    click(d, kIdSubKeyMove);
    click(d, kIdIndexCancel);
  });
  world.trigger(kCmdIndex);
  child<QComboBox>(param, kIdOutputFormat)->setCurrentIndex(0);

  // A run: the run dialog while the engine works, then the result box.
  child<QComboBox>(param, kIdOutputFile)->setEditText(qs(world.dir.file("out.txt")));
  child<QComboBox>(param, kIdKeys)->setEditText("0.4asc");
  world.engine.request.ctx.record_sequence = 2;
  world.engine.request.ctx.output_count = 2;
  world.engine.on_pump = [&](FakeRequest& r, int n) {
    r.in_files[0].blocks = static_cast<uint64_t>(n);
    world.clock.now += kPumpIntervalMs;
    if (n == 2 && world.param() && world.param()->run_dialog()) g.visit(world.param()->run_dialog(), "EXECUTION");
  };
  when_up("DMSUCCESS", [&](QWidget* d) {
    g.visit(d, "DMSUCCESS");
    static_cast<QDialog*>(d)->accept();
  });
  click(param, kIdParamOk);
  for (int i = 0; i < 100 && world.param(); ++i) QTest::qWait(20);
  for (const auto& m : world.messages.shown) ADD_FAILURE() << m.text;
}

TEST(WindowGallery, EveryWindowRendersWholeAndFixedWithDistinctMnemonics) {
  const std::set<std::string> every = {"DMMainClass", "DMENV", "DMREC", "DMDEFKEY", "DMVERSION",
                                       "DMPARAMDLG_sort", "DMPARAMDLG_merge", "DMPARAMDLG_copy", "DMKEYFLD",
                                       "DMHIFLD", "DMSELDLG", "DMSELFDLG", "DMSELSDLG", "DMSUMDLG", "DMRECONDLG",
                                       "DMIDXCOB", "DMICMOVE", "EXECUTION", "DMSUCCESS"};
  for (const char* language : {"C", "ja_JP.UTF-8"}) {
    for (int width : {1024, 800}) {
      Gallery g;
      g.suffix = std::string(small_layout(width) ? "_M" : "_H") + (language[0] == 'j' ? "_ja" : "");
      SCOPED_TRACE(g.suffix);
      walk(g, width, language);
      EXPECT_EQ(g.seen, every);
      EXPECT_TRUE(g.problems.empty()) << testing::PrintToString(g.problems);
    }
  }
}

}  // namespace
}  // namespace test_window_gallery
