// A dravoex context made the way the command makes it, with a machine store
// of its own and the message and language variables cleared, for running
// the command line up to the run in-process and looking at the records.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "commands/dravoex/dravoex_main.h"
#include "commands/dravoex/ex_start.h"
#include "common/capture_fd.h"
#include "ex_record_dump.h"
#include "support/command_env.h"
#include "support/testenv.h"

namespace dravoextest {

// One command line and what it should give: the exact standard error (the
// catalogue texts end with CR LF) or, for a line that passes, the dump
// values that matter.
struct Outcome {
  int result;              // kExPrepareRun when the request is ready to run, else the exit code
  std::string errors;      // everything written to standard error
};

class ExTest : public testing::Test {
 protected:
  ExTest() : env_(dir_.file("registry.ini")) {}
  ~ExTest() override { ex_command_release(ctx_); }

  void set_env(const char* name, const char* value) { env_.set(name, value); }

  // Starts the command and runs the words (after the program name) up to
  // the run.
  Outcome prepare(const std::vector<std::string>& words) {
    ex_command_release(ctx_);
    ctx_ = nullptr;
    args_.set(program_, words);
    testenv::CaptureFd capture(2);
    int result = ex_command_start(&ctx_);
    if (result == 0) result = prepare_ex_request(ctx_, args_.argc(), args_.argv());
    return Outcome{result, capture.text()};
  }

  // Starts the command only (nothing parsed, no records yet).
  void start_only() {
    ex_command_release(ctx_);
    ctx_ = nullptr;
    testenv::CaptureFd capture(2);
    ASSERT_EQ(ex_command_start(&ctx_), 0) << capture.text();
  }

  // The records as the engine would receive them.
  RecordDump dump() const {
    return dump_records(*ctx_->prim, ctx_->key, *ctx_->file, *ctx_->opt);
  }

  // Runs words that must pass; their dump.
  RecordDump passing(const std::vector<std::string>& words) {
    Outcome o = prepare(words);
    EXPECT_EQ(o.result, kExPrepareRun) << o.errors;
    EXPECT_EQ(o.errors, "");
    if (o.result != kExPrepareRun) return {};
    return dump();
  }

  testenv::TempDir dir_;
  testenv::CommandEnv env_;
  ExCommandContext* ctx_ = nullptr;
  std::string program_ = "dravoex";
  testenv::CommandLineArgs args_;
};

// The words of a command line written with blanks between them (no word
// holds a blank).
inline std::vector<std::string> words_of(const std::string& line) {
  std::vector<std::string> out;
  size_t p = 0;
  while (p < line.size()) {
    size_t e = line.find(' ', p);
    if (e == std::string::npos) e = line.size();
    if (e > p) out.push_back(line.substr(p, e - p));
    p = e + 1;
  }
  return out;
}

// The printed form of a catalogue message.
inline std::string msg(const std::string& text) { return text + "\r\n"; }

}  // namespace dravoextest
