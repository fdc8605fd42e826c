// Running a shell command line for the documents' tests, and quoting a
// word for it.
#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <string>

namespace docshell {

// One word for the shell, in single quotes.
inline std::string quote(const std::string& word) {
  std::string q = "'";
  for (char c : word) {
    if (c == '\'') q += "'\\''"; else q += c;
  }
  return q + "'";
}

struct Ran {
  int status;       // the exit status; -1 when it did not exit
  std::string out;  // what it wrote on standard output (with standard error where the line says 2>&1)
};

inline Ran run(const std::string& line) {
  Ran r{-1, ""};
  FILE* pipe = popen(line.c_str(), "r");
  if (pipe == nullptr) return r;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) r.out.append(buffer, n);
  const int status = pclose(pipe);
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

}  // namespace docshell
