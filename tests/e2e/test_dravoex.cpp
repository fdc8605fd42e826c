// dravoex on real files through the engine library and the native plug-in:
// several inputs in one group, several outputs each with its own files,
// record limits, size limits, line ends and reconstruction; summation,
// suppression, merge, copy, the standard streams, -define and argument
// files; every case compares the bytes written with the bytes expected.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "e2e/e2e_support.h"

namespace test_dravoex {
namespace {

using e2e::RunResult;
using e2e::Workspace;

std::string join(const std::vector<std::string>& parts) {
  std::string out;
  for (const std::string& p : parts) out += p;
  return out;
}

TEST(Dravoex, SeveralInputsAndOutputsWithRecordLimitsAndReconstruction) {
  Workspace ws;
  ws.write("a", "k3aa\nk1bb\nk5cc\n");
  ws.write("b", "k2dd\nk4ee\nk0ff\n");
  RunResult r = ws.run("dravoex", {"-sort", "key=0.2asc", "-input", "reclen=5", "file=a,b", "-output",
                                   "file=p1,p2,p3", "maxrecnum=2", "-output", "file=all", "reconst=1.1,'-'.1asc,2.3"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(ws.read("p1"), "k0ff\nk1bb\n");
  EXPECT_EQ(ws.read("p2"), "k2dd\nk3aa\n");
  EXPECT_EQ(ws.read("p3"), "k4ee\nk5cc\n");
  EXPECT_EQ(ws.read("all"), "0-ff\n1-bb\n2-dd\n3-aa\n4-ee\n5-cc\n");
}

TEST(Dravoex, OutputsDividedBySizeAndByCount) {
  Workspace ws;
  std::vector<std::string> records;
  for (int i = 1; i <= 200; ++i) {
    char rec[16];
    std::snprintf(rec, sizeof rec, "rec%06d\n", i);
    records.push_back(rec);
  }
  ws.write("in", join(records));
  RunResult r = ws.run("dravoex", {"-copy", "-input", "reclen=10", "file=in", "-output", "file=q1,q2,q3",
                                   "maxfilesize=1K", "-output", "file=c1,c2", "maxrecnum=150"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  // Whole records up to 1024 bytes a file: 102 records, then the rest.
  EXPECT_EQ(ws.read("q1"), join({records.begin(), records.begin() + 102}));
  EXPECT_EQ(ws.read("q2"), join({records.begin() + 102, records.end()}));
  EXPECT_FALSE(ws.exists("q3"));
  EXPECT_EQ(ws.read("c1"), join({records.begin(), records.begin() + 150}));
  EXPECT_EQ(ws.read("c2"), join({records.begin() + 150, records.end()}));
}

TEST(Dravoex, TextRecordsWithALineEndPerOutput) {
  Workspace ws;
  ws.write("t", "b 1\na 22\nc 333\na 4\n");
  RunResult r = ws.run("dravoex", {"-sort", "key=0.1asc", "-record", "recform=txtfix", "-input", "reclen=20", "file=t",
                                   "-output", "file=lf", "linedlmt=lf", "-output", "file=crlf", "linedlmt=crlf",
                                   "-output", "file=cr", "linedlmt=cr"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(ws.read("lf"), "a 22\na 4\nb 1\nc 333\n");
  EXPECT_EQ(ws.read("crlf"), "a 22\r\na 4\r\nb 1\r\nc 333\r\n");
  EXPECT_EQ(ws.read("cr"), "a 22\ra 4\rb 1\rc 333\r");
}

TEST(Dravoex, SummationAndSuppressionOfEqualKeys) {
  Workspace ws;
  ws.write("in", "a005b007a003c010a001");
  RunResult r = ws.run("dravoex", {"-sort", "key=0.1asc", "-summary", "field=1.3zdl", "-input", "reclen=4", "file=in",
                                   "-output", "file=sum"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(ws.read("sum"), "a00Ib007c010");   // 5 + 3 + 1 = 9, the sign zone in the last byte

  r = ws.run("dravoex", {"-sort", "key=0.1asc", "-summary", "suppress", "last", "-input", "reclen=4", "file=in",
                         "-output", "file=last"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(ws.read("last"), "a001b007c010");
  r = ws.run("dravoex", {"-sort", "key=0.1asc", "-summary", "suppress", "first", "-input", "reclen=4", "file=in",
                         "-output", "file=first"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(ws.read("first"), "a005b007c010");
  r = ws.run("dravoex", {"-sort", "key=0.1asc", "-option", "fifo", "-input", "reclen=4", "file=in", "-output",
                         "file=fifo"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(ws.read("fifo"), "a005a003a001b007c010");
}

TEST(Dravoex, MergeOfSortedInputsAndCopyWithInputReconstruction) {
  Workspace ws;
  ws.write("m1", "a1\nc3\n");
  ws.write("m2", "b2\nd4\n");
  RunResult r = ws.run("dravoex", {"-merge", "key=0.1asc", "-input", "reclen=3", "file=m1,m2", "-output", "file=mo"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(ws.read("mo"), "a1\nb2\nc3\nd4\n");

  r = ws.run("dravoex", {"-copy", "-input", "reclen=3", "file=m1", "reconst=1.1,0.1,2", "-output", "file=co"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(ws.read("co"), "1a\n3c\n");

  // EBCDIC literals are translated for the code set of -option.
  ws.write("in", "a005b007");
  r = ws.run("dravoex", {"-copy", "-option", "icode=eb", "-input", "reclen=4", "file=in", "reconst='AB'.2ebc,2.2",
                         "-output", "file=eb"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(ws.read("eb"), "\xC1\xC2" "05" "\xC1\xC2" "07");
}

// Each output asks its own reconstruction of the records that reach it,
// after its own selection: o1's items reach past every line, but its
// include= lets none through, so o2 is written and o1 stays empty. With an
// input reconstruction in front, the rebuilt lines are asked the same way
// at each output. A record that does reach an output it does not fit still
// fails the run, and nothing is written.
TEST(Dravoex, EachOutputChecksItsOwnReconstruction) {
  Workspace ws;
  ws.write("in0", "ab\ncd\n");
  RunResult r = ws.run("dravoex", {"-copy", "-record", "recform=txtfix", "-input", "reclen=20", "file=in0",
                                   "-output", "file=o1", "include=0.1asc.eq.'x'", "reconst=5.2", "-output",
                                   "file=o2", "reconst=0.1"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(ws.read("o1"), "");
  EXPECT_EQ(ws.read("o2"), "a\nc\n");

  ws.write("in2", "ab\ncdefghi\n");
  r = ws.run("dravoex", {"-sort", "key=0.1asc", "-record", "recform=txtfix", "-input", "reclen=20", "file=in2",
                         "reconst=0", "-output", "file=s1", "include=0.1asc.eq.'c'", "reconst=5.2", "-output",
                         "file=s2", "reconst=1.1"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(ws.read("s1"), "hi\n");
  EXPECT_EQ(ws.read("s2"), "b\nd\n");

  const std::vector<std::string> function_words[] = {{"-copy"}, {"-sort", "key=0.1asc"}};
  for (const std::vector<std::string>& function : function_words) {
    SCOPED_TRACE(function[0]);
    std::vector<std::string> words = function;
    for (const char* w : {"-record", "recform=txtfix", "-input", "reclen=20", "file=in0", "-output", "file=f1",
                          "include=0.1asc.eq.'a'", "reconst=5.2", "-output", "file=f2", "reconst=0.1"}) {
      words.push_back(w);
    }
    r = ws.run("dravoex", words);
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.err, "Reconstruction field did not exist on the input record.\r\n");
    EXPECT_FALSE(ws.exists("f1"));
    EXPECT_FALSE(ws.exists("f2"));
  }
}

TEST(Dravoex, LargeSortBothWaysMatchesTheExpectedOrder) {
  Workspace ws;
  const std::string data = e2e::make_records(60000, 40, 5);
  ws.write("in", data);
  RunResult r = ws.run("dravoex", {"-sort", "key=5.8ascr", "-option", "memsize=512", "-input", "reclen=40", "file=in",
                                   "-output", "file=down"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(ws.read("down"), e2e::sort_lines_by(data, 5, 8, true));
  r = ws.run("dravoex", {"-sort", "key=ALL", "-input", "reclen=40", "file=in", "-output", "file=whole"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(ws.read("whole"), ws.gnu_sort("in"));
}

TEST(Dravoex, StandardStreamsDefinesAndArgumentFiles) {
  Workspace ws;
  ws.write("a", "k3aa\nk1bb\nk5cc\n");
  RunResult r = ws.shell(e2e::quote(std::string(DVX_E2E_BIN_DIR) + "/dravoex") +
                         " -sort key=0.2asc -input reclen=5 < a");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, "k1bb\nk3aa\nk5cc\n");

  ws.write("args", "-input reclen=5\r\n\"file=@IN\"\r\n");
  r = ws.run("dravoex", {"-define", "@IN=a", "@OUT=out file", "-sort", "key=2.2ascr", "-a", "args", "-output",
                         "file=@OUT"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(ws.read("out file"), "k5cc\nk1bb\nk3aa\n");
}

TEST(Dravoex, FailuresWriteNothing) {
  Workspace ws;
  ws.write("a", "k3aa\n");
  // The engine reports a missing input itself.
  RunResult r = ws.run("dravoex", {"-input", "reclen=5", "file=missing", "-output", "file=x"});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_NE(r.err.find("File(missing) does not exist."), std::string::npos) << r.err;
  // A faulty condition is refused before anything runs.
  r = ws.run("dravoex", {"-input", "reclen=5", "file=a", "include=0.1asc.eq.k", "-output", "file=y"});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.err, "The mistake is found in the selection-field(0) specification.\r\n");
  EXPECT_FALSE(ws.exists("x"));
  EXPECT_FALSE(ws.exists("y"));
}

}  // namespace
}  // namespace test_dravoex
