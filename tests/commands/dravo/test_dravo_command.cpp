// The dravo program itself: what it prints and the exit code it ends with,
// from start-up to the run. The engine is a stand-in library named in a
// machine store of the test's own; it records the records it received and
// answers as each test says.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "commands/shared/usage_text.h"
#include "support/testenv.h"

extern char** environ;

namespace {

struct Outcome {
  int exit_code = -1;
  std::string out;   // standard output
  std::string err;   // standard error
};

class DravoProgram : public testing::Test {
 protected:
  DravoProgram() { store({"Ver=sz:V05.0L10", std::string("DLL_Name=sz:") + DVX_TEST_DRAVO_ENGINE}); }

  std::string store_path() const { return dir_.file("registry.ini"); }
  std::string dump_path() const { return dir_.file("engine.txt"); }

  // The machine store: the product key with these value lines.
  void store(const std::vector<std::string>& lines) {
    std::string text = "[SOFTWARE\\Talvera\\Dravomat]\n";
    for (const std::string& line : lines) text += line + "\n";
    testenv::write_file(store_path(), text);
  }

  // Runs dravo with the words, in an environment of its own.
  Outcome run(const std::vector<std::string>& words, std::map<std::string, std::string> env = {}) {
    env.emplace("LANG", "C");
    env.emplace("PATH", "/usr/bin:/bin");
    env.emplace("DRAVONIX_HKLM", store_path());
    env.emplace("DRAVONIX_HKCU", dir_.file("user.ini"));
    env.emplace("DVXTEST_ENGINE_DUMP", dump_path());
    for (const char* keep : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"}) {
      if (const char* value = std::getenv(keep)) env.emplace(keep, value);
    }
    std::vector<std::string> env_text;
    for (const auto& [name, value] : env) env_text.push_back(name + "=" + value);

    std::vector<std::string> args = {DVX_TEST_DRAVO};
    args.insert(args.end(), words.begin(), words.end());
    std::vector<char*> argv, envp;
    for (std::string& a : args) argv.push_back(a.data());
    for (std::string& e : env_text) envp.push_back(e.data());
    argv.push_back(nullptr);
    envp.push_back(nullptr);

    const std::string out_path = dir_.file("stdout.txt");
    const std::string err_path = dir_.file("stderr.txt");
    std::error_code ec;
    std::filesystem::remove(dump_path(), ec);
    Outcome outcome;
    pid_t pid = fork();
    if (pid == 0) {
      int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      dup2(out, 1);
      dup2(err, 2);
      if (chdir(dir_.path().c_str()) != 0) _exit(126);
      execve(argv[0], argv.data(), envp.data());
      _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    outcome.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status);
    outcome.out = testenv::read_file(out_path);
    outcome.err = testenv::read_file(err_path);
    return outcome;
  }

  // The lines the engine wrote, or "" when it was never called.
  std::string engine_saw() const { return testenv::read_file(dump_path()); }

