// dravo's command line read into the classic parameter records: which
// fields each accepted command line fills (compared field by field with the
// records of a plain "-o out in", so a field set by mistake shows too), and
// which message, usage text and exit code each bad one gives.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "parse_fixture.h"

namespace test_option_parse {
namespace {

using dravotest::AcceptedRow;
using dravotest::BadRow;
using dravotest::RecordDump;

using ParseTest = dravotest::ParseFixture;

// The second member of a row lists just the fields expected to differ from the plain line, so {}
// for -s claims that -s changes nothing. optionfunc is built up by OR: -f gives 0x81 and -r gives
// 0xc0, so -sfrv gives 0xc1. Repeating -su still yields 0x82, so setting a flag twice has to stay
// harmless here, unlike options such as -z that refuse a repeat.
TEST_F(ParseTest, FlagLettersSetTheirFieldsAndCombineInOneWord) {
  // -w is the one flag here accepted without -o, hence the empty outputs. With an input fileoprat
  // is 0x20; with no input at all 0x40 joins it and makes 0x60. The -m rows also move
  // input_string, which follows the number of inputs: 2 for "a b", 3 for "a b c".
  const std::vector<AcceptedRow> rows = {
      {{"-s", "-o", "out", "in"}, {}},
      {{"-m", "-o", "out", "a", "b"}, {{"function", "m"}, {"inputs", "a,b"}, {"input_string", "2"}}},
      {{"-c", "-o", "out", "in"}, {{"function", "c"}}},
      {{"-f", "-o", "out", "in"}, {{"optionfunc", "0x81"}}},
      {{"-u", "-o", "out", "in"}, {{"optionfunc", "0x82"}}},
      {{"-r", "-o", "out", "in"}, {{"optionfunc", "0xc0"}}},
      {{"-v", "-o", "out", "in"}, {{"fileoprat", "0x13"}}},
      {{"-w", "in"}, {{"fileoprat", "0x20"}, {"outputs", ""}}},
      {{"-w"}, {{"fileoprat", "0x60"}, {"outputs", ""}, {"inputs", ""}}},
      {{"-sfrv", "-o", "out", "in"}, {{"optionfunc", "0xc1"}, {"fileoprat", "0x13"}}},
      {{"-su", "-su", "-o", "out", "in"}, {{"optionfunc", "0x82"}}},
      {{"-mr", "-o", "out", "a", "b", "c"},
       {{"function", "m"}, {"optionfunc", "0xc0"}, {"inputs", "a,b,c"}, {"input_string", "3"}}},
      {{"-cw", "in"}, {{"function", "c"}, {"fileoprat", "0x20"}, {"outputs", ""}}},
  };
  expect_accepted(rows);
}

// Several stored values are not the typed ones. msglevel and chklevel hold the digit plus one, so
// -l 0 is stored as 1 and -k 7 as 8, while -Q stores its digit unchanged and -Q0 therefore equals
// the plain record. Trailing blanks after a number are dropped for -z, -l and -k.
TEST_F(ParseTest, SingleFieldOptions) {
  // The memory limit is reached exactly at 2097151, as 2097151 * 1024 = 2147482624 = 0x7FFFFC00.
  // One kilobyte more would be 2147483648, which no longer fits a signed 32-bit field, so it is
  // cut back to the limit. "-y 0 -y 8" passes because a zero does not count as a value already
  // given; "-y 1 -y 2" is refused as a duplicate in the test of bad operands. For -L, "crlf" is
  // read as "cr" and gives 2, whereas "cl" gives 3.
  const std::vector<AcceptedRow> rows = {
      // Operand inside the word, behind blanks, or as the next word.
      {{"-z80", "-oout", "in"}, {{"reclen", "80"}}},
      {{"-z 80", "-o  out", "in"}, {{"reclen", "80"}}},
      {{"-z", "80 ", "-o", "out", "in"}, {{"reclen", "80"}}},
      {{"-z", "2147483647", "-o", "out", "in"}, {{"reclen", "2147483647"}}},
      // The next word is the operand whatever it holds.
      {{"-o", "-s", "in"}, {{"outputs", "-s"}}},
      {{"-Z", "f", "-o", "out", "in"}, {{"recform", "f"}}},
      {{"-l", "0", "-o", "out", "in"}, {{"msglevel", "1"}}},
      {{"-l5  ", "-o", "out", "in"}, {{"msglevel", "6"}}},
      {{"-k0", "-o", "out", "in"}, {{"chklevel", "1"}}},
      {{"-k", "7\t", "-o", "out", "in"}, {{"chklevel", "8"}}},
      {{"-G", "msg.txt", "-o", "out", "in"}, {{"message_file", "msg.txt"}}},
      {{"-Gmsg.txt", "-o", "out", "in"}, {{"message_file", "msg.txt"}}},
      {{"-D", "t", "-o", "out", "in"}, {{"debuginfo", "1"}}},
      {{"-Q", "2", "-o", "out", "in"}, {{"altmode", "2"}}},
      {{"-Q0", "-o", "out", "in"}, {}},
      // Memory: kilobytes times 1024 computed wide, at most 0x7FFFFC00.
      {{"-y", "4096", "-o", "out", "in"}, {{"memsize", "4194304"}}},
      {{"-y", "2097151", "-o", "out", "in"}, {{"memsize", "2147482624"}}},
      {{"-y", "2097152", "-o", "out", "in"}, {{"memsize", "2147482624"}}},
      {{"-y", "3000000", "-o", "out", "in"}, {{"memsize", "2147482624"}}},
      {{"-y", "2147483647", "-o", "out", "in"}, {{"memsize", "2147482624"}}},
      {{"-y", "0", "-y", "8", "-o", "out", "in"}, {{"memsize", "8192"}}},
      // Line delimiter: only the first two characters count.
      {{"-L", "lf", "-o", "out", "in"}, {{"linedlmt", "1"}}},
      {{"-Lcrlf", "-o", "out", "in"}, {{"linedlmt", "2"}}},
      {{"-L", "cl", "-o", "out", "in"}, {{"linedlmt", "3"}}},
      // Several outputs are divided output.
      {{"-o", "a", "-o", "b", "-o", "c", "in"}, {{"outputs", "a,b,c"}, {"output_option", "2"}}},
  };
  expect_accepted(rows);
}

// fldsep is shown as the hex of its bytes, which makes blanks, tabs and byte order visible: "-t, "
// must give 2c20, with the trailing blank kept, although -o drops the blanks in front of its
// operand. Under u2 each character takes two bytes, low byte first, so "a," becomes 61002c00.
TEST_F(ParseTest, CodeSetsTextFieldsAndTheSeparator) {
  // The letters after the comma of -T are single bits spread over two fields. "bdijnN" sets six
  // bits and gives keyoption 0x5f, b alone is 0x01, and w goes to keyoption2 as 0x02. Blanks may
  // stand before the comma ("flt  , \tw") and after a bare mode ("fix  "), but a tab before the
  // comma or a blank after the letters is refused further down.
  const std::vector<AcceptedRow> rows = {
      {{"-q", "au", "-o", "out", "in"}, {{"cdmode", "237"}}},
      {{"-q", "ac", "-o", "out", "in"}, {{"cdmode", "238"}}},
      {{"-q", "ar", "-o", "out", "in"}, {{"cdmode", "239"}}},
      {{"-qaf", "-o", "out", "in"}, {{"cdmode", "239"}}},
      {{"-q", "eb", "-o", "out", "in"}, {{"cdmode", "236"}}},
      {{"-q", "u2", "-o", "out", "in"}, {{"cdmode", "240"}}},
      {{"-q", "u8", "-o", "out", "in"}, {{"cdmode", "241"}}},
      {{"-T", "fix", "-o", "out", "in"}, {{"fieldmode", "244"}}},
      {{"-Tfix  ", "-o", "out", "in"}, {{"fieldmode", "244"}}},
      {{"-T", "flt", "-o", "out", "in"}, {{"fieldmode", "243"}}},
      {{"-T", "fix,bdijnN", "-o", "out", "in"}, {{"fieldmode", "244"}, {"keyoption", "0x5f"}}},
      {{"-T", "flt  , \tw", "-o", "out", "in"}, {{"fieldmode", "243"}, {"keyoption2", "0x02"}}},
      {{"-T", "fix,bw", "-o", "out", "in"}, {{"fieldmode", "244"}, {"keyoption", "0x01"}, {"keyoption2", "0x02"}}},
      // -t keeps its operand exactly as typed; a later -t replaces it.
      {{"-t", ";", "-o", "out", "in"}, {{"fldsep", "3b"}}},
      {{"-t, ", "-o", "out", "in"}, {{"fldsep", "2c20"}}},
      {{"-t", " |", "-t", "\t", "-o", "out", "in"}, {{"fldsep", "09"}}},
      {{"-t", "-s", "-o", "out", "in"}, {{"fldsep", "2d73"}}},
      // In a UCS-2 or UTF-8 code set the separator is converted.
      {{"-q", "u2", "-t", "a,", "-o", "out", "in"}, {{"cdmode", "240"}, {"fldsep", "61002c00"}}},
      {{"-t", "\xC3\xA9", "-q", "u8", "-o", "out", "in"}, {{"cdmode", "241"}, {"fldsep", "c3a9"}}},
      {{"-t", "\xC3\xA9", "-q", "ac", "-o", "out", "in"}, {{"cdmode", "238"}, {"fldsep", "c3a9"}}},
  };
  expect_accepted(rows);
}

// An item is dumped as position, length, type code, order, and the two option fields. Order is
// 0x10 unless r turns it to 0x20, and the last order letter wins, so "pdlra" ends at 0x10.
TEST_F(ParseTest, KeyItems) {
  // The type is taken as exactly three characters, which lets ut8 and uc2 end in a digit without
  // starting a new item: "5.6ut8r" is type 215 followed by r. The eight letters in "ascbdijnmNw"
  // fill keyoption to 0x7f, one bit more than the 0x5f of -T because m is included, and w again
  // lands in the second field as 0x02.
  const std::vector<AcceptedRow> rows = {
      {{"-1.8asc,10.4zdlr", "-o", "out", "in"},
       {{"keys", "1.8.161.0x10.0x00.0x00,10.4.162.0x20.0x00.0x00"}}},
      // A digit ends the letters, so items may follow without a separator.
      {{"-1.4asc5.2ebc", "-0.2bit 7.1vok", "-o", "out", "in"},
       {{"keys", "1.4.161.0x10.0x00.0x00,5.2.177.0x10.0x00.0x00,0.2.193.0x10.0x00.0x00,7.1.218.0x10.0x00.0x00"}}},
      {{"-1.2ascbdijnmNw", "-3.4pdlra", "-5.6ut8r", "-7.8uc2", "-o", "out", "in"},
       {{"keys", "1.2.161.0x10.0x7f.0x02,3.4.197.0x10.0x00.0x00,5.6.215.0x20.0x00.0x00,7.8.213.0x10.0x00.0x00"}}},
      // Positions are passed as written.
      {{"-0.1ascr,\t2147483647.1asc", "-o", "out", "in"},
       {{"keys", "0.1.161.0x20.0x00.0x00,2147483647.1.161.0x10.0x00.0x00"}}},
  };
  expect_accepted(rows);
}

// A summation field is dumped as position, length, type and two attributes that stay 0 when no
// letter sets them. i and u choose 161 or 162 for the first; z, b and d choose 177, 178 or 179 for
// the second. So "zdliz" ends in 161.177 and "ascb" in 0.178. Giving -g also puts 0x84 in
// optionfunc.
TEST_F(ParseTest, SummationAndIndexItems) {
  // In "1.2uc22.3ut8" the first 2 after "uc" belongs to the type and the next one starts position
  // 2. For index items the fifth value combines 0x10 for the first key or 0x20 for a sub-key, 0x40
  // for e, 0x02 for d and 0x04 for n, so "1.8ascne" is 0x54. Without an e, all items stay in the
  // first key. The number before the colon collects the -I letters from every -I, whether it
  // stands before or after -X: c then n gives 0x05.
  const std::vector<AcceptedRow> rows = {
      {{"-g", "1.5zdliz", "-o", "out", "in"}, {{"summation", "1.5.162.161.177"}, {"optionfunc", "0x84"}}},
      {{"-g", "1.5zdlii,10.4pdlud 20.2ascb", "-g30.8fbi", "-o", "out", "in"},
       {{"summation", "1.5.162.161.0,10.4.197.162.179,20.2.161.0.178,30.8.194.0.0"}, {"optionfunc", "0x84"}}},
      {{"-g", "1.2uc22.3ut8", "-o", "out", "in"}, {{"summation", "1.2.213.0.0,2.3.215.0.0"}, {"optionfunc", "0x84"}}},
      // The first key runs up to its item with e; later items, in this and
      // any later -X, are sub-key items.
      {{"-X", "1.8ascne,10.2asc,20.4asc", "-X", "30.2asc", "-o", "out", "in"},
       {{"index", "0x00:1.8.161.0x10.0x54.0x00,10.2.161.0x10.0x20.0x00,20.4.161.0x10.0x20.0x00,"
                  "30.2.161.0x10.0x20.0x00"}}},
      {{"-X", "1.8ut8rslt 5.2uc2d", "-o", "out", "in"},
       {{"index", "0x00:1.8.161.0x20.0x10.0x07,5.2.213.0x10.0x12.0x00"}}},
      {{"-X", "0.4asce4.2ascd", "-o", "out", "in"},
       {{"index", "0x00:0.4.161.0x10.0x50.0x00,4.2.161.0x10.0x22.0x00"}}},
      {{"-I", "cr", "-X", "1.2asc", "-o", "out", "in"}, {{"index", "0x09:1.2.161.0x10.0x10.0x00"}}},
      {{"-I", "c", "-X", "1.2asc", "-I", "n", "-o", "out", "in"}, {{"index", "0x05:1.2.161.0x10.0x10.0x00"}}},
      {{"-I", "dc", "-X", "1.2asc", "-o", "out", "in"}, {{"index", "0x03:1.2.161.0x10.0x10.0x00"}}},
      // -I without -X has no effect.
      {{"-I", "n", "-o", "out", "in"}, {}},
  };
  expect_accepted(rows);
}

// The first -F code is for the output and the rest are for the inputs. An empty output code means
// 16. An empty input code repeats the input code before it, or means 16 if it is the first; it
// does not take over the output's code, as "cobseq ,, cobrel," shows with 16,19.
TEST_F(ParseTest, FileSystemsSkipListsAndTheCollatingTable) {
  // A comma at the very end of -F adds no entry, so "mfcrel,," gives 23 twice and not three times,
  // whereas the final comma of -R does add a 0. For owner names, "btrv/" stores an empty string
  // and "btrv" a null, so the two must stay distinct. In the collating dump just the changed
  // weights appear: after "4161 ,\t6141" the later "4141" puts 41 back to itself, which leaves
  // 61>41 alone. Hex digits may be in either case.
  const std::vector<AcceptedRow> rows = {
      // A Btrieve input: the output name moves to DRVOFILE, slot 0 of the
      // output list carries the owner names, one slot per -F input code.
      {{"-Z", "f", "-F", "cobidx,cobseq,,btrv/USR1", "-o", "out", "a", "b", "c"},
       {{"recform", "f"}, {"output_fs", "18"}, {"input_fs", "25,25,20"}, {"inputs", "a,b,c"},
        {"output_name", "out"}, {"outputs", "(owner block)"}, {"owners", "null,null,USR1"}}},
      {{"-Z", "f", "-F", ",btrv/,btrv", "-o", "out", "a", "b", "c"},
       {{"recform", "f"}, {"output_fs", "16"}, {"input_fs", "20,20"}, {"inputs", "a,b,c"},
        {"output_name", "out"}, {"outputs", "(owner block)"}, {"owners", ",null"}}},
      {{"-Z", "f", "-F", ",mfcidx", "-o", "out", "in"}, {{"recform", "f"}, {"output_fs", "16"}, {"input_fs", "22"}}},
      {{"-Z", "f", "-F", ",,mfcidx", "-o", "out", "in"}, {{"recform", "f"}, {"output_fs", "16"}, {"input_fs", "16,22"}}},
      {{"-Z", "f", "-F", "cobseq ,, cobrel,", "-o", "out", "in"},
       {{"recform", "f"}, {"output_fs", "25"}, {"input_fs", "16,19"}}},
      {{"-Z", "f", "-F", "zpfidx cobseq\tmfcseq , mfcrel,,", "-o", "out", "in"},
       {{"recform", "f"}, {"output_fs", "37"}, {"input_fs", "25,21,23,23"}}},
      {{"-F", "0", "-o", "out", "in"}, {{"output_fs", "16"}}},
      {{"-F", "dos,0, dos", "-o", "out", "in"}, {{"output_fs", "16"}, {"input_fs", "16,16"}}},
      // Variable records on a foreign file system on every side.
      {{"-Z", "v", "-F", "vql,cobs64", "-o", "out", "in"},
       {{"recform", "v"}, {"output_fs", "5"}, {"input_fs", "32"}}},
      // Skip lists: one entry more than commas.
      {{"-R", "5,,2", "-o", "out", "in"}, {{"skip", "5,0,2"}}},
      {{"-R", " 7 ,\t8 ,", "-o", "out", "in"}, {{"skip", "7,8,0"}}},
      {{"-R4294967295", "-o", "out", "in"}, {{"skip", "4294967295"}}},
      // The collating table: XX gets the weight YY, so 4161,6141 swaps A and
      // a; a later -x changes the same table.
      {{"-x", "4161,6141", "-1.2col", "-o", "out", "in"}, {{"keys", "1.2.202.0x10.0x00.0x00+col(41>61,61>41)"}}},
      {{"-x", "4161 ,\t6141", "-x", "4141", "-1.2col", "-o", "out", "in"},
       {{"keys", "1.2.202.0x10.0x00.0x00+col(61>41)"}}},
      {{"-x", "aBcD,", "-1.2col,3.1asc", "-o", "out", "in"},
       {{"keys", "1.2.202.0x10.0x00.0x00+col(ab>cd),3.1.161.0x10.0x00.0x00"}}},
  };
  expect_accepted(rows);
}

// Big-endian order is expressed through different codes: uc2 becomes 214 in place of 213 for keys
// and summation fields, and u2 becomes 242 in place of 240. The ut8 key keeps 215, since byte
// order has no bearing on it.
TEST_F(ParseTest, Ucs2ByteOrderTurnsUc2BigEndianExceptInIndexItems) {
  set_env("DRAVO_UCS2TYPE", "BIG_ENDIAN");
  // prepare returns kPrepareRun when the run may go ahead, and otherwise the exit code. ASSERT is
  // used because the record checks below mean nothing if the line was refused.
  ASSERT_EQ(prepare({"-1.2uc2,3.4ut8", "-g", "5.2uc2", "-X", "7.2uc2", "-q", "u2", "-t", ",", "-o", "out", "in"}),
            kPrepareRun)
      << errors_;
  EXPECT_EQ(ctx_->ucs2_byte_order, UCS2_ORDER_BIG_ENDIAN);
  const RecordDump d = records();
  EXPECT_EQ(d.at("keys"), "1.2.214.0x10.0x00.0x00,3.4.215.0x10.0x00.0x00");
  EXPECT_EQ(d.at("summation"), "5.2.214.0.0");
  // The index item keeps 213 even though the same uc2 type turned into 214 in the two lists above.
  // Sharing one conversion step between all three lists would break this.
  EXPECT_EQ(d.at("index"), "0x00:7.2.213.0x10.0x10.0x00");
  EXPECT_EQ(d.at("cdmode"), "242");
  // The comma is now stored high byte first, 002c; in the default order it would be 2c00.
  EXPECT_EQ(d.at("fldsep"), "002c");

  // The debug twin is looked at first; another text means the default.
  set_env("DVDBG_UCS2TYPE", "big_endian");
  // DRAVO_UCS2TYPE still says BIG_ENDIAN at this point. The lower-case text in the twin matches
  // nothing, and the result is the default order, not a fall back to the other variable. The
  // comparison is therefore case-sensitive, and the twin wins by being set, even when its text is
  // of no use.
  ASSERT_EQ(prepare({"-1.2uc2", "-q", "u2", "-o", "out", "in"}), kPrepareRun);
  EXPECT_EQ(ctx_->ucs2_byte_order, UCS2_ORDER_DEFAULT);
  EXPECT_EQ(records().at("keys"), "1.2.213.0x10.0x00.0x00");
  EXPECT_EQ(records().at("cdmode"), "240");
  set_env("DVDBG_UCS2TYPE", "LITTLE_ENDIAN");
  ASSERT_EQ(prepare({"-1.2uc2", "-o", "out", "in"}), kPrepareRun);
  // Little endian is recorded as an order of its own, distinct from the default, yet both give the
  // same key code 213. A check of the key code alone could not tell them apart.
  EXPECT_EQ(ctx_->ucs2_byte_order, UCS2_ORDER_LITTLE_ENDIAN);
  EXPECT_EQ(records().at("keys"), "1.2.213.0x10.0x00.0x00");
}

// Forty items per list and about twenty files force the lists to grow while they are being filled.
// The later loop then shows that entries written before a growth step survive it.
TEST_F(ParseTest, ListsGrowAndEmptyListsGoAsNull) {
  std::vector<std::string> words = {"-o", "out"};
  // codes starts with a comma so that the output code is empty and all forty names that follow are
  // input codes. Without it the first name would be taken for the output and the count would be
  // 39.
  std::string keys = "-", sums, items, codes = ",";
  for (int i = 0; i < 40; ++i) {
    keys += std::to_string(i) + ".1asc,";
    sums += std::to_string(i) + ".2zdl ";
    items += std::to_string(i) + ".1asc,";
    // Even indexes get cobrel (19) and odd ones cobseq (25), so neighbouring entries differ and a
    // shifted or repeated slot shows up in the check. The comma after the last name adds no entry,
    // which keeps the count at 40.
    codes += i % 2 ? "cobseq," : "cobrel,";
  }
  // -Z f has to be there because these codes name foreign file systems, which are refused without
  // a record form.
  words.insert(words.end(), {keys, "-g", sums, "-X", items, "-Z", "f", "-F", codes, "-x", "0001"});
  for (int i = 0; i < 20; ++i) words.push_back("in" + std::to_string(i));
  for (int i = 0; i < 20; ++i) words.insert(words.end(), {"-o", "out" + std::to_string(i)});
  ASSERT_EQ(prepare(words), kPrepareRun) << errors_;
  // The counts are asserted before any entry is read, so a list that came out short stops the test
  // here and the loop below never indexes past its end. The output count is 21 because "-o out"
  // comes first, followed by out0 to out19; entry 20 is thus out19.
  ASSERT_EQ(ctx_->key->count, 40u);
  ASSERT_EQ(ctx_->opt->summation->count, 40u);
  ASSERT_EQ(ctx_->file->index_description->count, 40u);
  ASSERT_EQ(ctx_->file->input_fs_codes->count, 40u);
  ASSERT_EQ(ctx_->file->input_list->count, 20u);
  ASSERT_EQ(ctx_->file->output_list->count, 21u);
  for (uint32_t i = 0; i < 40; ++i) {
    EXPECT_EQ(ctx_->key->keys[i].position, i);
    EXPECT_EQ(ctx_->opt->summation->fields[i].position, i);
    EXPECT_EQ(ctx_->file->index_description->items[i].position, i);
    EXPECT_EQ(ctx_->file->input_fs_codes->codes[i], i % 2 ? 25 : 19);
  }
  EXPECT_STREQ(ctx_->file->input_list->names[19], "in19");
  EXPECT_STREQ(ctx_->file->output_list->entries[20]->file.path, "out19");

  // Lists nobody filled reach the engine as null pointers; the key list too.
  ASSERT_EQ(prepare({"-o", "out", "in"}), kPrepareRun);
  // The second prepare starts from fresh records, so nothing of the forty entries may remain. The
  // key list is asked for through keys_for_engine and not read from ctx_->key, because the null
  // for an empty list is what that function hands out.
  EXPECT_EQ(keys_for_engine(ctx_), nullptr);
  EXPECT_EQ(ctx_->file->input_fs_codes, nullptr);
  EXPECT_EQ(ctx_->file->index_description, nullptr);
  EXPECT_EQ(ctx_->opt->summation, nullptr);
  EXPECT_EQ(ctx_->opt->selection, nullptr);
  EXPECT_EQ(ctx_->opt->reconstruction, nullptr);
  EXPECT_EQ(ctx_->opt->skip_list, nullptr);
  EXPECT_EQ(ctx_->file->output_name, nullptr);
  EXPECT_EQ(ctx_->file->message_file, nullptr);
}

// Each row carries "-o out" where it can, so that a missing output is not the fault being
// reported. Syntax errors and unknown options quote the whole word as typed, as in (-sz80) or
// (-jx); the other messages name the option letter alone.
TEST_F(ParseTest, BadWordsAndOperandsGiveOneMessageTheUsageTextAndExitCode1) {
  // Whether the message says value or option depends on where reading stops. "80x" is not a
  // number, so it is an invalid value, but in "80 x" the blank ends a good number and the leftover
  // text makes it an invalid option. -l, -k and -Q read one digit, so "3x" is likewise leftover
  // text. -y accepts 2147483647 and lowers it to the limit, but 2147483648 fails already as a
  // number. -Q and the two-letter -q codes refuse even a trailing blank.
  expect_refused({
      // Grammar of the words.
      {{"-sz80", "-o", "out"}, "Syntax error (-sz80).\r\n"},
      {{"-s!", "-o", "out"}, "Syntax error (-s!).\r\n"},
      {{"-sx4161", "-o", "out"}, "Syntax error (-sx4161).\r\n"},
      {{"-o"}, "Syntax error (-o).\r\n"},
      {{"-o", "out", "-z"}, "Syntax error (-z).\r\n"},
      {{"-o", "out", "-z  "}, "Syntax error (-z  ).\r\n"},
      {{"-o", "out", "-t"}, "Syntax error (-t).\r\n"},
      {{"-", "-o", "out"}, "Invalid option (-) is specified.\r\n"},
      {{"-j", "x", "-o", "out"}, "Invalid option (-j) is specified.\r\n"},
      {{"-jx", "-o", "out"}, "Invalid option (-jx) is specified.\r\n"},
      // Numbers.
      {{"-z", "80x", "-o", "out"}, "Invalid value (-z) is specified.\r\n"},
      {{"-z", "80 x", "-o", "out"}, "Invalid option (-z) is specified.\r\n"},
      {{"-z", "x80", "-o", "out"}, "Invalid value (-z) is specified.\r\n"},
      {{"-z", "", "-o", "out"}, "Invalid value (-z) is specified.\r\n"},
      {{"-z", "99999999999", "-o", "out"}, "Invalid value (-z) is specified.\r\n"},
      {{"-z", "2147483648", "-o", "out"}, "Invalid value (-z) is specified.\r\n"},
      {{"-z", "80", "-z", "80", "-o", "out"}, "Duplicate options (-z) are specified.\r\n"},
      {{"-y", "1", "-y", "2", "-o", "out"}, "Duplicate options (-y) are specified.\r\n"},
      {{"-y", "2147483648", "-o", "out"}, "Invalid value (-y) is specified.\r\n"},
      {{"-y", "99999999999", "-o", "out"}, "Invalid value (-y) is specified.\r\n"},
      {{"-y", "12k", "-o", "out"}, "Invalid value (-y) is specified.\r\n"},
      {{"-y", "1 2", "-o", "out"}, "Invalid option (-y) is specified.\r\n"},
      // Single-valued options.
      {{"-Z", "x", "-o", "out"}, "Invalid option (-Z) is specified.\r\n"},
      {{"-Z", "fv", "-o", "out"}, "Invalid option (-Z) is specified.\r\n"},
      {{"-Z", "f", "-Z", "f", "-o", "out"}, "Duplicate options (-Z) are specified.\r\n"},
      {{"-l", "6", "-o", "out"}, "Invalid value (-l) is specified.\r\n"},
      {{"-l", "3x", "-o", "out"}, "Invalid option (-l) is specified.\r\n"},
      {{"-k", "8", "-o", "out"}, "Invalid value (-k) is specified.\r\n"},
      {{"-k", "", "-o", "out"}, "Invalid value (-k) is specified.\r\n"},
      {{"-k", "1x", "-o", "out"}, "Invalid option (-k) is specified.\r\n"},
      {{"-G", "a", "-G", "b", "-o", "out"}, "Duplicate options (-G) are specified.\r\n"},
      {{"-D", "tt", "-o", "out"}, "Invalid value (-D) is specified.\r\n"},
      {{"-D", "T", "-o", "out"}, "Invalid value (-D) is specified.\r\n"},
      {{"-Q", "3", "-o", "out"}, "Invalid value (-Q) is specified.\r\n"},
      {{"-Q", "12", "-o", "out"}, "Invalid option (-Q) is specified.\r\n"},
      {{"-Q", "1 ", "-o", "out"}, "Invalid option (-Q) is specified.\r\n"},
      {{"-L", "xx", "-o", "out"}, "Invalid value (-L) is specified.\r\n"},
      {{"-L", "l", "-o", "out"}, "Invalid value (-L) is specified.\r\n"},
      {{"-q", "x", "-o", "out"}, "Invalid value (-q) is specified.\r\n"},
      {{"-q", "EB", "-o", "out"}, "Invalid value (-q) is specified.\r\n"},
      {{"-q", "u2x", "-o", "out"}, "Invalid option (-q) is specified.\r\n"},
      {{"-q", "eb ", "-o", "out"}, "Invalid option (-q) is specified.\r\n"},
      {{"-T", "fix,", "-o", "out"}, "Invalid value (-T) is specified.\r\n"},
      {{"-T", "fixed", "-o", "out"}, "Invalid value (-T) is specified.\r\n"},
      {{"-T", "fix\t,b", "-o", "out"}, "Invalid value (-T) is specified.\r\n"},
      {{"-T", "fix,b d", "-o", "out"}, "Invalid value (-T) is specified.\r\n"},
      {{"-T", "fix,b ", "-o", "out"}, "Invalid value (-T) is specified.\r\n"},
      {{"-T", "fix,x", "-o", "out"}, "Invalid value (-T) is specified.\r\n"},
      {{"-T", "FIX", "-o", "out"}, "Invalid value (-T) is specified.\r\n"},
  });
}

// The index in a key or summation message runs on across words: "-1.8asc" followed by "-2.3xyz"
// reports 1, not 0. Items of -X carry no index and are reported by the option letter.
TEST_F(ParseTest, BadItemsNameTheirIndexOrTheirOption) {
  // Which types are allowed depends on the list: col and vok are valid for keys but not for -g,
  // and ebc is valid for keys but not for -X. In a -g operand a comma or a space separates items
  // but a bare tab does not, so "1.5zdl\t2.3zdl" fails as item 0. For -I, d clashes with n and r,
  // even when spread over two -I. mfcidx and btrv are refused as the output code though accepted
  // for inputs, and a slash may follow btrv alone. A collating item is exactly four hex digits.
  expect_refused({
      // Key items: the index of the failing item, counted from 0.
      {{"-1.8xyz", "-o", "out"}, "The mistake is found in the key-field(0) specification.\r\n"},
      {{"-1.8asc", "-2.3xyz", "-o", "out"}, "The mistake is found in the key-field(1) specification.\r\n"},
      {{"-1.8asc,2.3ascq", "-o", "out"}, "The mistake is found in the key-field(1) specification.\r\n"},
      {{"-1.2UC2", "-o", "out"}, "The mistake is found in the key-field(0) specification.\r\n"},
      {{"-1.asc", "-o", "out"}, "The mistake is found in the key-field(0) specification.\r\n"},
      {{"-1,2asc", "-o", "out"}, "The mistake is found in the key-field(0) specification.\r\n"},
      {{"-1.2as", "-o", "out"}, "The mistake is found in the key-field(0) specification.\r\n"},
      {{"-99999999999.2asc", "-o", "out"}, "The mistake is found in the key-field(0) specification.\r\n"},
      // Summation fields: index counted from 0 over every -g.
      {{"-g", "1.5zdlbz", "-o", "out"}, "The mistake is found in the summation-field(0) specification.\r\n"},
      {{"-g", "1.5zdliu", "-o", "out"}, "The mistake is found in the summation-field(0) specification.\r\n"},
      {{"-g", "1.5zdl,2.3xyz", "-o", "out"}, "The mistake is found in the summation-field(1) specification.\r\n"},
      {{"-g", "1.5zdl", "-g", "1.2vok", "-o", "out"}, "The mistake is found in the summation-field(1) specification.\r\n"},
      {{"-g", "1.5zdl\t2.3zdl", "-o", "out"}, "The mistake is found in the summation-field(0) specification.\r\n"},
      {{"-g", "1.5col", "-o", "out"}, "The mistake is found in the summation-field(0) specification.\r\n"},
      {{"-g", ",1.5zdl", "-o", "out"}, "The mistake is found in the summation-field(0) specification.\r\n"},
      // Index items and flags.
      {{"-X", "1.2xyz", "-o", "out"}, "Invalid option (-X) is specified.\r\n"},
      {{"-X", "1.2ascq", "-o", "out"}, "Invalid option (-X) is specified.\r\n"},
      {{"-X", "1.2ebc", "-o", "out"}, "Invalid option (-X) is specified.\r\n"},
      {{"-X", "1.asc", "-o", "out"}, "Invalid option (-X) is specified.\r\n"},
      {{"-I", "dn", "-o", "out"}, "Invalid value (-I) is specified.\r\n"},
      {{"-I", "nd", "-o", "out"}, "Invalid value (-I) is specified.\r\n"},
      {{"-I", "d", "-I", "n", "-o", "out"}, "Invalid value (-I) is specified.\r\n"},
      {{"-I", "x", "-o", "out"}, "Invalid value (-I) is specified.\r\n"},
      {{"-I", "cdr", "-o", "out"}, "Invalid value (-I) is specified.\r\n"},
      {{"-I", "", "-o", "out"}, "Invalid value (-I) is specified.\r\n"},
      // File systems.
      {{"-F", "cobidx", "-F", "cobseq", "-o", "out"}, "Duplicate options (-F) are specified.\r\n"},
      {{"-F", "mfcidx", "-o", "out"}, "Invalid option (-F) is specified.\r\n"},
      {{"-F", "btrv", "-o", "out"}, "Invalid option (-F) is specified.\r\n"},
      {{"-F", "COBIDX", "-o", "out"}, "Invalid option (-F) is specified.\r\n"},
      {{"-F", "cobidx,xyz", "-o", "out"}, "Invalid option (-F) is specified.\r\n"},
      {{"-F", "cobidx,cobseqx", "-o", "out"}, "Invalid option (-F) is specified.\r\n"},
      {{"-F", "dos/x", "-o", "out"}, "Invalid option (-F) is specified.\r\n"},
      {{"-F", ",cobseq/x", "-o", "out"}, "Invalid option (-F) is specified.\r\n"},
      // Skip lists: one message however many elements are bad.
      {{"-R", "5x", "-o", "out"}, "Invalid value (-R) is specified.\r\n"},
      {{"-R", "5,x,y", "-o", "out"}, "Invalid value (-R) is specified.\r\n"},
      {{"-R", "1 2", "-o", "out"}, "Invalid value (-R) is specified.\r\n"},
      {{"-R", "4294967296", "-o", "out"}, "Invalid value (-R) is specified.\r\n"},
      {{"-R", "1", "-R", "2", "-o", "out"}, "Duplicate options (-R) are specified.\r\n"},
      // Collating items.
      {{"-x", "416", "-o", "out"}, "Invalid option (-x) is specified.\r\n"},
      {{"-x", "41611", "-o", "out"}, "Invalid option (-x) is specified.\r\n"},
      {{"-x", ",4161", "-o", "out"}, "Invalid option (-x) is specified.\r\n"},
      {{"-x", "41g1", "-o", "out"}, "Invalid option (-x) is specified.\r\n"},
      {{"-x", "", "-o", "out"}, "Invalid option (-x) is specified.\r\n"},
  });
}

// These lines are well formed word by word and fail on how the options fit together. An exclusive
// pair is named in a fixed order whatever was typed, so "-cs" reports (-s), (-c). When several
// pairs clash, one is reported: "-c -r -v" names -c with -r and says nothing of -c with -v.
TEST_F(ParseTest, ChecksAfterThePassInTheirOrder) {
  // A foreign code on any side calls for -Z, so ",dos,cobseq" fails for its second input alone. -Z
  // v is stricter and needs foreign codes on every side, which "cobseq,cobseq,dos" breaks. A col
  // key needs a table from -x, and its message gives the index of that key, here 1. -T refuses n
  // together with w, although a key item may carry both. A Btrieve input allows a single -o, since
  // the output name then moves to the one output_name field.
  expect_refused({
      {{"-s", "-m", "-o", "out", "in"}, "Exclusive options (-s), (-m) are specified.\r\n"},
      {{"-cs", "-o", "out", "in"}, "Exclusive options (-s), (-c) are specified.\r\n"},
      {{"-m", "-c", "-o", "out", "in"}, "Exclusive options (-m), (-c) are specified.\r\n"},
      {{"-f", "-g", "1.2zdl", "-o", "out", "in"}, "Exclusive options (-g), (-f) are specified.\r\n"},
      {{"-u", "-g", "1.2zdl", "-o", "out", "in"}, "Exclusive options (-g), (-u) are specified.\r\n"},
      {{"-c", "-u", "-f", "-o", "out", "in"}, "Exclusive options (-f), (-u) are specified.\r\n"},
      {{"-c", "-r", "-v", "-o", "out", "in"}, "Exclusive options (-c), (-r) are specified.\r\n"},
      {{"-c", "-v", "-o", "out", "in"}, "Exclusive options (-c), (-v) are specified.\r\n"},
      {{"-m", "-v", "-o", "out", "in"}, "Exclusive options (-m), (-v) are specified.\r\n"},
      {{"-s", "in"}, "Option (-o) is not specified.\r\n"},
      {{"-F", "cobidx,cobseq", "-o", "out", "in"}, "Option (-Z) is not specified.\r\n"},
      {{"-F", ",dos,cobseq", "-o", "out", "in"}, "Option (-Z) is not specified.\r\n"},
      {{"-1.2asc,3.4col", "-o", "out"}, "The mistake is found in the key-field(1) specification.\r\n"},
      {{"-T", "fix,nw", "-o", "out", "in"}, "Invalid option (-T) is specified.\r\n"},
      {{"-q", "eb", "-T", "flt", "-o", "out", "in"}, "Invalid option (-q) is specified.\r\n"},
      {{"-w", "-Z", "f", "-F", "cobseq", "in"}, "Invalid option (-F) is specified.\r\n"},
      {{"-m", "-o", "out"}, "Invalid option (-m) is specified.\r\n"},
      {{"-Z", "f", "-F", "cobseq,cobseq", "-o", "out"}, "Invalid option (-F) is specified.\r\n"},
      {{"-T", "fix", "-Z", "f", "-o", "out", "in"}, "Invalid option (-Z) is specified.\r\n"},
      {{"-Z", "v", "-o", "out", "in"}, "Invalid option (-Z) is specified.\r\n"},
      {{"-Z", "v", "-o", "out"}, "Invalid option (-Z) is specified.\r\n"},
      {{"-Z", "v", "-F", "cobseq,cobseq,dos", "-o", "out", "a"}, "Invalid option (-Z) is specified.\r\n"},
      {{"-Z", "f", "-F", "cobseq,btrv", "-o", "a", "-o", "b", "in"}, "Invalid option (-o) is specified.\r\n"},
  });
}

TEST_F(ParseTest, TheFirstOptionErrorEndsThePass) {
  // Three faulty words are given but just the first may be reported. The untouched recform and the
  // empty key list confirm that -Z and the key word were not processed after -z failed.
  EXPECT_EQ(prepare({"-z", "x", "-Z", "q", "-1.2xyz"}), 1);
  EXPECT_EQ(message(), "Invalid value (-z) is specified.\r\n");
  EXPECT_EQ(ctx_->prim->recform, 0);
  EXPECT_EQ(ctx_->key->count, 0u);

  // A failed -g still marks summation and stays uncounted.
  EXPECT_EQ(prepare({"-g", "1.2zdl,3.4xyz", "-o", "out", "in"}), 1);
  // -g marks summation before its items are read, so the mark stays although the second item is
  // bad. The count of 1 stands for 1.2zdl; 3.4xyz is not included.
  EXPECT_EQ(ctx_->prim->optionfunc, 0x84);
  EXPECT_EQ(ctx_->summation_given, 1);
  // The block in a list slot does not carry its own type, so the LIST_ index and the cast have to
  // agree.
  EXPECT_EQ(static_cast<SummationBlock*>(ctx_->lists[LIST_SUM_FIELDS].block)->count, 1u);
}

TEST_F(ParseTest, LaterChecksEachReportTheirOwnFault) {
  // The col key without -x, the chain of rules 11 to 14 and -T with -Z are
  // separate checks after the pass: all are reported, then the usage once.
  EXPECT_EQ(prepare({"-3.4col", "-T", "fix,nw", "-Z", "f", "-o", "out", "in"}), 1);
  EXPECT_EQ(message(),
            "The mistake is found in the key-field(0) specification.\r\n"
            "Invalid option (-T) is specified.\r\n"
            "Invalid option (-Z) is specified.\r\n");
}

TEST_F(ParseTest, LateOptionsTakeTheirOperandInThePass) {
  // -e, -p and -M are parsed after the pass (test_record_ops.cpp), but
  // their operand is taken in it like any other: "-e -s" does not set -s.
  EXPECT_EQ(prepare({"-e", "-s", "-m", "-o", "out", "in"}), 1);
  EXPECT_EQ(message(), "The mistake is found in the reconstruction-field(0) specification.\r\n");
  EXPECT_EQ(ctx_->sort_given, 0);
  EXPECT_EQ(ctx_->merge_given, 1);
}

TEST_F(ParseTest, HelpPrintsTheUsageTextAndExitsZero) {
  // errors_ is the full text written, so starting with "Usage: " means that nothing was printed
  // ahead of the usage text.
  EXPECT_EQ(prepare({"-h"}), 0);
  EXPECT_EQ(errors_.substr(0, 7), "Usage: ");  // no complaint that -o is missing

  // With anything else on the line the checks run, and still exit 0.
  EXPECT_EQ(prepare({"-h", "-s"}), 0);
  EXPECT_EQ(message(), "Option (-o) is not specified.\r\n");
  // One word that carries the h counts as -h alone.
  EXPECT_EQ(prepare({"-sh"}), 0);
  EXPECT_EQ(errors_.substr(0, 7), "Usage: ");
  EXPECT_EQ(prepare({"-h", "-z", "x"}), 0);
  EXPECT_EQ(message(), "Invalid value (-z) is specified.\r\n");
  // A complete and valid line is still not run once -h is on it: the result is 0, not kPrepareRun,
  // and the usage text is printed.
  EXPECT_EQ(prepare({"-h", "-o", "out", "in"}), 0);
  EXPECT_TRUE(usage_printed());
}

// The installed version has to match the expected text exactly. The values tried differ from it by
// one digit, by letter case, by a trailing blank, by being empty and by the entry being absent,
// and each must be refused.
TEST_F(ParseTest, StartUpRefusesAnotherInstalledVersion) {
  for (const char* store : {"Ver=sz:V05.0L11", "Ver=sz:v05.0l10", "Ver=sz:V05.0L10 ", "Ver=sz:",
                            "DLL_Name=sz:x"}) {
    // The trace names the stored value in a failure report, as the same three statements run for
    // every value.
    SCOPED_TRACE(store);
    // this-> is needed because the loop variable store hides the fixture's method of the same
    // name. The file has to be written before prepare, which reads it at start-up.
    testenv::write_file(this->store(), std::string("[SOFTWARE\\Talvera\\Dravomat]\n") + store + "\n");
    EXPECT_EQ(prepare({"-o", "out", "in"}), 1);
    // The whole of errors_ is compared, not just message(), so this also checks that a start-up
    // failure prints no usage text. The command line itself is a good one and cannot be the cause.
    EXPECT_EQ(errors_, "Error occurred during dvxsort.dll loading.\r\n");
  }
}

}  // namespace
}  // namespace test_option_parse
