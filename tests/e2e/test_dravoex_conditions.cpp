// dravoex selecting and routing real records through the engine library
// and the native plug-in: include= and omit= on the input and on outputs,
// AND binding more strongly than OR, brackets, field-to-field and
// numeric comparisons, record numbers on both sides, several operands in
// one group, and case= routing to several outputs with case=other. Every
// output is compared byte for byte with what a plain model of the
// conditions picks from the sorted records.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "e2e/e2e_support.h"

namespace test_dravoex_conditions {
namespace {

using e2e::RunResult;
using e2e::Workspace;

// Records of 6 bytes, "Lnnnc\n": a letter A-D, a three-digit number and
// one of x, y, z; scrambled, with repeats.
std::vector<std::string> make_lines(int n, unsigned seed) {
  std::vector<std::string> lines;
  unsigned v = seed;
  for (int i = 0; i < n; ++i) {
    v = v * 1103515245u + 12345u;
    const unsigned r = v >> 8;
    char rec[8];
    std::snprintf(rec, sizeof rec, "%c%03u%c\n", "ABCD"[r % 4], (r / 4) % 1000, "xyz"[(r / 4000) % 3]);
    lines.push_back(rec);
  }
  return lines;
}

std::string join(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& l : lines) out += l;
  return out;
}

std::vector<std::string> sorted(std::vector<std::string> lines) {
  std::sort(lines.begin(), lines.end());
  return lines;
}

using Rule = std::function<bool(const std::string&)>;

// The records of lines the rule holds for, in their order. The rules of
// these tests are chosen to pick some records and leave some, so that an
// output that is empty, or that took everything, never passes by chance.
std::string picked(const std::vector<std::string>& lines, const Rule& rule) {
  std::string out;
  size_t taken = 0;
  for (const std::string& l : lines) {
    if (rule(l)) {
      out += l;
      ++taken;
    }
  }
  EXPECT_GT(taken, 0u);
  EXPECT_LT(taken, lines.size());
  return out;
}

char letter(const std::string& r) { return r[0]; }
int number(const std::string& r) { return std::stoi(r.substr(1, 3)); }
char tail(const std::string& r) { return r[4]; }

TEST(DravoexConditions, AndBeforeOrBracketsFieldsAndNumbers) {
  Workspace ws;
  const std::vector<std::string> lines = make_lines(3000, 11);
  ws.write("in", join(lines));
  RunResult r = ws.run(
      "dravoex",
      {"-sort", "key=0.5asc", "-input", "reclen=6", "file=in",
       "-output", "file=o1", "include=0.1asc.eq.'A'.and.1.3zdu.gt.d500.or.0.1asc.eq.'B'",
       "-output", "file=o2", "include=0.1asc.eq.'A'.and.(1.3zdu.gt.d500.or.4.1asc.eq.'x')",
       "-output", "file=o3", "omit=0.1asc.eq.'C',4.1asc.ne.'z'",
       "-output", "file=o4", "include=(0.1asc.eq.'A'.or.0.1asc.eq.'B').and.(4.1asc.eq.'x'.or.1.1zdu.eq.d9)",
       "-output", "file=o5", "include=1.1asc.lt.3.1asc 0.1asc.ge.x43",
       "-output", "file=o6", "include=0.1asc.eq.'D'", "include=1.3zdu.le.d10"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.err, "");
  const std::vector<std::string> s = sorted(lines);
  EXPECT_EQ(ws.read("o1"), picked(s, [](const std::string& x) {
              return (letter(x) == 'A' && number(x) > 500) || letter(x) == 'B';
            }));
  EXPECT_EQ(ws.read("o2"), picked(s, [](const std::string& x) {
              return letter(x) == 'A' && (number(x) > 500 || tail(x) == 'x');
            }));
  EXPECT_EQ(ws.read("o3"), picked(s, [](const std::string& x) { return !(letter(x) == 'C' && tail(x) != 'z'); }));
  EXPECT_EQ(ws.read("o4"), picked(s, [](const std::string& x) {
              return (letter(x) == 'A' || letter(x) == 'B') && (tail(x) == 'x' || x[1] == '9');
            }));
  EXPECT_EQ(ws.read("o5"), picked(s, [](const std::string& x) { return x[1] < x[3] && letter(x) >= 'C'; }));
  EXPECT_EQ(ws.read("o6"), picked(s, [](const std::string& x) { return letter(x) == 'D' || number(x) <= 10; }));
}

TEST(DravoexConditions, CaseRoutesEachRecordToTheFirstOutputWhoseConditionHolds) {
  Workspace ws;
  const std::vector<std::string> lines = make_lines(2500, 5);
  ws.write("in", join(lines));
  RunResult r = ws.run("dravoex", {"-sort", "key=0.5asc", "-input", "reclen=6", "file=in",
                                   "-output", "file=c0", "case=other",
                                   "-output", "file=c1", "case=0.1asc.eq.'A'",
                                   "-output", "file=c2", "case=1.3zdu.le.d100.or.(0.1asc.eq.'B'.and.4.1asc.eq.'y')",
                                   "-output", "file=c3", "case=other",
                                   "-output", "file=i1", "include=0.1asc.eq.'A'",
                                   "-output", "file=c4", "case=4.1asc.eq.'x'",
                                   "-output", "file=c5", "case=other"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.err, "");
  const std::vector<std::string> s = sorted(lines);
  auto c1 = [](const std::string& x) { return letter(x) == 'A'; };
  auto c2 = [](const std::string& x) { return number(x) <= 100 || (letter(x) == 'B' && tail(x) == 'y'); };
  auto c4 = [](const std::string& x) { return tail(x) == 'x'; };
  EXPECT_EQ(ws.read("c0"), join(s));
  EXPECT_EQ(ws.read("c1"), picked(s, c1));
  EXPECT_EQ(ws.read("c2"), picked(s, [&](const std::string& x) { return !c1(x) && c2(x); }));
  EXPECT_EQ(ws.read("c3"), picked(s, [&](const std::string& x) { return !c1(x) && !c2(x); }));
  EXPECT_EQ(ws.read("i1"), picked(s, c1));
  EXPECT_EQ(ws.read("c4"), picked(s, [&](const std::string& x) { return !c1(x) && !c2(x) && c4(x); }));
  EXPECT_EQ(ws.read("c5"), picked(s, [&](const std::string& x) { return !c1(x) && !c2(x) && !c4(x); }));
  // Every record reached exactly one of c1, c2, c4 and c5.
  EXPECT_EQ(ws.read("c1").size() + ws.read("c2").size() + ws.read("c4").size() + ws.read("c5").size(),
            join(lines).size());
}

TEST(DravoexConditions, RecordNumbersCountPerInputFileAndPerOutput) {
  Workspace ws;
  const std::vector<std::string> a = make_lines(40, 3);
  const std::vector<std::string> b = make_lines(30, 4);
  ws.write("a", join(a));
  ws.write("b", join(b));
  // Input side: the first 12 records of each file, but not the 5th.
  RunResult r = ws.run("dravoex", {"-copy", "-input", "reclen=6", "file=a,b",
                                   "include=RECNUM.le.12.and.RECNUM.ne.5",
                                   "-output", "file=all",
                                   "-output", "file=first3", "include=RECNUM.lt.4",
                                   "-output", "file=notfirst20", "omit=RECNUM.le.20",
                                   "-output", "file=r2r7", "case=RECNUM.eq.2.or.(RECNUM.gt.6.and.RECNUM.le.7)",
                                   "-output", "file=rest", "case=other"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.err, "");
  std::vector<std::string> kept;
  for (const auto* file : {&a, &b}) {
    for (size_t i = 0; i < 12; ++i) {
      if (i != 4) kept.push_back((*file)[i]);
    }
  }
  EXPECT_EQ(ws.read("all"), join(kept));
  EXPECT_EQ(ws.read("first3"), join({kept.begin(), kept.begin() + 3}));
  EXPECT_EQ(ws.read("notfirst20"), join({kept.begin() + 20, kept.end()}));
  EXPECT_EQ(ws.read("r2r7"), kept[1] + kept[6]);
  std::vector<std::string> rest = kept;
  rest.erase(rest.begin() + 6);
  rest.erase(rest.begin() + 1);
  EXPECT_EQ(ws.read("rest"), join(rest));
}

// A hexadecimal constant has no length limit of its own; a character
// operand is compared with it on their common leading part, so the
// one-byte field equals a constant of 257 (or 4096) bytes that starts with
// its byte. Text records bound every constant at 256 bytes, and a quoted
// constant is bounded at 256 everywhere: beyond, the message of a faulty
// condition and nothing written.
TEST(DravoexConditions, LongHexadecimalConstants) {
  Workspace ws;
  ws.write("in0", "ax1.bx2.ay3.by4.cx5.");
  ws.write("lines", "ax1\nbx2\nay3\n");
  auto hex = [](const char* unit, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += unit;
    return s;
  };
  const struct {
    std::vector<std::string> words;
    std::string out;   // "" with an exit code of 1 and nothing written
  } cases[] = {
      {{"-copy", "-input", "reclen=4", "file=in0", "include=0.1asc.eq.x" + hex("61", 257), "-output", "file=out"},
       "ax1.ay3."},
      {{"-copy", "-input", "reclen=4", "file=in0", "-output", "file=out", "omit=0.2asc.eq.x6178" + hex("00", 4094)},
       "bx2.ay3.by4.cx5."},
      {{"-sort", "key=2.1asc", "-input", "reclen=4", "file=in0", "include=1.1asc.eq.x" + hex("79", 300), "-output",
        "file=out"},
       "ay3.by4."},
      {{"-copy", "-record", "recform=txtfix", "-input", "reclen=4", "file=lines", "include=0.1asc.eq.x" + hex("61", 256),
        "-output", "file=out"},
       "ax1\nay3\n"},
      {{"-copy", "-record", "recform=txtfix", "-input", "reclen=4", "file=lines", "include=0.1asc.eq.x" + hex("61", 257),
        "-output", "file=out"},
       ""},
      {{"-copy", "-input", "reclen=4", "file=in0", "include=0.1asc.eq.'" + std::string(257, 'a') + "'", "-output",
        "file=out"},
       ""},
  };
  int row = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE("case " + std::to_string(row++));
    std::remove(ws.path("out").c_str());
    RunResult r = ws.run("dravoex", c.words);
    if (c.out.empty()) {
      EXPECT_EQ(r.exit_code, 1);
      EXPECT_EQ(r.err, "The mistake is found in the selection-field(0) specification.\r\n");
      EXPECT_FALSE(ws.exists("out"));
    } else {
      ASSERT_EQ(r.exit_code, 0) << r.err;
      EXPECT_EQ(ws.read("out"), c.out);
    }
  }
}

TEST(DravoexConditions, FaultyExpressionsRunNothing) {
  Workspace ws;
  ws.write("in", "A001x\n");
  const struct {
    std::string operand;
    std::string err;
  } cases[] = {
      {"include=0.1asc.eq.'A'.and.", "Syntax error (include).\r\n"},
      {"omit=(0.1asc.eq.'A'", "Syntax error (omit).\r\n"},
      {"include=0.1asc.eq.'A'.or.1.3zdu.gt.d-1", "The mistake is found in the selection-field(1) specification.\r\n"},
      {"include=RECNUM.gt.0", "The mistake is found in the selection-field(0) specification.\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.operand);
    RunResult r = ws.run("dravoex", {"-sort", "key=0.5asc", "-input", "reclen=6", "file=in", "-output", "file=o",
                                     c.operand});
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.err, c.err);
    EXPECT_FALSE(ws.exists("o"));
  }
}

}  // namespace
}  // namespace test_dravoex_conditions
