// What the keyword values of dravoex put into the extended records, run
// in-process: file names, owner names, keys, kanji definitions, summation
// fields, index keys, reconstruction items with their literal bytes, the
// sizes and limits of outputs, and the -record and -option values; with a
// table of operands and the record fields (or the message) they give.
#include <gtest/gtest.h>

#include <functional>

#include "commands/dravoex/file_groups.h"
#include "commands/dravoex/operand_converters.h"
#include "ex_fixture.h"

namespace test_ex_operands {
namespace {

using dravoextest::ExTest;
using dravoextest::msg;
using dravoextest::RecordDump;
using dravoextest::words_of;

// One command line, a dump field and what it should hold; an expected
// text beginning with "!" is the whole standard error of a failing line.
struct OperandCase {
  std::string line;
  // Key of the value in the record dump. It stays empty for a line that must fail, because such a
  // line is never dumped.
  std::string field;
  // An empty text is a real expectation here: "-sort key=ALL" must leave "keys" empty. That is why
  // a failing line needs the "!" mark and cannot be shown by an empty text, as the rule table of
  // the consistency tests does it.
  std::string expected;
};

std::string m(const char* what, int index) {
  return msg(std::string("The mistake is found in the ") + what + "(" + std::to_string(index) + ") specification.");
}

// The fixture's prepare and dump come in as callables, so this free function needs no access to
// the members of the fixture itself.
void run_cases(ExTest* t, std::function<dravoextest::Outcome(const std::vector<std::string>&)> prepare,
               std::function<RecordDump()> dump, const std::vector<OperandCase>& cases) {
  (void)t;
  for (const OperandCase& c : cases) {
    SCOPED_TRACE(c.line);
    dravoextest::Outcome o = prepare(words_of(c.line));
    if (!c.expected.empty() && c.expected[0] == '!') {
      EXPECT_EQ(o.result, 1);
      // substr(1) drops the "!". The rest is compared with everything printed, so a second message
      // behind the right one fails the case as well.
      EXPECT_EQ(o.errors, c.expected.substr(1));
      continue;
    }
    // The dump below needs the records of a line that passed. A failed ASSERT returns from
    // run_cases, so the remaining cases of this table are not run, while the test that called
    // check() goes on behind it.
    ASSERT_EQ(o.result, kExPrepareRun) << o.errors;
    EXPECT_EQ(dump()[c.field], c.expected);
  }
}

class ExOperands : public ExTest {
 protected:
  void check(const std::vector<OperandCase>& cases) {
    // Both lambdas hold only the fixture pointer and are used up within this call, so they do not
    // outlive the fixture.
    run_cases(this, [this](const std::vector<std::string>& w) { return prepare(w); }, [this] { return dump(); },
              cases);
  }
};

// The leading blank lets this be appended straight to the last word of another group; without it
// "-input" would become part of that word's value. reclen= is there because every input group must
// have it.
constexpr char kIn[] = " -input reclen=80 file=a";

// Repeated file= operands of one group add up, while a tmpdir= in a later -option group replaces
// the earlier list. Owner names are fitted to the number of files whichever operand comes first:
// u1,u2 for three files leaves the third owner empty, and u1,u2,u3 for two files loses u3. An
// empty name between two commas keeps its place.
TEST_F(ExOperands, FileAndOwnerNames) {
  check({
      {"-input reclen=8 file=a,'b,c',d''", "in0.names", "[a|b,c|d']"},
      {"-input reclen=8 file=a file=b,c", "in0.names", "[a|b|c]"},
      {"-input reclen=8 file=a file=b,c", "input_string", "0"},   // a sort keeps no input count
      {"-merge -input reclen=8 file=a file=b,c", "input_string", "3"},
      {"-input reclen=8 file=a,,b", "in0.names", "[a||b]"},
      {"-input reclen=8 file='it''s'", "in0.names", "[it's]"},
      {"-input reclen=8", "in0.names", "null"},
      {"-input reclen=8", "in0.owners", "null"},
      {"-record recform=fix -input reclen=8 file=a,b,c filesys=btrv/u1,u2", "in0.owners", "[u1|u2|]"},
      {"-record recform=fix -input reclen=8 filesys=btrv/u1,u2,u3 file=a,b", "in0.owners", "[u1|u2]"},
      {"-record recform=fix -input reclen=8 file=a,b filesys=btrv/u1,u2", "in0.fs", "20"},
      {"-record recform=fix -input reclen=8 file=a filesys=btrv", "in0.owners", "[null]"},
      {"-record recform=fix -input reclen=8 file=a filesys=mfcidx", "in0.fs", "22"},
      {"-output file=p1,p2 file=p3" + std::string(kIn), "out0.names", "[p1|p2|p3]"},
      {"-option tmpdir=t1,'t 2' -option tmpdir=t3" + std::string(kIn), "tmpdirs", "[t3]"},
      {"-option tmpdir=t1,t2" + std::string(kIn), "tmpdirs", "[t1|t2]"},
  });
}

TEST_F(ExOperands, FileSystemNames) {
  // Entry i of names belongs to entry i of codes. A new file system needs an entry at the same
  // index in both arrays, and the loop bound of 11 raised with them.
  const char* names[] = {"dos", "cobseq", "cobrel", "cobidx", "mfcseq", "mfcrel", "vql", "cobs64", "zpfseq", "zpfrel", "zpfidx"};
  const char* codes[] = {"16", "25", "19", "18", "21", "23", "5", "32", "35", "36", "37"};
  for (size_t i = 0; i < 11; ++i) {
    SCOPED_TRACE(names[i]);
    // recform=fix is given because file systems other than the native one are refused without a
    // record form.
    RecordDump d = passing(words_of(std::string("-record recform=fix -input reclen=8 file=a filesys=") + names[i] +
                                    " -output file=o filesys=" + names[i]));
    // An empty dump has no code to compare, so the loop goes on to the next name and one bad name
    // does not hide the others.
    if (d.empty()) continue;
    EXPECT_EQ(d["out0.fs"], codes[i]);
  }
}

// A key is shown as position, length, type, direction (0x10, or 0x20 with r) and two option bytes.
// The option letters are OR-ed together: b gives 0x01, d, i and j together 0x0e, n 0x10, m 0x20
// and N 0x80, so bdijn is 0x1f and ALLdijN is 0x8e. The letter w goes into the second byte as
// 0x02. A leading comma is skipped, but a trailing one opens a further item that is then missing,
// hence key-field(1) for "1.4zdl,".
TEST_F(ExOperands, KeysAndKanjiDefinitions) {
  // A std::string copy is needed because two character arrays cannot be joined with +; the cases
  // below append it to literals.
  const std::string in = kIn;
  check({
      {"-sort key=1.4zdl,5.2ascr" + in, "keys", "1.4.162.0x10.0x00.0x00,5.2.161.0x20.0x00.0x00"},
      {"-sort key=1.4asc3.2zdl" + in, "keys", "1.4.161.0x10.0x00.0x00,3.2.162.0x10.0x00.0x00"},
      {"-sort key=0.4ascbdijn key=8.2ascNa" + in, "keys", "0.4.161.0x10.0x1f.0x00,8.2.161.0x10.0x80.0x00"},
      {"-sort key=1.4ascw" + in, "keys", "1.4.161.0x10.0x00.0x02"},
      {"-sort key=1.4asc" + in, "keys", "1.4.161.0x10.0x00.0x00"},
      {"-sort key=,1.4asc" + in, "keys", "1.4.161.0x10.0x00.0x00"},
      {"-sort key=1.4zdlar" + in, "", "!" + m("key-field", 0)},
      {"-sort key=1.4ascwn" + in, "", "!" + m("key-field", 0)},
      {"-sort key=1.4ascwN" + in, "", "!" + m("key-field", 0)},
      {"-sort key=1.4zdl," + in, "", "!" + m("key-field", 1)},
      {"-sort key=1.4xyz" + in, "", "!" + m("key-field", 0)},
      {"-sort key=1.4UC2" + in, "", "!" + m("key-field", 0)},
      {"-sort key=1.4ascq" + in, "", "!" + m("key-field", 0)},
      {"-sort key=1.4asc key=2147483648.1asc" + in, "", "!" + m("key-field", 1)},
      {"-sort key=ALLrb" + in, "keyoption", "0x01"},
      {"-sort key=ALLrb" + in, "optionfunc", "0xc0"},
      {"-sort key=ALLdijN" + in, "keyoption", "0x8e"},
      {"-sort key=ALLw" + in, "keyoption2", "0x02"},
      {"-sort key=ALL" + in, "keys", ""},
      // Kanji keys take the vok= definitions in order; the last serves the rest.
      {"-sort key=1.2ascm,3.2ascm,5.2ascm vok=stdBS,dicK7.4euc" + in, "keys",
       "1.2.161.0x10.0x20.0x00+vok(1:01020000:0:0.0),3.2.161.0x10.0x20.0x00+vok(2:08000000:203:7.4),"
       "5.2.161.0x10.0x20.0x00+vok(2:08000000:203:7.4)"},
      {"-sort key=1.2ascm vok=telBSOK9.2sji" + in, "keys", "1.2.161.0x10.0x20.0x00+vok(4:01020408:179:9.2)"},
      {"-sort key=1.2ascm vok=tel" + in, "keys", "1.2.161.0x10.0x20.0x00+vok(4:00000000:0:0.0)"},
      {"-sort key=1.2ascm vok=std" + in, "", "!" + m("vok-field", 0)},
      {"-sort key=1.2ascm vok=dicB" + in, "", "!" + m("vok-field", 0)},
      {"-sort key=1.2ascm vok=stdB1.2asc" + in, "", "!" + m("vok-field", 0)},
      {"-sort key=1.2ascm vok=dicBSOKC1.2asc" + in, "", "!" + m("vok-field", 0)},
      {"-sort key=1.2ascm vok=stdB,xyz" + in, "", "!" + m("vok-field", 1)},
      {"-sort key=1.2ascm vok=dicB1.2zdl" + in, "", "!" + m("vok-field", 0)},
  });
}

// With big-endian UCS-2 a uc2 field is stored as type 214 in keys and summation fields, but an
// index item written the same way stays 213. Code that compares types across these tables must
// allow for that difference.
TEST_F(ExOperands, Ucs2ByteOrderGivesBigEndianTypesButIndexItemsKeep213) {
  set_env("DRAVO_UCS2TYPE", "BIG_ENDIAN");
  RecordDump d = passing(words_of("-option icode=u2 -sort key=0.2uc2 -summary field=4.2uc2"
                                  " -input reclen=8 file=a -output file=o idxkey=0.2uc2"));
  EXPECT_EQ(d["cdmode"], "242");
  EXPECT_EQ(d["keys"], "0.2.214.0x10.0x00.0x00");
  EXPECT_EQ(d["summation"], "4.2.214.0.0");
  EXPECT_EQ(d["out0.index"], "0x00:0.2.213.0x10.0x10.0x00");
  // The first variable is cleared so that the second half runs under DVDBG_UCS2TYPE alone. Its
  // little-endian setting gives 240 and 213, and 240 is also what icode=u2 gives with neither
  // variable set.
  set_env("DRAVO_UCS2TYPE", nullptr);
  set_env("DVDBG_UCS2TYPE", "LITTLE_ENDIAN");
  d = passing(words_of("-option icode=u2 -sort key=0.2uc2 -input reclen=8 file=a"));
  EXPECT_EQ(d["cdmode"], "240");
  EXPECT_EQ(d["keys"], "0.2.213.0x10.0x00.0x00");
}

// The letters behind the type fill two separate slots: i (161) and u (162) go into the first, z
// (177) and d (179) into the second. So "iz" gives 161.177, while "iu" is refused because both
// letters want the first slot. Repeating a letter, as in "zz", is accepted. The fields of several
// -summary groups are collected in one table.
TEST_F(ExOperands, SummationFields) {
  const std::string in = kIn;
  check({
      {"-summary field=10.5zdliz" + in, "summation", "10.5.162.161.177"},
      {"-summary field=10.5zdlzz,1.2pdl" + in, "summation", "10.5.162.0.177,1.2.197.0.0"},
      {"-summary field=1.2zdlu -summary field=3.4zdld last" + in, "summation", "1.2.162.162.0,3.4.162.0.179"},
      {"-summary field=1.2zdl first -summary last" + in, "outrecpos", "0xa2"},
      {"-summary suppress" + in, "optfunc", "0xb2"},
      {"-summary field=10.5zdlbz" + in, "", "!" + m("summation-field", 0)},
      {"-summary field=10.5zdliu" + in, "", "!" + m("summation-field", 0)},
      {"-summary field=1.2zdl,10.5zdlx" + in, "", "!" + m("summation-field", 1)},
  });
}

// In the second byte 0x10 marks a part of the main key and 0x20 a part behind it; e adds 0x40 and
// closes the main key. "1.4asce,5.2asc" therefore gives 0x50 and 0x20, whereas
// "1.4ascrtl,5.2ut8as", without an e, gives 0x10 for both. A ut8 item is stored with type 161, the
// same as asc. idxflag= without any idxkey= builds no index table.
TEST_F(ExOperands, IndexKeysAndFlags) {
  const std::string in = kIn;
  check({
      {"-output file=o idxkey=1.4asce,5.2asc" + in, "out0.index", "0x00:1.4.161.0x10.0x50.0x00,5.2.161.0x10.0x20.0x00"},
      {"-output file=o idxkey=1.4ascde" + in, "out0.index", "0x00:1.4.161.0x10.0x52.0x00"},
      {"-output file=o idxkey=1.4ascrtl,5.2ut8as" + in, "out0.index", "0x00:1.4.161.0x20.0x10.0x06,5.2.161.0x10.0x10.0x01"},
      // The main key is counted across idxkey= operands.
      {"-output file=o idxkey=1.4asce idxkey=5.2asc6.2ascd" + in, "out0.index",
       "0x00:1.4.161.0x10.0x50.0x00,5.2.161.0x10.0x20.0x00,6.2.161.0x10.0x22.0x00"},
      {"-output file=o idxflag=cr idxkey=1.4asc" + in, "out0.index", "0x09:1.4.161.0x10.0x10.0x00"},
      {"-output file=o idxflag=cr" + in, "out0.index", "null"},
      {"-output file=o idxkey=1.4ascdn" + in, "", "!" + m("index-field", 0)},
      {"-output file=o idxkey=1.4ascns" + in, "", "!" + m("index-field", 0)},
      {"-output file=o idxkey=1.4ascaa" + in, "", "!" + m("index-field", 0)},
      {"-output file=o idxkey=1.4ascen" + in, "", "!" + m("index-field", 0)},
      {"-output file=o idxkey=1.0asc" + in, "", "!" + m("index-field", 0)},
      {"-output file=o idxkey=1.4zdl" + in, "", "!" + m("index-field", 0)},
      {"-output file=o idxkey=1.4asc,2.3" + in, "", "!" + m("index-field", 1)},
  });
}

// The sizes are multiplied out in 64 bits and must not wrap. 17179869183G is (2^34 - 1) * 2^30 =
// 2^64 - 2^30 and still fits; one more would be exactly 2^64, so 17179869184G is refused as an
// invalid operand. The line end is a pair of bits: lf is 1, cr is 2 and crlf is both, 3.
TEST_F(ExOperands, OutputLimitsAndLineEnds) {
  const std::string in = kIn;
  check({
      {"-output file=o maxfilesize=2K" + in, "out0.maxsize", "2048"},
      {"-output file=o maxfilesize=3G" + in, "out0.maxsize", "3221225472"},
      {"-output file=o maxfilesize=5M" + in, "out0.maxsize", "5242880"},
      {"-output file=o maxfilesize=18446744073709551615" + in, "out0.maxsize", "18446744073709551615"},
      {"-output file=o maxfilesize=18014398509481983K" + in, "out0.maxsize", "18446744073709550592"},
      {"-output file=o maxfilesize=17179869183G" + in, "out0.maxsize", "18446744072635809792"},
      {"-output file=o maxrecnum=18446744073709551615" + in, "out0.maxrec", "18446744073709551615"},
      {"-output file=o maxrecnum=1" + in, "out0.maxrec", "1"},
      {"-output file=o linedlmt=lf" + in, "out0.linedlmt", "1"},
      {"-output file=o linedlmt=crlf" + in, "out0.linedlmt", "3"},
      {"-output file=o linedlmt=cr" + in, "out0.linedlmt", "2"},
      {"-output file=o removeeof" + in, "out0.oprat", "0x04"},
      {"-output file=o filesys=cobseq -record recform=fix" + in, "out0.fs", "25"},
      {"-output file=o case=other" + in, "out0.select", "null"},
      {"-output file=o maxfilesize=17179869184G" + in, "", "!" + msg("Invalid operand (maxfilesize=17179869184G) is specified.")},
  });
}

// The record length takes the full 32-bit range. overwrite and eof= share one flag byte, so
// overwrite with eof=effect gives 0x09 and eof=ignore alone gives 0x10.
TEST_F(ExOperands, InputAttributes) {
  check({
      {"-input reclen=4294967295 file=a", "in0.reclen", "4294967295"},
      {"-input reclen=8 file=a overwrite eof=effect", "in0.oprat", "0x09"},
      {"-input reclen=8 file=a eof=ignore", "in0.oprat", "0x10"},
  });
}

// The number behind a literal is its length in bytes. Character and hexadecimal literals are
// padded on the right with the blank of their type: 20 for asc, 40 for ebc, 2000 for uc2, so
// 'AB'.8uc2 gets two blanks. Numbers are filled on the left, and zdl puts the sign into the last
// digit: d-5.3zdl is 30 30 55 and d+5.3zdl is 30 30 45. A value that does not fit is refused,
// never cut: 128 fits one byte of ufl (80) but not of fbl.
TEST_F(ExOperands, ReconstructionItemsAndLiterals) {
  const std::string in = kIn;
  // The lambda reads kIn, a namespace constant, and so needs no capture.
  auto recon = [](const std::string& value) { return "-output file=o reconst=" + value + std::string(kIn); };
  check({
      {recon("1.10"), "out0.reconst", "1.10"},
      {recon("5"), "out0.reconst", "5.END"},
      {recon("5.END"), "out0.reconst", "5.END"},
      {recon("0.2,'AB'.4asc,5"), "out0.reconst", "0.2,lit:161:41422020,5.END"},
      {recon("'It''s'.4asc"), "out0.reconst", "lit:161:49742773"},
      {recon("x4142.3asc"), "out0.reconst", "lit:161:414220"},
      {recon("x41.2ebc"), "out0.reconst", "lit:177:4140"},
      {recon("d-5.3zdl"), "out0.reconst", "lit:162:303055"},
      {recon("d+5.3zdl"), "out0.reconst", "lit:162:303045"},
      {recon("d-1.2fbl"), "out0.reconst", "lit:199:ffff"},
      {recon("d128.1ufl"), "out0.reconst", "lit:173:80"},
      {recon("d-2.4fbi"), "out0.reconst", "lit:194:fffffffe"},
      {recon("d-123.2pdl"), "out0.reconst", "lit:197:123d"},
      {recon("d123.2pdu"), "out0.reconst", "lit:175:0123"},
      {recon("d12.3als"), "out0.reconst", "lit:163:2b3132"},
      {recon("d-12.4ats"), "out0.reconst", "lit:164:3031322d"},
      {recon("'AB'.8uc2"), "out0.reconst", "lit:213:4100420020002000"},
      {recon("'AB'.3ut8"), "out0.reconst", "lit:215:414220"},
      // The item runs on behind a blank marker or a comma only.
      {"-output file=o -input reclen=80 file=a reconst=1.2,'A B'.3asc", "in0.reconst", "1.2,lit:161:412042"},
      {recon("'ABC'.2asc"), "", "!" + m("reconstruction-field", 0)},
      {recon("d128.1fbl"), "", "!" + m("reconstruction-field", 0)},
      {recon("1.0"), "", "!" + m("reconstruction-field", 0)},
      {recon("1.2x"), "", "!" + m("reconstruction-field", 0)},
      {recon("1.2,?"), "", "!" + m("reconstruction-field", 1)},
      {recon("1.2,"), "", "!" + m("reconstruction-field", 1)},
      {recon("'A'.2ebc"), "", "!" + m("reconstruction-field", 0)},   // ebc only with code set 236
      {recon("x414.2asc"), "", "!" + m("reconstruction-field", 0)},
      {recon("d-5.3zdu"), "", "!" + m("reconstruction-field", 0)},
      {recon("'A'.257asc"), "", "!" + m("reconstruction-field", 0)},
  });
}

TEST_F(ExOperands, ReconstructionLiteralsFollowTheCodeSetOfEveryOptionGroup) {
  // -option stands last on the command line but is analysed first.
  RecordDump d = passing(words_of("-output file=o reconst='AB'.3ebc,d-12.3zdl -input reclen=8 file=a -option icode=eb"));
  // In EBCDIC the padding blank is 40, and the minus sign turns the last digit of f0 f1 f2 into
  // d2.
  EXPECT_EQ(d["out0.reconst"], "lit:177:c1c240,lit:162:f0f1d2");
  set_env("DRAVO_UCS2TYPE", "BIG_ENDIAN");
  d = passing(words_of("-input reclen=8 file=a reconst='A'.4uc2 -option icode=u2"));
  // The byte order shows in the bytes only: 'A' and its padding blank become 0041 0020, but the
  // literal keeps type 213, where a condition on a uc2 field would carry 214.
  EXPECT_EQ(d["in0.reconst"], "lit:213:00410020");
  // Text records refuse a character literal that does not match the code set.
  dravoextest::Outcome o = prepare(words_of("-record recform=txtfix -option icode=u8 -input reclen=8 file=a reconst='A'.1asc"));
  EXPECT_EQ(o.errors, m("reconstruction-field", 0));
}

// The words are passed as a list because the two blanks must stay inside one operand.
TEST_F(ExOperands, ReconstructionTableHoldsOnlyItsItems) {
  // A run of separators counts room for more items than there are; the
  // engine gets the items only.
  RecordDump d = passing({"-input", "reclen=8", "file=a", "reconst=0.2,,  4.2", "-output", "file=o"});
  EXPECT_EQ(d["in0.reconst"], "0.2,4.2");
}

// A separator is stored in the code set of the run: a comma is 2c, 2c00 with icode=u2 and 002c
// when UCS-2 is big-endian. The -option group counts even when it stands behind -record. fldsepx=
// takes hexadecimal digits in either case.
TEST_F(ExOperands, RecordGroupValues) {
  const std::string in = kIn;
  check({
      {"-record recform=fix" + in, "recform", "f"},
      {"-record recform=var -output file=o filesys=cobseq -input reclen=8 file=a filesys=cobseq", "recform", "v"},
      {"-record recform=txtfix" + in, "fieldmode", "244"},
      {"-record recform=txtflt" + in, "fieldmode", "243"},
      {"-record recform=txtflt" + in, "recform", "f"},
      {"-record fldsep=;:" + in, "fldsep", "3b3a"},
      {"-record fldsepx=2c09" + in, "fldsep", "2c09"},
      {"-record fldsepx=2C0A" + in, "fldsep", "2c0a"},
      {"-record fldsep=, -option icode=u2" + in, "fldsep", "2c00"},
      {"-record fldsep=, -option icode=u8" + in, "fldsep", "2c"},
  });
  // A blank as the separator has to be handed over as part of its own word, so this line is given
  // as a list.
  RecordDump d = passing({"-record", "fldsep= ", "-input", "reclen=8", "file=a"});
  EXPECT_EQ(d["fldsep"], "20");
  // One UTF-8 character of two bytes counts as one separator and is kept whole.
  d = passing({"-record", "fldsep=\xc3\xa9", "-option", "icode=u8", "-input", "reclen=8", "file=a"});
  EXPECT_EQ(d["fldsep"], "c3a9");
  set_env("DRAVO_UCS2TYPE", "BIG_ENDIAN");
  d = passing(words_of("-record fldsep=, -option icode=u2 -input reclen=8 file=a"));
  EXPECT_EQ(d["cdmode"], "242");
  EXPECT_EQ(d["fldsep"], "002c");
}

// memsize= is given in units of 1024 bytes and held at 2097151 * 1024 = 2147482624, the largest
// such product below 2^31; 2097152 would give 2^31 itself and is lowered to the limit without a
// message. msglevel and chklevel are stored one higher than typed. When iconv= is given twice, the
// later value holds.
TEST_F(ExOperands, OptionGroupValues) {
  const std::string in = kIn;
  check({
      {"-option fifo" + in, "optfunc", "0xb1"},
      {"-option icode=au" + in, "cdmode", "237"},
      {"-option icode=eb" + in, "cdmode", "236"},
      {"-option icode=ac" + in, "cdmode", "238"},
      {"-option icode=ar" + in, "cdmode", "239"},
      {"-option icode=af" + in, "cdmode", "239"},
      {"-option icode=u2" + in, "cdmode", "240"},
      {"-option icode=u8" + in, "cdmode", "241"},
      {"-option iconv=2" + in, "altmode", "2"},
      {"-option iconv=0 -option iconv=1" + in, "altmode", "1"},
      {"-option msglevel=5" + in, "msglevel", "6"},
      {"-option chklevel=7" + in, "chklevel", "8"},
      {"-option memsize=1" + in, "memsize", "1024"},
      {"-option memsize=4096" + in, "memsize", "4194304"},
      {"-option memsize=2097151" + in, "memsize", "2147482624"},
      {"-option memsize=2097152" + in, "memsize", "2147482624"},
      {"-option memsize=2147483647" + in, "memsize", "2147482624"},
      {"-option memsize=" + in, "memsize", "0"},
      {"-option msgfile=m.log supfile=s.ini" + in, "msgfile", "m.log"},
      {"-option msgfile=m.log supfile=s.ini" + in, "supfile", "s.ini"},
      {"-debug tmpkeep" + in, "debuginfo", "1"},
      {"-debug" + in, "debuginfo", "0"},
      {"-summary" + in, "optfunc", "0x00"},
  });
  RecordDump d = passing({"-option", "msgfile=my log", "-input", "reclen=8", "file=a"});
  EXPECT_EQ(d["msgfile"], "my log");
}

TEST_F(ExOperands, CollatingTableGoesToColKeys) {
  // Each group of four digits maps one byte to another, so 4142 turns 41 into 42. Unlike tmpdir=,
  // a later colseq= adds to the same table: 61>62 appears beside the first two pairs. The asc key
  // gets no table.
  RecordDump d = passing(words_of("-option colseq=4142,4241 -option colseq=6162 -sort key=0.2asc,2.2col -input reclen=8 file=a"));
  EXPECT_EQ(d["keys"], "0.2.161.0x10.0x00.0x00,2.2.202.0x10.0x00.0x00+col(41>42 42>41 61>62)");
  // The blank before the comma is accepted as part of the separation. Both pairs map a byte to
  // itself, and the col key still gets a table, one that changes nothing.
  d = passing({"-option", "colseq=4141 ,4343", "-sort", "key=0.2col", "-input", "reclen=8", "file=a"});
  EXPECT_EQ(d["keys"], "0.2.202.0x10.0x00.0x00+col(identity)");
}

TEST_F(ExOperands, ConvertersReportATableTooSmallAsALogicError) {
  // The group analysers size every table from their count of the operand;
  // a converter that finds no room says so instead of writing past it.
  start_only();
  // The converters are called here without prepare(), so the test puts this record into the
  // context itself.
  ctx_->prim = static_cast<DRVOPRIM_EX*>(new_block(ctx_, sizeof(DRVOPRIM_EX)));
  // The function name and a number complete the message: -162 in the four cases where the table
  // has no room left, -166 where the closing quote is missing.
  const std::string logic = "Logical error occurred at Dravonix.(";
  struct Case {
    const char* what;
    std::function<int()> convert;
    std::string expected;
  };
  NameList* one_name = new_name_list(ctx_, 1);
  NameList* full = new_name_list(ctx_, 1);
  // A slot counts as empty while its pointer is null, so any text makes this list full.
  full->names[0] = "taken";
  ExReconstructionBlock* recon = new_reconstruction_table(ctx_, 1);
  auto* index = static_cast<DVFILE_IDX*>(new_block(ctx_, sizeof(DVFILE_IDX) + sizeof(DVFILE_IDX_KEY)));
  // count states the room behind the header and must match the one key allocated above.
  index->count = 1;
  // The lambdas capture by reference and run only in the loop below, in this order, which matters
  // for one_name because two cases share it.
  const Case cases[] = {
      {"a name beyond the last slot", [&] { return kzr8exoprfile(one_name, "a,b", ctx_); },
       msg(logic + "kzr8exoprfile-162)")},
      {"no empty slot", [&] { return kzr8exoprfile(full, "a", ctx_); }, msg(logic + "kzr8exoprfile-162)")},
      {"a quoted name running to the end", [&] {
         // The first case left "a" in the only slot. It is emptied so that the missing quote, and
         // not a full list, is what stops the converter.
         one_name->names[0] = nullptr;
         return kzr8exoprfile(one_name, "'abc", ctx_);
       }, msg(logic + "kzr8exoprfile-166)")},
      {"a second reconstruction item", [&] { return kzr8exoprrcon(recon, "1.2,3.4", 237, 0, ctx_); },
       msg(logic + "kzr8exoprrcon-162)")},
      {"a second index key", [&] { return kzr8exoprindex(index, "1.2asc,3.4asc", ctx_); },
       msg(logic + "kzr8exoprindex-162)")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A capture keeps collecting until it ends, so each case opens its own and compares just its
    // own message.
    testenv::CaptureFd capture(2);
    EXPECT_EQ(c.convert(), EX_FAILED);
    EXPECT_EQ(capture.text(), c.expected);
  }
  // A logic error is also recorded in the context: its result code stands at 250 after these
  // calls, apart from the EX_FAILED each converter returns.
  EXPECT_EQ(ctx_->header.result_code, 250);
}

}  // namespace
}  // namespace test_ex_operands
