// The option tool end to end: the real dialog over a copy of the build
// tree's machine store picks an exit code, and the real dravo, reading the
// same store, exits with it after a summation run that meets invalid
// summation data.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QPushButton>

#include <string>
#include <vector>

#include "e2e/e2e_support.h"
#include "support/widget_png.h"
#include "tools/dravoopt/qt/settings_dialog.h"
#include "tools/dravoopt/settings_ids.h"
#include "tools/dravoopt/setup_store.h"

namespace test_dravoopt_end_to_end {
namespace {

class RecordedMessages : public MessageBoxes {
 public:
  void show(const std::string& text) override { shown.push_back(text); }
  std::vector<std::string> shown;
};

// Text lines with a key byte and a two-character numeric field: the pair
// of B lines holds "1x", which the summation refuses.
constexpr char kInput[] = "A 12\nB 1x\nA 30\nB 07\n";
const std::vector<std::string> kSumRun = {"-s", "-z", "16", "-L", "lf", "-T", "fix", "-0.1asc",
                                          "-g", "2.2asc", "-o", "out", "in"};

// Picks `digit` in list `id` of the dialog over the store the workspace's
// commands read, presses OK and closes the dialog.
std::vector<std::string> choose(int id, int digit) {
  widgettest::app();
  SettingsDialog dialog;
  RegistrySetupStore store;
  RecordedMessages messages;
  SettingsPresenter presenter(dialog, store, messages);
  dialog.start(presenter);
  EXPECT_TRUE(dialog.isVisible());
  dialog.findChild<QComboBox*>(QString::number(id))->setCurrentIndex(digit);
  dialog.findChild<QPushButton*>(QString::number(kIdOk))->click();
  dialog.findChild<QPushButton*>(QString::number(kIdCancel))->click();
  EXPECT_EQ(dialog.end_code(), kEndCancelled);
  return messages.shown;
}

TEST(DravooptEndToEnd, ChosenInvalidDataCodeIsDravosExitCode) {
  e2e::Workspace ws;
  ws.write("registry.ini", testenv::read_file(DVX_E2E_REGISTRY));
  testenv::ScopedEnv store("DRAVONIX_HKLM", ws.path("registry.ini").c_str());
  ws.write("in", kInput);

  e2e::RunResult before = ws.run("dravo", kSumRun);
  EXPECT_EQ(before.exit_code, 0) << before.err;
  EXPECT_NE(before.err.find("Unreasonable code is found in the summation-field(2)"), std::string::npos)
      << before.err;

  EXPECT_EQ(choose(kIdSumField, 7).size(), 2u);
  e2e::RunResult after = ws.run("dravo", kSumRun);
  EXPECT_EQ(after.exit_code, 7) << after.err;
  // The A pair was summed before the run stopped summing.
  EXPECT_EQ(ws.read("out"), "A 42\nB 1x\nB 07\n");

  // The zero-record code replaces it when nothing was written.
  EXPECT_EQ(choose(kIdZeroCond, 3).size(), 2u);
  ws.write("in", "");
  EXPECT_EQ(ws.run("dravo", kSumRun).exit_code, 3);
}

}  // namespace
}  // namespace test_dravoopt_end_to_end
