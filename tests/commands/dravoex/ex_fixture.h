// A dravoex context made the way the command makes it, with a machine store
// of its own and the message and language variables cleared, for running
// the command line up to the run in-process and looking at the records.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "commands/dravoex/dravoex_main.h"
#include "commands/dravoex/ex_start.h"
#include "common/capture_fd.h"
#include "ex_record_dump.h"
#include "support/testenv.h"

namespace dravoextest {

// The variables that change what the command prints or how it reads.
inline const char* const kClearedVariables[] = {
    "LC_ALL",         "LC_MESSAGES",   "DVDBG_MSGLEVEL", "DRAVO_MSGLEVEL", "DVDBG_MSGOUT",
    "DRAVO_MSGOUT",   "DVDBG_MSGFILE", "DRAVO_MSGFILE",  "DVDBG_UCS2TYPE", "DRAVO_UCS2TYPE",
    "DRAVO_EVENTLOG", "DRAVONIX_HKCU",
};

// One command line and what it should give: the exact standard error (the
// catalogue texts end with CR LF) or, for a line that passes, the dump
// values that matter.
struct Outcome {
  int result;              // kExPrepareRun when the request is ready to run, else the exit code
  std::string errors;      // everything written to standard error
};

class ExTest : public testing::Test {
 protected:
  ExTest() {
    env_.push_back(std::make_unique<testenv::ScopedEnv>("LANG", "C"));
    for (const char* name : kClearedVariables) env_.push_back(std::make_unique<testenv::ScopedEnv>(name, nullptr));
    env_.push_back(std::make_unique<testenv::ScopedEnv>("DRAVONIX_HKLM", dir_.file("registry.ini").c_str()));
    testenv::write_file(dir_.file("registry.ini"), "[SOFTWARE\\Talvera\\Dravomat]\nVer=sz:V05.0L10\n");
  }
  ~ExTest() override { ex_command_release(ctx_); }

  void set_env(const char* name, const char* value) {
    env_.push_back(std::make_unique<testenv::ScopedEnv>(name, value));
  }

  // Starts the command and runs the words (after the program name) up to
  // the run.
  Outcome prepare(const std::vector<std::string>& words) {
    ex_command_release(ctx_);
    ctx_ = nullptr;
    words_ = words;
    argv_.clear();
    argv_.push_back(program_.data());
    for (std::string& w : words_) argv_.push_back(w.data());
    argv_.push_back(nullptr);
    testenv::CaptureFd capture(2);
    int result = ex_command_start(&ctx_);
    if (result == 0) result = prepare_ex_request(ctx_, static_cast<int>(argv_.size()) - 1, argv_.data());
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
  std::vector<std::unique_ptr<testenv::ScopedEnv>> env_;
  ExCommandContext* ctx_ = nullptr;
  std::string program_ = "dravoex";
  std::vector<std::string> words_;
  std::vector<char*> argv_;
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
