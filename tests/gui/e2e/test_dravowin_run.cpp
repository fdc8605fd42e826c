// The real dravowin in batch mode: a storage file named on the command line
// runs at once through the engine and the native plug-in, the result box
// closes itself and the program ends. Each output is compared byte for byte
// with the same storage file run by dravo -P.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "gui/e2e/dravowin_support.h"

namespace test_dravowin_run {
namespace {

using dravowin_e2e::Dravowin;
namespace fs = std::filesystem;

// A storage file of one process over absolute paths.
std::string storage(const std::string& process, const std::string& inputs, const std::string& output,
                    const std::string& keys, const std::string& format, const std::string& length) {
  std::string s =
      "[Dravomat]\r\nSaveAtEnd=No\r\nProc=" + process +
      "\r\nMemorySize=\r\nFieldPosition=Byte\r\nFieldSeparator=\r\nRecordSeparator=CRLF\r\nEqualKey=None\r\n"
      "Order=Ascend\r\nLowerAsUpper=No\r\nDictionaryOrder=No\r\nIgnoreFirstBlank=No\r\nIgnoreCtrlCode=No\r\n"
      "CompareAsArith=No\r\nAvailWideChar=No\r\nCdmode=ASCII\r\n[" +
      process + "]\r\nInputFiles=" + inputs + "\r\nOutputFile=" + output + "\r\nKeys=" + keys +
      "\r\nInputFileFormat=" + format + "\r\nOutputFileFormat=" + format + "\r\nRecordLength=" + length +
      "\r\nQuellanIdx=\r\nSelect=\r\nSelectCond=\r\nReconstruct=\r\nSum=\r\n";
  return s;
}

// dravo -P file with the program's environment: its exit status.
int run_dravo(Dravowin& app, const std::string& file) {
  std::string exe = std::string(DVX_E2E_BIN_DIR) + "/dravo";
  std::vector<std::string> words = {exe, "-P", file};
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  std::vector<std::string> e = app.env(DVX_E2E_REGISTRY);
  std::vector<char*> envp;
  for (std::string& v : e) envp.push_back(v.data());
  envp.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawn(&pid, exe.c_str(), nullptr, nullptr, argv.data(), envp.data()) != 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -2;
}

std::string scrambled_lines(int count, int seed) {
  std::string out;
  unsigned x = static_cast<unsigned>(seed) * 2654435761u + 1;
  for (int i = 0; i < count; ++i) {
    x = x * 1103515245u + 12345u;
    char key[16];
    std::snprintf(key, sizeof key, "%03u", (x >> 8) % 1000);
    out += std::string(key) + " record " + std::to_string(i) + "\r\n";
  }
  return out;
}

// Runs one storage file through dravowin (output "gui.out") and dravo
// (output "cmd.out") over the inputs given (name and contents) and
// compares the two outputs.
void run_both(const std::string& process, const std::vector<std::pair<std::string, std::string>>& inputs,
              const std::string& keys, const std::string& format, const std::string& length) {
  Dravowin app;
  std::string names;
  size_t bytes = 0;
  for (const auto& in : inputs) {
    testenv::write_file(app.dir.file(in.first), in.second);
    names += (names.empty() ? "" : " ") + app.dir.file(in.first);
    bytes += in.second.size();
  }
  testenv::write_file(app.dir.file("gui.ini"),
                      storage(process, names, app.dir.file("gui.out"), keys, format, length));
  testenv::write_file(app.dir.file("cmd.ini"),
                      storage(process, names, app.dir.file("cmd.out"), keys, format, length));
  ASSERT_EQ(run_dravo(app, app.dir.file("cmd.ini")), 0);
  app.start(DVX_E2E_REGISTRY, {app.dir.file("gui.ini")});
  ASSERT_EQ(app.wait_exit(60), 0) << "dravowin did not end by itself";
  const std::string expected = testenv::read_file(app.dir.file("cmd.out"));
  ASSERT_EQ(expected.size(), bytes);
  EXPECT_EQ(testenv::read_file(app.dir.file("gui.out")), expected) << process << " " << keys;
}

TEST(DravowinBatch, SortsATextFileAscendingAndDescending) {
  for (const char* keys : {"0.3asc", "0.3ascr"}) {
    SCOPED_TRACE(keys);
    run_both("Sort", {{"in", scrambled_lines(500, 1)}}, keys, "Text", "80");
  }
}

// Sorted inputs: the lines of a scrambled set in key order.
std::string sorted_lines(int count, int seed) {
  std::string text = scrambled_lines(count, seed);
  std::vector<std::string> lines;
  for (size_t at = 0; at < text.size();) {
    size_t end = text.find("\r\n", at) + 2;
    lines.push_back(text.substr(at, end - at));
    at = end;
  }
  std::stable_sort(lines.begin(), lines.end(),
                   [](const std::string& a, const std::string& b) { return a.compare(0, 3, b, 0, 3) < 0; });
  std::string out;
  for (const std::string& l : lines) out += l;
  return out;
}

TEST(DravowinBatch, MergesTwoSortedFiles) {
  run_both("Merge", {{"m1", sorted_lines(300, 2)}, {"m2", sorted_lines(200, 3)}}, "0.3asc", "Text", "80");
}

TEST(DravowinBatch, CopiesAFile) {
  run_both("Copy", {{"c1", scrambled_lines(300, 4)}}, "", "Text", "80");
}

// True once the process holds `file` open (up to `seconds`).
bool holds_open(pid_t pid, const std::string& file, int seconds) {
  const std::string fds = "/proc/" + std::to_string(pid) + "/fd";
  for (int i = 0; i < seconds * 100; ++i) {
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(fds, ec)) {
      std::error_code link_ec;
      if (fs::read_symlink(entry.path(), link_ec).string() == file) return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

// Ending the program while a run is going (SIGTERM as a session end
// sends, SIGINT as Ctrl+C in its terminal; both close the main window as
// its close box does) cancels the run and the process ends within
// seconds. Nothing of the run stays: no output, no work file, no
// temporary beside the output, and the one-instance lock is given back.
TEST(DravowinClose, EndingTheProgramDuringARunCancelsTheRunAndTheProcessEnds) {
  for (int sig : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(sig);
    Dravowin app;
    // Some 300 MB of lines: the sort is certainly still running when the
    // signal comes (its output would exist otherwise).
    const std::string in = app.dir.file("big.txt");
    {
      std::FILE* f = std::fopen(in.c_str(), "wb");
      ASSERT_NE(f, nullptr);
      std::string chunk;
      unsigned x = 12345;
      for (int block = 0; block < 300; ++block) {
        chunk.clear();
        for (int i = 0; i < 16384; ++i) {
          x = x * 1103515245u + 12345u;
          char line[64];
          std::snprintf(line, sizeof line, "%08u record of the long run %06d.\r\n", (x >> 4) % 100000000u, i);
          chunk += line;
        }
        ASSERT_EQ(std::fwrite(chunk.data(), 1, chunk.size(), f), chunk.size());
      }
      std::fclose(f);
    }
    const std::string out = app.dir.file("out.txt");
    const std::string work = app.dir.file("work");
    fs::create_directory(work);
    testenv::write_file(app.dir.file("run.ini"), storage("Sort", in, out, "0.8asc", "Text", "80"));
    app.start(DVX_E2E_REGISTRY, {app.dir.file("run.ini")}, {"TMPDIR=" + work});
    ASSERT_TRUE(app.wait_for_handler());
    ASSERT_TRUE(holds_open(app.pid, in, 60)) << "the run did not start";
    kill(app.pid, sig);
    EXPECT_EQ(app.wait_exit(20), 0) << "dravowin did not end";
    EXPECT_FALSE(fs::exists(out));
    EXPECT_TRUE(fs::is_empty(work));
    EXPECT_FALSE(fs::exists(app.dir.file("dravowin-main.lock")));
    const std::vector<std::string> known = {"big.txt", "data", "lsan.supp", "run.ini", "user.ini", "work"};
    for (const auto& entry : fs::directory_iterator(app.dir.path())) {
      const std::string name = entry.path().filename().string();
      EXPECT_NE(std::find(known.begin(), known.end(), name), known.end()) << name << " was left behind";
    }
  }
}

}  // namespace
}  // namespace test_dravowin_run
