// The cross-group rules of dravoex, every one of them with the message it
// gives, the order in which they are tried, and the defaults that follow
// them, run in-process.
#include <gtest/gtest.h>

#include "commands/dravoex/consistency_checks.h"
#include "ex_fixture.h"

namespace test_ex_consistency {
namespace {

using dravoextest::ExTest;
using dravoextest::msg;
using dravoextest::RecordDump;
using dravoextest::words_of;

struct RuleCase {
  std::string line;
  std::string expected;   // the whole standard error; empty: the line passes
};

std::string m2(const std::string& a, const std::string& b) {
  return msg("Exclusive options (" + a + "), (" + b + ") are specified.");
}
std::string m4(const std::string& name) { return msg("Invalid option (" + name + ") is specified."); }

TEST_F(ExTest, EveryConsistencyRuleNamesItsOptions) {
  const std::string in = " -input reclen=8 file=a";
  const RuleCase cases[] = {
      // 1. reclen= in every input group, even when all else is right.
      {"-sort key=0.2asc -input file=a -output file=o", msg("Operand (reclen) is not specified.")},
      // 2. summation excludes fifo, then suppress.
      {"-summary field=1.2zdl -option fifo" + in, m2("field(-summary)", "fifo(-option)")},
      {"-summary field=1.2zdl suppress" + in, m2("field(-summary)", "suppress(-summary)")},
      {"-copy -summary field=1.2zdl -option fifo" + in, m2("field(-summary)", "fifo(-option)")},
      // 3. fifo excludes suppress.
      {"-option fifo -summary suppress" + in, m2("fifo(-option)", "suppress(-summary)")},
      // 4. -copy excludes summation, fifo and suppress.
      {"-copy -summary field=1.2zdl" + in, m2("-copy", "-summary")},
      {"-copy -option fifo" + in, m2("-copy", "fifo(-option)")},
      {"-copy -summary suppress" + in, m2("-copy", "suppress(-summary)")},
      // 5. overwrite only for a sort.
      {"-copy" + in + " overwrite", m2("-copy", "overwrite(-input)")},
      {"-merge" + in + " overwrite", m2("-merge", "overwrite(-input)")},
      {"-sort" + in + " overwrite", ""},
      // 6. other file systems need recform=.
      {"-input reclen=8 file=a filesys=cobseq", msg("Option (recform(-record)) is not specified.")},
      {"-output file=o filesys=cobidx" + in, msg("Option (recform(-record)) is not specified.")},
      {"-record recform=txtfix -input reclen=8 file=a filesys=cobseq",
       msg("Invalid value (recform(-record)) is specified.")},
      {"-record recform=txtflt -output file=o filesys=vql" + in, msg("Invalid value (recform(-record)) is specified.")},
      {"-record recform=fix -output file=o filesys=vql" + in, ""},
      // 7. col keys need colseq= (the index of the key entry).
      {"-sort key=0.2asc,2.2col" + in, msg("The mistake is found in the key-field(1) specification.")},
      {"-option colseq=4142 -sort key=0.2asc,2.2col" + in, ""},
      // 8, 9. key options.
      {"-sort key=ALLnN" + in, m2("n(key)", "N(key)")},
      {"-sort key=ALLnw" + in, m2("n(key)", "l(key) or w(key)")},
      {"-sort key=ALLNw" + in, ""},
      // 10. EBCDIC excludes text records.
      {"-option icode=eb -record recform=txtfix" + in, m2("eb(icode)", "txtfix,txtflt(recform)")},
      {"-option icode=eb -record recform=txtflt" + in, m2("eb(icode)", "txtfix,txtflt(recform)")},
      {"-option icode=eb -record recform=fix" + in, ""},
      // 11. the standard output is native.
      {"-record recform=fix -output filesys=cobseq" + in, m4("filesys(-output)")},
      {"-output filesys=dos" + in, ""},
      // 12. the standard input is native and not variable; several outputs
      // need their names.
      {"-record recform=fix -input reclen=8 filesys=cobseq -output file=o", m4("filesys(-input)")},
      {"-record recform=var -input reclen=8 -output file=o filesys=cobseq", m4("recform(-record)")},
      {"-output file=o1 -output" + in, msg("Output file path name is not specified.")},
      {"-output -output file=o2" + in, msg("Output file path name is not specified.")},
      {"-input reclen=8 -output", ""},
      // 13. variable-length records need other file systems: outputs, then inputs.
      {"-record recform=var -output file=o" + in + " filesys=cobseq", m4("recform(-record)")},
      {"-record recform=var -output file=o filesys=cobseq" + in, m4("recform(-record)")},
      {"-record recform=var -output file=o filesys=cobseq -input reclen=8 file=a filesys=cobseq", ""},
      // 14. an indexed output is not limited by size.
      {"-output file=o idxkey=1.4asc maxfilesize=1K" + in, m2("maxfilesize(-output)", "idxkey(-output)")},
      {"-output file=o idxkey=1.4asc maxrecnum=10" + in, ""},
      // Then an input group must exist.
      {"-sort key=0.2asc", msg("Option (-input) is not specified.")},
  };
  for (const RuleCase& c : cases) {
    SCOPED_TRACE(c.line);
    dravoextest::Outcome o = prepare(words_of(c.line));
    EXPECT_EQ(o.errors, c.expected);
    EXPECT_EQ(o.result, c.expected.empty() ? kExPrepareRun : 1);
  }
}

TEST_F(ExTest, ColSelectionEntriesTakeTheCollatingTable) {
  // The selection tables the rule walks are put into the records of a
  // prepared line by hand, so that col entries stand at chosen indexes.
  dravoextest::Outcome o = prepare(words_of("-option colseq=4142 -input reclen=8 file=a -output file=o -output file=p"));
  ASSERT_EQ(o.result, kExPrepareRun) << o.errors;
  alignas(8) unsigned char input_block[sizeof(ExSelectionBlock) + 2 * sizeof(ExSelectionCondition)] = {};
  alignas(8) unsigned char output_block[sizeof(ExSelectionBlock) + 3 * sizeof(ExSelectionCondition)] = {};
  auto* input = reinterpret_cast<ExSelectionBlock*>(input_block);
  auto* output = reinterpret_cast<ExSelectionBlock*>(output_block);
  input->count = 2;
  input->conditions[0].operand1_type = 161;
  input->conditions[1].operand1_type = 202;
  output->count = 3;
  output->conditions[2].operand1_type = 202;
  const_cast<DVINFILE_ATTR*>(ctx_->file->input_table->entries[0].attr)->selection = input;
  const_cast<DVOUTFILE_ATTR*>(ctx_->file->output_table->entries[1].attr)->selection = output;

  ASSERT_EQ(check_consistency(ctx_), EX_OK);
  EXPECT_EQ(input->conditions[0].collating_table, nullptr);
  EXPECT_EQ(input->conditions[1].collating_table, ctx_->collating_table);
  EXPECT_EQ(output->conditions[2].collating_table, ctx_->collating_table);

  // Without colseq=: message 10 with the index within its own table, the
  // input's first.
  ctx_->collating_table = nullptr;
  testenv::CaptureFd capture(2);
  EXPECT_EQ(check_consistency(ctx_), EX_FAILED);
  EXPECT_EQ(capture.text(), msg("The mistake is found in the selection-field(1) specification."));
  input->conditions[1].operand1_type = 161;
  EXPECT_EQ(check_consistency(ctx_), EX_FAILED);
  EXPECT_EQ(capture.text(), msg("The mistake is found in the selection-field(1) specification.") +
                                msg("The mistake is found in the selection-field(2) specification."));
}

TEST_F(ExTest, DefaultsFillWhatTheGroupsLeftOpen) {
  RecordDump d = passing(words_of("-input reclen=8 file=a"));
  EXPECT_EQ(d["function"], "s");
  EXPECT_EQ(d["recform"], "f");
  EXPECT_EQ(d["optionfunc"], "0x80");
  EXPECT_EQ(d["cdmode"], "237");
  EXPECT_EQ(d["fieldmode"], "0");
  EXPECT_EQ(d["input_string"], "0");
  EXPECT_EQ(d["keys"], "");
  EXPECT_EQ(d["reclen"], "0");

  // A merge of the standard input has one input.
  d = passing(words_of("-merge -input reclen=8"));
  EXPECT_EQ(d["input_string"], "1");
  d = passing(words_of("-merge -input reclen=8 file=a,b"));
  EXPECT_EQ(d["input_string"], "2");
  // Text records keep their field mode and get the record form 'f'.
  d = passing(words_of("-record recform=txtflt -input reclen=8 file=a"));
  EXPECT_EQ(d["recform"], "f");
  EXPECT_EQ(d["fieldmode"], "243");
  // Other file systems keep the record form they were given.
  d = passing(words_of("-record recform=var -output file=o filesys=cobseq -input reclen=8 file=a filesys=mfcseq"));
  EXPECT_EQ(d["recform"], "v");
}

}  // namespace
}  // namespace test_ex_consistency
