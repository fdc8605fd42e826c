// The set-up of a command run in-process by a test: the variables that
// would change what it prints or how it reads are cleared (LANG is C) and
// the machine store is a file of the test's own naming the installed
// version; and the argument vector a command's entry takes.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "support/testenv.h"

namespace testenv {

// The variables that change what a command prints or how it reads.
inline const char* const kCommandVariables[] = {
    "LC_ALL",         "LC_MESSAGES",   "DVDBG_MSGLEVEL", "DRAVO_MSGLEVEL", "DVDBG_MSGOUT",
    "DRAVO_MSGOUT",   "DVDBG_MSGFILE", "DRAVO_MSGFILE",  "DVDBG_UCS2TYPE", "DRAVO_UCS2TYPE",
    "DRAVO_EVENTLOG", "DRAVONIX_HKCU",
};

// While it lives: LANG=C, kCommandVariables unset, DRAVONIX_HKLM at the
// store file (written with the product key and the installed version),
// and whatever set() adds; the old values come back at its end.
class CommandEnv {
 public:
  explicit CommandEnv(const std::string& store) {
    set("LANG", "C");
    for (const char* name : kCommandVariables) set(name, nullptr);
    set("DRAVONIX_HKLM", store.c_str());
    write_file(store, "[SOFTWARE\\Talvera\\Dravomat]\nVer=sz:V05.0L10\n");
  }

  // Sets (or with nullptr unsets) a variable for as long as this lives.
  void set(const char* name, const char* value) { vars_.push_back(std::make_unique<ScopedEnv>(name, value)); }

 private:
  std::vector<std::unique_ptr<ScopedEnv>> vars_;
};

// The argc and argv of a program name and its words; it keeps the texts
// they point to.
class CommandLineArgs {
 public:
  void set(const std::string& program, const std::vector<std::string>& words) {
    texts_ = {program};
    texts_.insert(texts_.end(), words.begin(), words.end());
    argv_.clear();
    for (std::string& t : texts_) argv_.push_back(t.data());
    argv_.push_back(nullptr);
  }
  int argc() const { return static_cast<int>(argv_.size()) - 1; }
  char** argv() { return argv_.data(); }

 private:
  std::vector<std::string> texts_;
  std::vector<char*> argv_;
};

}  // namespace testenv
