// A main window whose parameter windows are real ParamWindows over a
// scripted engine and a fake clock, for the widget tests of the parameter
// window and the dialogs it opens.
#pragma once

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QLineEdit>
#include <functional>
#include <gtest/gtest.h>
#include <utility>

#include "gui/ids/param_ids.h"
#include "gui/qt/param_window.h"
#include "shell_fixture.h"
#include "support/run_fakes.h"

struct ParamWorld : ShellWorld {
  FakeClock clock;
  ScriptedEngine engine;

  explicit ParamWorld(int width = 1024) : ShellWorld(width) {}

  // Starts the shell and gives it `command` (Sort, Merge, Copy): true when
  // a parameter window is up.
  bool open(int command) {
    if (!start()) return false;
    use_param_windows();
    shell->on_command(command);
    return param() != nullptr;
  }
  // The Process commands of the started main window make real parameter
  // windows from here on.
  void use_param_windows() {
    window->set_param_window_factory([this](int kind, std::function<void()> on_closed) -> ParamWindowPort* {
      auto* w = new ParamWindow(kind, std::move(on_closed),
                                ParamWindowDeps{*window, window.get(), *shell,
                                                ParamServices{messages, files, help, clock}, engine});
      w->show();
      return w;
    });
  }
  // The parameter window that is up, or null.
  ParamWindow* param() {
    for (ParamWindow* w : window->findChildren<ParamWindow*>("DMPARAMDLG")) {
      if (w->isVisible()) return w;
    }
    return nullptr;
  }
  // The parameter window's control `id`.
  template <typename T>
  T* control(int id) {
    return param()->findChild<T*>(control_name(id));
  }
  // Triggers the parameter window's menu command `id`.
  void trigger(int id) {
    QAction* a = param()->findChild<QAction*>(control_name(id));
    ASSERT_NE(a, nullptr) << id;
    a->trigger();
  }
  // Fills the parameter window with a definition that runs (through the
  // scripted engine): an input file, an output, a key and a length.
  void fill_runnable_definition() {
    QWidget* w = param();
    const std::string in = dir.file("in.txt");
    testenv::write_file(in, std::string(100, 'x'));
    w->findChild<QComboBox*>(control_name(kIdInputFiles))->setEditText(qs(in));
    w->findChild<QComboBox*>(control_name(kIdOutputFile))->setEditText(qs(dir.file("out.txt")));
    w->findChild<QComboBox*>(control_name(kIdKeys))->setEditText("0.3asc");
    w->findChild<QLineEdit*>(control_name(kIdRecordLength))->setText("80");
  }
  // Deleted windows go before the next one opens.
  void control_reset() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
};
