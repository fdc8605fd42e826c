// A private world for the shell's presenter tests: HOME, the data folder
// and the user store in a temporary folder, English texts, a fake main
// window and test doubles of the services.
#pragma once

#include <memory>
#include <string>

#include "gui/shell/main_shell.h"
#include "support/gui_fakes.h"
#include "support/testenv.h"

struct ShellEnv {
  testenv::TempDir dir;
  testenv::ScopedEnv home{"HOME", dir.path().c_str()};
  testenv::ScopedEnv data{"XDG_DATA_HOME", (dir.path() + "/data").c_str()};
  testenv::ScopedEnv user{"DRAVONIX_HKCU", (dir.path() + "/user.ini").c_str()};
  testenv::ScopedEnv lang{"LC_ALL", "C"};
  ScriptedMessages messages;
  FakeFileDialogs files;
  FakeHelp help;
  FakeScreen screen;
  FakeMainView view;
  std::unique_ptr<MainShell> shell;

  std::string file(const std::string& name) const { return dir.file(name); }
  std::string history() { return shell->state().history_path; }

  // Writes the history file the next start will find.
  std::string preset_history(const std::string& contents) {
    std::string folder = dir.file("hist");
    testenv::write_file(dir.file("user.ini"),
                        "[Software\\Talvera\\Dravomat]\nHISTORY_DIR=sz:" + folder + "\nHISTORY_FNAME=sz:h.ini\n");
    std::filesystem::create_directories(folder);
    testenv::write_file(folder + "/h.ini", contents);
    return folder + "/h.ini";
  }

  bool start(const std::string& storage = "", bool minimized = false) {
    shell = std::make_unique<MainShell>(view, ShellServices{messages, files, help, screen});
    view.on_param_closed = [this] { shell->on_param_window_closed(); };
    return shell->start(storage, minimized);
  }

  // Runs the posted commands, as the event loop would.
  void run_posted() {
    while (!view.posted.empty()) shell->on_command(view.take_posted());
  }
};
