// The sort control stand-in over the real dvxdrvo.so, as the sample's
// installation finds it (a store naming no engine): it sorts a real text
// file to the same bytes as dravo, and reports a failure's codes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "common/capture_fd.h"
#include "samples/activex/form_model.h"
#include "samples/activex/sort_control.h"
#include "support/testenv.h"

namespace test_sort_control {
namespace {

// Sets up the environment for as long as the object lives. The folder must stay declared before
// the variables: members are built in declaration order, and two of the variables take their
// values from its path.
class SampleInstallation {
 public:
  SampleInstallation()
      : store_("DRAVONIX_HKLM", DVX_OCX_STORE), user_("DRAVONIX_HKCU", dir.file("hkcu.ini").c_str()),
        lang_("LC_ALL", "C"), temp_("TEMP", dir.path().c_str()) {}
  testenv::TempDir dir;

 private:
  testenv::ScopedEnv store_, user_, lang_, temp_;
};

// Makes the same lines on each run, as the generator starts from a fixed value and relies on
// unsigned wrap-around. With a 32-bit unsigned the first step gives 3554416254, shifted right by 8
// that is 13884438, and the remainder makes the line "k84438 row 0". The row number keeps lines
// with equal keys distinct.
std::string scrambled(int n) {
  std::string text;
  unsigned v = 12345;
  for (int i = 0; i < n; ++i) {
    v = v * 1103515245u + 12345u;
    text += "k" + std::to_string((v >> 8) % 100000) + " row " + std::to_string(i) + "\n";
  }
  return text;
}

TEST(SortControl, SortsATextFileToTheSameBytesAsDravo) {
  SampleInstallation inst;
  testenv::write_file(inst.dir.file("in.txt"), scrambled(5000));

  FormModel form;
  on_load(form);
  form.input_name = inst.dir.file("in.txt");
  form.output_name = inst.dir.file("out.txt");
  SortControl control;
  {
    // Captures standard error for the sort alone; the inner block ends the capture before the
    // checks.
    testenv::CaptureFd err(2);
    on_sort(form, control);
  }
  ASSERT_EQ(form.error_value, "0");
  EXPECT_TRUE(form.output_view_enabled);

  // dravo of the build, with the build's own store.
  testenv::ScopedEnv build_store("DRAVONIX_HKLM", nullptr);
  // The 100 matches the value the form puts before its sort. The command's own output is dropped,
  // so its exit code and the reference file are what count.
  const std::string command = std::string(DVX_DRAVO) + " -s -T fix -L lf -z 100 -o '" + inst.dir.file("ref.txt") +
                              "' '" + inst.dir.file("in.txt") + "' >/dev/null 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0);
  EXPECT_EQ(testenv::read_file(inst.dir.file("out.txt")), testenv::read_file(inst.dir.file("ref.txt")));
}

// Drives the control without the form, using int16_t for the two numbers as the form does. The
// test asks for some nonzero code, not a particular one, and for no output file left behind.
TEST(SortControl, AMissingInputGivesTheEnginesResultCode) {
  SampleInstallation inst;
  SortControl control;
  control.put(SortControl::kInputFile, inst.dir.file("missing.txt"));
  control.put(SortControl::kOutputFile, inst.dir.file("out.txt"));
  control.put(SortControl::kLineLength, int16_t{100});
  control.put(SortControl::kMemorySize, int16_t{0});
  {
    testenv::CaptureFd err(2);
    control.invoke(SortControl::kSort);
  }
  // std::get throws if the control answers with a type other than int32_t, so the type is checked
  // too.
  const int32_t error = std::get<int32_t>(control.get(SortControl::kError));
  EXPECT_NE(error, 0);
  EXPECT_FALSE(std::filesystem::exists(inst.dir.file("out.txt")));
}

// Covers an unknown id, a known id with the wrong value type, an id that can be put but not read,
// and an unknown method. No installation is set up, so the refusals don't depend on one.
TEST(SortControl, RefusesIdsAndValuesItDoesNotKnow) {
  SortControl control;
  EXPECT_THROW(control.put(5, std::string("x")), std::invalid_argument);
  EXPECT_THROW(control.put(SortControl::kLineLength, std::string("100")), std::invalid_argument);
  EXPECT_THROW(control.get(4), std::invalid_argument);
  EXPECT_THROW(control.invoke(33), std::invalid_argument);
}

}  // namespace
}  // namespace test_sort_control
