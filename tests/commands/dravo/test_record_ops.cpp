// -e, -p and -M read into the blocks the engine receives: each accepted
// command line is compared field by field with the records of a plain
// "-o out in" (so a field set by mistake shows too), each refused one by
// its message and item number.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "parse_fixture.h"

namespace test_record_ops {
namespace {

using dravotest::AcceptedRow;
using dravotest::BadRow;
using dravotest::RecordDump;

using RecordOpsTest = dravotest::ParseFixture;

// Checks how the operands of -e, -p and -M become reconstruction, selection and kanji records,
// mostly through tables of rows that pair one command line with the expected record fields or the
// expected message. Tests that need more than a row call prepare() first and then read ctx_,
// records() or message(), so those reads describe the latest prepared command line. The closing
// tests cover how the options interact: which words belong to which option, words read from an
// argument file, and which fault is reported when several are present.
std::string recon_error(int index) {
  return "The mistake is found in the reconstruction-field(" + std::to_string(index) + ") specification.\r\n";
}
// Conditions are numbered from 0 and the count runs on over all uses of -p: with one good
// condition in the first use, "junk" in the second is condition 1.
std::string select_error(int index) {
  return "The mistake is found in the selection-field(" + std::to_string(index) + ") specification.\r\n";
}
// Unlike the -e and -p messages this one carries no item number, so a refused row cannot show
// which definition was at fault.
const std::string kBadKanji = "Invalid value (-M) is specified.\r\n";

// n copies of text joined by commas.
std::string repeated(const std::string& text, int n) {
  std::string s;
  // The comma goes in front of every copy but the first, so no empty item appears at either end: n
  // = 3 gives "t,t,t", and n = 0 gives an empty string.
  for (int i = 0; i < n; ++i) s += (i ? "," : "") + text;
  return s;
}

}  // namespace

// A field with a length is dumped as 0xf0 position.length. A position alone or with .END becomes
// 0xf4, printed with length 0. A constant becomes 0xf1 and its bytes, already converted and filled
// up to the stated length: 'it''s'.6asc is 69 74 27 73 and two blanks, the doubled quote giving
// one 27. In ebc the filler is 40, in uc2 it is a two-byte blank.
TEST_F(RecordOpsTest, ReconstructionItems) {
  // The record of the single item 1.2, shared by the rows that only change how the operand is
  // written or split.
  const std::string f2 = "0xf0 1.2";
  // Bit 0x10 of optionfunc marks -e, hence 0x90 in these rows. Numbers are worth checking by hand
  // when a row changes: d-12.4zdl is 30 30 31 52, the last digit carrying the sign, and d-0.2zdl
  // ends in 40 like a positive number. d128.2fbi is 00 80 with the high byte first, while
  // d-129.2fbl is ff7f stored low byte first, so 7f ff.
  expect_accepted({
      {{"-e", "1.10,21.END,'-'.1asc", "-o", "out", "in"},
       {{"optionfunc", "0x90"}, {"reconstruction", "0xf0 1.10 | 0xf4 21.0 | 0xf1 x2d"}}},
      {{"-e", "5", "-o", "out", "in"}, {{"optionfunc", "0x90"}, {"reconstruction", "0xf4 5.0"}}},
      // Inside the word, behind blanks, blanks and tabs between items.
      {{"-e1.2", "-o", "out", "in"}, {{"optionfunc", "0x90"}, {"reconstruction", f2}}},
      {{"-e", " \t1.2 ,\t5 ,, 7.END", "-o", "out", "in"},
       {{"optionfunc", "0x90"}, {"reconstruction", f2 + " | 0xf4 5.0 | 0xf4 7.0"}}},
      {{"-e  1.2", "-o", "out", "in"}, {{"optionfunc", "0x90"}, {"reconstruction", f2}}},
      // Two uses add up, in order.
      {{"-e", "1.2", "-o", "out", "-e", "x0D0A.2asc", "in"},
       {{"optionfunc", "0x90"}, {"reconstruction", f2 + " | 0xf1 x0d0a"}}},
      {{"-e", "'it''s'.6asc", "-o", "out", "in"}, {{"optionfunc", "0x90"}, {"reconstruction", "0xf1 x697427732020"}}},
      {{"-e", "x0D0A.4asc", "-o", "out", "in"}, {{"optionfunc", "0x90"}, {"reconstruction", "0xf1 x0d0a2020"}}},
      // Constants in the code set of the data.
      {{"-q", "eb", "-e", "'AB'.4ebc", "-o", "out", "in"},
       {{"optionfunc", "0x90"}, {"cdmode", "236"}, {"reconstruction", "0xf1 xc1c24040"}}},
      {{"-q", "eb", "-Q", "1", "-e", "'Ab'.2ebc", "-o", "out", "in"},
       {{"optionfunc", "0x90"}, {"cdmode", "236"}, {"altmode", "1"}, {"reconstruction", "0xf1 xc13f"}}},
      {{"-e", "'AB'.6uc2", "-o", "out", "in"}, {{"optionfunc", "0x90"}, {"reconstruction", "0xf1 x410042002000"}}},
      {{"-e", "'AB'.6uc2", "-o", "out", "in"},
       {{"optionfunc", "0x90"}, {"reconstruction", "0xf1 x004100420020"}}, true},
      {{"-q", "u8", "-T", "flt", "-e", "'\xc3\xa9'.3ut8", "-o", "out", "in"},
       {{"optionfunc", "0x90"}, {"cdmode", "241"}, {"fieldmode", "243"}, {"reconstruction", "0xf1 xc3a920"}}},
      {{"-e", "d-12.4zdl,d12.3als,d128.2fbi,d-129.2fbl,d123.2pdl,d-0.2zdl", "-o", "out", "in"},
       {{"optionfunc", "0x90"},
        {"reconstruction", "0xf1 x30303152 | 0xf1 x2b3132 | 0xf1 x0080 | 0xf1 x7fff | 0xf1 x123c | 0xf1 x3040"}}},
      {{"-q", "eb", "-e", "d-12.4zdl", "-o", "out", "in"},
       {{"optionfunc", "0x90"}, {"cdmode", "236"}, {"reconstruction", "0xf1 xf0f0f1d2"}}},
      // 21 items: the list grows and keeps them all.
      {{"-e", repeated("1.2", 21), "-o", "out", "in"},
       {{"optionfunc", "0x90"}, {"reconstruction", [] {
          std::string s;
          // The dump separates items with " | " where the command line has commas, so repeated()
          // cannot build this text. The lambda is called on the spot to give the row a plain
          // string.
          for (int i = 0; i < 21; ++i) s += (i ? " | " : "") + std::string("0xf0 1.2");
          return s;
        }()}}},
  });
}

// The rows mark the limits of an item. A constant must not be empty, must fit its length and may
// not exceed 256 bytes; uc2 needs an even length and hex digits come in pairs. Numbers must fit
// type and length: d12.2als fails because the sign and two digits take 3 bytes, d128.1fbi is
// beyond a signed byte, and d4294967296.8ufb is refused although 8 bytes would hold it. Type
// names, END and the x prefix are case-sensitive.
TEST_F(RecordOpsTest, ReconstructionErrorsNameTheItem) {
  // An item number is the count of items completed before the fault. In "1.2,3.4x" the item 3.4 is
  // complete, so x starts item 2, whereas "5x" fails within item 0. The trailing comma in
  // "1.2,3.4," adds no item, so the "q" of the next use is item 2 as well.
  expect_refused({
      {{"-e", "5.", "-o", "out", "in"}, recon_error(0)},
      {{"-e", "5.0", "-o", "out", "in"}, recon_error(0)},
      {{"-e", "5.X", "-o", "out", "in"}, recon_error(0)},
      {{"-e", "5.end", "-o", "out", "in"}, recon_error(0)},
      {{"-e", "5x", "-o", "out", "in"}, recon_error(0)},
      {{"-e", "1.99999999999", "-o", "out", "in"}, recon_error(0)},
      {{"-e", "1.2,3.4,", "-o", "out", "-e", "q", "in"}, recon_error(2)},   // numbered over all uses
      {{"-e", "1.2,3.4x", "-o", "out", "in"}, recon_error(2)},            // a stray character is the next item
      {{"-e", "''.3asc", "-o", "out", "in"}, recon_error(0)},
      {{"-e", "'ABC'.2asc", "-o", "out", "in"}, recon_error(0)},
      {{"-e", "'ABC'.257asc", "-o", "out", "in"}, recon_error(0)},
      {{"-e", "'ABC'", "-o", "out", "in"}, recon_error(0)},
      {{"-e", "'ABC'4asc", "-o", "out", "in"}, recon_error(0)},
      {{"-e", "'ABC.4asc", "-o", "out", "in"}, recon_error(0)},
      {{"-e", "'" + std::string(257, 'a') + "'.256asc", "-o", "out", "in"}, recon_error(0)},
      {{"-e", "'AB'.4ebc", "-o", "out", "in"}, recon_error(0)},
      {{"-e", "'AB'.4xyz", "-o", "out", "in"}, recon_error(0)},
      {{"-e", "'AB'.5uc2", "-o", "out", "in"}, recon_error(0)},
      {{"-e", "x0D0.2asc", "-o", "out", "in"}, recon_error(0)},
      {{"-e", "x0D0A.1asc", "-o", "out", "in"}, recon_error(0)},
      {{"-e", "x41.1sji", "-o", "out", "in"}, recon_error(0)},
      {{"-e", "X41.1asc", "-o", "out", "in"}, recon_error(0)},
      {{"-e", "d12.2als", "-o", "out", "in"}, recon_error(0)},
      {{"-e", "d128.1fbi", "-o", "out", "in"}, recon_error(0)},
      {{"-e", "d4294967296.8ufb", "-o", "out", "in"}, recon_error(0)},
      {{"-e", "d-1.4ufl", "-o", "out", "in"}, recon_error(0)},
      {{"-e", "d-123.2pdf", "-o", "out", "in"}, recon_error(0)},
      {{"-e", "d-5.1pdu", "-o", "out", "in"}, recon_error(0)},
      {{"-e", "d12.4asc", "-o", "out", "in"}, recon_error(0)},
      {{"-e", "d.4zdl", "-o", "out", "in"}, recon_error(0)},
      {{"-e", "d12", "-o", "out", "in"}, recon_error(0)},
      // An operand of nothing but blanks and tabs.
      {{"-e", " \t ", "-o", "out", "in"}, "Invalid value (-e) is specified.\r\n"},
      // As the last word -e has no operand: a syntax error, as for any option.
      {{"-o", "out", "in", "-e"}, "Syntax error (-e).\r\n"},
  });
  // The items before the fault stay in the block, uncounted only the bad one.
  EXPECT_EQ(prepare({"-e", "1.2,3.4,'A'.0asc", "-o", "out", "in"}), 1);
  // 'A'.0asc fails on its zero length. It would have been item 2, so the count stays at the two
  // position items.
  EXPECT_EQ(ctx_->opt->reconstruction->count, 2u);
  // The -e bit is set even though the parse failed, so the bit alone does not tell that the block
  // is complete.
  EXPECT_EQ(ctx_->prim->optionfunc & 0x10, 0x10);
}

// A condition is dumped as operator, type of operand 1, kind of operand 2, option bits, field,
// operand 2, the action when true, the action when false, and a last byte for the w option. The
// operators eq, ne, gt, ge, lt and le are 0xd1 to 0xd6 in that order. The actions are 0xe6 keep,
// 0xe7 drop, 0xe8 go to the condition with the given index, and 0xe9 go on to the next one.
TEST_F(RecordOpsTest, SelectionConditions) {
  // The tail of the last condition of the last -p: a match keeps the record, and a miss drops it
  // because no alternative is left.
  const std::string keep_or_drop = " 0xe6/0 0xe7>0 0x00";
  // The jumps carry the AND/OR logic. With uses of 1, 2 and 1 conditions, a miss in condition 0
  // goes to 1, a miss in 1 or 2 goes to 3, the start of the next use, and a miss in 3 drops.
  // Inside a use a match goes on with 0xe9 and only its last condition keeps. Text, zoned and
  // packed constants keep their own size, so 'it''s' is 4 bytes against a 2-byte field, while
  // binary ones take the field length: d-1 for 9.4fbi is ffffffff.
  expect_accepted({
      {{"-p", "0.2asc.eq.'AB'", "-o", "out", "in"},
       {{"optionfunc", "0x88"}, {"selection", "0xd1 0xa1 0xf1 0x00 0.2 x4142" + keep_or_drop}}},
      // AND inside one use, OR across uses.
      {{"-p", "0.1asc.eq.'A',5.2zdl.gt.d10", "-o", "out", "-p", "9.4fbi.lt.d-1", "in"},
       {{"optionfunc", "0x88"},
        {"selection",
         "0xd1 0xa1 0xf1 0x00 0.1 x41 0xe9/0 0xe8>2 0x00 | "
         "0xd3 0xa2 0xf1 0x00 5.2 x3140 0xe6/0 0xe8>2 0x00 | "
         "0xd5 0xc2 0xf1 0x00 9.4 xffffffff 0xe6/0 0xe7>0 0x00"}}},
      {{"-p", "0.1asc.eq.'A'", "-p", "1.1asc.ne.'B',2.1asc.ge.'C'", "-p", "3.1asc.le.'D'", "-o", "out", "in"},
       {{"optionfunc", "0x88"},
        {"selection",
         "0xd1 0xa1 0xf1 0x00 0.1 x41 0xe6/0 0xe8>1 0x00 | "
         "0xd2 0xa1 0xf1 0x00 1.1 x42 0xe9/0 0xe8>3 0x00 | "
         "0xd4 0xa1 0xf1 0x00 2.1 x43 0xe6/0 0xe8>3 0x00 | "
         "0xd6 0xa1 0xf1 0x00 3.1 x44 0xe6/0 0xe7>0 0x00"}}},
      {{"-p", "0.4asc.eq.8.4asc", "-o", "out", "in"},
       {{"optionfunc", "0x88"}, {"selection", "0xd1 0xa1 0xa1 0x00 0.4 8.4" + keep_or_drop}}},
      {{"-p", "0.4ascbw.eq.'ABCD'", "-o", "out", "in"},
       {{"optionfunc", "0x88"}, {"selection", "0xd1 0xa1 0xf1 0x01 0.4 x41424344 0xe6/0 0xe7>0 0x02"}}},
      {{"-p", "0.4ascNmnjidbb.ne.'ABCD'", "-o", "out", "in"},
       {{"optionfunc", "0x88"}, {"selection", "0xd2 0xa1 0xf1 0x7f 0.4 x41424344" + keep_or_drop}}},
      {{"-p", "0.2asc.eq.'it''s'", "-o", "out", "in"},
       {{"optionfunc", "0x88"}, {"selection", "0xd1 0xa1 0xf1 0x00 0.2 x69742773" + keep_or_drop}}},
      {{"-q", "eb", "-p", "0.2ebc.eq.'AB'", "-o", "out", "in"},
       {{"optionfunc", "0x88"}, {"cdmode", "236"}, {"selection", "0xd1 0xb1 0xf1 0x00 0.2 xc1c2" + keep_or_drop}}},
      {{"-p", "0.4uc2.eq.'AB'", "-o", "out", "in"},
       {{"optionfunc", "0x88"}, {"selection", "0xd1 0xd5 0xf1 0x00 0.4 x41004200" + keep_or_drop}}},
      {{"-p", "0.4uc2.eq.'AB',4.4uc2.gt.8.4uc2", "-o", "out", "in"},
       {{"optionfunc", "0x88"},
        {"selection", "0xd1 0xd6 0xf1 0x00 0.4 x00410042 0xe9/0 0xe7>0 0x00 | "
                      "0xd3 0xd6 0xd6 0x00 4.4 8.4" + keep_or_drop}}, true},
      {{"-p", "0.1bit.eq.d255,1.1bit.ne.d-128", "-o", "out", "in"},
       {{"optionfunc", "0x88"},
        {"selection", "0xd1 0xc1 0xf1 0x00 0.1 xff 0xe9/0 0xe7>0 0x00 | 0xd2 0xc1 0xf1 0x00 1.1 x80" + keep_or_drop}}},
      {{"-q", "eb", "-p", "0.4zdl.eq.d-12", "-o", "out", "in"},
       {{"optionfunc", "0x88"}, {"cdmode", "236"}, {"selection", "0xd1 0xa2 0xf1 0x00 0.4 xf1d2" + keep_or_drop}}},
      {{"-p", "0.3pdl.eq.d-12345 , 4.2pdu.eq.d123", "-o", "out", "in"},
       {{"optionfunc", "0x88"},
        {"selection", "0xd1 0xc5 0xf1 0x00 0.3 x12345d 0xe9/0 0xe7>0 0x00 | 0xd1 0xaf 0xf1 0x00 4.2 x0123" + keep_or_drop}}},
      {{"-p", "0.4ufl.eq.d4294967295,0.4fbl.eq.d-2147483648", "-o", "out", "in"},
       {{"optionfunc", "0x88"},
        {"selection", "0xd1 0xad 0xf1 0x00 0.4 xffffffff 0xe9/0 0xe7>0 0x00 | "
                      "0xd1 0xc7 0xf1 0x00 0.4 x00000080" + keep_or_drop}}},
      {{"-p", "0.2asc.eq.x0d0A", "-o", "out", "in"},
       {{"optionfunc", "0x88"}, {"selection", "0xd1 0xa1 0xf1 0x00 0.2 x0d0a" + keep_or_drop}}},
      // col conditions get the -x table from the option checks.
      {{"-x", "4161", "-p", "0.1col.eq.'a'", "-o", "out", "in"},
       {{"optionfunc", "0x88"}, {"selection", "0xd1 0xca 0xf1 0x00 0.1 x61" + keep_or_drop + " +col(41>61)"}}},
      // 21 conditions in one use.
      {{"-p", repeated("0.1asc.eq.'A'", 21), "-o", "out", "in"},
       {{"optionfunc", "0x88"}, {"selection", [] {
          std::string s;
          // Conditions 0 to 19 pass a match on to the next with 0xe9, and only number 20 keeps the
          // record. Each miss drops at once, since there is no second -p to jump to.
          for (int i = 0; i < 21; ++i) {
            s += (i ? " | " : "") + std::string("0xd1 0xa1 0xf1 0x00 0.1 x41 ") + (i < 20 ? "0xe9" : "0xe6") +
                 "/0 0xe7>0 0x00";
          }
          return s;
        }()}}},
  });
}

// Value limits follow the field type: bit accepts d-128 to d255, so d256 and d-129 fail, and ufl
// ends at 4294967295. Unsigned zoned refuses a minus sign. A uc2 constant must consist of whole
// two-byte units, so the three bytes of x004100 fail. Unlike -e, a leading comma is a fault here.
TEST_F(RecordOpsTest, SelectionErrorsNameTheCondition) {
  // Where a condition ends decides the number. A quoted constant ends at its closing quote and a
  // second field at its type, so the stray x in 'A'x and the b in 8.4ascb start condition 1. A
  // decimal constant has to be followed by a proper end, so d12x is still a fault of condition 0,
  // and so is a tab followed by another condition without a comma.
  expect_refused({
      {{"-p", "0.4ascz.eq.'ABCD'", "-o", "out", "in"}, select_error(0)},
      {{"-p", "0.2asc.eq.''", "-o", "out", "in"}, select_error(0)},
      {{"-p", "0.2asc.eq.'AB", "-o", "out", "in"}, select_error(0)},
      {{"-p", "0.2asc.eq.'" + std::string(257, 'a') + "'", "-o", "out", "in"}, select_error(0)},
      {{"-p", "0.4uc2.eq.x004100", "-o", "out", "in"}, select_error(0)},
      {{"-p", "0.1bit.eq.d256", "-o", "out", "in"}, select_error(0)},
      {{"-p", "0.1bit.eq.d-129", "-o", "out", "in"}, select_error(0)},
      {{"-p", "0.4zdu.eq.d-12", "-o", "out", "in"}, select_error(0)},
      {{"-p", "0.4ufl.eq.d4294967296", "-o", "out", "in"}, select_error(0)},
      {{"-p", "0.4fbl.eq.d2147483648", "-o", "out", "in"}, select_error(0)},
      {{"-p", "0.4asc.eq.d12", "-o", "out", "in"}, select_error(0)},
      {{"-p", "0.4zdl.eq.d12\t1.1asc.eq.'A'", "-o", "out", "in"}, select_error(0)},
      {{"-p", "0.4zdl.eq.d12x", "-o", "out", "in"}, select_error(0)},
      {{"-p", "0.4asc.xx.'A'", "-o", "out", "in"}, select_error(0)},
      {{"-p", "0.4asc.EQ.'A'", "-o", "out", "in"}, select_error(0)},
      {{"-p", "0.4abc.eq.'A'", "-o", "out", "in"}, select_error(0)},
      {{"-p", "0.4ASC.eq.'A'", "-o", "out", "in"}, select_error(0)},
      {{"-p", "a.4asc.eq.'A'", "-o", "out", "in"}, select_error(0)},
      {{"-p", "0.asc.eq.'A'", "-o", "out", "in"}, select_error(0)},
      {{"-p", "0.4asc", "-o", "out", "in"}, select_error(0)},
      {{"-p", "0.4asc.eq.", "-o", "out", "in"}, select_error(0)},
      {{"-p", "0.4asc.eq.8.4ascb", "-o", "out", "in"}, select_error(1)},   // no letters on the second field
      {{"-p", "0.4asc.eq.y", "-o", "out", "in"}, select_error(0)},
      {{"-p", "0.4sji.eq.x8140", "-o", "out", "in"}, select_error(0)},
      {{"-p", "0.1asc.eq.'A'", "-o", "out", "-p", "junk", "in"}, select_error(1)},
      {{"-p", "0.1asc.eq.'A'x", "-o", "out", "in"}, select_error(1)},
      {{"-p", ",0.1asc.eq.'A'", "-o", "out", "in"}, select_error(0)},
      {{"-p", "\t ", "-o", "out", "in"}, "Invalid value (-p) is specified.\r\n"},
      {{"-o", "out", "in", "-p"}, "Syntax error (-p).\r\n"},
      // A col condition without -x: the option checks number it.
      {{"-p", "0.1asc.eq.'A',0.1col.eq.'a'", "-o", "out", "in"}, select_error(1)},
  });
}

// The kanji part of a key is dumped as four code bytes, the form (1 std, 2 dic, 4 tel), the
// reading type and the reading position.length. The letters fill the code bytes from the left in
// the order written: BS gives 01020000 and CKOS gives 10080402. Without a reading field the last
// two parts are zero.
TEST_F(RecordOpsTest, KanjiDefinitionsGoToTheKanjiKeysInOrder) {
  // Definitions can only be paired with keys after the whole command line is read, because a key
  // may follow -M, as -3.2sjim does in one row. The pairing counts only keys with the m option: in
  // the four-key row 3.2asc is passed over, so 5.2sjim takes the second definition.
  expect_accepted({
      {{"-1.4sjim", "-M", "std", "-o", "out", "in"}, {{"keys", "1.4.179.0x10.0x20.0x00+kanji(00000000 1 0x00 0.0)"}}},
      {{"-1.4sjim", "-MdicBS10.20sji", "-o", "out", "in"},
       {{"keys", "1.4.179.0x10.0x20.0x00+kanji(01020000 2 0xb3 10.20)"}}},
      {{"-1.4sjim", "-M", "telCKOS", "-o", "out", "in"},
       {{"keys", "1.4.179.0x10.0x20.0x00+kanji(10080402 4 0x00 0.0)"}}},
      {{"-1.4sjim", "-M", "dic0.2vok", "-o", "out", "in"},
       {{"keys", "1.4.179.0x10.0x20.0x00+kanji(00000000 2 0xda 0.2)"}}},
      // The n-th kanji key gets the n-th definition, further ones the last;
      // keys without m are left alone.
      {{"-1.2sjim,3.2asc,5.2sjim,7.2ebcm", "-M", "std, dicB5.6asc", "-o", "out", "in"},
       {{"keys", "1.2.179.0x10.0x20.0x00+kanji(00000000 1 0x00 0.0),3.2.161.0x10.0x00.0x00,"
                 "5.2.179.0x10.0x20.0x00+kanji(01000000 2 0xa1 5.6),"
                 "7.2.177.0x10.0x20.0x00+kanji(01000000 2 0xa1 5.6)"}}},
      // Two uses build one chain; a definition beyond the keys is unused.
      {{"-1.2sjim", "-M", "std", "-o", "out", "-M", "dic", "-3.2sjim", "in"},
       {{"keys", "1.2.179.0x10.0x20.0x00+kanji(00000000 1 0x00 0.0),"
                 "3.2.179.0x10.0x20.0x00+kanji(00000000 2 0x00 0.0)"}}},
      {{"-1.2sjim", "-M", "std,dic,tel", "-o", "out", "in"},
       {{"keys", "1.2.179.0x10.0x20.0x00+kanji(00000000 1 0x00 0.0)"}}},
      // No kanji key: the definitions are parsed and go nowhere.
      {{"-1.2asc", "-M", "std", "-o", "out", "in"}, {{"keys", "1.2.161.0x10.0x00.0x00"}}},
  });

  // Later kanji keys share the last definition's record.
  ASSERT_EQ(prepare({"-1.2sjim,3.2sjim,5.2sjim", "-M", "std,dic0.1asc", "-o", "out", "in"}), kPrepareRun);
  // Compares addresses, not contents, because ownership is the point: two definitions make two
  // records.
  EXPECT_NE(ctx_->key->keys[0].extra.kanji, ctx_->key->keys[1].extra.kanji);
  // Keys 1 and 2 point to one record, so a change made through one key shows in the other, and
  // releasing it per key would release it twice.
  EXPECT_EQ(ctx_->key->keys[1].extra.kanji, ctx_->key->keys[2].extra.kanji);
}

// A reading field needs position, length and a known type, so dic10, dic10.sji and dic10.20xyz all
// fail. The five letters of stdBSOKC are one more than the four code bytes of the record.
TEST_F(RecordOpsTest, KanjiErrorsAreMessage5) {
  // A final -M without an operand is a syntax error even when an earlier -Mstd was good. A blank
  // operand is refused even after a valid use.
  expect_refused({
      {{"-1.2sjim", "-M", "stdBSOKC", "-o", "out", "in"}, kBadKanji},
      {{"-1.2sjim", "-M", "abc", "-o", "out", "in"}, kBadKanji},
      {{"-1.2sjim", "-M", "STD", "-o", "out", "in"}, kBadKanji},
      {{"-1.2sjim", "-M", "dic10.20xyz", "-o", "out", "in"}, kBadKanji},
      {{"-1.2sjim", "-M", "dic10", "-o", "out", "in"}, kBadKanji},
      {{"-1.2sjim", "-M", "dic10.x20sji", "-o", "out", "in"}, kBadKanji},
      {{"-1.2sjim", "-M", "dic10.sji", "-o", "out", "in"}, kBadKanji},
      {{"-1.2sjim", "-M", "dic1x.2sji", "-o", "out", "in"}, kBadKanji},
      {{"-1.2sjim", "-M", "stdX", "-o", "out", "in"}, kBadKanji},
      {{"-1.2sjim", "-M", "std,", "-o", "out", "-M", " ", "in"}, kBadKanji},
      {{"-1.2sjim", "-o", "out", "in", "-M"}, "Syntax error (-M).\r\n"},
      {{"-1.2sjim", "-o", "out", "in", "-Mstd", "-M"}, "Syntax error (-M).\r\n"},
      {{"-1.2asc", "-M", "st", "-o", "out", "in"}, kBadKanji},   // no kanji key, still a fault
  });
  // The keys are not given anything when a definition fails.
  EXPECT_EQ(prepare({"-1.2sjim", "-M", "std,xyz", "-o", "out", "in"}), 1);
  // The valid std comes first and would belong to this key, yet the pointer is still null: keys
  // are linked only after every definition has been parsed.
  EXPECT_EQ(ctx_->key->keys[0].extra.kanji, nullptr);
}

// The late parsers must divide the words into options and operands exactly as pass 2 did. In "-e
// 1.2 -o -e5 in" the word -e5 is the output name; a parser that merely looked for words starting
// with -e would add 5 as a second item.
TEST_F(RecordOpsTest, TheLateParsersSeeTheOptionsPass2Saw) {
  // A word taken as another option's operand is that operand only.
  expect_accepted({
      {{"-o", "-e", "in"}, {{"outputs", "-e"}}},
      {{"-e", "1.2", "-o", "-e5", "in"}, {{"optionfunc", "0x90"}, {"outputs", "-e5"}, {"reconstruction", "0xf0 1.2"}}},
      {{"-p", "0.1asc.eq.'A'", "-G", "-p1.1asc.eq.'B'", "-o", "out", "in"},
       {{"optionfunc", "0x88"}, {"message_file", "-p1.1asc.eq.'B'"},
        {"selection", "0xd1 0xa1 0xf1 0x00 0.1 x41 0xe6/0 0xe7>0 0x00"}}},
      {{"-e", "1.2", "-t", "-e", "-o", "out", "in"}, {{"optionfunc", "0x90"}, {"fldsep", "2d65"}, {"reconstruction", "0xf0 1.2"}}},
      {{"-1.2sjim", "-M", "std", "-o", "-Mdic", "in"},
       {{"outputs", "-Mdic"}, {"keys", "1.2.179.0x10.0x20.0x00+kanji(00000000 1 0x00 0.0)"}}},
  });
  // And a late option's operand is the word pass 2 stepped over, even one
  // that looks like an option: "-e -p" gives -e the recon-def "-p", and
  // there is no -p.
  expect_refused({
      {{"-e", "-p", "-o", "out", "in"}, recon_error(0)},
      {{"-p", "-e1.2", "-o", "out", "in"}, select_error(0)},
  });
  // Reads the state left by the last row, where -e1.2 was the operand of -p, so the -e bit must be
  // clear. Keep that row last: a row with a real -e would leave the bit set, even when refused.
  EXPECT_EQ(ctx_->prim->optionfunc & 0x10, 0);
}

TEST_F(RecordOpsTest, ArgumentFilesAreExpandedFirst) {
  // Blanks and line ends both separate words in the file. It supplies all three options, a key and
  // the output, while the input name stays on the command line.
  testenv::write_file(dir_.file("args"), "-e 1.2,x41.1asc -p 0.1asc.eq.x41\n-1.2sjim -M std -o out\n");
  ASSERT_EQ(prepare({"-a", dir_.file("args"), "in"}), kPrepareRun) << errors_;
  const RecordDump d = records();
  EXPECT_EQ(d.at("reconstruction"), "0xf0 1.2 | 0xf1 x41");
  EXPECT_EQ(d.at("selection"), "0xd1 0xa1 0xf1 0x00 0.1 x41 0xe6/0 0xe7>0 0x00");
  EXPECT_EQ(d.at("keys"), "1.2.179.0x10.0x20.0x00+kanji(00000000 1 0x00 0.0)");
  // Both option bits together: 0x10 for -e and 0x08 for -p, on top of the 0x80 that is also
  // present when only one of them is used.
  EXPECT_EQ(d.at("optionfunc"), "0x98");
}

// The words are given in the order M, p, e, the reverse of the parsing order, so a parser run in
// command-line order would report the wrong fault first.
TEST_F(RecordOpsTest, TheParsersRunInTheOrderEPM) {
  // All three fail: only the first parser's message is printed.
  EXPECT_EQ(prepare({"-M", "x", "-p", "y", "-e", "z", "-o", "out", "in"}), 1);
  EXPECT_EQ(message(), recon_error(0));
  EXPECT_EQ(prepare({"-M", "x", "-p", "y", "-o", "out", "in"}), 1);
  // Without -e the selection fault comes next, although the faulty -M stands earlier in the words.
  EXPECT_EQ(message(), select_error(0));
  // An error of pass 2 comes before them.
  EXPECT_EQ(prepare({"-e", "x", "-z", "bad", "-o", "out", "in"}), 1);
  // The operand x of -e is faulty too and stands first, but -z is checked in pass 2, before the
  // late parsers start.
  EXPECT_EQ(message(), "Invalid value (-z) is specified.\r\n");
}
}  // namespace test_record_ops
