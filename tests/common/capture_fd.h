// Captures what is written to a file descriptor (1 or 2) while it lives:
// the descriptor is pointed at a temporary file and restored afterwards.
#pragma once

#include <cstdio>
#include <string>
#include <unistd.h>

namespace testenv {

class CaptureFd {
 public:
  explicit CaptureFd(int fd) : fd_(fd) {
    file_ = std::tmpfile();
    saved_ = dup(fd_);
    if (file_ != nullptr) dup2(fileno(file_), fd_);
  }
  ~CaptureFd() { restore(); if (file_ != nullptr) std::fclose(file_); }
  CaptureFd(const CaptureFd&) = delete;
  CaptureFd& operator=(const CaptureFd&) = delete;

  // Everything written so far; the descriptor keeps being captured.
  std::string text() {
    std::string out;
    if (file_ == nullptr) return out;
    off_t end = lseek(fileno(file_), 0, SEEK_END);
    out.resize(static_cast<size_t>(end));
    if (end > 0) (void)!pread(fileno(file_), out.data(), out.size(), 0);
    return out;
  }

 private:
  void restore() {
    if (saved_ >= 0) {
      dup2(saved_, fd_);
      close(saved_);
      saved_ = -1;
    }
  }
  int fd_;
  int saved_ = -1;
  std::FILE* file_ = nullptr;
};

}  // namespace testenv
