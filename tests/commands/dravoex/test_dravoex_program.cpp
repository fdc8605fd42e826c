// The dravoex program itself: what it prints and the exit code it ends
// with, from start-up to the run. The engine is a stand-in library named in
// a machine store of the test's own; it records the extended records it
// received and answers as each test says.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "commands/shared/usage_text.h"
#include "support/stand_in_program.h"
#include "support/testenv.h"

namespace test_dravoex_program {
namespace {

using Outcome = testenv::ProgramOutcome;

// Held as a std::string so that a message literal can be put in front of it with +, for the runs
// that print an error and then the usage text.
const std::string kUsage = kDravoexUsageText;

// The tests use run() with command words and optional environment values, store() and store_with()
// to set the machine store, and engine_saw() to read back what the engine received.
class DravoexProgram : public testenv::StandInProgramTest {
 protected:
  DravoexProgram() : StandInProgramTest(DVX_TEST_DRAVOEX, DVX_TEST_DRAVOEX_ENGINE) {}
};

TEST_F(DravoexProgram, NoArgumentsAndALoneHelpPrintTheUsageTextAndExitZero) {
  // The inner lists name their type because a range-for cannot deduce an element type from nested
  // braces alone. The empty list stands for a run without any words.
  for (const std::vector<std::string>& words : {std::vector<std::string>{}, std::vector<std::string>{"-h"}}) {
    Outcome o = run(words);
    EXPECT_EQ(o.exit_code, 0);
    // The usage text goes to standard error even when the exit code is 0, and standard output
    // stays empty.
    EXPECT_EQ(o.err, kUsage);
    EXPECT_EQ(o.out, "");
  }
  // Nothing is set up for them: not even a store is needed.
  std::filesystem::remove(store_path());
  // The store was removed just above, so exit code 0 here shows that a lone -h is answered before
  // the store is needed.
  EXPECT_EQ(run({"-h"}).exit_code, 0);
  // A second group ends the lone-help case. This line has neither a store nor an -input group, and
  // only the exit code is checked.
  EXPECT_EQ(run({"-h", "-sort"}).exit_code, 1);
}

TEST_F(DravoexProgram, HelpAmongOtherGroupsChecksTheLineAndDoesNotRun) {
  // The words form a valid line, so the result is usage text and exit code 0. The empty
  // engine_saw() shows that the check stops short of the engine, which would have dumped its
  // records on being called.
  Outcome o = run({"-h", "-input", "reclen=80", "file=in"});
  EXPECT_EQ(o.exit_code, 0);
  EXPECT_EQ(o.err, kUsage);
  EXPECT_EQ(engine_saw(), "");
  // The position of -h does not matter: the fault in -input is reported first, the usage text
  // follows, and the exit code becomes 1.
  o = run({"-input", "reclen=0", "-h"});
  EXPECT_EQ(o.exit_code, 1);
  EXPECT_EQ(o.err, "Invalid operand (reclen=0) is specified.\r\n" + kUsage);
  EXPECT_EQ(engine_saw(), "");
}

TEST_F(DravoexProgram, AnotherInstalledVersionOrABrokenSetUpIsRefused) {
  store({"Ver=sz:V05.0L11", std::string("DLL_Name=sz:") + DVX_TEST_DRAVOEX_ENGINE});
  Outcome o = run({"-input", "reclen=8", "file=in"});
  EXPECT_EQ(o.exit_code, 1);
  EXPECT_EQ(o.err, "Error occurred during dvxsort.dll loading.\r\n");
  EXPECT_EQ(engine_saw(), "");

  store_with({});
  // The expected text differs from the one above: the level 9 is refused as an environment value,
  // not as a loading failure.
  o = run({"-input", "reclen=8", "file=in"}, {{"DVDBG_MSGLEVEL", "9"}});
  EXPECT_EQ(o.exit_code, 1);
  EXPECT_EQ(o.err, "Invalid environment variable is specified.\r\n");
}

TEST_F(DravoexProgram, AnEngineThatCannotBeLoadedIsMessage85WithoutUsage) {
  // The version is the accepted one and only the path leads nowhere. The message names dvxsort.dll
  // whatever file the store gives, and comparing the whole text proves that no usage text follows.
  store({"Ver=sz:V05.0L10", "DLL_Name=sz:" + dir_.file("none/dvxsort.so")});
  Outcome o = run({"-input", "reclen=8", "file=in"});
  EXPECT_EQ(o.exit_code, 1);
  EXPECT_EQ(o.err, "Error occurred during dvxsort.dll loading.\r\n");
}

TEST_F(DravoexProgram, TheEngineReceivesTheExtendedRecordsOnce) {
  // The quotes keep the blank inside one word, so the file item yields the two names "in 1" and
  // "in2".
  testenv::write_file(dir_.file("args"), "-input reclen=80 \"file=in 1,in2\" filesys=dos eof=effect");
  // Several values change on their way to the engine. @OUT.1 becomes out.1 through -define,
  // memsize=4096 counts units of 1024 and arrives as 4194304, maxfilesize=1M arrives as 1048576,
  // msglevel=1 arrives as 2, and the literal '|' arrives as the hex byte 7c. The second key's
  // trailing r shows as 0x20 where the ascending key has 0x10.
  Outcome o = run({"-define", "@OUT=out", "-sort", "key=0.8asc,10.4zdlr", "-a", "args", "-output", "file=@OUT.1,@OUT.2",
                   "maxrecnum=1000", "linedlmt=lf", "reconst=0.8,'|'.1asc", "-output", "file=all", "maxfilesize=1M",
                   "-option", "memsize=4096", "msglevel=1", "tmpdir=/tmp", "-debug", "tmpkeep"},
                  {{"DVXTEST_ENGINE_PLAN", "init=0 code=0 count=3"}});
  EXPECT_EQ(o.exit_code, 0) << o.err;
  EXPECT_EQ(o.err, "");
  // The whole dump is compared, so a field added to it must be added here too. After the two head
  // lines the fields stand in name order, and the closing "term" shows that kzr5term was called
  // after the records were received.
  EXPECT_EQ(engine_saw(),
            "word=20200000\n"
            "memarea=null\n"
            "altmode=0\n"
            "cdmode=237\n"
            "chklevel=0\n"
            "debuginfo=1\n"
            "fieldmode=0\n"
            "fldsep=null\n"
            "function=s\n"
            "in0.fs=16\n"
            "in0.names=[in 1|in2]\n"
            "in0.oprat=0x08\n"
            "in0.owners=[null|null]\n"
            "in0.reclen=80\n"
            "in0.reconst=null\n"
            "in0.select=null\n"
            "input_string=0\n"
            "inputs=1\n"
            "keyoption=0x00\n"
            "keyoption2=0x00\n"
            "keys=0.8.161.0x10.0x00.0x00,10.4.162.0x20.0x00.0x00\n"
            "memsize=4194304\n"
            "msgfile=null\n"
            "msglevel=2\n"
            "optfunc=0x00\n"
            "optionfunc=0x80\n"
            "out0.fs=0\n"
            "out0.index=null\n"
            "out0.linedlmt=1\n"
            "out0.maxrec=1000\n"
            "out0.maxsize=0\n"
            "out0.names=[out.1|out.2]\n"
            "out0.oprat=0x00\n"
            "out0.reconst=0.8,lit:161:7c\n"
            "out0.select=null\n"
            "out1.fs=0\n"
            "out1.index=null\n"
            "out1.linedlmt=0\n"
            "out1.maxrec=0\n"
            "out1.maxsize=1048576\n"
            "out1.names=[all]\n"
            "out1.oprat=0x00\n"
            "out1.reconst=null\n"
            "out1.select=null\n"
            "outputs=2\n"
            "outrecpos=0x00\n"
            "recform=f\n"
            "reclen=0\n"
            "reconst=null\n"
            "summation=null\n"
            "supfile=null\n"
            "tmpdirs=[/tmp]\n"
            "term\n");
}

TEST_F(DravoexProgram, ExitCodesFollowTheOutcomeAndThePolicy) {
  // Each row gives a label, the engine's plan, extra store entries, the exit code and the standard
  // error text. Code 115 with DRAVO_SUMOVER 5 exits with 5, but count=0 lets DRAVO_ZEROCOND 7 win,
  // and term=-1 turns the 5 into 1. "9x" is read as 9, while 256 is reported and leaves the exit
  // code at 0. With ready=0 the program prints its own text for the codes it knows; code 99 stays
  // silent with either ready value.
  expect_exit_codes({"-input", "reclen=8", "file=in", "-output", "file=out"}, "word=20200000\n", {
      {"plain success", "code=0 count=3", {}, 0, "", true},
      {"summation overflow", "code=115 count=5", {"DRAVO_SUMOVER=sz:5"}, 5, "", true},
      {"invalid summation data", "code=119 count=5", {"DRAVO_SUMFILD=sz:9x"}, 9, "", true},
      {"no record written wins", "code=115 count=0", {"DRAVO_SUMOVER=sz:5", "DRAVO_ZEROCOND=sz:7"}, 7, "", true},
      {"zero-record code too large", "code=0 count=0", {"DRAVO_ZEROCOND=sz:256"}, 0,
       "Invalid environment variable (DRAVO_ZEROCOND) is specified.\r\n", true},
      {"drvoclse fails after a summation outcome", "code=115 count=5 term=-1", {"DRAVO_SUMOVER=sz:5"}, 1, "", true},
      {"no context, no memory", "init=-1 context=0 code=53", {}, 1,
       "An necessary Dravonix working area cannot be secured.\r\n", false},
      {"no context, unknown status", "init=-1 context=0 code=77", {}, 1,
       "Logical error occurred at Dravonix.(kzr8exmain-140)\r\n", false},
      {"engine messages not set up: environment", "init=-1 ctxcode=226 ready=0", {}, 1,
       "Invalid environment variable is specified.\r\n", true},
      {"engine messages not set up: start-up file", "init=-1 ctxcode=228 ready=0", {}, 1,
       "The mistake is found in startup file.\r\n", true},
      {"engine messages not set up: level", "init=-1 ctxcode=56 ready=0", {}, 1,
       "The mistake is found in DRVOPRIM(msglevel) specified by the drvoopen function.\r\n", true},
      {"engine messages not set up: same file", "init=-1 ctxcode=205 ready=0", {}, 1,
       "Same file(with msgfile) is specified.\r\n", true},
      {"engine messages not set up: message file", "init=-1 ctxcode=208 ready=0", {}, 1,
       "Error occurred during file (with msgfile) open.(0)\r\n", true},
      {"engine messages not set up: no memory", "init=-1 ctxcode=52 ready=0", {}, 1,
       "An necessary Dravonix working area cannot be secured.\r\n", true},
      {"engine messages not set up: other code", "init=-1 ctxcode=99 ready=0", {}, 1, "", true},
      {"the engine has reported it", "init=-1 ctxcode=99 ready=1", {}, 1, "", true},
  });
}

TEST_F(DravoexProgram, CommandLinesMessagesRecordsAndExitCodes) {
  // The rows are filled by position, so a new member must go at the end or every row must change.
  struct Row {
    const char* what;
    std::vector<std::string> words;
    std::map<std::string, std::string> env;
    std::string err;                          // everything on standard error
    int exit_code;
    // Values are compared as the dump's text. For example, file=a,b and file=c join into the one
    // list [a|b|c] with input_string 3, and fldsep=; shows as the hex byte 3b.
    std::map<std::string, std::string> saw;   // fields the engine received; empty: not called
  } rows[] = {
      {"merge of three inputs", {"-merge", "key=0.2asc", "-input", "reclen=8", "file=a,b", "file=c", "-output", "file=o"},
       {}, "", 0, {{"function", "m"}, {"input_string", "3"}, {"in0.names", "[a|b|c]"}}},
      {"copy", {"-copy", "-input", "reclen=8", "file=a", "-output", "file=o"}, {}, "", 0, {{"function", "c"}}},
      {"summary with first", {"-summary", "field=0.4zdl", "first", "-input", "reclen=8", "file=a"}, {}, "", 0,
       {{"summation", "0.4.162.0.0"}, {"outrecpos", "0xa1"}}},
      {"text records with a separator", {"-record", "recform=txtflt", "fldsep=;", "-input", "reclen=99", "file=a"}, {},
       "", 0, {{"fieldmode", "243"}, {"fldsep", "3b"}, {"recform", "f"}}},
      {"indexed COBOL output",
       {"-record", "recform=fix", "-input", "reclen=8", "file=a", "-output", "file=o", "filesys=cobidx",
        "idxkey=0.4asce,4.2ascd", "idxflag=c"},
       {}, "", 0, {{"out0.fs", "18"}, {"out0.index", "0x01:0.4.161.0x10.0x50.0x00,4.2.161.0x10.0x22.0x00"}}},
      {"UCS-2 big endian", {"-option", "icode=u2", "-sort", "key=0.2uc2", "-input", "reclen=8", "file=a"},
       {{"DRAVO_UCS2TYPE", "BIG_ENDIAN"}}, "", 0, {{"cdmode", "242"}, {"keys", "0.2.214.0x10.0x00.0x00"}}},
      {"first word not a group", {"in", "-input", "reclen=8"}, {}, "Syntax error (in).\r\n", 1, {}},
      {"a condition", {"-input", "reclen=8", "file=a", "include=0.1asc.eq.'A'.or.RECNUM.le.2"}, {}, "", 0,
       {{"in0.select", "0.1.161 209 x41 230 232>1,# 214 #2 230 231"}}},
      {"a faulty condition", {"-input", "reclen=8", "file=a", "include=0.1asc.eq.A"}, {},
       "The mistake is found in the selection-field(0) specification.\r\n", 1, {}},
      {"consistency", {"-copy", "-summary", "suppress", "-input", "reclen=8", "file=a"}, {},
       "Exclusive options (-copy), (suppress(-summary)) are specified.\r\n", 1, {}},
      {"no input group", {"-sort", "-output", "file=o"}, {}, "Option (-input) is not specified.\r\n", 1, {}},
      {"definition fault", {"-define", "@A=", "-input", "reclen=8"}, {}, "Invalid value (-define) is specified.\r\n", 1, {}},
  };
  for (const Row& row : rows) {
    // Names the row in a failure message, since all rows share the same check below.
    SCOPED_TRACE(row.what);
    expect_run(run(row.words, row.env), row.exit_code, row.err, row.saw);
  }
}

}  // namespace
}  // namespace test_dravoex_program
