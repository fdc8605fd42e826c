// Faults during a real dravo run, injected into every copy of the file
// door (the command's, the engine library's and the native plug-in's)
// through DVX_FAULT_INJECT: a full output with a further file listed goes
// on in that file and the command succeeds with every record written once;
// every other fault (a full or failing output, an unreadable input or
// argument file, failing work files, a work folder that disappears and
// fills, a work folder that is missing or where no file can be made, an
// output that does not open, an unreadable registry store, a line longer
// than the record length)
// makes the command print its message and end with exit code 1, and no
// work file is left behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "e2e/e2e_support.h"
#include "support/test_lines.h"

namespace test_dravo_faults {
namespace {

using e2e::RunResult;
using e2e::Workspace;
using testlines::scrambled_lines;

// A workspace with a work folder of its own and a variable setter.
class FaultSpace : public Workspace {
 public:
  FaultSpace() {
    for (const char* v : {"DVDBG_TMPKEEP", "DRAVO_TMPKEEP", "DVX_FAULT_INJECT"}) set(v, nullptr);
    shell("mkdir work");
    set("DRAVO_TMPDIR", path("work").c_str());
    set("DRAVONIX_HKCU", path("hkcu.ini").c_str());
  }
  void set(const char* name, const char* value) {
    guards_.push_back(std::make_unique<testenv::ScopedEnv>(name, value));
  }
  // Runs dravo with the fault rules ("$" stands for the workspace folder).
  RunResult run_with(const std::string& rules, std::vector<std::string> words) {
    for (std::string& w : words) w = in_folder(w);
    const std::string text = in_folder(rules);
    testenv::ScopedEnv faults("DVX_FAULT_INJECT", text.empty() ? nullptr : text.c_str());
    return run("dravo", words);
  }
  // The text with every "$" replaced by the workspace folder (with its '/').
  std::string in_folder(std::string text) const {
    for (size_t at; (at = text.find('$')) != std::string::npos;) text.replace(at, 1, path(""));
    return text;
  }
  bool work_empty() const { return shell("ls -A " + e2e::quote(path("work"))).out.empty(); }

