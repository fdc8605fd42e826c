// A dravo context made the way the command makes it, with a machine store
// of its own and the message and language variables cleared, for running
// the command-line passes in-process.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "commands/dravo/command_context.h"
#include "commands/dravo/command_lists.h"
#include "commands/dravo/command_start.h"
#include "commands/dravo/dravo_main.h"
#include "common/capture_fd.h"
#include "support/command_env.h"
#include "support/testenv.h"

namespace dravotest {

class DravoTest : public testing::Test {
 protected:
  DravoTest() : env_(store()) {}
  ~DravoTest() override { command_release(ctx_); }

  std::string store() const { return dir_.file("registry.ini"); }

  // Sets an environment variable for the rest of the test.
  void set_env(const char* name, const char* value) { env_.set(name, value); }

  // Starts the command and runs the command line (words after the program
  // name) up to the run, with reader for the argument files. Returns what
  // prepare_request returned; errors_ holds what went to standard error.
  int prepare(const std::vector<std::string>& words, ArgumentFileReader reader = read_argument_file) {
    command_release(ctx_);
    ctx_ = nullptr;
    args_.set(program_, words);
    testenv::CaptureFd capture(2);
    int result = command_start(&ctx_);
    if (result == 0) result = prepare_request(ctx_, args_.argc(), args_.argv(), reader);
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
  testenv::CommandEnv env_;
  CommandContext* ctx_ = nullptr;
  std::string program_ = "dravo";
  testenv::CommandLineArgs args_;
  std::string errors_;
};

}  // namespace dravotest
