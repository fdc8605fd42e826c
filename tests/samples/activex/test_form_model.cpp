// Form1's behaviour against a recording control: the calls it makes, the
// colours and texts it shows, and its file views.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "samples/activex/form_model.h"
#include "support/testenv.h"

namespace test_form_model {
namespace {

// Records every call as text and answers gets from a script.
class RecordingControl : public Dispatch {
 public:
  // The answers are handed out in the order of the gets, whatever id is asked for, so a script
  // must follow the order in which on_sort reads its values.
  explicit RecordingControl(std::vector<int32_t> answers) : answers_(std::move(answers)) {}
  // The text shows the value's type as well as the value: an int16_t 100 becomes "=100s" and a
  // string "=" with its text. A value of another type leaves just the id, so a wrong type fails
  // the comparison.
  void put(int id, const DispatchValue& v) override {
    std::string s = "put " + std::to_string(id);
    if (auto* text = std::get_if<std::string>(&v)) s += "=" + *text;
    if (auto* n = std::get_if<int16_t>(&v)) s += "=" + std::to_string(*n) + "s";
    calls.push_back(s);
  }
  // Takes the next answer off the front, or gives 0 once the script has run out. The call is
  // recorded either way, so a surplus get still shows in calls.
  DispatchValue get(int id) override {
    calls.push_back("get " + std::to_string(id));
    int32_t answer = answers_.empty() ? 0 : answers_.front();
    if (!answers_.empty()) answers_.erase(answers_.begin());
    return answer;
  }
  void invoke(int id) override { calls.push_back("invoke " + std::to_string(id)); }
  std::vector<std::string> calls;

 private:
  std::vector<int32_t> answers_;
};

// error_value starts as "x" to prove that loading clears it, rather than finding it empty already.
TEST(Form1, LoadShowsTheDefaultNamesAndNoCodes) {
  FormModel form;
  form.error_value = "x";
  on_load(form);
  EXPECT_EQ(form.input_name, "./sortin.txt");
  EXPECT_EQ(form.output_name, "./sortout.txt");
  EXPECT_EQ(form.error_value, "");
  EXPECT_EQ(form.detail_value, "");
  EXPECT_FALSE(form.output_view_enabled);
  // The result labels keep the form's colours until a sort.
  EXPECT_FALSE(form.result_colours.has_value());
}

// The whole list is compared, so an added, missing or reordered call fails. The four puts must
// come before the invoke and the gets after it, with id 23 read again after 24.
TEST(Form1, SortMakesExactlyTheControlsCallsInOrder) {
  FormModel form;
  on_load(form);
  form.input_name = "in.txt";
  form.output_name = "out.txt";
  // One answer for each of the three gets: 23, 24 and 23 again.
  RecordingControl control({0, 0, 0});
  on_sort(form, control);
  EXPECT_EQ(control.calls, (std::vector<std::string>{"put 4=in.txt", "put 8=out.txt", "put 16=100s", "put 15=0s",
                                                     "invoke 34", "get 23", "get 24", "get 23"}));
}

TEST(Form1, SuccessIsWhiteOnBlueAndEnablesTheOutputView) {
  FormModel form;
  on_load(form);
  RecordingControl control({0, 0, 0});
  on_sort(form, control);
  EXPECT_EQ(form.error_value, "0");
  EXPECT_EQ(form.detail_value, "0");
  ASSERT_TRUE(form.result_colours.has_value());
  EXPECT_EQ(form.result_colours->text, kWhite);
  EXPECT_EQ(form.result_colours->background, kBlue);
  EXPECT_TRUE(form.output_view_enabled);
}

// Run from both states, because a form that cleared the flag on failure would pass when starting
// from false, and one that set it would pass when starting from true.
TEST(Form1, AFailureIsWhiteOnRedAndLeavesTheOutputViewAsItWas) {
  for (bool enabled_before : {false, true}) {
    FormModel form;
    on_load(form);
    // Set after on_load, which turns the flag off.
    form.output_view_enabled = enabled_before;
    // Ids 23, 24 and 23 receive 65, 2 and 65: the error code both times, with the detail code
    // between.
    RecordingControl control({65, 2, 65});
    on_sort(form, control);
    EXPECT_EQ(form.error_value, "65");
    EXPECT_EQ(form.detail_value, "2");
    ASSERT_TRUE(form.result_colours.has_value());
    EXPECT_EQ(form.result_colours->text, kWhite);
    EXPECT_EQ(form.result_colours->background, kRed);
    EXPECT_EQ(form.output_view_enabled, enabled_before);
  }
}

TEST(Form1, AViewShowsAtMostTheFirstHundredLines) {
  testenv::TempDir dir;
  std::string text;
  for (int i = 1; i <= 250; ++i) text += "line " + std::to_string(i) + "\r\n";
  testenv::write_file(dir.file("in.txt"), text);
  testenv::write_file(dir.file("short.txt"), "a\nb");  // last line without its end
  FormModel form;
  form.input_name = dir.file("in.txt");
  form.output_name = dir.file("short.txt");
  view_input(form);
  view_output(form);
  ASSERT_EQ(form.input_lines.size(), 100u);
  EXPECT_EQ(form.input_lines.front(), "line 1");
  EXPECT_EQ(form.input_lines.back(), "line 100");
  EXPECT_EQ(form.output_lines, (std::vector<std::string>{"a", "b"}));
}

TEST(Form1, AMissingFileShowsAnEmptyList) {
  testenv::TempDir dir;
  FormModel form;
  // An old entry, so that an empty list afterwards means the view cleared it and didn't just leave
  // it alone.
  form.input_lines = {"old"};
  form.input_name = dir.file("missing.txt");
  view_input(form);
  EXPECT_TRUE(form.input_lines.empty());
  // A folder cannot be read as lines either; nothing is shown and the
  // view stays usable.
  form.input_name = dir.path();
  view_input(form);
  EXPECT_TRUE(form.input_lines.empty());
}

}  // namespace
}  // namespace test_form_model
