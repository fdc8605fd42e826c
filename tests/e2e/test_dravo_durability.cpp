// One rule of durability for every output kind, end to end with the real
// dravo, told by the calls the fault table traces (not by crashing the
// machine): a sort with work files into a native, a Micro Focus and a
// COBOL (record sequential, relative, indexed) output,
//   - under a new name: nothing is synced, the file is linked to its name;
//   - replacing a file: the new file is synced before the rename that
//     gives it the name;
//   - over a file with a second hard link (staged): the target is synced
//     after the result is copied over it and it is cut to its length;
// and never is a work file synced, nor the staged result's own file.
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>
#include <vector>

#include "e2e/e2e_process.h"
#include "support/trace_lines.h"

namespace test_dravo_durability {
namespace {

using e2e::RunResult;
using e2e::SafetySpace;

struct Kind {
  const char* name;
  const char* format;               // the -F word of the output
  std::vector<std::string> index;   // -X for an indexed output
};

const Kind kKinds[] = {
    {"native", "dos", {}},
    {"Micro Focus record sequential", "mfcseq", {}},
    {"COBOL record sequential", "cobseq", {}},
    {"COBOL relative", "cobrel", {}},
    {"COBOL indexed", "cobidx", {"-X", "0.8asce"}},
};

using tracetest::first_at;

TEST(DravoDurability, ReplacedFilesAreSyncedBeforeTheirNameAndNothingElseIs) {
  for (const Kind& kind : kKinds) {
    SafetySpace ws;
    ws.write("in.dat", e2e::make_records(20000, 80, 0));  // 1.6 MB sorted with 256 KB: work files
    ws.shell("mkdir out");
    const std::string log = ws.path("calls.log");
    // Every file of the workspace: the outputs, the work files, the
    // staged results (all in the work folder below it).
    testenv::ScopedEnv rules("DVX_FAULT_INJECT", ("trace:" + ws.path("") + ":" + log + ";trace:out/:" + log).c_str());
    const std::string target = "out/target";
    for (const char* way : {"a new name", "replacing a file", "a second hard link"}) {
      SCOPED_TRACE(std::string(kind.name) + ", " + way);
      const std::string w = way;
      if (w == "a second hard link") {
        ASSERT_EQ(::link(ws.path(target).c_str(), ws.path("out/second").c_str()), 0);
      }
      ws.shell("rm -f calls.log");
      std::vector<std::string> words = {"-s", "-y", "256", "-Z", "f", "-z", "80", "-0.8asc",
                                        "-F", std::string(kind.format) + ",dos", "-o", target};
      words.insert(words.end(), kind.index.begin(), kind.index.end());
      words.push_back("in.dat");
      const RunResult r = ws.run("dravo", words);
      ASSERT_EQ(r.exit_code, 0) << r.err;
      const std::vector<std::string> calls = tracetest::lines_of(ws.read("calls.log"));
      const std::vector<std::string> syncs = tracetest::after(calls, "sync");
      EXPECT_GE(first_at(calls, "write " + ws.path("work/")), 0) << "the sort made work files";
      if (w == "a new name") {
        EXPECT_TRUE(syncs.empty()) << syncs.front();
        EXPECT_GE(first_at(calls, "link " + target + " " + target), 0) << ws.read("calls.log");
      } else if (w == "replacing a file") {
        EXPECT_EQ(syncs, std::vector<std::string>{target});
        const int rename = first_at(calls, "rename out/.dvxtmp.");
        ASSERT_GE(rename, 0) << ws.read("calls.log");
        EXPECT_LT(first_at(calls, "sync " + target), rename);
        EXPECT_NE(calls[static_cast<size_t>(rename)].find(" " + target), std::string::npos);
      } else {
        EXPECT_EQ(syncs, std::vector<std::string>{target}) << "the target, never the staged result's file";
        const int cut = first_at(calls, "truncate " + target + " ");
        ASSERT_GE(cut, 0) << ws.read("calls.log");
        EXPECT_LT(first_at(calls, "write " + target), cut) << "copied, then cut";
        EXPECT_GT(first_at(calls, "sync " + target), cut);
        EXPECT_TRUE(ws.read("out/second") == ws.read(target));
      }
      EXPECT_TRUE(ws.files_in("work").empty());
    }
  }
}

}  // namespace
}  // namespace test_dravo_durability
