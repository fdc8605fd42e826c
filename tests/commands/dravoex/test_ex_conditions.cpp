// The condition language of dravoex (include=, omit=, case=), run
// in-process: a table of expressions with the selection tables they
// compile to or the message they give; the layout of AND, OR and brackets
// with its jumps; several operands in one group; the chaining of case=
// outputs; and the two bounds: more conditions than the analyser counted
// room for, and an expression that multiplied out would pass the most
// entries a selection table may hold.
//
// Tables are shown as ex_record_dump.h writes them: one entry
// "operand-1 operator operand-2 true false" per condition, e.g.
// "0.1.161 209 x41 233 232>2" (asc field at 0, length 1, .eq. 'A', go on
// when true, jump to entry 2 when false).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "commands/dravoex/condition_compile.h"
#include "commands/dravoex/condition_internal.h"
#include "ex_fixture.h"

namespace test_ex_conditions {
namespace {

using dravoextest::ExTest;
using dravoextest::msg;
using dravoextest::RecordDump;
using dravoextest::words_of;

std::string m10(int index) {
  return msg("The mistake is found in the selection-field(" + std::to_string(index) + ") specification.");
}
std::string m6(const std::string& kind) { return msg("Syntax error (" + kind + ")."); }

// The condition "byte 0 is the letter", and its entry with the given
// actions.
std::string is(char letter) { return std::string("0.1asc.eq.'") + letter + "'"; }
std::string entry(char letter, const std::string& actions) {
  char hex[4];
  std::snprintf(hex, sizeof hex, "%02x", static_cast<unsigned>(letter));
  return std::string("0.1.161 209 x") + hex + " " + actions;
}
std::string entries(const std::vector<std::string>& list) {
  std::string out;
  for (const std::string& e : list) out += (out.empty() ? "" : ",") + e;
  return out;
}

struct ExpressionCase {
  std::string before;       // words before the -input group (blank-separated)
  std::string expression;   // one word behind "include=" (may hold blanks)
  std::string expected;     // the input's table, or "!" and the whole standard error
  const char* ucs2 = nullptr;   // DRAVO_UCS2TYPE, when set
};

class ExConditions : public ExTest {
 protected:
  void run_table(const std::vector<ExpressionCase>& cases) {
    for (const ExpressionCase& c : cases) {
      SCOPED_TRACE(c.before + " include=" + c.expression);
      if (c.ucs2 != nullptr) set_env("DRAVO_UCS2TYPE", c.ucs2);
      std::vector<std::string> words = words_of(c.before);
      for (const char* w : {"-input", "reclen=80", "file=a"}) words.push_back(w);
      words.push_back("include=" + c.expression);
      dravoextest::Outcome o = prepare(words);
      if (c.ucs2 != nullptr) set_env("DRAVO_UCS2TYPE", nullptr);
      if (!c.expected.empty() && c.expected[0] == '!') {
        EXPECT_EQ(o.result, 1);
        EXPECT_EQ(o.errors, c.expected.substr(1));
        continue;
      }
      ASSERT_EQ(o.result, kExPrepareRun) << o.errors;
      EXPECT_EQ(o.errors, "");
      EXPECT_EQ(dump()["in0.select"], c.expected);
    }
  }

