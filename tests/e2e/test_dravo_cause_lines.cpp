// Messages whose text alone would mislead, end to end, standard error
// compared whole (the banner lines, which carry the date and time, left
// out):
//   - an argument file (-a, both commands) or a procedure-definition file
//     (-P) too large to read is refused as the option's value (message 5),
//     with the largest size taken at level 3: 16 MiB for -a, what the work
//     area leaves for -P (also where the file passes the 16 MiB check but
//     not the work area, where nothing was said before);
//   - a work folder that is a file (TMPDIR), an output whose folder does
//     not exist (-o nodir/x), and a full device under a COBOL or a Micro
//     Focus output keep their messages, and at level 3 a second line names
//     the cause; where the message is right as it stands (a file in the
//     way of -o file/x), nothing is added.
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>
#include <vector>

#include "e2e/e2e_support.h"

namespace test_dravo_cause_lines {
namespace {

using e2e::RunResult;
using e2e::Workspace;

// Standard error without the banner lines.
std::string without_banner(const std::string& err) {
  std::string out;
  size_t at = 0;
  while (at < err.size()) {
    size_t end = err.find('\n', at);
    end = end == std::string::npos ? err.size() : end + 1;
    const std::string line = err.substr(at, end - at);
    if (line.compare(0, 12, "Dravo Kernel") != 0) out += line;
    at = end;
  }
  return out;
}

// A command line: the variables, then the program of the build with its
// words.
std::string line(const std::string& variables, const std::string& program, const std::vector<std::string>& words) {
  std::string text = variables + " " + e2e::quote(std::string(DVX_E2E_BIN_DIR) + "/" + program);
  for (const std::string& w : words) text += " " + e2e::quote(w);
  return text;
}

// A file of `bytes` bytes that takes no room (the commands refuse it by
// its size before they read it).
void make_sparse(const Workspace& ws, const std::string& name, off_t bytes) {
  ws.write(name, "");
  ASSERT_EQ(::truncate(ws.path(name).c_str(), bytes), 0);
}

struct Case {
  const char* name;
  std::string variables;           // before the program (the message level of the command itself)
  const char* program;
  std::vector<std::string> words;
  std::string err;                 // standard error, banner lines left out
};

TEST(DravoCauseLines, OptionFilesTooLargeToRead) {
  Workspace ws;
  make_sparse(ws, "big.arg", 50 << 20);
  make_sparse(ws, "big.ini", 50 << 20);
  // Within 16 MiB but larger than the 512 KB work area leaves.
  ws.write("mid.ini", "[Dravomat]\r\nProc=Sort\r\n" + std::string(600000, ';') + "\r\n");
  const std::string a = "Invalid value (-a) is specified.\r\n";
  const std::string a_limit = "-a buffer size is 16777216 bytes.\r\n";
  const std::string p = "Invalid value (-P) is specified.\r\n";
  const std::string p_limit = "-P buffer size is 523768 bytes.\r\n";
  const std::string p_option = "Invalid option (-P) is specified.\r\n";
  const Case cases[] = {
      {"-a, level 2", "", "dravo", {"-a", "big.arg"}, a},
      {"-a, level 3", "DVDBG_MSGLEVEL=2", "dravo", {"-a", "big.arg"}, a + a_limit},
      {"dravoex -a, level 3", "DVDBG_MSGLEVEL=2", "dravoex", {"-a", "big.arg"}, a + a_limit},
      {"-P, level 2", "", "dravo", {"-P", "big.ini"}, p + p_option},
      {"-P, level 3", "DVDBG_MSGLEVEL=2", "dravo", {"-P", "big.ini"}, p + p_limit + p_option},
      {"-P beyond the work area", "DVDBG_MSGLEVEL=2", "dravo", {"-P", "mid.ini"}, p + p_limit + p_option},
      {"-P, a larger work area", "DVDBG_MSGLEVEL=2 DRAVO_PDEFWORK=100000", "dravo", {"-P", "big.ini"},
       p + "-P buffer size is 16777216 bytes.\r\n" + p_option},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const RunResult r = ws.shell(line(c.variables, c.program, c.words));
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.err, c.err);
  }
}

TEST(DravoCauseLines, SecondLinesNameTheCause) {
  Workspace ws;
  ws.write("in.txt", e2e::make_records(20000, 10, 0));
  ws.write("rec.dat", e2e::make_records(2000, 60, 0));
  ws.write("plain", "a file\n");
  const std::vector<std::string> small = {"-s", "-T", "fix", "-L", "lf", "-z", "10", "-y", "64"};
  auto with = [](std::vector<std::string> words, const std::vector<std::string>& more) {
    words.insert(words.end(), more.begin(), more.end());
    return words;
  };
  const std::string folder_file = ws.path("plain");
  const std::string full = "No space left on the output device.\r\n";
  const std::vector<std::string> copy = {"-c", "-Z", "f", "-z", "60"};
  const Case cases[] = {
      {"TMPDIR names a file", "env -u TEMP -u TMP TMPDIR=" + e2e::quote(folder_file), "dravo",
       with(small, {"-l", "2", "-o", "out.txt", "in.txt"}),
       "Invalid format of file (" + folder_file + ").\r\nA path prefix component of " + folder_file +
           "/ is not a folder.\r\nThe temporary file cannot be created.\r\n"},
      {"-o nodir/x", "", "dravo", with(small, {"-l", "2", "-o", "nodir/sub/x", "in.txt"}),
       "A path prefix component of nodir/sub/x is not a folder.\r\nFile(nodir) does not exist.\r\n"},
      {"-o nodir/x, level 2", "", "dravo", with(small, {"-o", "nodir/x", "in.txt"}),
       "A path prefix component of nodir/x is not a folder.\r\n"},
      {"-o plain/x: a file in the way", "", "dravo", with(small, {"-l", "2", "-o", "plain/x", "in.txt"}),
       "A path prefix component of plain/x is not a folder.\r\n"},
      {"Micro Focus output, full device", "DVX_FAULT_INJECT=write:out.mf:4096:ENOSPC", "dravo",
       with(copy, {"-l", "2", "-F", "mfcseq,dos", "-o", "out.mf", "rec.dat"}),
       "Error occurred during the file (out.mf) writing.(112)\r\n" + full},
      {"Micro Focus output, full device, level 2", "DVX_FAULT_INJECT=write:out.mf:4096:ENOSPC", "dravo",
       with(copy, {"-F", "mfcseq,dos", "-o", "out.mf", "rec.dat"}),
       "Error occurred during the file (out.mf) writing.(112)\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const RunResult r = ws.shell(line(c.variables, c.program, c.words));
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(without_banner(r.err), c.err);
    EXPECT_FALSE(ws.exists("out.txt"));
  }
}

// COBOL outputs meet a full device at the write or at the close (where
// their run-time library writes what it held back): either message, then
// the cause. At level 2 the message alone.
TEST(DravoCauseLines, AFullDeviceUnderACobolOutput) {
  Workspace ws;
  ws.write("rec.dat", e2e::make_records(2000, 60, 0));
  for (const char* kind : {"cobseq", "cobrel"}) {
    for (const bool level3 : {true, false}) {
      SCOPED_TRACE(std::string(kind) + (level3 ? ", level 3" : ", level 2"));
      std::vector<std::string> words = {"-c", "-Z", "f", "-z", "60", "-F", std::string(kind) + ",dos", "-o", "out.cob",
                                        "rec.dat"};
      if (level3) words.insert(words.begin(), {"-l", "2"});
      const RunResult r = ws.shell(line("DVX_FAULT_INJECT=write:out.cob:4096:ENOSPC", "dravo", words));
      EXPECT_EQ(r.exit_code, 1);
      const std::string cause = level3 ? "No space left on the output device.\r\n" : "";
      const std::string at_close = "Error occurred during file (out.cob) close.(0x34)\r\n" + cause;
      const std::string at_write = "Error occurred during the file (out.cob) writing.(0x34)\r\n" + cause;
      const std::string err = without_banner(r.err);
      EXPECT_TRUE(err == at_close || err == at_write) << err;
    }
  }
}

}  // namespace
}  // namespace test_dravo_cause_lines
