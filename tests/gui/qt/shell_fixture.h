// A private world for the shell's widget tests: HOME, the data folder and
// both registry stores in a temporary folder, English texts, and the
// services as test doubles (messages answered by script, a screen of a set
// width, memory figures of a set size).
#pragma once

#include <memory>
#include <string>

#include "gui/qt/main_window.h"
#include "gui/shell/main_shell.h"
#include "support/gui_fakes.h"
#include "support/testenv.h"

struct ShellWorld {
  testenv::TempDir dir;
  testenv::ScopedEnv home{"HOME", dir.path().c_str()};
  testenv::ScopedEnv data{"XDG_DATA_HOME", (dir.path() + "/data").c_str()};
  testenv::ScopedEnv user{"DRAVONIX_HKCU", (dir.path() + "/user.ini").c_str()};
  testenv::ScopedEnv lang{"LC_ALL", "C"};
  ScriptedMessages messages;
  FakeFileDialogs files;
  FakeHelp help;
  FakeScreen screen;
  FakeMemory memory;
  std::unique_ptr<MainWindow> window;
  std::unique_ptr<MainShell> shell;

  explicit ShellWorld(int screen_width = 1024) { screen.screen_width = screen_width; }

  // Opens the main window as the program does.
  bool start(const std::string& storage = "") {
    window = std::make_unique<MainWindow>(memory);
    shell = std::make_unique<MainShell>(*window, ShellServices{messages, files, help, screen});
    window->attach(shell.get());
    return shell->start(storage, false);
  }
};
