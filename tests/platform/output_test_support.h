// What the tests of the output path (platform/output_file.h) share: the
// targets' texts kept for as long as the test program runs, an output
// opened and written in one call, and whether a folder's file system has
// files without a name.
#pragma once

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <deque>
#include <string>

#include "platform/fileio.h"
#include "platform/output_file.h"

namespace output_test {

// Keeps the targets' texts for as long as the test program runs.
inline char* keep_text(void* /*owner*/, const char* text, size_t length) {
  static std::deque<std::string> texts;
  texts.emplace_back(text, length);
  return texts.back().data();
}

inline int open_output(OutputFile* out, const std::string& path, const OutputPlan* plan = nullptr) {
  return output_open(out, path.c_str(), plan, keep_text, nullptr);
}

inline void write_all(const OutputFile& out, const std::string& bytes) {
  ASSERT_EQ(file_write_full(out.fd, bytes.data(), bytes.size(), nullptr), static_cast<ssize_t>(bytes.size()));
}

// Opens `path` as an output (as `plan` says) and writes `bytes`
// (before_write first).
inline void open_and_write(OutputFile* out, const std::string& path, const std::string& bytes,
                           const OutputPlan* plan = nullptr) {
  ASSERT_EQ(open_output(out, path, plan), 0) << path << ": " << std::strerror(errno);
  EXPECT_NE(::fcntl(out->fd, F_GETFD) & FD_CLOEXEC, 0);
  ASSERT_EQ(output_before_write(out), 0);
  write_all(*out, bytes);
}

// Whether the file system of `folder` has files without a name (most
// local ones do; where it has not, the named temporary stands in and the
// tests of the other way are skipped).
inline bool anonymous_files_in(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR, 0600);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

}  // namespace output_test
