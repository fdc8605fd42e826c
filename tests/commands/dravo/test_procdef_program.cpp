// dravo -P as a program: what a stored request hands to drvoopen (a
// stand-in engine records it), and what a refused one prints and exits
// with before any engine is loaded.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "commands/shared/usage_text.h"
#include "procdef_fixture.h"
#include "record_dump.h"
#include "support/stand_in_program.h"
#include "support/testenv.h"

namespace test_procdef_program {
namespace {

using dravotest::good_request;
using dravotest::ProcFile;

using Outcome = testenv::ProgramOutcome;

class ProcdefProgram : public testenv::StandInProgramTest {
 protected:
  ProcdefProgram() : StandInProgramTest(DVX_TEST_DRAVO, DVX_TEST_DRAVO_ENGINE) {}

  // Runs dravo -P request.ini (and further words) in an environment of its own.
  Outcome run(const ProcFile& file, const std::vector<std::string>& more = {}) {
    testenv::write_file(dir_.file("request.ini"), file.text());
    std::vector<std::string> words = {"-P", "request.ini"};
    words.insert(words.end(), more.begin(), more.end());
    return StandInProgramTest::run(words);
  }
};

TEST_F(ProcdefProgram, AStoredRequestReachesTheEngineWhole) {
  ProcFile file = good_request();
  file.set("Dravomat", "MemorySize", "4194305")   // 4 GiB + 1 KiB: capped, not wrapped to 1 KiB
      .set("Sort", "Keys", "0.4ascn 4.2zdlr")
      .set("Sort", "Sum", "6.2zdl,8.2zdl")
      .set("Sort", "OutputFile", "/\"out file\"");
  Outcome o = run(file);
  EXPECT_EQ(o.exit_code, 0) << o.err;
  EXPECT_EQ(o.out, "");
  EXPECT_EQ(o.err, "");
  const dravotest::RecordDump d = dravotest::dump_parse(engine_saw());
  EXPECT_EQ(d.at("word"), "11600000");
  EXPECT_EQ(d.at("memarea"), "null");
  EXPECT_EQ(d.at("memsize"), "2147482624");
  EXPECT_EQ(d.at("function"), "s");
  EXPECT_EQ(d.at("recform"), "f");
  EXPECT_EQ(d.at("optionfunc"), "0x84");
  EXPECT_EQ(d.at("msglevel"), "2");   // errors only: a failing run says why
  EXPECT_EQ(d.at("reclen"), "20");
  EXPECT_EQ(d.at("keys"), "0.4.161.0x10.0x10.0x00,4.2.162.0x20.0x00.0x00");
  EXPECT_EQ(d.at("summation"), "6.2.162.0.0,8.2.162.0.0");
  EXPECT_EQ(d.at("inputs"), "in1,in2");
  EXPECT_EQ(d.at("input_fs"), "16,16");
  EXPECT_EQ(d.at("output_name"), "out file");
  EXPECT_EQ(d.at("outputs"), "out file");

  // FIFO replaces the whole option byte, as the front end's runs have it.
  file.set("Dravomat", "EqualKey", "FIFO").set("Sort", "Sum", "");
  ASSERT_EQ(run(file).exit_code, 0);
  EXPECT_EQ(dravotest::dump_parse(engine_saw()).at("optionfunc"), "0x01");
}

TEST_F(ProcdefProgram, ARefusedFileEndsBeforeTheEngineIsLoaded) {
  Outcome o = run(good_request().set("Dravomat", "Order", "Upward"));
  EXPECT_EQ(o.exit_code, 1);
  EXPECT_EQ(o.out, "In the key Order in the file, value (Upward) is incident.\n");
  EXPECT_EQ(o.err, "Invalid option (-P) is specified.\r\n");
  EXPECT_EQ(engine_saw(), "");

  o = run(good_request().drop("Sort", "Keys"));
  EXPECT_EQ(o.exit_code, 1);
  EXPECT_EQ(o.out, "In the [Sort] section in the file, key Keys does not exist.\n");
  EXPECT_EQ(o.err, "Invalid option (-P) is specified.\r\n");

  // More words than -P allows: the usage text follows.
  o = run(good_request(), {"-s"});
  EXPECT_EQ(o.exit_code, 1);
  EXPECT_EQ(o.out, "");
  EXPECT_EQ(o.err, "Invalid option (-P) is specified.\r\n" + std::string(kDravoUsageText));
  EXPECT_EQ(engine_saw(), "");
}

}  // namespace
}  // namespace test_procdef_program
