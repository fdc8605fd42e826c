// Shared pieces of the fault tests: a classic request (setup_harness.h)
// that sorts text lines from a real file into real outputs through the
// engine's own code and the build's native plug-in, with faults injected
// into every copy of the file door through DVX_FAULT_INJECT, and the
// checks every faulty request must pass whatever its outcome.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/api/setup_harness.h"
#include "platform/fault_inject.h"
#include "support/test_lines.h"

namespace fault_test {

using setup_test::Environment;
using setup_test::message;
using setup_test::Request;
using testlines::lines_of;
using testlines::scrambled_lines;

// The English text of message n up to its first field: what any report
// of it starts with, whatever its arguments.
inline std::string message_head(int n) {
  const char* text = msg_catalogue_text(msg_catalogue_english, n);
  std::string s = text != nullptr ? text : "";
  return s.substr(0, s.find('%'));
}

inline std::string sorted(const std::string& text) {
  std::vector<std::string> lines = lines_of(text);
  std::sort(lines.begin(), lines.end());
  std::string out;
  for (const auto& l : lines) out += l;
  return out;
}

inline std::vector<std::string> files_in(const std::string& folder) {
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(folder, ec)) names.push_back(e.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

// Sets DVX_FAULT_INJECT for the guard's life (empty: no faults). Each
// guard's text ends with a serial number, so every request starts its
// counts afresh even when two use the same rules.
class Faults {
 public:
  explicit Faults(const std::string& rules) {
    static int serial = 0;
    const std::string text = rules.empty() ? std::string() : rules + ";#" + std::to_string(++serial);
    if (!text.empty()) env_ = std::make_unique<testenv::ScopedEnv>(kFaultInjectVariable, text.c_str());
  }

 private:
  std::unique_ptr<testenv::ScopedEnv> env_;
};

// A sort of text lines (whole line as key, LF) of the file `in` into the
// given outputs (one: the classic output name; more: a divided output
// list). memory_kb 0 keeps the default memory size; a small one makes the
// sort go through work files.
inline void text_sort(Request& r, const Environment& env, const std::vector<std::string>& outputs,
                      uint32_t memory_kb) {
  r.inputs({env.file("in")});
  if (outputs.size() == 1) {
    r.output(env.file(outputs[0]));
  } else {
    std::vector<std::string> paths;
    for (const auto& o : outputs) paths.push_back(env.file(o));
    r.output_list(paths);
    r.file.output_option = 1;
  }
  r.prim.recform = 0;
  r.prim.fieldmode = 244;
  r.prim.linedlmt = 1;
  r.prim.reclen = 100;
  r.prim.memsize = memory_kb * 1024;
}

// What every request must leave, failed or not: no work file in the work
// folder (the default one, TEMP) or in any other folder given.
inline void expect_no_work_files(const Environment& env, const std::vector<std::string>& more = {}) {
  EXPECT_EQ(files_in(env.file("work")), std::vector<std::string>{}) << "work files left in TEMP";
  for (const auto& folder : more) EXPECT_EQ(files_in(folder), std::vector<std::string>{}) << folder;
}

}  // namespace fault_test
