// Running a command as a program against a stand-in engine: the test's own
// folder holds a machine store whose product key names the stand-in, the
// user store and the file the stand-in writes what it received to; the
// command runs there in an environment of its own and the test looks at
// its exit code, what it printed and what the engine saw.
#pragma once

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "support/record_dump.h"
#include "support/testenv.h"

namespace testenv {

struct ProgramOutcome {
  int exit_code = -1;   // exit code; 1000 + the signal when a signal ended it
  std::string out;      // standard output
  std::string err;      // standard error
};

// Runs program with the words in folder, with exactly the variables of env
// (and the sanitizer options of this process); its standard output and
// error go to stdout.txt and stderr.txt there. A folder that is not a
// full path fails the test and runs nothing: the files would land in the
// root or the current folder.
inline ProgramOutcome run_program(const std::string& folder, const std::string& program,
                                  const std::vector<std::string>& words, std::map<std::string, std::string> env) {
  if (folder.size() < 2 || folder[0] != '/') {
    ADD_FAILURE() << "a program's folder must be a full path, not \"" << folder << "\"";
    return ProgramOutcome{};
  }
  for (const char* keep : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"}) {
    if (const char* value = std::getenv(keep)) env.emplace(keep, value);
  }
  std::vector<std::string> env_text;
  for (const auto& [name, value] : env) env_text.push_back(name + "=" + value);

  std::vector<std::string> args = {program};
  args.insert(args.end(), words.begin(), words.end());
  std::vector<char*> argv, envp;
  for (std::string& a : args) argv.push_back(a.data());
  for (std::string& e : env_text) envp.push_back(e.data());
  argv.push_back(nullptr);
  envp.push_back(nullptr);

  const std::string out_path = folder + "/stdout.txt";
  const std::string err_path = folder + "/stderr.txt";
  pid_t pid = fork();
  if (pid == 0) {
    int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(out, 1);
    dup2(err, 2);
    if (chdir(folder.c_str()) != 0) _exit(126);
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  ProgramOutcome outcome;
  outcome.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status);
  outcome.out = read_file(out_path);
  outcome.err = read_file(err_path);
  return outcome;
}

// One engine outcome and what the command makes of it.
struct ExitCodeRow {
  const char* what;
  const char* plan;                  // DVXTEST_ENGINE_PLAN for the stand-in
  std::vector<std::string> values;   // exit-code values in the store
  int exit_code;
  std::string err;                   // everything on standard error
  bool terminated;                   // kzr5term was called
};

// A fixture for one command run against one stand-in engine. The store
// starts with the installed version and the engine's name.
class StandInProgramTest : public testing::Test {
 protected:
  StandInProgramTest(std::string program, std::string engine)
      : program_(std::move(program)), engine_(std::move(engine)) {
    store_with({});
  }

  std::string store_path() const { return dir_.file("registry.ini"); }
  std::string dump_path() const { return dir_.file("engine.txt"); }

  // The machine store: the product key with these value lines.
  void store(const std::vector<std::string>& lines) {
    std::string text = "[SOFTWARE\\Talvera\\Dravomat]\n";
    for (const std::string& line : lines) text += line + "\n";
    write_file(store_path(), text);
  }
  // The starting store (installed version, the stand-in) and these lines.
  void store_with(const std::vector<std::string>& values) {
    std::vector<std::string> lines = {"Ver=sz:V05.0L10", "DLL_Name=sz:" + engine_};
    lines.insert(lines.end(), values.begin(), values.end());
    store(lines);
  }

  // Runs the command with the words, in an environment of its own: LANG=C,
  // a plain PATH, the two stores, the stand-in's dump file, and env.
  ProgramOutcome run(const std::vector<std::string>& words, std::map<std::string, std::string> env = {}) {
    env.emplace("LANG", "C");
    env.emplace("PATH", "/usr/bin:/bin");
    env.emplace("DRAVONIX_HKLM", store_path());
    env.emplace("DRAVONIX_HKCU", dir_.file("user.ini"));
    env.emplace("DVXTEST_ENGINE_DUMP", dump_path());
    std::error_code ec;
    std::filesystem::remove(dump_path(), ec);
    return run_program(dir_.path(), program_, words, std::move(env));
  }

  // The lines the engine wrote, or "" when it was never called.
  std::string engine_saw() const { return read_file(dump_path()); }

  // Checks a run: its exit code, standard error, nothing on standard
  // output, and the fields the engine received (none given: the engine
  // was never called). Answers what the engine wrote.
  std::string expect_run(const ProgramOutcome& o, int exit_code, const std::string& err,
                         const std::map<std::string, std::string>& fields) const {
    EXPECT_EQ(o.exit_code, exit_code);
    EXPECT_EQ(o.err, err);
    EXPECT_EQ(o.out, "");
    const std::string text = engine_saw();
    if (fields.empty()) {
      EXPECT_EQ(text, "");
      return text;
    }
    const recdump::RecordDump saw = recdump::dump_parse(text);
    for (const auto& [name, value] : fields) {
      EXPECT_EQ(saw.count(name) ? saw.at(name) : "(missing)", value) << name;
    }
    return text;
  }

  // Runs the words once per row, the store holding the row's values and
  // the stand-in answering as its plan says; the engine must have been
  // called at the interface word whose dump line is word_line.
  void expect_exit_codes(const std::vector<std::string>& words, const std::string& word_line,
                         const std::vector<ExitCodeRow>& rows) {
    for (const ExitCodeRow& row : rows) {
      SCOPED_TRACE(row.what);
      store_with(row.values);
      ProgramOutcome o = run(words, {{"DVXTEST_ENGINE_PLAN", row.plan}});
      EXPECT_EQ(o.exit_code, row.exit_code);
      EXPECT_EQ(o.err, row.err);
      const std::string saw = engine_saw();
      EXPECT_NE(saw.find(word_line), std::string::npos);
      EXPECT_EQ(saw.find("term\n") != std::string::npos, row.terminated);
    }
  }

  TempDir dir_;

 private:
  std::string program_;
  std::string engine_;   // the stand-in engine library
};

}  // namespace testenv
