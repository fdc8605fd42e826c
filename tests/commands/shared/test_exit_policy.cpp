// The exit-code policy of both commands and their installed-version check,
// read from a machine store of the test's own.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "commands/shared/exit_policy.h"
#include "common/capture_fd.h"
#include "common/msg.h"
#include "common/pool.h"
#include "dravonix/dvxcommon.h"
#include "support/testenv.h"

namespace test_exit_policy {
namespace {

// The tests store settings in registry.ini, call the exit-code functions and compare the code
// returned and the text printed. DRAVONIX_HKLM is set to the path of that file, so a test writes
// the file first, mostly through values(), and then makes its call. completion() and
// zero_records() go through run(), which leaves the text of standard error in errors_. Each run
// replaces that text, so a test has to look at it before the next call. The context made in the
// constructor serves all calls of one test.
class ExitPolicyTest : public testing::Test {
 protected:
  // The environment is set up before msg_init, so that message levels, outputs or a language from
  // the developer's shell cannot change the texts the tests compare.
  ExitPolicyTest() {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "DVDBG_MSGLEVEL", "DRAVO_MSGLEVEL",
                             "DVDBG_MSGOUT", "DRAVO_MSGOUT", "DVDBG_MSGFILE", "DRAVO_MSGFILE",
                             "DRAVO_EVENTLOG"}) {
      env_.push_back(std::make_unique<testenv::ScopedEnv>(name, nullptr));
    }
    env_.push_back(std::make_unique<testenv::ScopedEnv>("LANG", "C"));
    env_.push_back(std::make_unique<testenv::ScopedEnv>("DRAVONIX_HKLM", dir_.file("registry.ini").c_str()));
    int status = 0;
    context_ = pool_create(nullptr, 0, sizeof(CommonContextHeader), 0, &status);
    EXPECT_NE(context_, nullptr);
    EXPECT_EQ(msg_init(context_, nullptr, 2, 1, 0), 0);
  }
  // The message layer is closed first because msg_close still works on the context that pool_free
  // then destroys.
  ~ExitPolicyTest() override {
    msg_close(context_);
    pool_free(context_, POOL_DESTROY);
  }

  // The product key holding the given value lines.
  void values(const std::vector<std::string>& lines) {
    // The key and its Ver line are written even for an empty list, so values({}) means a key
    // without settings, not a missing key.
    std::string text = "[SOFTWARE\\Talvera\\Dravomat]\nVer=sz:V05.0L10\n";
    for (const std::string& line : lines) text += line + "\n";
    testenv::write_file(dir_.file("registry.ini"), text);
  }

  // Runs f with standard error captured into errors_.
  template <typename F>
  int run(F f) {
    testenv::CaptureFd capture(2);
    int result = f();
    errors_ = capture.text();
    return result;
  }
  int completion(int32_t code) { return run([&] { return exit_code_for_completion(context_, code); }); }
  int zero_records() { return run([&] { return exit_code_for_zero_records(context_); }); }
  // Valid because the constructor asked pool_create for a header of sizeof(CommonContextHeader).
  int result_code() const { return static_cast<CommonContextHeader*>(context_)->result_code; }

  // Declared before env_, as the constructor builds a path from it; members go in reverse order,
  // so the variable naming that path is restored before the folder goes.
  testenv::TempDir dir_;
  std::vector<std::unique_ptr<testenv::ScopedEnv>> env_;
  void* context_ = nullptr;
  std::string errors_;
};