  // Calls the compiler itself on a started command: the table it leaves
  // in *table and the messages it printed.
  std::string compile(const ExSelectionBlock** table, const std::string& expression, uint32_t bound, int kind) {
    testenv::CaptureFd capture(2);
    const int status =
        kzr8exoprsel(table, expression.c_str(), bound, kind, 0, 0, ctx_, expression.size());
    const std::string errors = capture.text();
    EXPECT_EQ(status, errors.empty() ? EX_OK : EX_FAILED) << errors;
    return errors;
  }
};

TEST_F(ExConditions, ConditionsOperandsAndConstants) {
  const std::string quote256(256, 'q');
  std::string hex256;
  for (int i = 0; i < 256; ++i) hex256 += "71";
  run_table({
      // Operand 1, letters, operators, a field as operand 2.
      {"", "1.2asc.eq.'AB'", "1.2.161 209 x4142 230 231"},
      {"", "1.2ascbdijnw.ne.3.2asc", "1.2.161/o1f/f2 210 3.2.161 230 231"},
      {"", "5.3zdlb.gt.8.3zdl", "5.3.162/o01 211 8.3.162 230 231"},
      {"", "4294967295.1asc.le.'A'", "4294967295.1.161 214 x41 230 231"},
      {"", "4294967296.1asc.le.'A'", "!" + m10(0)},
      {"", "1.4294967296asc.le.'A'", "!" + m10(0)},
      {"", ".1asc.eq.'A'", "!" + m10(0)},
      {"", "1.asc.eq.'A'", "!" + m10(0)},
      {"", "1.1abc.eq.'A'", "!" + m10(0)},
      {"", "1.1ASC.eq.'A'", "!" + m10(0)},
      {"", "1.1ascx.eq.'A'", "!" + m10(0)},
      {"", "1.1asc.xx.'A'", "!" + m10(0)},
      {"", "1.1asc.eq.A", "!" + m10(0)},
      {"", "1.0asc.eq.'A'", "!" + m10(0)},
      {"", "1.0bit.eq.d0", "1.0.193 209 x00 230 231"},
      {"", "1.129bit.eq.d-1", "1.129.193 209 xff 230 231"},
      {"", "1.1bit.eq.d-128", "1.1.193 209 x80 230 231"},
      {"", "1.1bit.eq.d-129", "!" + m10(0)},
      {"", "1.1bit.eq.d256", "!" + m10(0)},
      // Character constants.
      {"", "1.3asc.eq.'It''s'", "1.3.161 209 x49742773 230 231"},
      {"", "1.3asc.eq.'a b'", "1.3.161 209 x612062 230 231"},
      {"", "1.1asc.eq.''", "!" + m10(0)},
      {"", "1.256asc.eq.'" + quote256 + "'", "1.256.161 209 x" + hex256 + " 230 231"},
      {"", "1.256asc.eq.'" + quote256 + "q'", "!" + m10(0)},
      {"-option icode=eb", "1.2ebc.eq.'AB'", "1.2.177 209 xc1c2 230 231"},
      {"-option icode=eb iconv=1", "1.1ebc.eq.'a'", "1.1.177 209 x3f 230 231"},
      {"", "1.2yyc.eq.'99'", "1.2.209 209 x3939 230 231"},
      {"", "1.2yyc.eq.'9a'", "!" + m10(0)},
      {"-option icode=u2", "1.4yyc.eq.'07'", "1.4.209 209 x30003700 230 231"},
      {"", "1.4uc2.eq.'AB'", "1.4.213 209 x41004200 230 231"},
      {"", "1.4uc2.eq.'AB'", "1.4.214 209 x00410042 230 231", "BIG_ENDIAN"},
      {"", "1.4uc2.eq.3.4uc2", "1.4.214 209 3.4.214 230 231", "BIG_ENDIAN"},
      {"", "1.2ut8.eq.'\xc3\xa9'", "1.2.215 209 xc3a9 230 231"},
      {"", "1.2sji.eq.'AB'", "1.2.179 209 x4142 230 231"},
      {"", "1.2zdl.eq.'12'", "!" + m10(0)},
      // Hexadecimal constants.
      {"", "1.2asc.eq.x4142", "1.2.161 209 x4142 230 231"},
      {"", "1.2asc.eq.x414", "!" + m10(0)},
      {"", "1.2asc.eq.x", "!" + m10(0)},
      {"", "1.2sji.eq.x8140", "!" + m10(0)},
      {"", "1.2uc2.eq.x4100", "1.2.213 209 x4100 230 231"},
      {"", "1.2uc2.eq.x41", "!" + m10(0)},
      {"", "1.2uc2.eq.x410042", "!" + m10(0)},
      {"", "1.2yyc.eq.x3138", "1.2.209 209 x3138 230 231"},
      {"", "1.2yyc.eq.x3a38", "!" + m10(0)},
      {"-option icode=u2", "1.4yyc.eq.x31003800", "1.4.209 209 x31003800 230 231"},
      {"-option icode=u2", "1.4yyc.eq.x00310038", "!" + m10(0)},
      {"", "1.1zdl.eq.x31", "!" + m10(0)},
      // Decimal constants.
      {"", "1.3zdl.eq.d-120", "1.3.162 209 x313250 230 231"},
      {"-option icode=ar", "1.3zdl.eq.d-120", "1.3.162 209 x31327d 230 231"},
      {"-option icode=eb", "1.3zdl.eq.d-120", "1.3.162 209 xf1f2d0 230 231"},
      {"", "1.2zdu.eq.d-5", "!" + m10(0)},
      {"", "1.2zdu.eq.d+5", "1.2.167 209 x35 230 231"},
      {"", "1.3als.eq.d-12", "1.3.163 209 x2d3132 230 231"},
      {"", "1.4fbm.eq.d-2147483648", "1.4.172 209 x00000080 230 231"},
      {"", "1.4fbm.eq.d-2147483649", "!" + m10(0)},
      {"", "1.4ufl.eq.d4294967295", "1.4.173 209 xffffffff 230 231"},
      {"", "1.4ufl.eq.d4294967296", "!" + m10(0)},
      {"", "1.4fbi.eq.d-2", "1.4.194 209 xfffffffe 230 231"},
      {"", "1.3pdl.eq.d-123", "1.3.197 209 x123d 230 231"},
      {"", "1.2pdu.eq.d123", "1.2.175 209 x0123 230 231"},
      {"", "1.2pdf.eq.d-1", "!" + m10(0)},
      {"", "1.2yyz.eq.d1999", "!" + m10(0)},
      {"", "1.2yyz.eq.d7", "1.2.210 209 x3047 230 231"},
      {"", "1.2yyc.eq.d-7", "1.2.209 209 x3037 230 231"},
      {"", "1.2asc.eq.d5", "!" + m10(0)},
      {"", "1.2zdl.eq.d", "!" + m10(0)},
      // Record numbers.
      {"", "RECNUM.le.18446744073709551615", "# 214 #18446744073709551615 230 231"},
      {"", "RECNUM.le.18446744073709551616", "!" + m10(0)},
      {"", "RECNUM.eq.0", "!" + m10(0)},
      {"", "RECNUM.eq.", "!" + m10(0)},
      {"", "RECNUM.eq.1x", "!" + m10(0)},
      {"", "RECNUMS.eq.1", "!" + m10(0)},
      {"", "RECNUM.gt.2.or.RECNUM.eq.1", "# 211 #2 230 232>1,# 209 #1 230 231"},
      // What may follow a constant; the index counts the conditions before.
      {"", "1.1asc.eq.'A'x", "!" + m10(0)},
      {"", "1.1asc.eq.'A'(", "!" + m10(0)},
      {"", "1.1asc.eq.'A'.and.1.1asc.eq.'B'.xor.", "!" + m10(2)},
      {"", "1.1asc.eq.'A'.and.1.1asc.eq.Z", "!" + m10(1)},
      {"", "1.1asc.eq.'A'.and.?", "!" + m10(1)},
      // A collating table goes with a col condition.
      {"-option colseq=4142", "1.1col.eq.'A'", "1.1.202 209 x41 230 231 +col"},
      {"", "1.1col.eq.'A'", "!" + m10(0)},
  });
  // A quoted constant typed across two words keeps the real blank that
  // joins them; anywhere else a real blank ends the expression.
  RecordDump d = passing({"-input", "reclen=80", "file=a", "include=1.3asc.eq.'a", "b'.or.RECNUM.eq.1"});
  EXPECT_EQ(d["in0.select"], "1.3.161 209 x612062 230 232>1,# 209 #1 230 231");
}

TEST_F(ExConditions, TokensOutOfOrderAreSyntaxErrors) {
  run_table({
      {"", "(1.1asc.eq.'A'", "!" + m6("include")},
      {"", "1.1asc.eq.'A')", "!" + m6("include")},
      {"", ".or.1.1asc.eq.'A'", "!" + m6("include")},
      {"", "1.1asc.eq.'A'.and.", "!" + m6("include")},
      {"", "1.1asc.eq.'A'.or..and.1.1asc.eq.'B'", "!" + m6("include")},
      {"", "()", "!" + m6("include")},
      {"", "(1.1asc.eq.'A'))(", "!" + m6("include")},
      {"", "1.1asc.eq.2.1asc(1.1asc.eq.'A')", "!" + m6("include")},
      // A blank typed inside the word is a separator, that is an AND...
      {"", "1.2asc.eq.'A' 3.1zdl.gt.d5", entries({"1.2.161 209 x41 233 231", "3.1.162 211 x45 230 231"})},
      {"", "1.2asc.eq.'A', 3.1zdl.gt.d5", entries({"1.2.161 209 x41 233 231", "3.1.162 211 x45 230 231"})},
      // ... so it must not stand next to .and., .or., brackets or the end.
      {"", "1.2asc.eq.'A' .and. 3.1zdl.gt.d5", "!" + m6("include")},
      {"", "( 1.2asc.eq.'A')", "!" + m6("include")},
      {"", "1.2asc.eq.'A',", "!" + m6("include")},
      // A blank at the start of the word: the analyser refuses the item.
      {"", " 1.1asc.eq.'A'", "!" + msg("Invalid operand (include= 1.1asc.eq.'A') is specified.")},
      // Two commas in a run never reach the compiler: the analyser refuses
      // the item.
      {"", "1.2asc.eq.'A',,3.1zdl.gt.d5", "!" + msg("Invalid operand (include=1.2asc.eq.'A',,3.1zdl.gt.d5) is specified.")},
  });
  // omit= and case= are named by their own keyword.
  dravoextest::Outcome o = prepare(words_of("-input reclen=8 file=a omit=(1.1asc.eq.'A'"));
  EXPECT_EQ(o.errors, m6("omit"));
  o = prepare(words_of("-input reclen=8 file=a -output file=o case=1.1asc.eq.'A').or.RECNUM.eq.1"));
  EXPECT_EQ(o.errors, m6("case"));
}

TEST_F(ExConditions, AndBindsMoreStronglyThanOrAndBracketsAreMultipliedOut) {
  const std::string A = is('A'), B = is('B'), C = is('C'), D = is('D');
  run_table({
      {"", A + ".and." + B + ".or." + C,
       entries({entry('A', "233 232>2"), entry('B', "230 232>2"), entry('C', "230 231")})},
      {"", A + ".or." + B, entries({entry('A', "230 232>1"), entry('B', "230 231")})},
      {"", A + "," + B + ".or." + C + "," + D,
       entries({entry('A', "233 232>2"), entry('B', "230 232>2"), entry('C', "233 231"), entry('D', "230 231")})},
      {"", "(" + A + ")", entry('A', "230 231")},
      {"", "((" + A + "))", entry('A', "230 231")},
      {"", A + ".and.(" + B + ".or." + C + ")",
       entries({entry('A', "233 232>2"), entry('B', "230 232>2"), entry('A', "233 231"), entry('C', "230 231")})},
      {"", "(" + A + ".or." + B + ").and.(" + C + ".or." + D + ")",
       entries({entry('A', "233 232>2"), entry('C', "230 232>2"), entry('B', "233 232>4"), entry('C', "230 232>4"),
                entry('A', "233 232>6"), entry('D', "230 232>6"), entry('B', "233 231"), entry('D', "230 231")})},
      {"", "(" + A + ".or." + B + ").and.5.3zdl.gt.d100",
       entries({entry('A', "233 232>2"), "5.3.162 211 x313040 230 232>2", entry('B', "233 231"),
                "5.3.162 211 x313040 230 231"})},
      // Brackets that change nothing still leave AND before OR.
      {"", "(" + A + ".or." + B + ".and." + C + ".or." + D + ")",
       entries({entry('A', "230 232>1"), entry('B', "233 232>3"), entry('C', "230 232>3"), entry('D', "230 231")})},
      {"", "(" + A + ".or." + B + ").and." + C + ".or." + D,
       entries({entry('A', "233 232>2"), entry('C', "230 232>2"), entry('B', "233 232>4"), entry('C', "230 232>4"),
                entry('D', "230 231")})},
  });

  // The term list itself: (c1.or.c2).and.c3 is c1-c3 OR c2-c3.
  const int32_t tokens[] = {TOKEN_OPEN, 1, TOKEN_OR, 2, TOKEN_CLOSE, TOKEN_AND, 3, TOKEN_END};
  TermList terms;
  ASSERT_EQ(kzr8expoland(tokens, 3, kMaxSelectionEntries, &terms), POLISH_OK);
  EXPECT_EQ(terms.codes, (std::vector<int32_t>{1, -1, 3, -2, 2, -1, 3, 0}));
  EXPECT_EQ(terms.references, 4u);
}

TEST_F(ExConditions, OmitNegatesAndSeveralOperandsOfAGroupCombine) {
  const std::string A = is('A'), B = is('B'), C = is('C'), D = is('D');
  struct {
    std::string line;
    std::string field;
    std::string table;
  } cases[] = {
      {"-input reclen=8 file=a omit=" + A, "in0.select", entry('A', "231 230")},
      {"-input reclen=8 file=a omit=(" + A + ".or." + B + ").and." + C, "in0.select",
       entries({entry('A', "233 232>2"), entry('C', "231 232>2"), entry('B', "233 230"), entry('C', "231 230")})},
      // A second include= gives the records the first dropped a second
      // chance: its entries start at 3, and the old drop jumps there.
      {"-input reclen=8 file=a include=" + A + ".and." + B + ".or." + C + " include=" + D, "in0.select",
       entries({entry('A', "233 232>2"), entry('B', "230 232>2"), entry('C', "230 232>3"), entry('D', "230 231")})},
      // A second omit= tests what the first kept.
      {"-input reclen=8 file=a omit=" + A + " omit=" + B, "in0.select",
       entries({entry('A', "231 232>1"), entry('B', "231 230")})},
      {"-input reclen=8 file=a -output file=o include=" + A + " include=" + B, "out0.select",
       entries({entry('A', "230 232>1"), entry('B', "230 231")})},
      {"-input reclen=8 file=a -output file=o omit=RECNUM.le.2", "out0.select", "# 214 #2 231 230"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    RecordDump d = passing(words_of(c.line));
    EXPECT_EQ(d[c.field], c.table);
  }
  // The index of message 10 counts the entries of the earlier operands.
  dravoextest::Outcome o = prepare(words_of("-input reclen=8 file=a include=" + A + ".or." + B + " include=" + C +
                                            ".or.1.1asc.eq.?"));
  EXPECT_EQ(o.errors, m10(3));
}

TEST_F(ExConditions, CaseOutputsTakeWhatNoEarlierCaseHeld) {
  const std::string A = is('A'), B = is('B'), C = is('C'), D = is('D');
  RecordDump d = passing(words_of("-input reclen=8 file=a -output file=o1 case=" + A + " -output file=o2 case=" + B +
                                  " -output file=o3 case=other -output file=o4 include=" + C));
  EXPECT_EQ(d["out0.select"], entry('A', "230 231"));
  // Not A, then B.
  EXPECT_EQ(d["out1.select"], entries({entry('A', "231 232>1"), entry('B', "230 231")}));
  // Neither A nor B.
  EXPECT_EQ(d["out2.select"], entries({entry('A', "231 232>1"), entry('B', "231 230")}));
  // include= takes no part in the chain.
  EXPECT_EQ(d["out3.select"], entry('C', "230 231"));

  // An expression of several terms: the chained copies reach the next
  // output's own entries through the keeps of the negated ones, and the
  // own entries' jumps move behind the chain. case=other after a second
  // case= in one group (an OR of both).
  d = passing(words_of("-input reclen=8 file=a -output file=o1 case=(" + A + ".or." + B + ").and." + C +
                       " -output file=o2 case=" + D + " case=RECNUM.eq.1 -output file=o3 case=other"));
  EXPECT_EQ(d["out0.select"],
            entries({entry('A', "233 232>2"), entry('C', "230 232>2"), entry('B', "233 231"), entry('C', "230 231")}));
  const std::string chain = entries({entry('A', "233 232>2"), entry('C', "231 232>2"), entry('B', "233 232>4"),
                                     entry('C', "231 232>4")});
  EXPECT_EQ(d["out1.select"], chain + "," + entries({entry('D', "230 232>5"), "# 209 #1 230 231"}));
  EXPECT_EQ(d["out2.select"], chain + "," + entries({entry('D', "231 232>5"), "# 209 #1 231 230"}));

  // case=other before any case= output takes every record; a case=
  // output after it starts the chain afresh.
  d = passing(words_of("-input reclen=8 file=a -output file=o1 case=other -output file=o2 case=" + A +
                       " -output file=o3 case=other"));
  EXPECT_EQ(d["out0.select"], "null");
  EXPECT_EQ(d["out1.select"], entry('A', "230 231"));
  EXPECT_EQ(d["out2.select"], entry('A', "231 230"));
}

// Mend: the compiler sets aside room for as many conditions as the
// analyser counted joins plus one; an expression that holds more (two
// conditions meeting without a join) must be refused, not written past
// that room.
TEST_F(ExConditions, MoreConditionsThanCountedAreRefusedNotWrittenPastTheRoom) {
  start_only();
  const ExSelectionBlock* table = nullptr;
  const std::string pair = "(" + is('A') + ")(" + is('B') + ")";
  ASSERT_EQ(count_conditions(pair.c_str()), 1u);
  EXPECT_EQ(compile(&table, pair, 1, CONDITION_INCLUDE), m6("include"));
  EXPECT_EQ(compile(&table, is('A') + "0.1asc.eq.'B'", 1, CONDITION_OMIT), m10(0));
  EXPECT_EQ(compile(&table, "0.1asc.eq.1.1asc2.1asc.eq.3.1asc(((", 1, CONDITION_CASE), m6("case"));
  // A bound below the count, as only a faulty caller would pass.
  EXPECT_EQ(compile(&table, is('A') + ".and." + is('B'), 1, CONDITION_INCLUDE), m6("include"));
  EXPECT_EQ(table, nullptr);
  // Through the command line the same expression is refused alike.
  dravoextest::Outcome o = prepare(words_of("-input reclen=8 file=a include=" + pair));
  EXPECT_EQ(o.errors, m6("include"));
  // The compiler's own message 10 for two commas in a run, which the
  // analyser reports as message 156 before calling it.
  EXPECT_EQ(compile(&table, is('A') + ",," + is('B'), 3, CONDITION_INCLUDE), m10(1));
  EXPECT_EQ(compile(&table, is('A') + ",\x01," + is('B'), 3, CONDITION_INCLUDE), m10(1));
  EXPECT_EQ(compile(&table, is('A'), 1, 3), msg("Logical error occurred at Dravonix.(kzr8exoprsel-167)"));
  EXPECT_EQ(table, nullptr);
  EXPECT_EQ(compile(&table, is('A') + "\x01\x01,\x01" + is('B'), 2, CONDITION_INCLUDE), "");
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(dravoextest::dump_selection(table), entries({entry('A', "233 231"), entry('B', "230 231")}));
}

TEST(ExConditionCount, CountsJoinsOutsideQuotes) {
  const struct {
    const char* text;
    uint32_t count;
  } cases[] = {
      {"1.1asc.eq.'A'", 1},
      {"a.and.b.or.c", 3},
      {"a,b\x01\x01,c", 3},
      {"a,,b", 0},
      {"a,\x01,b", 0},
      {"1.1asc.eq.'x,y.and.z'", 1},
      {"1.1asc.eq.'it''s',b", 2},
      {"1.1asc.eq.'a b'.or.c d.or.e", 2},
      {"1.1asc.eq.'open", 0},
      {"(a.or.b).and.(c.or.d)", 4},
      {"a b,c", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(count_conditions(c.text), c.count);
  }
}

// Mend: multiplying out grows the table exponentially with the number of
// bracketed OR groups joined by AND. A table that would pass
// kMaxSelectionEntries entries is refused with message 6 naming the
// keyword, before any of it is built; the refusal is quick however large
// the expansion would have been.
TEST_F(ExConditions, AndOfBracketedOrGroupsIsBoundedBeforeItExhaustsMemory) {
  auto chain = [](int groups) {
    std::string text;
    for (int g = 0; g < groups; ++g) text += (g ? ".and.(" : "(") + is('A') + ".or." + is('B') + ")";
    return text;
  };
  // 12 pairs: 4096 terms of 12 conditions, 49152 entries, within the bound.
  RecordDump d = passing(words_of("-input reclen=8 file=a include=" + chain(12)));
  const std::string& table = d["in0.select"];
  EXPECT_EQ(std::count(table.begin(), table.end(), ','), 49151);
  // The first term is twelve A's, the last twelve B's ending the table.
  EXPECT_EQ(table.substr(0, entry('A', "233 232>12").size()), entry('A', "233 232>12"));
  EXPECT_EQ(table.substr(table.size() - entry('B', "230 231").size()), entry('B', "230 231"));

  // 13 pairs (106496 entries) and 60 pairs (2^60 terms) are refused alike.
  for (int groups : {13, 60}) {
    SCOPED_TRACE(groups);
    dravoextest::Outcome o = prepare(words_of("-input reclen=8 file=a include=" + chain(groups)));
    EXPECT_EQ(o.errors, m6("include"));
  }
  dravoextest::Outcome o = prepare(words_of("-input reclen=8 file=a -output file=o case=" + chain(17)));
  EXPECT_EQ(o.errors, m6("case"));
  // The bound holds for the whole table: a second operand that would carry
  // it past the limit is refused too, as is a case= output whose chain
  // would.
  o = prepare(words_of("-input reclen=8 file=a include=" + chain(12) + " include=" + chain(12)));
  EXPECT_EQ(o.errors, m6("include"));
  o = prepare(words_of("-input reclen=8 file=a -output file=o1 case=" + chain(12) + " -output file=o2 case=" +
                       chain(12)));
  EXPECT_EQ(o.errors, m6("case"));

  // Exactly at the bound: 2^12 terms of 12 references plus 16384 more.
  TermList terms;
  std::vector<int32_t> tokens;
  for (int g = 0; g < 12; ++g) {
    if (g) tokens.push_back(TOKEN_AND);
    for (int32_t t : {int32_t{TOKEN_OPEN}, 2 * g + 1, int32_t{TOKEN_OR}, 2 * g + 2, int32_t{TOKEN_CLOSE}}) tokens.push_back(t);
  }
  tokens.push_back(TOKEN_END);
  EXPECT_EQ(kzr8expoland(tokens.data(), 24, 49152, &terms), POLISH_OK);
  EXPECT_EQ(terms.references, 49152u);
  EXPECT_EQ(kzr8expoland(tokens.data(), 24, 49151, &terms), POLISH_TOO_LARGE);
}

}  // namespace
}  // namespace test_ex_conditions