  testenv::TempDir dir_;
};

const std::string kUsage = kDravoUsageText;

TEST_F(DravoProgram, NoArgumentsAndHelpPrintTheUsageTextAndExitZero) {
  Outcome o = run({});
  EXPECT_EQ(o.exit_code, 0);
  EXPECT_EQ(o.err, kUsage);
  EXPECT_EQ(o.out, "");

  // Without arguments nothing is set up: not even a store is needed.
  std::filesystem::remove(store_path());
  EXPECT_EQ(run({}).exit_code, 0);
}

TEST_F(DravoProgram, CommandLineErrorsEndBeforeTheEngineIsLoaded) {
  Outcome o = run({"-s", "-m", "-o", "out", "in"});
  EXPECT_EQ(o.exit_code, 1);
  EXPECT_EQ(o.err, "Invalid option (-m) is specified.\r\n" + kUsage);
  EXPECT_EQ(engine_saw(), "");

  o = run({"-h", "-s"});
  EXPECT_EQ(o.exit_code, 0);
  EXPECT_EQ(o.err, "Option (-o) is not specified.\r\n" + kUsage);
  EXPECT_EQ(engine_saw(), "");
}

TEST_F(DravoProgram, AnotherInstalledVersionIsRefusedAtStartUp) {
  for (const char* ver : {"Ver=sz:V05.0L11", "Ver=sz:v05.0l10", "Ver=sz:V05.0L10 ", "Ver=sz:", "Other=sz:1"}) {
    SCOPED_TRACE(ver);
    store({ver, std::string("DLL_Name=sz:") + DVX_TEST_DRAVO_ENGINE});
    Outcome o = run({"-o", "out", "in"});
    EXPECT_EQ(o.exit_code, 1);
    EXPECT_EQ(o.err, "Error occurred during dvxsort.dll loading.\r\n");
    EXPECT_EQ(engine_saw(), "");
  }
  std::filesystem::remove(store_path());
  Outcome o = run({"-o", "out", "in"});
  EXPECT_EQ(o.exit_code, 1);
  EXPECT_EQ(o.err,
            "Error occurred during system call or library function (RegOpenKeyEx)(2).\r\n"
            "Error occurred during dvxsort.dll loading.\r\n");

  // In Japanese when the user's language is.
  o = run({"-o", "out", "in"}, {{"LANG", "ja_JP.UTF-8"}});
  EXPECT_NE(o.err.find("dvxsort.dllのロード中にエラーが発生しました．\r\n"), std::string::npos) << o.err;
}

TEST_F(DravoProgram, MessagesThatCannotBeSetUpGiveTheFixedText) {
  Outcome o = run({"-o", "out", "in"}, {{"DVDBG_MSGLEVEL", "9"}});
  EXPECT_EQ(o.exit_code, 1);
  EXPECT_EQ(o.err, "Invalid environment variable is specified.\r\n");
  o = run({"-o", "out", "in"}, {{"DVDBG_MSGLEVEL", "9"}, {"LANG", "ja_JP.UTF-8"}});
  EXPECT_EQ(o.exit_code, 1);
  EXPECT_EQ(o.err, "不正な環境変数が指定されています．\r\n");
}

TEST_F(DravoProgram, AnEngineThatCannotBeLoadedIsMessage85) {
  store({"Ver=sz:V05.0L10", "DLL_Name=sz:" + dir_.file("none/dvxsort.so")});
  Outcome o = run({"-o", "out", "in"});
  EXPECT_EQ(o.exit_code, 1);
  EXPECT_EQ(o.err, "Error occurred during dvxsort.dll loading.\r\n");   // no usage text
}

TEST_F(DravoProgram, TheEngineReceivesTheRecordsOnceAtInterfaceLevel1160) {
  Outcome o = run({"-s", "-z", "80", "-y", "4096", "-L", "lf", "-T", "fix", "-l1", "-1.8asc,10.4zdlr",
                   "-o", "out", "in1", "in2"},
                  {{"DVXTEST_ENGINE_PLAN", "init=0 code=0 count=3"}});
  EXPECT_EQ(o.exit_code, 0) << o.err;
  EXPECT_EQ(o.err, "");
  EXPECT_EQ(engine_saw(),
            "word=11600000\n"
            "function=s\n"
            "recform=0\n"
            "optionfunc=128\n"
            "fileoprat=0\n"
            "msglevel=2\n"
            "reclen=80\n"
            "memsize=4194304\n"
            "memarea=null\n"
            "linedlmt=1\n"
            "fieldmode=244\n"
            "keys=1.8.161.16;10.4.162.32\n"
            "inputs=in1,in2\n"
            "outputs=out\n"
            "output_option=0\n"
            "term\n");

  // No key: the engine gets no key list at all.
  o = run({"-o", "a", "-o", "b"});
  EXPECT_EQ(o.exit_code, 0) << o.err;
  const std::string saw = engine_saw();
  EXPECT_NE(saw.find("keys=null\n"), std::string::npos) << saw;
  EXPECT_NE(saw.find("fileoprat=64\n"), std::string::npos) << saw;   // standard input
  EXPECT_NE(saw.find("output_option=2\n"), std::string::npos) << saw;
  EXPECT_NE(saw.find("memsize=0\n"), std::string::npos) << saw;
}

TEST_F(DravoProgram, ExitCodesFollowTheOutcomeAndThePolicy) {
  struct Row {
    const char* what;
    const char* plan;
    std::vector<std::string> values;   // exit-code values in the store
    int exit_code;
    std::string err;                   // everything on standard error
    bool terminated;                   // kzr5term was called
  } rows[] = {
      {"plain success", "code=0 count=3", {}, 0, "", true},
      {"summation overflow", "code=115 count=5", {"DRAVO_SUMOVER=sz:5"}, 5, "", true},
      {"short record", "code=116 count=5", {"DRAVO_SUMSHRT=sz:6"}, 6, "", true},
      {"no record written wins", "code=115 count=0", {"DRAVO_SUMOVER=sz:5", "DRAVO_ZEROCOND=sz:7"}, 7, "", true},
      {"no record, nothing configured", "code=0 count=0", {}, 0, "", true},
      {"zero-record code too large", "code=0 count=0", {"DRAVO_ZEROCOND=sz:256"}, 0,
       "Invalid environment variable (DRAVO_ZEROCOND) is specified.\r\n", true},
      {"drvoclse fails after a summation outcome", "code=115 count=5 term=-1", {"DRAVO_SUMOVER=sz:5"}, 1, "", true},
      {"no context, no memory", "init=-1 context=0 code=52", {}, 1,
       "An necessary Dravonix working area cannot be secured.\r\n", false},
      {"no context, unknown status", "init=-1 context=0 code=77", {}, 1,
       "Logical error occurred at Dravonix.(kzr8main-140)\r\n", false},
      {"engine messages not set up: environment", "init=-1 ctxcode=226 ready=0", {}, 1,
       "Invalid environment variable is specified.\r\n" + kUsage, true},
      {"engine messages not set up: level", "init=-1 ctxcode=56 ready=0", {}, 1,
       "The mistake is found in DRVOPRIM(msglevel) specified by the drvoopen function.\r\n" + kUsage, true},
      {"engine messages not set up: message file", "init=-1 ctxcode=208 ready=0", {}, 1,
       "Error occurred during file (with msgfile) open.(0)\r\n" + kUsage, true},
      {"engine messages not set up: other code", "init=-1 ctxcode=99 ready=0", {}, 1, kUsage, true},
      {"the engine has reported it", "init=-1 ctxcode=99 ready=1", {}, 1, "", true},
      {"cancelled", "init=1", {}, 1, "", true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    std::vector<std::string> lines = {"Ver=sz:V05.0L10", std::string("DLL_Name=sz:") + DVX_TEST_DRAVO_ENGINE};
    lines.insert(lines.end(), row.values.begin(), row.values.end());
    store(lines);
    Outcome o = run({"-o", "out", "in"}, {{"DVXTEST_ENGINE_PLAN", row.plan}});
    EXPECT_EQ(o.exit_code, row.exit_code);
    EXPECT_EQ(o.err, row.err);
    const std::string saw = engine_saw();
    EXPECT_NE(saw.find("word=11600000\n"), std::string::npos);
    EXPECT_EQ(saw.find("term\n") != std::string::npos, row.terminated);
  }
}

}  // namespace
