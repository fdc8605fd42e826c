// dravo -c copies real files through the engine library and the native
// plug-in: fixed records and text lines of several inputs in input order,
// inputs larger than one buffer, leading records skipped, standard input
// to standard output, and a UTF-8 byte-order mark followed or kept as data.
#include <gtest/gtest.h>

#include <string>

#include "e2e/e2e_support.h"

namespace test_dravo_copy {
namespace {

using e2e::Workspace;

std::string dravo() { return e2e::quote(std::string(DVX_E2E_BIN_DIR) + "/dravo"); }

TEST(DravoCopy, FixedRecordsOfSeveralInputs) {
  Workspace ws;
  const std::string a = e2e::make_records(30000, 100, 10, 1);  // 3 MB: several buffers
  const std::string b = e2e::make_records(7, 100, 10, 2);
  ws.write("a.dat", a);
  ws.write("empty.dat", "");
  ws.write("b.dat", b);
  e2e::RunResult r = ws.run("dravo", {"-c", "-Z", "f", "-z", "100", "-o", "out.dat", "a.dat", "empty.dat", "b.dat"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_TRUE(ws.read("out.dat") == a + b);
}

TEST(DravoCopy, TextLines) {
  struct Row {
    const char* name;
    std::vector<std::string> options;
    std::string first;
    std::string second;
  };
  const Row rows[] = {
      {"CR LF (the default separator)", {}, "pear\r\napple\r\n", "fig\r\n"},
      {"LF", {"-L", "lf"}, "pear\napple\n", "fig\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Workspace ws;
    ws.write("a.txt", row.first);
    ws.write("b.txt", row.second);
    std::vector<std::string> args = {"-c", "-T", "fix", "-z", "16"};
    args.insert(args.end(), row.options.begin(), row.options.end());
    args.insert(args.end(), {"-o", "out.txt", "a.txt", "b.txt"});
    e2e::RunResult r = ws.run("dravo", args);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(ws.read("out.txt"), row.first + row.second);
  }
}

TEST(DravoCopy, SkipsLeadingRecords) {
  Workspace ws;
  ws.write("a.dat", "aaaabbbbcccc");
  ws.write("b.dat", "ddddeeee");
  e2e::RunResult r =
      ws.run("dravo", {"-c", "-Z", "f", "-z", "4", "-R", "2,1", "-o", "out.dat", "a.dat", "b.dat"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(ws.read("out.dat"), "cccceeee");
}

TEST(DravoCopy, StandardInputToStandardOutput) {
  Workspace ws;
  const std::string lines = e2e::make_records(20000, 50, 3, 5);  // LF-ended lines
  ws.write("in.txt", lines);
  e2e::RunResult r = ws.shell(dravo() + " -c -T fix -L lf -z 64 -w < in.txt");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_TRUE(r.out == lines);
}

// UTF-8 text: standard output starts with the mark at once; with
// DRAVO_UNICODEBOM=ON a real mark of the input is dropped and the output
// file gets one; without the option the input's bytes stay data.
TEST(DravoCopy, Utf8ByteOrderMark) {
  const std::string mark = "\xEF\xBB\xBF";
  Workspace ws;
  ws.write("marked.txt", mark + "b\na\n");
  ws.write("plain.txt", "\xEF" "b\na\n");

  e2e::RunResult on = ws.shell("DRAVO_UNICODEBOM=ON " + dravo() + " -c -T fix -L lf -q u8 -z 8 -o out1.txt < marked.txt");
  ASSERT_EQ(on.exit_code, 0) << on.err;
  EXPECT_EQ(ws.read("out1.txt"), mark + "b\na\n");

  e2e::RunResult plain = ws.shell("DRAVO_UNICODEBOM=ON " + dravo() + " -c -T fix -L lf -q u8 -z 8 -o out2.txt < plain.txt");
  ASSERT_EQ(plain.exit_code, 0) << plain.err;
  EXPECT_EQ(ws.read("out2.txt"), "\xEF" "b\na\n");

  e2e::RunResult off = ws.shell(dravo() + " -c -T fix -L lf -q u8 -z 8 -o out3.txt < marked.txt");
  ASSERT_EQ(off.exit_code, 0) << off.err;
  EXPECT_EQ(ws.read("out3.txt"), mark + "b\na\n");

  e2e::RunResult out = ws.shell("DRAVO_UNICODEBOM=ON " + dravo() + " -c -T fix -L lf -q u8 -z 8 -w < marked.txt");
  ASSERT_EQ(out.exit_code, 0) << out.err;
  EXPECT_EQ(out.out, mark + "b\na\n");
}

}  // namespace
}  // namespace test_dravo_copy
