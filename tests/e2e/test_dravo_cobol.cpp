// dravo with COBOL indexed files, through the real engine, the indexed
// plug-in dvxcblidx and the run-time stand-in klxfrm.so found beside the
// plug-ins: a native file sorted into an indexed file and copied back, an
// indexed file with alternate keys, an indexed input sorted by another key,
// and a unique-key violation that leaves no output behind.
#include <gtest/gtest.h>

#include <string>

#include "e2e/e2e_support.h"

namespace {

using e2e::Workspace;

// n records of 80 bytes ending in a line feed: a unique 8-digit key at 0,
// a 3-letter group at 10 (few values, so it repeats), filler.
std::string records80(int n, unsigned seed) {
  std::string out = e2e::make_records(n, 80, 0, seed);
  for (int i = 0; i < n; ++i) {
    const size_t at = static_cast<size_t>(i) * 80 + 10;
    out[at] = out[at + 1] = out[at + 2] = static_cast<char>('A' + (i * 7) % 5);
  }
  return out;
}

TEST(DravoCobolIndexed, SortIntoIndexedFileAndCopyBack) {
  Workspace ws;
  const std::string in = records80(3000, 11);
  ws.write("in.dat", in);
  e2e::RunResult r = ws.run("dravo", {"-s", "-Z", "f", "-z", "80", "-0.8asc", "-F", "cobidx,dos", "-X", "0.8asce",
                                      "-o", "out.idx", "in.dat"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const std::string idx = ws.read("out.idx");
  ASSERT_GE(idx.size(), 1024u);
  EXPECT_EQ(idx.substr(6, 4), "RMKF");

  r = ws.run("dravo", {"-c", "-Z", "f", "-z", "80", "-F", "dos,cobidx", "-o", "back.dat", "out.idx"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_TRUE(ws.read("back.dat") == e2e::sort_lines_by(in, 0, 8, false));
}

// Records that reach the indexed output out of its primary-key order (the
// sort is by the group) come back in primary-key order; the alternate key
// on the group allows its duplicates.
TEST(DravoCobolIndexed, AlternateKeyWithDuplicates) {
  Workspace ws;
  const std::string in = records80(2000, 5);
  ws.write("in.dat", in);
  e2e::RunResult r = ws.run("dravo", {"-s", "-Z", "f", "-z", "80", "-10.3asc", "-F", "cobidx,dos", "-X",
                                      "0.8asce,10.3ascde", "-o", "out.idx", "in.dat"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  r = ws.run("dravo", {"-c", "-Z", "f", "-z", "80", "-F", "dos,cobidx", "-o", "back.dat", "out.idx"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_TRUE(ws.read("back.dat") == e2e::sort_lines_by(in, 0, 8, false));

  // An indexed input sorted by another key into a native file.
  r = ws.run("dravo", {"-s", "-Z", "f", "-z", "80", "-10.3ascr", "-F", "dos,cobidx", "-o", "by_group.dat", "out.idx"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_TRUE(ws.read("by_group.dat") == e2e::sort_lines_by(e2e::sort_lines_by(in, 0, 8, false), 10, 3, true));
}

// A unique key that meets a value twice fails the run; the indexed file of
// the name is neither created nor, when it exists, replaced.
TEST(DravoCobolIndexed, UniqueKeyViolationLeavesNoOutput) {
  Workspace ws;
  const std::string in = records80(500, 3);
  ws.write("in.dat", in);
  // The group (10-12) has 5 values: unique on it cannot hold.
  e2e::RunResult r = ws.run("dravo", {"-s", "-Z", "f", "-z", "80", "-0.8asc", "-F", "cobidx,dos", "-X",
                                      "10.3asce", "-o", "new.idx", "in.dat"});
  EXPECT_NE(r.exit_code, 0);
  EXPECT_NE(r.err.find("0x22"), std::string::npos) << r.err;
  EXPECT_FALSE(ws.exists("new.idx"));

  ws.write("old.idx", "the earlier file");
  r = ws.run("dravo", {"-s", "-Z", "f", "-z", "80", "-0.8asc", "-F", "cobidx,dos", "-X", "10.3asce", "-o", "old.idx",
                       "in.dat"});
  EXPECT_NE(r.exit_code, 0);
  EXPECT_EQ(ws.read("old.idx"), "the earlier file");
  const e2e::RunResult listing = ws.shell("ls -A");
  EXPECT_EQ(listing.out.find(".old.idx."), std::string::npos) << listing.out;
}

// An indexed input whose records are not of the request's length.
TEST(DravoCobolIndexed, RecordLengthOfTheFileMustMatch) {
  Workspace ws;
  ws.write("in.dat", records80(10, 2));
  ASSERT_EQ(ws.run("dravo", {"-s", "-Z", "f", "-z", "80", "-0.8asc", "-F", "cobidx,dos", "-X", "0.8asce", "-o",
                             "out.idx", "in.dat"}).exit_code, 0);
  e2e::RunResult r = ws.run("dravo", {"-c", "-Z", "f", "-z", "40", "-F", "dos,cobidx", "-o", "back.dat", "out.idx"});
  EXPECT_NE(r.exit_code, 0);
}

}  // namespace
