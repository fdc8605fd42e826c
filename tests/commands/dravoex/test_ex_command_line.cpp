// dravoex from its words to the keyword groups and their analysis, run
// in-process: argument files, blank markers, grouping and ordering,
// -define, the help request, and a table of command lines that must fail
// with exactly one message (or two, where the command line holds two
// faults that are reported at different stages).
#include <gtest/gtest.h>

#include "commands/dravoex/define_substitution.h"
#include "commands/dravoex/group_list.h"
#include "commands/shared/usage_text.h"
#include "ex_fixture.h"

namespace test_ex_command_line {
namespace {

using dravoextest::ExTest;
using dravoextest::msg;
using dravoextest::words_of;

constexpr char kInput[] = " -input reclen=80 file=a";

struct FailingLine {
  std::string line;       // words separated by single blanks
  std::string expected;   // the whole standard error
};

std::string m3(const std::string& name) { return msg("Duplicate options (" + name + ") are specified."); }
std::string m4(const std::string& name) { return msg("Invalid option (" + name + ") is specified."); }
std::string m156(const std::string& item) { return msg("Invalid operand (" + item + ") is specified."); }

TEST_F(ExTest, CommandLinesThatFailName_TheirFault) {
  const std::string in = kInput;
  const FailingLine cases[] = {
      // Groups and their counts.
      {"-input reclen=80 file=a -input reclen=80", m3("-input")},
      {"-sort -merge" + in, msg("Exclusive options, -sort, -merge or -copy are specified.")},
      {"-copy -copy" + in, m3("-copy")},
      {"-reconst field=1.2" + in, m4("-reconst")},
      {"-reconst 1.2" + in, m4("-reconst")},
      {"-foo x" + in, m4("-foo")},
      {"-sort" , msg("Option (-input) is not specified.")},
      // -input items.
      {"-input reclen=0", m156("reclen=0")},
      {"-input reclen=12a", m156("reclen=12a")},
      {"-input reclen=4294967296", m156("reclen=4294967296")},
      {"-input reclen=", m156("reclen=")},
      {"-input reclen=80 bogus=1", m156("bogus=1")},
      {"-input reclen=80 overwritten", m156("overwritten")},
      {"-input reclen=80 file=", m156("file=")},
      {"-input reclen=80 file='a", m156("file='a")},
      {"-input reclen=80 eof=maybe", m156("eof=maybe")},
      {"-input reclen=80 filesys=foo", m156("filesys=foo")},
      {"-input reclen=80 filesys=btrv/u1", m156("filesys=btrv/u1")},
      {"-input reclen=80 reconst=", m156("reconst=")},
      {"-input reclen=80 include=", m156("include=")},
      {"-input reclen=80 include=x omit=y", m3("include,omit,(-input)")},
      {"-input reclen=80 reclen=90", m3("reclen(-input)")},
      {"-input reclen=80 overwrite overwrite", m3("overwrite(-input)")},
      {"-input reclen=80 filesys=dos filesys=dos", m3("filesys(-input)")},
      {"-input reclen=80 eof=effect eof=ignore", m3("eof(-input)")},
      // -output items.
      {"-output maxfilesize=0K" + in, m156("maxfilesize=0K")},
      {"-output maxfilesize=2KB" + in, m156("maxfilesize=2KB")},
      {"-output maxfilesize=16777216T" + in, m156("maxfilesize=16777216T")},
      {"-output maxfilesize=18014398509481984K" + in, m156("maxfilesize=18014398509481984K")},
      {"-output maxfilesize=18446744073709551616" + in, m156("maxfilesize=18446744073709551616")},
      {"-output maxrecnum=0" + in, m156("maxrecnum=0")},
      {"-output maxrecnum=18446744073709551616" + in, m156("maxrecnum=18446744073709551616")},
      {"-output idxkey=1.a" + in, m156("idxkey=1.a")},
      {"-output idxkey=14asc" + in, m156("idxkey=14asc")},
      {"-output idxflag=dn" + in, m156("idxflag=dn")},
      {"-output idxflag=cx" + in, m156("idxflag=cx")},
      {"-output linedlmt=crl" + in, m156("linedlmt=crl")},
      {"-output filesys=mfcidx" + in, m156("filesys=mfcidx")},
      {"-output filesys=btrv" + in, m156("filesys=btrv")},
      {"-output include=x case=other" + in, m3("include,omit,case(-output)")},
      {"-output case=x omit=y" + in, m3("include,omit,case(-output)")},
      {"-output idxflag=c idxflag=r" + in, m3("idxflag(-output)")},
      {"-output filesys=dos filesys=dos" + in, m3("filesys(-output)")},
      {"-output linedlmt=lf linedlmt=cr" + in, m3("linedlmt(-output)")},
      {"-output removeeof removeeof" + in, m3("removeeof(-output)")},
      {"-output maxrecnum=1 maxrecnum=2" + in, m3("maxrecnum(-output)")},
      {"-output maxfilesize=1 maxfilesize=2" + in, m3("maxfilesize(-output)")},
      // -summary.
      {"-summary first last" + in, m3("first,last(-summary)")},
      {"-summary last last" + in, m3("first,last(-summary)")},
      {"-summary suppress suppress" + in, m3("suppress(-summary)")},
      {"-summary fields=1.2zdl" + in, m156("fields=1.2zdl")},
      {"-summary field=" + in, m156("field=")},
      // -sort, -merge, -copy.
      {"-sort key=ALL key=1.2asc" + in, m3("key,vok,ALL")},
      {"-sort key=ALL vok=stdB" + in, m3("key,vok,ALL")},
      {"-sort key=ALLar" + in, m3("ascnd,reverse")},
      {"-sort key=ALLx" + in, m156("key=ALLx")},
      {"-sort key=" + in, m156("key=")},
      {"-merge keys=1.2asc" + in, m156("keys=1.2asc")},
      // -record.
      {"-record recform=txtfix recform=fix" + in, m3("recform(-record)")},
      {"-record recform=fix -record recform=var" + in, m3("recform(-record)")},
      {"-record recform=xyz" + in, m156("recform=xyz")},
      {"-record fldsep=, fldsepx=2c" + in, m3("fldsepx(-record)")},
      {"-record fldsepx=2c fldsep=;" + in, m3("fldsep(-record)")},
      {"-record fldsepx=2c0" + in, m156("fldsepx=2c0")},
      {"-record fldsepx=2g" + in, m156("fldsepx=2g")},
      {"-record fldsep=" + in, m156("fldsep=")},
      // -option.
      {"-option fifo fifo" + in, m3("fifo")},
      {"-option icode=au -option icode=eb" + in, m3("icode")},
      {"-option icode=ab" + in, m156("icode=ab")},
      {"-option iconv=1 iconv=1" + in, m3("iconv")},
      {"-option iconv=3" + in, m156("iconv=3")},
      {"-option chklevel=8" + in, m156("chklevel=8")},
      {"-option chklevel=1 chklevel=2" + in, m3("chklevel")},
      {"-option msglevel=6" + in, m156("msglevel=6")},
      {"-option msglevel=1 msglevel=1" + in, m3("msglevel")},
      {"-option memsize=2147483648" + in, m156("memsize=2147483648")},
      {"-option memsize=1k" + in, m156("memsize=1k")},
      {"-option memsize=1 memsize=2" + in, m3("memsize")},
      {"-option msgfile=" + in, m156("msgfile=")},
      {"-option msgfile=a msgfile=b" + in, m3("msgfile")},
      {"-option supfile=a supfile=b" + in, m3("supfile")},
      {"-option tmpdir=" + in, m156("tmpdir=")},
      {"-option tmpdir='x" + in, m156("tmpdir='x")},
      {"-option colseq=414" + in, m156("colseq=414")},
      {"-option colseq=4142,41x1" + in, m156("colseq=4142,41x1")},
      {"-option unknown" + in, m156("unknown")},
      // -debug.
      {"-debug tmpkeep extra" + in, m4("-debug")},
      {"-debug keep" + in, m4("-debug")},
      // -define.
      {"-define @A=1 @A=2" + in, msg("Invalid value (-define) is specified.")},
      {"-define A=1" + in, msg("Invalid value (-define) is specified.")},
      {"-define @A=" + in, msg("Invalid value (-define) is specified.")},
      {"-define @A" + in, msg("Invalid value (-define) is specified.")},
      {"-define @A=1 -define @A=2" + in, msg("Invalid value (-define) is specified.")},
      // The first word.
      {"in -input reclen=80", msg("Syntax error (in).")},
  };
  for (const FailingLine& c : cases) {
    SCOPED_TRACE(c.line);
    dravoextest::Outcome o = prepare(words_of(c.line));
    EXPECT_EQ(o.result, 1);
    EXPECT_EQ(o.errors, c.expected);
  }
}

TEST_F(ExTest, OptionGroupsAreAnalysedFirstSoTheirFaultsComeFirst) {
  // The -option fault stands last on the command line but is analysed
  // before the -input fault.
  dravoextest::Outcome o = prepare(words_of("-input reclen=0 -option icode=zz"));
  EXPECT_EQ(o.errors, m156("icode=zz"));
}

TEST_F(ExTest, BlankMarkersTravelInsideOneWordAndShowAsBlanks) {
  // A quoted word keeps its blank as part of one item...
  dravoextest::RecordDump d = passing({"-input", "reclen=80", "file=my file,b", "-output", "file=o"});
  EXPECT_EQ(d["in0.names"], "[my file|b]");
  // ... and a message that quotes it shows the blank again.
  dravoextest::Outcome o = prepare({"-input", "reclen=8 0", "file=a"});
  EXPECT_EQ(o.errors, m156("reclen=8 0"));
  o = prepare({"a b", "-input"});
  EXPECT_EQ(o.errors, msg("Syntax error (a b)."));
  // A quoted part typed across two words is joined by the real blank.
  d = passing({"-input", "reclen=80", "file='x", "y',z"});
  EXPECT_EQ(d["in0.names"], "[x y|z]");
}

TEST_F(ExTest, ItemsEndAtBlanksAndAnItemMustFollowABlank) {
  // The tab ends a condition operand but does not separate items.
  dravoextest::Outcome o = prepare({"-input", "reclen=80", "include=x\ty"});
  EXPECT_EQ(o.errors, m4("-input"));
  // Empty words make runs of blanks, which separate items all the same.
  dravoextest::RecordDump d = passing({"-input", "", "reclen=80", "", "file=a", ""});
  EXPECT_EQ(d["in0.reclen"], "80");
}

TEST_F(ExTest, ArgumentFilesAreExpandedInPlace) {
  testenv::write_file(dir_.file("args"), "-input reclen=80\r\n\"file=a b\"\r\n");
  dravoextest::RecordDump d = passing({"-sort", "-a", dir_.file("args"), "-output", "file=o"});
  EXPECT_EQ(d["in0.names"], "[a b]");
  EXPECT_EQ(d["function"], "s");
  d = passing({"-a" + dir_.file("args")});
  EXPECT_EQ(d["in0.reclen"], "80");

  testenv::write_file(dir_.file("empty"), " \r\n");
  dravoextest::Outcome o = prepare({"-a", dir_.file("empty")});
  EXPECT_EQ(o.result, 1);
  EXPECT_EQ(o.errors, m4("-a"));

  testenv::write_file(dir_.file("nested"), "-input -a other");
  o = prepare({"-a", dir_.file("nested")});
  EXPECT_EQ(o.result, 1);
  EXPECT_EQ(o.errors, m3("-a"));

  o = prepare({"-a", dir_.file("missing")});
  EXPECT_EQ(o.result, 1);
  EXPECT_EQ(o.errors, msg("File(" + dir_.file("missing") + ") does not exist."));
}

TEST_F(ExTest, BareArgumentFileOptionAtTheEndIsReportedTwice) {
  // The scan reports it, and the word stays for the group analysis.
  dravoextest::Outcome o = prepare(words_of("-input reclen=80 -a"));
  EXPECT_EQ(o.result, 1);
  EXPECT_EQ(o.errors, msg("Syntax error (-a).") + m4("-a"));
}

TEST_F(ExTest, GroupsAreOrderedOptionsFirstThenRecords) {
  std::vector<std::string> texts = {"-input reclen=80", "-record recform=fix", "-option fifo", "-sort",
                                    "-option icode=eb", "-recordx", "-output"};
  std::vector<char*> pointers;
  for (std::string& t : texts) pointers.push_back(t.data());
  TextList groups{static_cast<uint32_t>(pointers.size()), 0, pointers.data()};
  order_groups(&groups);
  std::vector<std::string> ordered(groups.texts, groups.texts + groups.count);
  EXPECT_EQ(ordered, (std::vector<std::string>{"-option fifo", "-option icode=eb", "-record recform=fix", "-recordx",
                                               "-input reclen=80", "-sort", "-output"}));
  EXPECT_TRUE(group_is("-input reclen=80", "-input"));
  EXPECT_TRUE(group_is("-input", "-input"));
  EXPECT_FALSE(group_is("-inputs", "-input"));
}

TEST_F(ExTest, DefineIsPlainByteSubstitutionInDefinitionOrder) {
  // @IN also matches the start of @INX; the search goes on behind each
  // replacement; keys defined later apply to earlier definitions' text.
  dravoextest::RecordDump d = passing(
      words_of("-define @IN=infile @R=@LEN -define @LEN=80 -input reclen=@R file=@IN,@INX -output file=@OUT"));
  EXPECT_EQ(d["in0.reclen"], "80");
  EXPECT_EQ(d["in0.names"], "[infile|infileX]");
  EXPECT_EQ(d["out0.names"], "[@OUT]");

  // A definition never meets its own key again, and one defined before it
  // does not apply to it.
  d = passing(words_of("-define @A=@A@B @B=x -input reclen=8 file=@A -output file=o"));
  EXPECT_EQ(d["in0.names"], "[@Ax]");
  // A bare -define is dropped.
  d = passing(words_of("-define -input reclen=8 file=a -output file=o"));
  EXPECT_EQ(d["in0.names"], "[a]");
  // Substitution follows the grouping: a key that stands for a group word
  // stays an item of the group it was written in.
  dravoextest::Outcome o = prepare(words_of("-define @G=-output -input reclen=8 file=a @G file=o"));
  EXPECT_EQ(o.errors, m156("-output"));
}

TEST_F(ExTest, SubstituteKeyCountsThenReplaces) {
  start_only();
  char text[] = "a@Kb@K@Kc";
  EXPECT_STREQ(substitute_key(text, "@K", "<@K>", ctx_), "a<@K>b<@K><@K>c");
  EXPECT_EQ(substitute_key(text, "@Z", "x", ctx_), text);
  EXPECT_STREQ(find_text("abcabc", "ca"), "cabc");
  EXPECT_EQ(find_text("abc", "x"), nullptr);
}

TEST_F(ExTest, HelpRequestAnalysesTheWholeLine) {
  dravoextest::Outcome o = prepare(words_of("-h -input reclen=80 file=a"));
  EXPECT_EQ(o.result, 0);
  EXPECT_EQ(o.errors, kDravoexUsageText);
  o = prepare(words_of("-sort -h -input reclen=0"));
  EXPECT_EQ(o.result, 1);
  EXPECT_EQ(o.errors, m156("reclen=0") + kDravoexUsageText);
  // Without -h a failure prints no usage text.
  o = prepare(words_of("-input reclen=0"));
  EXPECT_EQ(o.errors, m156("reclen=0"));
  // "-h foo" is a group of its own and is ignored.
  o = prepare(words_of("-h foo -input reclen=8 file=a"));
  EXPECT_EQ(o.result, 0);
}

TEST_F(ExTest, MissingOutputGroupWritesTheStandardOutput) {
  dravoextest::RecordDump d = passing(words_of("-sort -input reclen=80 file=a"));
  EXPECT_EQ(d["outputs"], "1");
  EXPECT_EQ(d["out0.names"], "[]");
  d = passing(words_of("-input reclen=80 file=a -output file=x -output file=y"));
  EXPECT_EQ(d["outputs"], "2");
  EXPECT_EQ(d["out1.names"], "[y]");
}

TEST_F(ExTest, MessageLevelZeroSilencesLaterErrors) {
  dravoextest::Outcome o = prepare(words_of("-option msglevel=0 -input reclen=0"));
  EXPECT_EQ(o.result, 1);
  EXPECT_EQ(o.errors, "");
  // A repetition puts level 2 back so that its refusal is seen.
  o = prepare(words_of("-option msglevel=0 -option msglevel=3 -input reclen=8"));
  EXPECT_EQ(o.errors, m3("msglevel"));
}

TEST_F(ExTest, ConditionOperandsBecomeTheGroupsSelectionTables) {
  const std::string in = kInput;
  const struct {
    std::string line;
    std::string field;
    std::string table;
  } cases[] = {
      {"-input reclen=80 include=1.2asc.eq.'AB'", "in0.select", "1.2.161 209 x4142 230 231"},
      {"-input reclen=80 omit=RECNUM.gt.5", "in0.select", "# 211 #5 231 230"},
      {"-output file=o case=1.1asc.eq.'A'" + in, "out0.select", "1.1.161 209 x41 230 231"},
      {"-output file=o include=1.1asc.eq.'A'" + in, "out0.select", "1.1.161 209 x41 230 231"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    dravoextest::RecordDump d = passing(words_of(c.line));
    EXPECT_EQ(d[c.field], c.table);
  }
  // case=other before any case= output takes every record: no selection.
  dravoextest::RecordDump d = passing(words_of("-input reclen=8 file=a -output file=o case=other"));
  EXPECT_EQ(d["out0.select"], "null");
}

}  // namespace
}  // namespace test_ex_command_line
