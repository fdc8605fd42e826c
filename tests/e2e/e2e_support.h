// Running the real commands for end-to-end tests: each test gets a fresh
// folder, runs a command there with the build tree's registry store, and
// looks at its exit code, its standard error and the files it wrote.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <vector>

#include "support/test_lines.h"
#include "support/testenv.h"

namespace e2e {

struct RunResult {
  int exit_code;       // the command's exit code; -1 when it did not exit normally
  std::string out;     // its standard output
  std::string err;     // its standard error
};

// Quotes one word for the shell.
inline std::string quote(const std::string& word) {
  std::string q = "'";
  for (char c : word) {
    if (c == '\'') q += "'\\''"; else q += c;
  }
  return q + "'";
}

class Workspace {
 public:
  Workspace() : env_hklm_("DRAVONIX_HKLM", DVX_E2E_REGISTRY) {
    for (const char* v : {"DRAVO_MSGLEVEL", "DVDBG_MSGLEVEL", "DRAVO_MEMSIZE", "DVDBG_MEMSIZE",
                          "DRAVO_TMPDIR", "DVDBG_TMPDIR", "DRAVO_MSGOUT", "DVDBG_MSGOUT", "LANG",
                          "LC_ALL", "LC_MESSAGES"}) {
      cleared_.emplace_back(new testenv::ScopedEnv(v, nullptr));
    }
  }
  ~Workspace() {
    for (auto* e : cleared_) delete e;
  }
  std::string path(const std::string& name) const { return dir_.file(name); }
  void write(const std::string& name, const std::string& bytes) const { testenv::write_file(path(name), bytes); }
  std::string read(const std::string& name) const { return testenv::read_file(path(name)); }
  bool exists(const std::string& name) const { return std::ifstream(path(name)).good(); }

  // Runs a program of the build's bin folder with the given words, in the
  // workspace folder.
  RunResult run(const std::string& program, const std::vector<std::string>& words) const {
    std::string cmd = "cd " + quote(dir_.path()) + " && " + quote(std::string(DVX_E2E_BIN_DIR) + "/" + program);
    for (const auto& w : words) cmd += " " + quote(w);
    return shell(cmd);
  }

  // Runs a shell command line in the workspace folder.
  RunResult shell(const std::string& line) const {
    std::string full = "cd " + quote(dir_.path()) + " && { " + line + " ; } >" + quote(path(".stdout")) + " 2>" +
                       quote(path(".stderr"));
    int status = std::system(full.c_str());
    RunResult r;
    r.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.out = read(".stdout");
    r.err = read(".stderr");
    return r;
  }

  // GNU sort of a file into another, for comparison (C locale).
  std::string gnu_sort(const std::string& input, const std::string& options = "") const {
    RunResult r = shell("LC_ALL=C sort " + options + " " + quote(path(input)));
    return r.out;
  }

 private:
  testenv::TempDir dir_;
  testenv::ScopedEnv env_hklm_;
  std::vector<testenv::ScopedEnv*> cleared_;
};

// n lines "%08d\n" of the numbers 0 to n-1, in order: 9 bytes each.
inline std::string numbered_lines(int n) {
  std::string lines;
  lines.reserve(static_cast<size_t>(n) * 9);
  for (int i = 0; i < n; ++i) {
    char line[16];
    std::snprintf(line, sizeof line, "%08d\n", i);
    lines += line;
  }
  return lines;
}

// n fixed records of `width` bytes with a unique 8-character key at
// `key_at`, in a scrambled order; the filler is printable and the last byte
// of each record is a line feed, so GNU sort can order the same file.
inline std::string make_records(int n, int width, int key_at, unsigned seed = 7) {
  std::string out;
  out.reserve(static_cast<size_t>(n) * width);
  for (int i = 0; i < n; i++) {
    const unsigned v = testlines::scrambled_number(i, seed);
    std::string rec(static_cast<size_t>(width), ' ');
    for (int j = 0; j < width - 1; j++) rec[static_cast<size_t>(j)] = static_cast<char>('a' + (i + j) % 26);
    char key[16];
    std::snprintf(key, sizeof key, "%08u", v);
    rec.replace(static_cast<size_t>(key_at), 8, key);
    rec[static_cast<size_t>(width - 1)] = '\n';
    out += rec;
  }
  return out;
}

// Splits text into lines (each keeps its line end), sorts them by the given
// byte range with a stable sort, and joins them again.
inline std::string sort_lines_by(const std::string& text, size_t at, size_t len, bool descending,
                                 const std::string& line_end = "\n") {
  std::vector<std::string> lines;
  size_t p = 0;
  while (p < text.size()) {
    size_t e = text.find(line_end, p);
    e = (e == std::string::npos) ? text.size() : e + line_end.size();
    lines.push_back(text.substr(p, e - p));
    p = e;
  }
  std::stable_sort(lines.begin(), lines.end(), [&](const std::string& a, const std::string& b) {
    std::string ka = a.size() > at ? a.substr(at, len) : std::string();
    std::string kb = b.size() > at ? b.substr(at, len) : std::string();
    return descending ? kb < ka : ka < kb;
  });
  std::string out;
  for (auto& l : lines) out += l;
  return out;
}

}  // namespace e2e
