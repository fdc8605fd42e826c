// A dravo context made the way the command makes it, with a machine store
// of its own and the message and language variables cleared, for running
// the command-line passes in-process.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "commands/dravo/command_context.h"
#include "commands/dravo/command_lists.h"
#include "commands/dravo/command_start.h"
#include "commands/dravo/dravo_main.h"
#include "common/capture_fd.h"
#include "support/testenv.h"

namespace dravotest {

// The variables that change what the command prints or how it reads.
inline const char* const kClearedVariables[] = {
    "LC_ALL",         "LC_MESSAGES",   "DVDBG_MSGLEVEL", "DRAVO_MSGLEVEL", "DVDBG_MSGOUT",
    "DRAVO_MSGOUT",   "DVDBG_MSGFILE", "DRAVO_MSGFILE",  "DVDBG_UCS2TYPE", "DRAVO_UCS2TYPE",
    "DRAVO_EVENTLOG", "DRAVONIX_HKCU",
};

class DravoTest : public testing::Test {
 protected:
  DravoTest() {
    env_.push_back(std::make_unique<testenv::ScopedEnv>("LANG", "C"));
    for (const char* name : kClearedVariables) {
      env_.push_back(std::make_unique<testenv::ScopedEnv>(name, nullptr));
    }
    env_.push_back(std::make_unique<testenv::ScopedEnv>("DRAVONIX_HKLM", store().c_str()));
    testenv::write_file(store(), "[SOFTWARE\\Talvera\\Dravomat]\nVer=sz:V05.0L10\n");
  }
  ~DravoTest() override { command_release(ctx_); }

  std::string store() const { return dir_.file("registry.ini"); }

  // Sets an environment variable for the rest of the test.
  void set_env(const char* name, const char* value) {
    env_.push_back(std::make_unique<testenv::ScopedEnv>(name, value));
  }

  // Starts the command and runs the command line (words after the program
  // name) up to the run, with reader for the argument files. Returns what
  // prepare_request returned; errors_ holds what went to standard error.
  int prepare(const std::vector<std::string>& words, ArgumentFileReader reader = read_argument_file) {
    command_release(ctx_);
    ctx_ = nullptr;
    words_ = words;
    argv_.clear();
    argv_.push_back(program_.data());
    for (std::string& w : words_) argv_.push_back(w.data());
    argv_.push_back(nullptr);
    testenv::CaptureFd capture(2);
    int result = command_start(&ctx_);
    if (result == 0) result = prepare_request(ctx_, static_cast<int>(argv_.size()) - 1, argv_.data(), reader);
    errors_ = capture.text();
    return result;
  }

  // Starts the command only (records allocated, nothing parsed).
  void start() {
    command_release(ctx_);
    ctx_ = nullptr;
    testenv::CaptureFd capture(2);
    ASSERT_EQ(command_start(&ctx_), 0) << capture.text();
  }

  // Whether the usage text was printed.
  bool usage_printed() const { return errors_.find("Usage: dravo {") != std::string::npos; }

  testenv::TempDir dir_;
  std::vector<std::unique_ptr<testenv::ScopedEnv>> env_;
  CommandContext* ctx_ = nullptr;
  std::string program_ = "dravo";
  std::vector<std::string> words_;
  std::vector<char*> argv_;
  std::string errors_;
};

}  // namespace dravotest
