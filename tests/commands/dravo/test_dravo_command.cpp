// The dravo program itself: what it prints and the exit code it ends with,
// from start-up to the run. The engine is a stand-in library named in a
// machine store of the test's own; it records the records it received and
// answers as each test says.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "commands/shared/usage_text.h"
#include "record_dump.h"
#include "support/stand_in_program.h"
#include "support/testenv.h"

namespace test_dravo_command {
namespace {

using dravotest::dump_parse;
using dravotest::RecordDump;

using Outcome = testenv::ProgramOutcome;

class DravoProgram : public testenv::StandInProgramTest {
 protected:
  // Both macros come from the build. The second is the path of the engine library, which the
  // version test also joins to DLL_Name when it writes a store of its own.
  DravoProgram() : StandInProgramTest(DVX_TEST_DRAVO, DVX_TEST_DRAVO_ENGINE) {}
};

// Held as a std::string so that a message literal can be joined to it with + in the expected texts
// below.
const std::string kUsage = kDravoUsageText;

TEST_F(DravoProgram, NoArgumentsAndHelpPrintTheUsageTextAndExitZero) {
  Outcome o = run({});
  EXPECT_EQ(o.exit_code, 0);
  // The usage text goes to standard error even on success; standard output is where -w sends the
  // records, so it has to stay empty here.
  EXPECT_EQ(o.err, kUsage);
  EXPECT_EQ(o.out, "");

  // Without arguments nothing is set up: not even a store is needed.
  std::filesystem::remove(store_path());
  // The same missing store makes a command line with files end with 1, so exit code 0 here shows
  // that the empty command line is answered before the store is opened.
  EXPECT_EQ(run({}).exit_code, 0);
}

TEST_F(DravoProgram, CommandLineErrorsEndBeforeTheEngineIsLoaded) {
  // Both the message and the usage text are expected, in that order, and the empty engine text
  // shows that the check comes before any record is handed over.
  Outcome o = run({"-s", "-m", "-o", "out", "in"});
  EXPECT_EQ(o.exit_code, 1);
  EXPECT_EQ(o.err, "Exclusive options (-s), (-m) are specified.\r\n" + kUsage);
  EXPECT_EQ(engine_saw(), "");

  // Help stands beside another word here, so the missing -o is still reported, but the presence of
  // -h keeps the exit code at 0 where the same message would otherwise end with 1.
  o = run({"-h", "-s"});
  EXPECT_EQ(o.exit_code, 0);
  EXPECT_EQ(o.err, "Option (-o) is not specified.\r\n" + kUsage);
  EXPECT_EQ(engine_saw(), "");
}

TEST_F(DravoProgram, AnotherInstalledVersionIsRefusedAtStartUp) {
  // Each value misses V05.0L10 in one way: another level, lower case, a trailing blank, nothing
  // after the type, or no Ver value at all. The comparison is therefore exact, case and length
  // included. DLL_Name is right in every row, so only the version can cause the refusal.
  for (const char* ver : {"Ver=sz:V05.0L11", "Ver=sz:v05.0l10", "Ver=sz:V05.0L10 ", "Ver=sz:", "Other=sz:1"}) {
    SCOPED_TRACE(ver);
    store({ver, std::string("DLL_Name=sz:") + DVX_TEST_DRAVO_ENGINE});
    Outcome o = run({"-o", "out", "in"});
    EXPECT_EQ(o.exit_code, 1);
    EXPECT_EQ(o.err, "Error occurred during dvxsort.dll loading.\r\n");
    EXPECT_EQ(engine_saw(), "");
  }
  // Without a store the failed call and its status come first, then the same loading message as
  // for a wrong version; a wrong version alone gives only the second line.
  std::filesystem::remove(store_path());
  Outcome o = run({"-o", "out", "in"});
  EXPECT_EQ(o.exit_code, 1);
  EXPECT_EQ(o.err,
            "Error occurred during system call or library function (RegOpenKeyEx)(2).\r\n"
            "Error occurred during dvxsort.dll loading.\r\n");

  // In Japanese when the user's language is.
  o = run({"-o", "out", "in"}, {{"LANG", "ja_JP.UTF-8"}});
  // Only the loading message is searched for, because the message about the store stands before it
  // in the same text.
  EXPECT_NE(o.err.find("dvxsort.dllのロード中にエラーが発生しました．\r\n"), std::string::npos) << o.err;
}

TEST_F(DravoProgram, MessagesThatCannotBeSetUpGiveTheFixedText) {
  // The level is refused before the messages are ready, so the text is a fixed one without the
  // variable's name, unlike the later "(DRAVO_ZEROCOND)" form. It still follows LANG, and no usage
  // text comes after it.
  Outcome o = run({"-o", "out", "in"}, {{"DVDBG_MSGLEVEL", "9"}});
  EXPECT_EQ(o.exit_code, 1);
  EXPECT_EQ(o.err, "Invalid environment variable is specified.\r\n");
  o = run({"-o", "out", "in"}, {{"DVDBG_MSGLEVEL", "9"}, {"LANG", "ja_JP.UTF-8"}});
  EXPECT_EQ(o.exit_code, 1);
  EXPECT_EQ(o.err, "不正な環境変数が指定されています．\r\n");
}

TEST_F(DravoProgram, AnEngineThatCannotBeLoadedIsMessage85) {
  // The version is the accepted one, so the start-up check passes and the failure comes from the
  // path, which lies in a directory the test never creates.
  store({"Ver=sz:V05.0L10", "DLL_Name=sz:" + dir_.file("none/dvxsort.so")});
  Outcome o = run({"-o", "out", "in"});
  EXPECT_EQ(o.exit_code, 1);
  EXPECT_EQ(o.err, "Error occurred during dvxsort.dll loading.\r\n");   // no usage text
}

TEST_F(DravoProgram, TheEngineReceivesTheRecordsOnceAtInterfaceLevel1160) {
  // Nearly every kind of option is given at once. Some values change on the way: -y counts units
  // of 1024 bytes, so 4096 arrives as 4194304; the separator ';' arrives as the byte 3b; "1.8asc"
  // becomes 1.8.161 with order 0x10, and the r in "10.4zdlr" turns the order of 10.4.162 into
  // 0x20.
  Outcome o = run({"-s", "-z", "80", "-y", "4096", "-L", "lf", "-T", "fix,bj", "-l1", "-k2", "-q", "ac", "-Q1",
                   "-t", ";", "-G", "msgs", "-D", "t", "-1.8asc,10.4zdlr", "-R", "3,4", "-o", "out", "in1", "in2"},
                  {{"DVXTEST_ENGINE_PLAN", "init=0 code=0 count=3"}});
  EXPECT_EQ(o.exit_code, 0) << o.err;
  EXPECT_EQ(o.err, "");
  // The whole text is compared, not chosen fields, so a second open, an added field or a changed
  // default fails here. The fields stand in alphabetical order, and "term" comes last because the
  // engine is closed after the run.
  EXPECT_EQ(engine_saw(),
            "word=11600000\n"
            "memarea=null\n"
            "altmode=1\n"
            "cdmode=238\n"
            "chklevel=3\n"
            "debuginfo=1\n"
            "fieldmode=244\n"
            "fileoprat=0x00\n"
            "fldsep=3b\n"
            "function=s\n"
            "index=null\n"
            "input_fs=null\n"
            "input_string=0\n"
            "inputs=in1,in2\n"
            "keyoption=0x09\n"
            "keyoption2=0x00\n"
            "keys=1.8.161.0x10.0x00.0x00,10.4.162.0x20.0x00.0x00\n"
            "linedlmt=1\n"
            "memsize=4194304\n"
            "message_file=msgs\n"
            "msglevel=2\n"
            "optionfunc=0x80\n"
            "output_fs=0\n"
            "output_name=null\n"
            "output_option=0\n"
            "outputs=out\n"
            "recform=0\n"
            "reclen=80\n"
            "reconstruction=null\n"
            "selection=null\n"
            "skip=3,4\n"
            "summation=null\n"
            "term\n");

  // No key: the engine gets no key list at all.
  o = run({"-o", "a", "-o", "b"});
  // No input is named, so standard input is asked for with 0x40 in fileoprat; two outputs set
  // output_option to 2, and without -y the memory size stays 0. The dump is parsed here, as only
  // these few fields matter.
  EXPECT_EQ(o.exit_code, 0) << o.err;
  const RecordDump saw = dump_parse(engine_saw());
  EXPECT_EQ(saw.at("keys"), "null");
  EXPECT_EQ(saw.at("fileoprat"), "0x40");   // standard input
  EXPECT_EQ(saw.at("output_option"), "2");
  EXPECT_EQ(saw.at("memsize"), "0");
}

TEST_F(DravoProgram, ExitCodesFollowTheOutcomeAndThePolicy) {
  // The rows fix an order of precedence. A failing close gives 1 even when code 115 has a
  // configured exit code of 5; a count of 0 with DRAVO_ZEROCOND=7 beats DRAVO_SUMOVER=5; then
  // comes the value for the outcome itself. A value above 255 is reported and leaves the exit code
  // 0. When the open fails, the program speaks only if the engine could not: with ready=0 the
  // context's code picks the message, and an unknown code such as 99 gives the usage text alone.
  expect_exit_codes({"-o", "out", "in"}, "word=11600000\n", {
      {"plain success", "code=0 count=3", {}, 0, "", true},
      {"summation overflow", "code=115 count=5", {"DRAVO_SUMOVER=sz:5"}, 5, "", true},
      {"short record", "code=116 count=5", {"DRAVO_SUMSHRT=sz:6"}, 6, "", true},
      {"no record written wins", "code=115 count=0", {"DRAVO_SUMOVER=sz:5", "DRAVO_ZEROCOND=sz:7"}, 7, "", true},
      {"no record, nothing configured", "code=0 count=0", {}, 0, "", true},
      {"zero-record code too large", "code=0 count=0", {"DRAVO_ZEROCOND=sz:256"}, 0,
       "Invalid environment variable (DRAVO_ZEROCOND) is specified.\r\n", true},
      {"drvoclse fails after a summation outcome", "code=115 count=5 term=-1", {"DRAVO_SUMOVER=sz:5"}, 1, "", true},
      {"no context, no memory", "init=-1 context=0 code=52", {}, 1,
       "An necessary Dravonix working area cannot be secured.\r\n", false},
      {"no context, unknown status", "init=-1 context=0 code=77", {}, 1,
       "Logical error occurred at Dravonix.(kzr8main-140)\r\n", false},
      {"engine messages not set up: environment", "init=-1 ctxcode=226 ready=0", {}, 1,
       "Invalid environment variable is specified.\r\n" + kUsage, true},
      {"engine messages not set up: level", "init=-1 ctxcode=56 ready=0", {}, 1,
       "The mistake is found in DRVOPRIM(msglevel) specified by the drvoopen function.\r\n" + kUsage, true},
      {"engine messages not set up: message file", "init=-1 ctxcode=208 ready=0", {}, 1,
       "Error occurred during file (with msgfile) open.(0)\r\n" + kUsage, true},
      {"engine messages not set up: other code", "init=-1 ctxcode=99 ready=0", {}, 1, kUsage, true},
      {"the engine has reported it", "init=-1 ctxcode=99 ready=1", {}, 1, "", true},
      {"cancelled", "init=1", {}, 1, "", true},
  });
}

// Command lines through the program: the messages on standard error (the
// usage text where the command prints it), the exit code, and the fields
// the engine received, or that it was never called.
TEST_F(DravoProgram, CommandLinesMessagesRecordsAndExitCodes) {
  // Carriage returns, a quoted name with a blank and a closing 0x1a byte must all vanish in the
  // tokens: the row expects the output "out file" and reclen 12. Rows name the file without a
  // directory, so they rely on the program running in dir_.
  testenv::write_file(dir_.file("args"), "-s\r\n-o \"out file\"\r\n-z 12\r\n\x1a");
  // The -a inside the file counts as a second -a and is refused, so "other" never needs to exist.
  testenv::write_file(dir_.file("nested"), "-s -aother");
  const std::string usage = kUsage;
  // Some rows show a derived value. For -y 3000000 the product with 1024 passes 2 GiB, so memsize
  // is held at 2147482624, the largest multiple of 1024 below it. "-x 4161" gives byte 41 the
  // weight 61. In "0.2asc.eq.'AB'" the operator becomes 0xd1, the type 0xa1, and the constant 0xf1
  // with the bytes 4142. For Btrieve the output name moves to output_name and slot 0 holds the
  // owner names.
  struct Row {
    const char* what;
    std::vector<std::string> words;
    // Set for this row's run only; a row that needs a certain engine outcome passes its plan here.
    std::map<std::string, std::string> env;
    std::vector<std::string> values;           // exit-code values in the store
    std::string err;                           // everything on standard error
    int exit_code;
    std::map<std::string, std::string> saw;    // fields the engine received; empty: not called
  } rows[] = {
      {"merge counts its inputs", {"-m", "-o", "out", "a", "b", "c"}, {}, {}, "", 0,
       {{"function", "m"}, {"input_string", "3"}, {"inputs", "a,b,c"}}},
      {"copy", {"-c", "-o", "out", "in"}, {}, {}, "", 0, {{"function", "c"}, {"optionfunc", "0x80"}}},
      {"first in, reverse", {"-fr", "-o", "out", "in"}, {}, {}, "", 0, {{"optionfunc", "0xc1"}}},
      {"suppress to standard output", {"-u", "-w", "in"}, {}, {}, "", 0,
       {{"optionfunc", "0x82"}, {"fileoprat", "0x20"}, {"outputs", ""}}},
      {"EBCDIC fixed records", {"-q", "eb", "-Z", "f", "-z", "10", "-1.2ebc", "-o", "out", "in"}, {}, {}, "", 0,
       {{"cdmode", "236"}, {"recform", "f"}, {"reclen", "10"}, {"keys", "1.2.177.0x10.0x00.0x00"}}},
      {"split text fields", {"-T", "flt,bdw", "-t", ",", "-o", "out", "in"}, {}, {}, "", 0,
       {{"fieldmode", "243"}, {"keyoption", "0x03"}, {"keyoption2", "0x02"}, {"fldsep", "2c"}}},
      {"UCS-2 big endian separator", {"-q", "u2", "-t", ",", "-o", "out", "in"}, {{"DRAVO_UCS2TYPE", "BIG_ENDIAN"}}, {},
       "", 0, {{"cdmode", "242"}, {"fldsep", "002c"}}},
      {"collating table", {"-x", "4161", "-1.2col", "-o", "out", "in"}, {}, {}, "", 0,
       {{"keys", "1.2.202.0x10.0x00.0x00+col(41>61)"}}},
      {"indexed output", {"-Z", "f", "-F", "cobidx", "-I", "dc", "-X", "0.4asce,4.2asc", "-o", "out", "in"}, {}, {},
       "", 0, {{"output_fs", "18"}, {"index", "0x03:0.4.161.0x10.0x50.0x00,4.2.161.0x10.0x20.0x00"}}},
      {"Btrieve input", {"-Z", "f", "-F", "cobseq,btrv/OWN", "-o", "out", "a", "b"}, {}, {}, "", 0,
       {{"output_name", "out"}, {"outputs", "(owner block)"}, {"owners", "OWN"}, {"input_fs", "20"}}},
      {"memory beyond 2 GiB is held", {"-y", "3000000", "-o", "out", "in"}, {}, {}, "", 0,
       {{"memsize", "2147482624"}}},
      {"argument file", {"-a", "args", "in"}, {}, {}, "", 0,
       {{"outputs", "out file"}, {"reclen", "12"}, {"inputs", "in"}}},
      // Summation outcomes and their configured exit codes.
      {"summation overflow", {"-g", "1.5zdliz", "-o", "out", "in"}, {{"DVXTEST_ENGINE_PLAN", "code=115 count=4"}},
       {"DRAVO_SUMOVER=sz:9"}, "", 9, {{"summation", "1.5.162.161.177"}, {"optionfunc", "0x84"}}},
      {"overflow code too large", {"-g", "1.5zdl", "-o", "out", "in"}, {{"DVXTEST_ENGINE_PLAN", "code=115 count=4"}},
       {"DRAVO_SUMOVER=sz:300"}, "Invalid environment variable (DRAVO_SUMOVER) is specified.\r\n", 0,
       {{"summation", "1.5.162.0.0"}}},
      {"invalid field data, 1000", {"-g", "1.5zdl", "-o", "out", "in"}, {{"DVXTEST_ENGINE_PLAN", "code=119 count=4"}},
       {"DRAVO_SUMFILD=sz:1000", "DRAVO_SUMOVER=sz:3"}, "Invalid environment variable (DRAVO_SUMFILD) is specified.\r\n",
       0, {{"function", "s"}}},
      {"short record, digits then text", {"-g", "1.5zdl", "-o", "out", "in"},
       {{"DVXTEST_ENGINE_PLAN", "code=116 count=4"}}, {"DRAVO_SUMSHRT=sz:12abc"}, "", 12, {{"function", "s"}}},
      {"nothing written, 255", {"-o", "out", "in"}, {{"DVXTEST_ENGINE_PLAN", "code=115 count=0"}},
       {"DRAVO_ZEROCOND=sz:255", "DRAVO_SUMOVER=sz:5"}, "", 255, {{"function", "s"}}},
      // Command-line errors: the engine is never called.
      {"bad value", {"-y", "2147483648", "-o", "out", "in"}, {}, {}, "Invalid value (-y) is specified.\r\n" + usage, 1, {}},
      // Record operations reach the engine with their constants.
      {"reconstruction, selection and kanji keys",
       {"-e", "1.2,'-'.1asc", "-p", "0.2asc.eq.'AB'", "-1.2sjim", "-M", "dicB3.4sji", "-o", "out", "in"}, {}, {}, "",
       0,
       {{"optionfunc", "0x98"},
        {"reconstruction", "0xf0 1.2 | 0xf1 x2d"},
        {"selection", "0xd1 0xa1 0xf1 0x00 0.2 x4142 0xe6/0 0xe7>0 0x00"},
        {"keys", "1.2.179.0x10.0x20.0x00+kanji(01000000 2 0xb3 3.4)"}}},
      {"bad reconstruction", {"-e", "1.2,5.", "-o", "out", "in"}, {}, {},
       "The mistake is found in the reconstruction-field(1) specification.\r\n" + usage, 1, {}},
      {"help after an error", {"-h", "-q", "zz"}, {}, {}, "Invalid value (-q) is specified.\r\n" + usage, 0, {}},
      {"missing argument file", {"-a", "none", "-o", "out"}, {}, {}, "File(none) does not exist.\r\n", 1, {}},
      {"nested argument file", {"-anested", "-o", "out"}, {}, {}, "Duplicate options (-a) are specified.\r\n", 1, {}},
      {"exclusive", {"-c", "-g", "1.2zdl", "-o", "out", "in"}, {}, {},
       "Exclusive options (-c), (-g) are specified.\r\n" + usage, 1, {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // Done for each row, even with no values, so that a row runs with its own exit-code settings
    // and not those of the row before.
    store_with(row.values);
    const std::string text = expect_run(run(row.words, row.env), row.exit_code, row.err, row.saw);
    // An empty map stands for an engine that is not called, so a row that expects a call must name
    // at least one field, as the exit-code rows do with function "s". Those rows also require that
    // the engine was closed.
    if (!row.saw.empty()) {
      EXPECT_NE(text.find("term\n"), std::string::npos);
    }
  }
}

}  // namespace
}  // namespace test_dravo_command
