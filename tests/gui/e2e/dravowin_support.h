// The real dravowin as a child process for end-to-end tests, offscreen,
// with a private home, data folder and user store: start it with a
// machine store (and arguments), wait for its history file or its end,
// and end it as a session end does.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <vector>

#include "support/testenv.h"

extern char** environ;

namespace dravowin_e2e {

namespace fs = std::filesystem;

struct Dravowin {
  testenv::TempDir dir;
  pid_t pid = -1;

  std::vector<std::string> env(const std::string& machine) {
    std::vector<std::string> e = {"QT_QPA_PLATFORM=offscreen", "HOME=" + dir.path(),
                                  "XDG_DATA_HOME=" + dir.file("data"), "XDG_RUNTIME_DIR=" + dir.path(),
                                  "DRAVONIX_HKCU=" + dir.file("user.ini"), "DRAVONIX_HKLM=" + machine,
                                  "LC_ALL=C"};
    // Under the leak checker: fontconfig's process-long cache is no leak
    // of the program's.
    testenv::write_file(dir.file("lsan.supp"), "leak:libfontconfig\n");
    e.push_back("LSAN_OPTIONS=suppressions=" + dir.file("lsan.supp"));
    for (char** p = environ; *p; ++p) {
      std::string v = *p;
      if (v.rfind("ASAN_OPTIONS=", 0) == 0 || v.rfind("UBSAN_OPTIONS=", 0) == 0 || v.rfind("PATH=", 0) == 0) {
        e.push_back(v);
      }
    }
    return e;
  }

  // `extra` adds environment entries ("NAME=value").
  void start(const std::string& machine, const std::vector<std::string>& args = {},
             const std::vector<std::string>& extra = {}) {
    std::string exe = std::string(DVX_E2E_BIN_DIR) + "/dravowin";
    std::vector<std::string> words = {exe};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    std::vector<std::string> e = env(machine);
    e.insert(e.end(), extra.begin(), extra.end());
    std::vector<char*> envp;
    for (std::string& v : e) envp.push_back(v.data());
    envp.push_back(nullptr);
    ASSERT_EQ(posix_spawn(&pid, exe.c_str(), nullptr, nullptr, argv.data(), envp.data()), 0);
  }

  // The history file once it exists (up to 20 s), else "".
  std::string wait_for_history() {
    const fs::path folder = dir.file("data") + "/Dravomat/history";
    for (int i = 0; i < 200; ++i) {
      std::error_code ec;
      if (fs::is_directory(folder, ec)) {
        for (const auto& entry : fs::directory_iterator(folder, ec)) return entry.path().string();
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return {};
  }

  // True once the program catches SIGTERM (its handler is in place), up
  // to 20 s.
  bool wait_for_handler() {
    const std::string status = "/proc/" + std::to_string(pid) + "/status";
    for (int i = 0; i < 200; ++i) {
      std::string text = testenv::read_file(status);
      size_t at = text.find("SigCgt:");
      if (at != std::string::npos) {
        unsigned long long mask = std::stoull(text.substr(at + 7), nullptr, 16);
        if (mask & (1ull << (SIGTERM - 1))) return true;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
  }

  // The exit status once the program ends by itself within `seconds`
  // (-2 for a signal), else -1 after killing it.
  int wait_exit(int seconds) {
    for (int i = 0; i < seconds * 10; ++i) {
      int status = 0;
      if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -2;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    return -1;
  }

  // Ends the program as a session end does; its exit status, or -1 when it
  // does not end within 20 s (it is then killed).
  int terminate() {
    if (!wait_for_handler()) ADD_FAILURE() << "no SIGTERM handler";
    kill(pid, SIGTERM);
    for (int i = 0; i < 200; ++i) {
      int status = 0;
      if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -2;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    return -1;
  }
};

}  // namespace dravowin_e2e
