// Selection end to end: classic requests run through kzr5init on real files
// drop the records their conditions reject, count them, and fail with
// message 72 (result 66) on a line too short for a selection field.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/api/classic/init_classic.h"
#include "engine/api/setup_harness.h"

namespace test_select_engine {
namespace {

using setup_test::Environment;
using setup_test::key_entry;
using setup_test::Request;
using setup_test::select_constant;
using setup_test::sum_field;

// Bits of prim.optionfunc, so they combine with |: kSelect | kSum is 0x0C and asks for both steps
// in one request.
constexpr uint8_t kSum = 0x04;
constexpr uint8_t kSelect = 0x08;

// Five six-byte records, sorted on byte 0 and tested on the four digits from byte 1. 70, 51 and
// 999 pass; 10 and 50 are dropped, 50 because the comparison is strict. The survivors come out in
// key order: C, D, E.
TEST(SelectEngine, FixedRecordsKeptByANumericCondition) {
  Environment env;
  testenv::write_file(env.file("in"), "E0070eB0010bD0051dA0050aC0999c");
  Request r;
  r.inputs({env.file("in")});
  r.output(env.file("out"));
  r.prim.recform = 'f';
  r.prim.reclen = 6;
  r.prim.optionfunc = kSelect;
  r.keys({key_entry(0, 1, 161)});
  SelectionCondition c = select_constant(1, 4, 167, r.keep("50"), 2);  // zdu field > 50, widened to 0050
  c.op = 211;
  r.selection({c});
  ASSERT_EQ(r.init(), 0) << r.printed();
  EXPECT_EQ(r.context()->dropped_by_select, 2u);
  EXPECT_EQ(r.term(), 0) << r.printed();
  EXPECT_EQ(testenv::read_file(env.file("out")), "C0999cD0051dE0070e");
}

TEST(SelectEngine, NumberedFieldsAndAChainOfConditions) {
  Environment env;
  testenv::write_file(env.file("in"), "3 x keep\n1 y drop\n2 x keep\n4 z keep\n");
  Request r;
  r.inputs({env.file("in")});
  r.output(env.file("out"));
  r.prim.recform = 0;
  r.prim.fieldmode = 243;
  r.prim.linedlmt = 1;
  r.prim.reclen = 16;
  r.prim.optionfunc = kSelect;
  r.keys({key_entry(0, 1, 161)});
  // field 1 = "x" keeps; otherwise field 1 = "z" keeps; else drop.
  SelectionCondition x = select_constant(1, 1, 161, r.keep("x"), 1);
  // Going on instead of dropping turns the two conditions into an "or": "4 z keep" fails here and
  // is kept by the second one, while "1 y drop" fails both and is the one line counted as dropped.
  x.action_false = 233;
  SelectionCondition z = select_constant(1, 1, 161, r.keep("z"), 1);
  r.selection({x, z});
  ASSERT_EQ(r.init(), 0) << r.printed();
  EXPECT_EQ(r.context()->dropped_by_select, 1u);
  EXPECT_EQ(r.term(), 0) << r.printed();
  EXPECT_EQ(testenv::read_file(env.file("out")), "2 x keep\n3 x keep\n4 z keep\n");
}

// The sums show the order of the steps. With A90- and B99- gone first, A is 05 + 07 = 12 and B is
// 01 + 02 = 03, and each key folds one record into another. Summing first would bring 90 and 99
// into the two-digit fields.
TEST(SelectEngine, SelectionBeforeSummation) {
  Environment env;
  testenv::write_file(env.file("in"), "A05+A90-A07+B01+B99-B02+");
  Request r;
  r.inputs({env.file("in")});
  r.output(env.file("out"));
  r.prim.recform = 'f';
  r.prim.reclen = 4;
  r.prim.optionfunc = kSelect | kSum;
  r.keys({key_entry(0, 1, 161)});
  r.summation({sum_field(1, 2, 167)});  // "zdu" digits; byte 3 marks the records to keep
  r.selection({select_constant(3, 1, 161, r.keep("+"), 1)});  // only the positive records
  ASSERT_EQ(r.init(), 0) << r.printed();
  EXPECT_EQ(r.context()->dropped_by_select, 2u);
  EXPECT_EQ(r.context()->suppressed_by_sum, 2u);
  EXPECT_EQ(r.term(), 0) << r.printed();
  EXPECT_EQ(testenv::read_file(env.file("out")), "A12+B03+");
}

// The field needs 3 + 2 = 5 bytes. "AB,12" has exactly five, "AB" only two, so a single short line
// fails the whole request rather than being counted as a drop.
TEST(SelectEngine, LineShorterThanTheSelectionFieldFailsTheRequest) {
  Environment env;
  testenv::write_file(env.file("in"), "AB,12\nAB\n");
  Request r;
  r.inputs({env.file("in")});
  r.output(env.file("out"));
  r.prim.recform = 0;
  r.prim.fieldmode = 244;
  r.prim.linedlmt = 1;
  r.prim.reclen = 16;
  r.prim.optionfunc = kSelect;
  r.selection({select_constant(3, 2, 161, r.keep("12"), 2)});
  EXPECT_EQ(r.init(), -1);
  EXPECT_EQ(r.rec.result_code, 66);
  EXPECT_NE(r.printed().find("Selection field did not exist on the input record."), std::string::npos)
      << r.printed();
}

}  // namespace
}  // namespace test_select_engine
