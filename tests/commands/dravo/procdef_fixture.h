// The in-process tests of dravo -P: a stored request (proc_file.h) run
// through the command's passes, with what it printed on either stream.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "commands/dravo/request_defaults.h"
#include "common/capture_fd.h"
#include "dravo_fixture.h"
#include "proc_file.h"
#include "record_dump.h"

namespace dravotest {

class ProcdefTest : public DravoTest {
 protected:
  // Runs "dravo -P request.ini" (and the further words) up to the run.
  // notice_ holds what went to the standard output.
  int run(const ProcFile& file, const std::vector<std::string>& more = {}) {
    testenv::write_file(path(), file.text());
    std::vector<std::string> words = {"-P", path()};
    words.insert(words.end(), more.begin(), more.end());
    testenv::CaptureFd out(1);
    const int result = prepare(words);
    notice_ = out.text();
    return result;
  }
  std::string path() const { return dir_.file("request.ini"); }

  RecordDump records() const {
    return dump_records(*ctx_->prim, keys_for_engine(ctx_), *ctx_->file, *ctx_->opt);
  }

  // Runs the file, which must be accepted without a word on any stream.
  void accept(const ProcFile& file) {
    ASSERT_EQ(run(file), kPrepareRun) << notice_ << errors_;
    EXPECT_EQ(notice_, "");
    EXPECT_EQ(errors_, "");
  }

  // Runs the file, which must be refused: the notice (or none) on the
  // standard output, message 4 naming -P, no usage text, exit code 1.
  void refuse(const ProcFile& file, const std::string& notice) {
    EXPECT_EQ(run(file), 1);
    EXPECT_EQ(notice_, notice);
    EXPECT_EQ(errors_, "Invalid option (-P) is specified.\r\n");
  }

  std::string notice_;
};

inline std::string spaced_hex(const uint8_t* bytes, size_t n) {
  std::string out;
  for (size_t i = 0; i < n; ++i) {
    char b[4];
    std::snprintf(b, sizeof b, "%02X", bytes[i]);
    out += (i ? " " : "") + std::string(b);
  }
  return out;
}

}  // namespace dravotest
