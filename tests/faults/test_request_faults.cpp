// Faults during a whole request (kzr5init to kzr5term, files on both
// sides), injected into the engine's and the native plug-in's file door
// through DVX_FAULT_INJECT: outputs that fill up or fail part-way, inputs
// and work files that cannot be read, work files that cannot be written, a
// work folder that fills up, is missing or disappears while the sort runs.
//
// For each: a full output with a further file in its list goes on in that
// file and every record reaches exactly one file, in order; every other
// fault fails the request with its message and result code, never as a
// success; and whatever the outcome, no work file is left behind unless the
// request keeps its work files.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "fault_support.h"

namespace test_request_faults {
namespace {

namespace fs = std::filesystem;
using namespace fault_test;

constexpr int kLines = 30000;     // about 1.5 MB of text: many runs at 256 KB
constexpr uint32_t kSmallKb = 256;

// The input file and its lines in order.
struct Data {
  std::string text = scrambled_lines(kLines, 11);
  std::string expected = sorted(text);
};
const Data& data() {
  static const Data d;
  return d;
}

// Writes the input of a request of the function: for a merge the sorted
// lines dealt alternately into two sorted files "in" and "in2" (and the
// request reads both), otherwise the scrambled lines into "in". Answers
// the output the request must give.
std::string prepare(Request& r, const Environment& env, char function) {
  r.prim.function = static_cast<uint8_t>(function);
  if (function == 'm') {
    std::vector<std::string> lines = lines_of(data().expected);
    std::string a, b;
    for (size_t i = 0; i < lines.size(); ++i) (i % 2 ? b : a) += lines[i];
    testenv::write_file(env.file("in"), a);
    testenv::write_file(env.file("in2"), b);
    r.inputs({env.file("in"), env.file("in2")});
    r.prim.input_string = 2;
    return data().expected;
  }
  testenv::write_file(env.file("in"), data().text);
  return function == 'c' ? data().text : data().expected;
}

// ---- Outputs ----------------------------------------------------------

// A disk that fills while the first output is written, with further files
// listed: the output goes on in them, each file holds whole lines and
// stays within its device, and together they hold every line once, in
// order. A sort through work files and in memory, a copy, and a merge of
// two sorted inputs (each has an output driver of its own).
TEST(OutputFaults, AFullDiskGoesOnInTheNextFileOfTheList) {
  struct Row {
    const char* name;
    char function;                     // 's' sort, 'c' copy, 'm' merge
    uint32_t memory_kb;
    std::vector<uint64_t> capacities;  // bytes each listed output's device holds (0: no limit)
  };
  const Row rows[] = {
      {"sort through work files, two files", 's', kSmallKb, {400000, 0}},
      {"sort in memory, two files", 's', 0, {100001, 0}},
      {"three files, two of them filling", 's', kSmallKb, {300007, 500000, 0}},
      {"a device that holds less than one line first", 's', kSmallKb, {5, 0}},
      {"copy", 'c', 0, {250001, 250001, 0}},
      {"merge of two sorted inputs", 'm', 0, {333333, 0}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Environment env;
    std::string rules;
    std::vector<std::string> outputs;
    for (size_t i = 0; i < row.capacities.size(); ++i) {
      outputs.push_back("out" + std::to_string(i + 1));
      if (row.capacities[i] != 0) {
        rules += "write:/out" + std::to_string(i + 1) + ":" + std::to_string(row.capacities[i]) + ":ENOSPC;";
      }
    }
    Faults faults(rules);
    Request r;
    text_sort(r, env, outputs, row.memory_kb);
    const std::string expected = prepare(r, env, row.function);
    ASSERT_EQ(r.init(), 0) << r.printed();
    EXPECT_EQ(r.term(), 0) << r.printed();
    std::string joined;
    for (size_t i = 0; i < outputs.size(); ++i) {
      const std::string part = testenv::read_file(env.file(outputs[i]));
      if (row.capacities[i] != 0) {
        EXPECT_LE(part.size(), row.capacities[i]) << outputs[i];
      }
      EXPECT_TRUE(part.empty() || part.back() == '\n') << outputs[i] << " ends inside a line";
      joined += part;
    }
    EXPECT_EQ(joined.size(), expected.size());
    EXPECT_TRUE(joined == expected) << "records lost, doubled or out of order";
    expect_no_work_files(env);
  }
}

// Every other output fault fails the request with its message and result
// code: a full disk with no further file, a device error part-way, an
// output that does not open; and a divided output whose next file does not
// open.
TEST(OutputFaults, OtherOutputFaultsFailTheRequest) {
  struct Row {
    const char* name;
    uint32_t memory_kb;
    std::vector<std::string> outputs;
    std::string rules;      // "$" stands for the request's folder
    int32_t result_code;
    int message_no;
    std::string argument;   // the message's first argument ("$" = folder)
    std::string text;       // its second argument
    char function = 's';    // 's' sort, 'c' copy, 'm' merge
  };
  const Row rows[] = {
      {"full disk, one output", kSmallKb, {"out"}, "write:/out:70000:ENOSPC", 201, 36, "$/out", "DISK_FULL"},
      {"full disk, the last file of a list", kSmallKb, {"out1", "out2"},
       "write:/out1:50000:ENOSPC;write:/out2:60000:ENOSPC", 201, 81, "", ""},
      {"device error part-way", kSmallKb, {"out"}, "write:/out:123456:EIO", 201, 36, "$/out", "IO_DEVICE"},
      {"device error part-way, in memory", 0, {"out"}, "write:/out:1000:EIO", 201, 36, "$/out", "IO_DEVICE"},
      {"device error in a later file of a list", kSmallKb, {"out1", "out2"},
       "write:/out1:50000:ENOSPC;write:/out2:1000:EIO", 201, 36, "$/out2", "IO_DEVICE"},
      {"output does not open", kSmallKb, {"out"}, "open:/out:0:EACCES", 208, 32, "$/out", "OUT_ACCESS_DENIED"},
      {"next file of the list does not open", kSmallKb, {"out1", "out2"},
       "write:/out1:50000:ENOSPC;open:/out2:0:EROFS", 208, 32, "$/out2", "WRITE_PROTECT"},
      {"copy, device error part-way", 0, {"out"}, "write:/out:20000:EIO", 201, 36, "$/out", "IO_DEVICE", 'c'},
      {"copy, full disk on the last file", 0, {"out1", "out2"},
       "write:/out1:50000:ENOSPC;write:/out2:60000:ENOSPC", 201, 81, "", "", 'c'},
      {"merge, device error part-way", 0, {"out"}, "write:/out:20000:EIO", 201, 36, "$/out", "IO_DEVICE", 'm'},
      {"merge, full disk on the last file", 0, {"out1", "out2"},
       "write:/out1:50000:ENOSPC;write:/out2:60000:ENOSPC", 201, 81, "", "", 'm'},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Environment env;
    auto folder = [&](std::string s) {
      for (size_t at; (at = s.find('$')) != std::string::npos;) s.replace(at, 1, env.dir().path());
      return s;
    };
    Faults faults(folder(row.rules));
    Request r;
    text_sort(r, env, row.outputs, row.memory_kb);
    prepare(r, env, row.function);
    EXPECT_EQ(r.init(), -1) << r.printed();
    EXPECT_EQ(r.rec.result_code, row.result_code) << r.printed();
    const std::string expected_message = row.argument.empty()
                                             ? message(row.message_no)
                                             : message(row.message_no, folder(row.argument).c_str(), row.text.c_str());
    EXPECT_NE(r.printed().find(expected_message), std::string::npos) << r.printed();
    EXPECT_EQ(r.context()->final_output_count, 0u);
    EXPECT_EQ(r.term(), 0) << r.printed();
    expect_no_work_files(env);
  }
}

// ---- Inputs -----------------------------------------------------------

// The native plug-in names the error (its detail code stays 0, as it never
// writes one).
TEST(InputFaults, AReadErrorFailsTheRequest) {
  const std::pair<char, uint32_t> kinds[] = {{'s', 0}, {'s', kSmallKb}, {'c', 0}, {'m', 0}};
  for (const auto& [function, memory_kb] : kinds) {
    SCOPED_TRACE(std::string(1, function) + " " + std::to_string(memory_kb));
    for (const char* after : {"0", "500000"}) {
      SCOPED_TRACE(after);
      Environment env;
      Faults faults(std::string("read:/in:") + after + ":EIO");
      Request r;
      text_sort(r, env, {"out"}, memory_kb);
      prepare(r, env, function);
      EXPECT_EQ(r.init(), -1) << r.printed();
      EXPECT_EQ(r.rec.result_code, 200);
      EXPECT_EQ(r.rec.sub_error_code, 0);
      EXPECT_NE(r.printed().find(message(35, env.file("in").c_str(), "IO_DEVICE")), std::string::npos) << r.printed();
      EXPECT_EQ(r.term(), 0) << r.printed();
      expect_no_work_files(env);
    }
  }
}

// ---- Work files -------------------------------------------------------

// A work folder that fills up: with a second work folder the sort goes on
// there and succeeds; with none it fails with message 25. A write or read
// error on a work file fails the request (messages 36 and 35).
TEST(WorkFileFaults, FullAndFailingWorkFiles) {
  struct Row {
    const char* name;
    bool two_folders;
    std::string rules;   // "$1" / "$2": the work folders
    int32_t init;        // kzr5init's answer
    int32_t result_code;
    int message_no;      // 0: no message expected
  };
  const Row rows[] = {
      {"first folder fills, second takes over", true, "write:$1/:300000:ENOSPC", 0, 0, 0},
      {"the only folder fills", false, "write:$1/:300000:ENOSPC", -1, 212, 25},
      {"both folders fill", true, "write:$1/:200000:ENOSPC;write:$2/:200000:ENOSPC", -1, 212, 25},
      {"a write error", false, "write:$1/:250000:EIO", -1, 224, 36},
      {"a read error in the merge", false, "read:$1/:100000:EIO", -1, 225, 35},
      {"the folder is not there", false, "vanish:$1:0;open:$1/:0:ENOENT", -1, 214, 26},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Environment env;
    testenv::write_file(env.file("in"), data().text);
    const std::string w1 = env.file("w1");
    const std::string w2 = env.file("w2");
    fs::create_directory(w1);
    fs::create_directory(w2);
    env.set("DRAVO_TMPDIR", row.two_folders ? (w1 + ";" + w2).c_str() : w1.c_str());
    std::string rules = row.rules;
    for (size_t at; (at = rules.find("$1")) != std::string::npos;) rules.replace(at, 2, w1);
    for (size_t at; (at = rules.find("$2")) != std::string::npos;) rules.replace(at, 2, w2);
    Faults faults(rules);
    Request r;
    text_sort(r, env, {"out"}, kSmallKb);
    EXPECT_EQ(r.init(), row.init) << r.printed();
    if (row.init == 0) {
      EXPECT_EQ(r.term(), 0) << r.printed();
      EXPECT_TRUE(testenv::read_file(env.file("out")) == data().expected) << "output differs";
    } else {
      EXPECT_EQ(r.rec.result_code, row.result_code) << r.printed();
      EXPECT_NE(r.printed().find(message_head(row.message_no)), std::string::npos) << r.printed();
      EXPECT_EQ(r.term(), 0) << r.printed();
    }
    expect_no_work_files(env, {w1, w2});
  }
}

// A work folder removed while the sort runs: the work files already open
// stay usable, so the sort completes with every record; their names went
// as soon as they were made, so the end has nothing to remove and no
// removal to fail. When the sort then needs a new work file there it
// cannot make one and fails (message 25).
TEST(WorkFileFaults, AWorkFolderDisappearsWhileTheSortRuns) {
  {
    Environment env;
    testenv::write_file(env.file("in"), data().text);
    const std::string w1 = env.file("w1");
    fs::create_directory(w1);
    env.set("DRAVO_TMPDIR", w1.c_str());
    Faults faults("vanish:" + w1 + ":100000");
    Request r;
    text_sort(r, env, {"out"}, kSmallKb);
    ASSERT_EQ(r.init(), 0) << r.printed();
    EXPECT_FALSE(fs::exists(w1));
    EXPECT_EQ(r.term(), 0) << r.printed();
    EXPECT_EQ(r.printed().find("unlink"), std::string::npos) << r.printed();
    EXPECT_TRUE(testenv::read_file(env.file("out")) == data().expected);
  }
  {
    Environment env;
    testenv::write_file(env.file("in"), data().text);
    const std::string w1 = env.file("w1");
    fs::create_directory(w1);
    env.set("DRAVO_TMPDIR", w1.c_str());
    Faults faults("vanish:" + w1 + ":100000;write:" + w1 + "/:300000:ENOSPC");
    Request r;
    text_sort(r, env, {"out"}, kSmallKb);
    EXPECT_EQ(r.init(), -1) << r.printed();
    EXPECT_EQ(r.rec.result_code, 212) << r.printed();
    EXPECT_EQ(r.term(), 0) << r.printed();
  }
}

// Work files asked to be kept stay after a failure too; the others go.
TEST(WorkFileFaults, KeptWorkFilesStayAfterAFailure) {
  for (bool keep : {false, true}) {
    SCOPED_TRACE(keep);
    Environment env;
    testenv::write_file(env.file("in"), data().text);
    if (keep) env.set("DVDBG_TMPKEEP", "ON");
    Faults faults("write:/out:1000:EIO");
    Request r;
    text_sort(r, env, {"out"}, kSmallKb);
    EXPECT_EQ(r.init(), -1) << r.printed();
    EXPECT_EQ(r.term(), 0) << r.printed();
    EXPECT_EQ(files_in(env.file("work")).empty(), !keep);
  }
}

}  // namespace
}  // namespace test_request_faults
