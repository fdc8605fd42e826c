// dravo with COBOL files, through the real engine, the COBOL plug-ins and
// the run-time stand-in klxfrm.so found beside them: a native file sorted
// into an indexed file and copied back, an indexed file with alternate
// keys, an indexed input sorted by another key, a unique-key violation that
// leaves no output behind; fixed records through every organisation and
// back; line-sequential copies (DRAVO_COBFSYS_MODE=BSAM); variable records
// between COBOL files; files whose head counts do not describe their bytes
// fail the run.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "e2e/e2e_support.h"

namespace test_dravo_cobol {
namespace {

using e2e::Workspace;

// n records of 80 bytes ending in a line feed: a unique 8-digit key at 0,
// a 3-letter group at 10 (few values, so it repeats), filler.
std::string dravo() { return e2e::quote(std::string(DVX_E2E_BIN_DIR) + "/dravo"); }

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

// Fixed records native -> each COBOL organisation -> native. The records
// hold no line feed, so a line-sequential file can carry them too.
TEST(DravoCobolFiles, FixedRecordsThroughEveryOrganisation) {
  struct Row {
    const char* name;
    const char* code;
    const char* mode;                 // DRAVO_COBFSYS_MODE
    std::vector<std::string> index;   // -X for an indexed output
  };
  const Row rows[] = {
      {"relative", "cobrel", "NORMAL", {}},
      {"record sequential", "cobseq", "NORMAL", {}},
      {"line sequential (BSAM)", "cobseq", "BSAM", {}},
      {"line sequential (cobs64)", "cobs64", "NORMAL", {}},
      {"indexed", "cobidx", "NORMAL", {"-X", "0.8asce"}},
  };
  std::string in = records80(700, 9);
  for (size_t i = 79; i < in.size(); i += 80) in[i] = '.';
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Workspace ws;
    ws.write("in.dat", in);
    std::string line = std::string("DRAVO_COBFSYS_MODE=") + row.mode + " " + dravo() + " -c -Z f -z 80 -F " +
                       row.code + ",dos -o f.cob in.dat";
    for (const std::string& w : row.index) line += " " + w;
    e2e::RunResult r = ws.shell(line);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    r = ws.shell(std::string("DRAVO_COBFSYS_MODE=") + row.mode + " " + dravo() + " -c -Z f -z 80 -F dos," +
                 row.code + " -o back.dat f.cob");
    ASSERT_EQ(r.exit_code, 0) << r.err;
    const std::string expected = row.index.empty() ? in : e2e::sort_lines_by(in, 0, 8, false, ".");
    EXPECT_TRUE(ws.read("back.dat") == expected);
    if (std::string(row.mode) == "BSAM" || std::string(row.code) == "cobs64") {
      // Line sequential: each record is a line.
      EXPECT_EQ(ws.read("f.cob").size(), in.size() + 700);
    }
  }
}

// A line-sequential copy through dvxcblrtl writes LF lines, whatever the
// input's lines ended with.
TEST(DravoCobolFiles, LineSequentialCopyWritesLfLines) {
  Workspace ws;
  ws.write("i.txt", "pear\r\napple\nfig\r\n\nbanana split\n");
  e2e::RunResult r =
      ws.shell("DRAVO_COBFSYS_MODE=BSAM " + dravo() + " -c -Z v -z 100 -F cobseq,cobseq -o o.txt i.txt");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(ws.read("o.txt"), "pear\napple\nfig\n\nbanana split\n");
}

// Variable records between COBOL files: lines sorted into a variable
// indexed file and a relative file, and back to lines.
TEST(DravoCobolFiles, VariableRecordsBetweenCobolFiles) {
  std::string lines;
  for (int i = 0; i < 400; ++i) {
    char key[16];
    std::snprintf(key, sizeof key, "%08u", testlines::scrambled_number(i, 4));
    lines += std::string(key) + std::string(static_cast<size_t>(i % 37), static_cast<char>('a' + i % 26)) + "\n";
  }
  Workspace ws;
  ws.write("i.txt", lines);
  const std::string bsam = "DRAVO_COBFSYS_MODE=BSAM " + dravo();
  e2e::RunResult r = ws.shell(bsam + " -s -Z v -z 100 -0.8asc -F cobidx,cobseq -X 0.8asce -o v.idx i.txt");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  r = ws.shell(bsam + " -c -Z v -z 100 -F cobseq,cobidx -o back.txt v.idx");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_TRUE(ws.read("back.txt") == e2e::sort_lines_by(lines, 0, 8, false));

  r = ws.shell(bsam + " -c -Z v -z 100 -F cobrel,cobidx -o v.rel v.idx");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  r = ws.shell(bsam + " -c -Z v -z 100 -F cobseq,cobrel -o back2.txt v.rel");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_TRUE(ws.read("back2.txt") == e2e::sort_lines_by(lines, 0, 8, false));
}

// Big-endian and little-endian numbers written over bytes of a file.
void put_be64(std::string* bytes, size_t at, uint64_t v) {
  for (int i = 7; i >= 0; --i, v >>= 8) (*bytes)[at + static_cast<size_t>(i)] = static_cast<char>(v & 0xFF);
}
void put_le64(std::string* bytes, size_t at, uint64_t v) {
  for (int i = 0; i < 8; ++i, v >>= 8) (*bytes)[at + static_cast<size_t>(i)] = static_cast<char>(v & 0xFF);
}

// A COBOL file whose head counts were changed, or whose bytes no longer
// match them, is never read short or padded: the run fails (exit 1) with a
// message naming the file, and writes no output. The indexed head keeps
// the record count at 56-63 and the data area's start at 64-71; the
// relative head the slot count at 16-23.
TEST(DravoCobolFiles, DamagedCountsFailTheRun) {
  const std::string bsam = "DRAVO_COBFSYS_MODE=BSAM " + dravo();
  std::string fixed_in = records80(100, 4);
  for (size_t i = 79; i < fixed_in.size(); i += 80) fixed_in[i] = '.';
  std::string lines;
  for (int i = 0; i < 60; ++i) {
    char key[16];
    std::snprintf(key, sizeof key, "%08u", testlines::scrambled_number(i, 6));
    lines += std::string(key) + std::string(static_cast<size_t>(i % 23), 'v') + "\n";
  }
  struct Row {
    const char* name;
    const char* make;          // writes f.cob from the input (in.dat or i.txt)
    const char* read;          // reads f.cob into back.dat
    std::function<void(std::string*)> damage;
  };
  const std::string make_idx = dravo() + " -c -Z f -z 80 -F cobidx,dos -X 0.8asce -o f.cob in.dat";
  const std::string read_idx = dravo() + " -c -Z f -z 80 -F dos,cobidx -o back.dat f.cob";
  const std::string make_vidx = bsam + " -s -Z v -z 100 -0.8asc -F cobidx,cobseq -X 0.8asce -o f.cob i.txt";
  const std::string read_vidx = bsam + " -c -Z v -z 100 -F cobseq,cobidx -o back.dat f.cob";
  const std::string make_rel = dravo() + " -c -Z f -z 80 -F cobrel,dos -o f.cob in.dat";
  const std::string read_rel = dravo() + " -c -Z f -z 80 -F dos,cobrel -o back.dat f.cob";
  const std::string make_vrel = bsam + " -c -Z v -z 100 -F cobrel,cobseq -o f.cob i.txt";
  const std::string read_vrel = bsam + " -c -Z v -z 100 -F cobseq,cobrel -o back.dat f.cob";
  const Row rows[] = {
      {"indexed: record count 1", make_idx.c_str(), read_idx.c_str(), [](std::string* b) { put_be64(b, 56, 1); }},
      {"indexed: one record more", make_idx.c_str(), read_idx.c_str(), [](std::string* b) { put_be64(b, 56, 101); }},
      {"indexed: a huge record count", make_idx.c_str(), read_idx.c_str(),
       [](std::string* b) { put_be64(b, 56, UINT64_MAX); }},
      {"indexed: the last record cut", make_idx.c_str(), read_idx.c_str(), [](std::string* b) { b->resize(b->size() - 40); }},
      {"indexed: bytes behind the data area", make_idx.c_str(), read_idx.c_str(),
       [](std::string* b) { b->append(84, 'x'); }},
      {"variable indexed: record count 1", make_vidx.c_str(), read_vidx.c_str(),
       [](std::string* b) { put_be64(b, 56, 1); }},
      {"variable indexed: zero bytes before the data area", make_vidx.c_str(), read_vidx.c_str(),
       [](std::string* b) { b->insert(1024, std::string(12, '\0')); }},
      {"relative: slot count 1", make_rel.c_str(), read_rel.c_str(), [](std::string* b) { put_le64(b, 16, 1); }},
      {"relative: one slot more", make_rel.c_str(), read_rel.c_str(), [](std::string* b) { put_le64(b, 16, 101); }},
      {"relative: a slot cut", make_rel.c_str(), read_rel.c_str(), [](std::string* b) { b->resize(b->size() - 10); }},
      {"relative: a fixed record of another length", make_rel.c_str(), read_rel.c_str(),
       [](std::string* b) { (*b)[32] = 79; }},
      {"variable relative: slot count 1", make_vrel.c_str(), read_vrel.c_str(),
       [](std::string* b) { put_le64(b, 16, 1); }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Workspace ws;
    ws.write("in.dat", fixed_in);
    ws.write("i.txt", lines);
    e2e::RunResult r = ws.shell(row.make);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    // The file as written reads back whole.
    r = ws.shell(row.read);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    ASSERT_FALSE(ws.read("back.dat").empty());
    std::remove(ws.path("back.dat").c_str());

    std::string bytes = ws.read("f.cob");
    row.damage(&bytes);
    ws.write("f.cob", bytes);
    r = ws.shell(row.read);
    EXPECT_EQ(r.exit_code, 1) << r.err;
    EXPECT_NE(r.err.find("f.cob"), std::string::npos) << r.err;
    EXPECT_FALSE(ws.exists("back.dat"));
  }
}

}  // namespace
}  // namespace test_dravo_cobol