TEST_F(ExitPolicyTest, ConfiguredCodesOfTheSummationOutcomes) {
  // Larger than 4294967295, the highest uint32_t, so this row covers a number that does not fit 32
  // bits, while 256 covers the first one past the limit.
  const std::string eleven_nines = "99999999999";
  const std::string too_long(300, '1');
  // Completion 115 selects DRAVO_SUMOVER, 116 DRAVO_SUMSHRT and 119 DRAVO_SUMFILD. Leading digits
  // count, so "9x" gives 9, and text without any gives 0 silently. A number above 255 also gives
  // 0, but with a message.
  struct Row {
    const char* what;
    std::vector<std::string> values;
    int32_t completion;
    int exit_code;
    const char* message;   // printed, or ""
  } rows[] = {
      {"nothing configured", {}, 115, 0, ""},
      {"nothing configured, plain success", {}, 0, 0, ""},
      {"overflow", {"DRAVO_SUMOVER=sz:5"}, 115, 5, ""},
      {"short record", {"DRAVO_SUMSHRT=sz:6"}, 116, 6, ""},
      {"invalid data, digits then text", {"DRAVO_SUMFILD=sz:9x"}, 119, 9, ""},
      {"empty text", {"DRAVO_SUMSHRT=sz:"}, 116, 0, ""},
      {"no digits", {"DRAVO_SUMOVER=sz:abc"}, 115, 0, ""},
      {"stored as a number", {"DRAVO_SUMOVER=dword:4"}, 115, 4, ""},
      {"255 is usable", {"DRAVO_SUMFILD=sz:255"}, 119, 255, ""},
      {"256 is not", {"DRAVO_SUMFILD=sz:256"}, 119, 0,
       "Invalid environment variable (DRAVO_SUMFILD) is specified.\r\n"},
      {"eleven nines", {"DRAVO_SUMOVER=sz:" + eleven_nines}, 115, 0,
       "Invalid environment variable (DRAVO_SUMOVER) is specified.\r\n"},
      {"a value too long to read counts as absent", {"DRAVO_SUMOVER=sz:" + too_long}, 115, 0, ""},
      {"only the selected value is judged", {"DRAVO_SUMOVER=sz:3", "DRAVO_SUMFILD=sz:999"}, 115, 3, ""},
      {"other completion codes are plain success", {"DRAVO_SUMOVER=sz:3"}, 117, 0, ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    values(row.values);
    EXPECT_EQ(completion(row.completion), row.exit_code);
    EXPECT_EQ(errors_, row.message);
  }
  // The last three rows print nothing, so quiet calls leave the earlier result code in place.
  EXPECT_EQ(result_code(), 226);   // message 93 kept its result code
}

TEST_F(ExitPolicyTest, ZeroRecordCode) {
  values({});
  EXPECT_EQ(zero_records(), 0);
  // The summation value stands beside it to show that it has no influence here: the answer is 7,
  // not 5.
  values({"DRAVO_ZEROCOND=sz:7", "DRAVO_SUMOVER=sz:5"});
  EXPECT_EQ(zero_records(), 7);
  values({"DRAVO_ZEROCOND=sz:255"});
  EXPECT_EQ(zero_records(), 255);
  values({"DRAVO_ZEROCOND=sz:256"});
  EXPECT_EQ(zero_records(), 0);
  EXPECT_EQ(errors_, "Invalid environment variable (DRAVO_ZEROCOND) is specified.\r\n");
  // The store still holds the refused 256, yet a failure gives 1.
  EXPECT_EQ(exit_code_for_failure(context_), 1);
}

TEST_F(ExitPolicyTest, ReadersWriteOnlyValuesThatArePresent) {
  values({"DRAVO_SUMSHRT=sz:12abc", "DRAVO_SUMFILD=sz:"});
  // 77 marks a variable the reader left alone. Callers must therefore set their defaults
  // beforehand: "12abc" stores 12, while an empty or absent value stores nothing and the call
  // still returns 0.
  uint32_t over = 77, shrt = 77, fild = 77, zero = 77;
  EXPECT_EQ(run([&] { return read_sum_exit_codes(context_, &over, &shrt, &fild); }), 0);
  EXPECT_EQ(over, 77u);
  EXPECT_EQ(shrt, 12u);
  EXPECT_EQ(fild, 77u);
  EXPECT_EQ(run([&] { return read_zerocond_exit_code(context_, &zero); }), 0);
  EXPECT_EQ(zero, 77u);
}

TEST_F(ExitPolicyTest, AMissingKeyIsReportedAndGivesZero) {
  // The same value name under another key must not be picked up.
  testenv::write_file(dir_.file("registry.ini"), "[SOFTWARE\\Talvera\\Other]\nDRAVO_SUMOVER=sz:5\n");
  const std::string message =
      "Error occurred during system call or library function (RegOpenKeyEx)(2).\r\n";
  // Even a plain success reads the summation values, and so reports.
  EXPECT_EQ(completion(0), 0);
  EXPECT_EQ(errors_, message);
  EXPECT_EQ(completion(115), 0);
  EXPECT_EQ(zero_records(), 0);
  EXPECT_EQ(errors_, message);
  uint32_t zero = 0;
  // The readers and the version check return -1 for the missing key, whereas the exit-code
  // functions above turn the same failure into 0.
  EXPECT_EQ(run([&] { return read_zerocond_exit_code(context_, &zero); }), -1);
  EXPECT_EQ(run([&] { return check_installed_version(context_); }), -1);
  EXPECT_EQ(errors_, message);
}

TEST_F(ExitPolicyTest, InstalledVersionMustBeExactlyV050L10) {
  struct Row {
    const char* value_line;
    int result;
  } rows[] = {
      {"Ver=sz:V05.0L10", 0},  {"Ver=sz:V05.0L11", -1}, {"Ver=sz:v05.0l10", -1},
      {"Ver=sz:V05.0L10 ", -1}, {"Ver=sz:V05.0L1", -1},  {"Ver=sz:", -1},
      {"Ver=dword:5", -1},     {"Other=sz:V05.0L10", -1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.value_line);
    // Written directly, since values() would add a correct Ver line of its own to every row.
    testenv::write_file(dir_.file("registry.ini"),
                        std::string("[SOFTWARE\\Talvera\\Dravomat]\n") + row.value_line + "\n");
    EXPECT_EQ(run([&] { return check_installed_version(context_); }), row.result);
    EXPECT_EQ(errors_, "");   // a wrong or missing value is the caller's to report
  }
}

}  // namespace
}  // namespace test_exit_policy
