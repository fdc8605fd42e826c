// A whole definition composed only through the dialogs, offscreen: the
// work memory and folder (Environment), floating fields with a separator
// (Record), and keys with options (Key Field, opened by the parameter
// window's key button, with its option dialog) in the Sort parameter
// window. Saved as a storage file, it holds what was chosen; run by the
// parameter window's OK through the real engine and native plug-in, it
// gives the same bytes as the equivalent dravo command line (and as the
// saved file run by dravo -P).
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <filesystem>
#include <functional>
#include <gtest/gtest.h>

#include "dialog_driver.h"
#include "e2e/e2e_support.h"
#include "gui/environment/environment_dialog.h"
#include "gui/ids/main_menu.h"
#include "gui/ids/param_ids.h"
#include "gui/keys/key_dialog_ids.h"
#include "gui/profile/profile.h"
#include "gui/qt/definition_dialogs.h"
#include "gui/qt/param_window.h"
#include "gui/record/record_dialog.h"
#include "gui/run/engine.h"
#include "shell_fixture.h"

namespace test_definition_compose {
namespace {

void trigger(MainWindow& w, int id) {
  QAction* a = w.findChild<QAction*>(control_name(id));
  ASSERT_NE(a, nullptr) << id;
  a->trigger();
}

void key_item(QWidget* d, const char* pos, const char* len, bool reverse) {
  child<QLineEdit>(d, kIdKeyPosition)->setText(pos);
  child<QLineEdit>(d, kIdKeyLength)->setText(len);
  click(d, reverse ? kIdKeyReverse : kIdKeyAscend);
}

TEST(DefinitionCompose, DialogsComposeASortThatRunsAsTheCommandLine) {
  e2e::Workspace ws;
  ShellWorld world;
  FakeClock clock;
  StubEngine engine;
  ASSERT_TRUE(world.start());
  install_definition_dialogs(*world.window, *world.shell, world.messages, world.help);
  world.window->set_param_window_factory([&](int kind, std::function<void()> on_closed) -> ParamWindowPort* {
    auto* w = new ParamWindow(kind, std::move(on_closed),
                              ParamWindowDeps{*world.window, world.window.get(), *world.shell,
                                              ParamServices{world.messages, world.files, world.help, clock}, engine});
    w->show();
    return w;
  });
  auto param = [&] { return world.window->findChild<ParamWindow*>("DMPARAMDLG"); };

  const std::string records[] = {"kiwi,Berne,12",  "apple,oslo,7",  "Fig,Bern,3",   "date,Oslo,44",
                                 "pear,bern,1",    "Lime,lima,9",   "apple,Lima,5", "fig,OSLO,20"};
  std::string data;
  for (const std::string& r : records) data += r + "\r\n";
  ws.write("in", data);
  std::filesystem::create_directory(ws.path("work"));

  // The record definition belongs to the main window: its menu item is
  // off while a parameter window is open.
  when_up("DMENV", [&](QWidget* d) {
    child<QLineEdit>(d, kIdEnvMemory)->setText("4096");
    child<QComboBox>(d, kIdEnvTempDir)->setEditText(QString::fromStdString(ws.path("work")));
    click(d, kIdEnvOk);
  });
  trigger(*world.window, kCmdEnvironment);
  when_up("DMREC", [&](QWidget* d) {
    click(d, kIdRecFloating);
    child<QComboBox>(d, kIdRecSeparator)->setEditText("','");
    child<QComboBox>(d, kIdRecRecordSeparator)->setCurrentIndex(0);
    click(d, kIdRecOk);
  });
  trigger(*world.window, kCmdRecord);
  ASSERT_EQ(world.shell->area().record_definition->field_form, kFieldFormFloating);
  ASSERT_EQ(world.shell->area().environment_block->memory_kb, 4096);

  trigger(*world.window, kCmdSort);
  ASSERT_NE(param(), nullptr);
  View& controls = param()->controls();
  controls.set_text(kIdInputFiles, ws.path("in"));
  controls.set_text(kIdOutputFile, ws.path("gui.out"));
  controls.set_text(kIdInputFormat, "Text");
  controls.set_text(kIdOutputFormat, "Text");
  controls.set_text(kIdRecordLength, "40");

  // Field 1 ascending comparing lower case as upper, then field 0
  // descending (the options stay for the next item).
  bool key_dialog = false;
  when_up("DMKEYFLD", [&](QWidget* d) {
    key_dialog = true;
    key_item(d, "1", "6", false);
    when_up("DMHIFLD", [&](QWidget* o) {
      click(o, kIdFieldUpper);
      click(o, kIdFieldOptOk);
    });
    click(d, kIdKeyExpand);
    click(d, kIdKeyApply);
    key_item(d, "0", "8", true);
    click(d, kIdKeyApply);
    click(d, kIdKeyFieldOk);
  });
  click(param(), kIdViewKeys);
  EXPECT_TRUE(key_dialog);
  EXPECT_EQ(controls.text(kIdKeys), "1.6ascaj 0.8ascrj");

  world.files.answers.push_back(ws.path("def.ini"));
  trigger(*world.window, kCmdSaveAs);
  EXPECT_TRUE(world.messages.shown.empty()) << world.messages.last().text;
  const std::string def = ws.path("def.ini");
  EXPECT_EQ(profile_get(def, "Sort", "Keys", "-"), "1.6ascaj 0.8ascrj");
  EXPECT_EQ(profile_get(def, "Dravomat", "FieldPosition", "-"), "Field");
  EXPECT_EQ(profile_get(def, "Dravomat", "FieldSeparator", "-"), "c','");
  EXPECT_EQ(profile_get(def, "Dravomat", "MemorySize", "-"), "4096");
  EXPECT_EQ(profile_get(def, "Dravomat", "DRAVO_TMPDIR", "-"), ws.path("work"));

  // The run from the front end; the result box closes itself as in batch
  // mode.
  world.shell->state().batch_mode = true;
  click(param(), kIdParamOk);
  for (int i = 0; i < 250 && param(); ++i) QTest::qWait(20);
  EXPECT_EQ(param(), nullptr);
  EXPECT_TRUE(world.messages.shown.empty()) << world.messages.last().text;

  e2e::RunResult cmd = ws.run("dravo", {"-s", "-T", "flt", "-t", ",", "-z", "40", "-1.6ascaj", "-0.8ascrj", "-L", "cl",
                                        "-y", "4096", "-o", "cmd.out", "in"});
  ASSERT_EQ(cmd.exit_code, 0) << cmd.out << cmd.err;
  EXPECT_EQ(ws.read("gui.out"), ws.read("cmd.out"));
  EXPECT_EQ(ws.read("gui.out"),
            "pear,bern,1\r\nFig,Bern,3\r\nkiwi,Berne,12\r\nLime,lima,9\r\napple,Lima,5\r\n"
            "fig,OSLO,20\r\ndate,Oslo,44\r\napple,oslo,7\r\n");
  std::filesystem::remove(ws.path("gui.out"));
  e2e::RunResult stored = ws.run("dravo", {"-P", "def.ini"});
  ASSERT_EQ(stored.exit_code, 0) << stored.out << stored.err;
  EXPECT_EQ(ws.read("gui.out"), ws.read("cmd.out"));
}

}  // namespace
}  // namespace test_definition_compose