 private:
  std::vector<std::unique_ptr<testenv::ScopedEnv>> guards_;
};

const std::string& input_text() {
  static const std::string text = scrambled_lines(30000, 17);
  return text;
}

// Sort of text lines through work files (256 KB of memory), whole line as
// the key, of "$in" into the given outputs. Files are named by full path
// ("$" stands for the workspace folder), which the rules match.
std::vector<std::string> sort_words(const std::vector<std::string>& outputs, const char* memory_kb = "256") {
  std::vector<std::string> words = {"-s", "-T", "fix", "-L", "lf", "-z", "100", "-y", memory_kb};
  for (const auto& o : outputs) words.insert(words.end(), {"-o", "$" + o});
  words.push_back("$in");
  return words;
}

TEST(DravoFaults, AFullOutputGoesOnInTheNextListedFile) {
  for (const char* memory : {"256", "8192"}) {
    SCOPED_TRACE(memory);
    FaultSpace ws;
    ws.write("in", input_text());
    const std::string expected = ws.gnu_sort("in");
    RunResult r = ws.run_with("write:$out1:400001:ENOSPC;write:$out2:300000:ENOSPC",
                              sort_words({"out1", "out2", "out3"}, memory));
    ASSERT_EQ(r.exit_code, 0) << r.err;
    const std::string a = ws.read("out1");
    const std::string b = ws.read("out2");
    const std::string c = ws.read("out3");
    EXPECT_LE(a.size(), 400001u);
    EXPECT_LE(b.size(), 300000u);
    EXPECT_FALSE(b.empty());
    for (const std::string* part : {&a, &b, &c}) EXPECT_TRUE(part->empty() || part->back() == '\n');
    EXPECT_TRUE(a + b + c == expected) << "records lost, doubled or out of order";
    EXPECT_TRUE(ws.work_empty());
  }
}

// A line of 200 bytes after the 30000 of the input, and what a run with
// -z 100 says about it.
const std::string kLongLineAppended = "printf '%0200d\\n' 0 >> in";
const std::string kLongLineMessage =
    "Invalid record length is specified.\r\nError occurred during the file ($in) reading.(record 30001)\r\n";

TEST(DravoFaults, EveryOtherFaultEndsWithItsMessageAndExitCodeOne) {
  struct Row {
    const char* name;
    std::string rules;
    std::vector<std::string> words;
    std::string message;   // a part of what must be printed ("$" = the folder)
    std::string setup = {};  // a shell line run in the workspace first
  };
  const std::vector<Row> rows = {
      {"full disk, one output", "write:$out:100000:ENOSPC", sort_words({"out"}),
       "Error occurred during the file ($out) writing.(DISK_FULL)"},
      {"full disk on every listed output", "write:$out1:100000:ENOSPC;write:$out2:100000:ENOSPC",
       sort_words({"out1", "out2"}), "No space left on the output device."},
      {"device error on the output", "write:$out:50000:EIO", sort_words({"out"}),
       "Error occurred during the file ($out) writing.(IO_DEVICE)"},
      {"output does not open", "open:$out:0:EACCES", sort_words({"out"}),
       "Error occurred during file ($out) open.(OUT_ACCESS_DENIED)"},
      {"input read error", "read:$in:300000:EIO", sort_words({"out"}),
       "Error occurred during the file ($in) reading.(IO_DEVICE)"},
      {"work file write error", "write:$work/:200000:EIO", sort_words({"out"}),
       "Error occurred during the file ($work/DM"},
      {"work file read error", "read:$work/:100000:EIO", sort_words({"out"}),
       "Error occurred during the file ($work/DM"},
      {"work folder fills", "write:$work/:300000:ENOSPC", sort_words({"out"}), "Not enough temporary file space."},
      {"work folder disappears, then fills", "vanish:$work:100000;write:$work/:300000:ENOSPC", sort_words({"out"}),
       "Not enough temporary file space."},
      // A work folder where no file can be made is named.
      {"work folder missing", "", sort_words({"out"}),
       "Error occurred during system call or library function (mkstemps)(2) (path name:$work).\r\n"
       "The temporary file cannot be created.",
       "rmdir work"},
      {"work folder unwritable", "open:$work/:0:EACCES", sort_words({"out"}),
       "Error occurred during system call or library function (mkstemps)(5) (path name:$work).\r\n"},
      // A line longer than -z is named by its file and its number there,
      // in every way records go in: sorted through work files, selected,
      // merged, rebuilt by a copy.
      {"a line longer than -z, sorted", "", sort_words({"out"}), kLongLineMessage, kLongLineAppended},
      {"a line longer than -z, selected", "",
       {"-s", "-T", "fix", "-L", "lf", "-z", "100", "-p", "0.1asc.ne.'x'", "-o", "$out", "$in"}, kLongLineMessage,
       kLongLineAppended},
      {"a line longer than -z, merged", "", {"-m", "-T", "fix", "-L", "lf", "-z", "100", "-o", "$out", "$in"},
       kLongLineMessage, "LC_ALL=C sort -o in in && " + kLongLineAppended},
      {"a line longer than -z, rebuilt", "", {"-c", "-T", "fix", "-L", "lf", "-z", "100", "-e", "0.8", "-o", "$out", "$in"},
       kLongLineMessage, kLongLineAppended},
      {"argument file unreadable", "read:$args:0:EIO", {"-a", "$args"},
       "Error occurred during the file ($args) reading.(1117)"},
      {"registry store unreadable", "read:registry.ini:0:EIO;read:/hklm:0:EIO", sort_words({"out"}), ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    FaultSpace ws;
    ws.write("in", input_text());
    ws.write("args", ws.in_folder("-s -T fix -L lf -z 100 -o $out $in\n"));
    if (!row.setup.empty()) {
      ASSERT_EQ(ws.shell(row.setup).exit_code, 0);
    }
    RunResult r = ws.run_with(row.rules, row.words);
    EXPECT_EQ(r.exit_code, 1) << r.err;
    EXPECT_NE(r.err.find(ws.in_folder(row.message)), std::string::npos) << r.err;
    EXPECT_TRUE(ws.work_empty()) << "work files left behind";
  }
}

}  // namespace
}  // namespace test_dravo_faults
