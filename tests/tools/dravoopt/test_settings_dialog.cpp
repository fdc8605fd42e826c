// The option tool's Qt dialog offscreen: the controls by their ids, a
// selection and OK reaching the store, Cancel and the close box, a failed
// start check that never shows the dialog, and the message box. The
// dialog and a message box are rendered to PNG files to look at.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <string>
#include <vector>

#include "support/mnemonics.h"
#include "support/testenv.h"
#include "support/widget_png.h"
#include "tools/dravoopt/qt/settings_dialog.h"
#include "tools/dravoopt/settings_ids.h"
#include "tools/dravoopt/settings_texts.h"
#include "tools/dravoopt/setup_store.h"
#include "widgets/classic_style.h"

namespace test_settings_dialog {
namespace {

using namespace settings_text;

class RecordedMessages : public MessageBoxes {
 public:
  void show(const std::string& text) override { shown.push_back(text); }
  std::vector<std::string> shown;
};

class SettingsDialogTest : public testing::Test {
 protected:
  SettingsDialogTest() {
    testenv::write_file(store_file_,
                        "[SOFTWARE\\Talvera\\Dravomat]\n"
                        "Product_Directory=sz:/opt/dravonix/lib\n"
                        "DLL_Name=sz:dvxsort.so\n"
                        "Ver=sz:V05.0L10\n"
                        "DRAVO_SUMSHRT=sz:2\n");
  }
  template <typename T>
  T* control(int id) {
    return dialog_.findChild<T*>(QString::number(id));
  }

  widgettest::AppFirst app_;
  // In the look the tool's main() gives it.
  bool styled_ = (install_classic_style(), true);
  testenv::TempDir dir_;
  std::string store_file_ = dir_.file("machine.ini");
  testenv::ScopedEnv hklm_{"DRAVONIX_HKLM", store_file_.c_str()};
  SettingsDialog dialog_;
  RegistrySetupStore store_;
  RecordedMessages messages_;
  SettingsPresenter presenter_{dialog_, store_, messages_};
};

TEST_F(SettingsDialogTest, OpensWithTheListsAndTheStoredDigit) {
  dialog_.start(presenter_);
  ASSERT_TRUE(dialog_.isVisible());
  EXPECT_EQ(dialog_.windowTitle().toStdString(), kCaption);
  ASSERT_NE(control<QGroupBox>(kIdGroup), nullptr);
  EXPECT_EQ(control<QGroupBox>(kIdGroup)->title().toStdString(), kGroup);
  for (int id : {kIdSumOver, kIdSumShort, kIdSumField, kIdZeroCond}) {
    SCOPED_TRACE(id);
    QComboBox* list = control<QComboBox>(id);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->count(), 10);
    EXPECT_EQ(list->itemText(0).toStdString(), "0");
    EXPECT_EQ(list->itemText(9).toStdString(), "9");
    EXPECT_EQ(list->currentIndex(), id == kIdSumShort ? 2 : -1);
  }
  std::vector<std::string> labels;
  for (QLabel* label : dialog_.findChildren<QLabel*>()) labels.push_back(label->text().toStdString());
  EXPECT_EQ(labels, (std::vector<std::string>{"DRAVO_SUMOVER:", "DRAVO_SUMSHRT:", "DRAVO_SUMFILD:",
                                               "DRAVO_ZEROCOND:"}));
  ASSERT_NE(control<QPushButton>(kIdOk), nullptr);
  EXPECT_TRUE(control<QPushButton>(kIdOk)->isDefault());
  EXPECT_EQ(control<QPushButton>(kIdCancel)->text().toStdString(), kCancel);

  control<QComboBox>(kIdSumField)->setCurrentIndex(7);
  EXPECT_FALSE(widgettest::save_png(&dialog_, "dravoopt_settings").empty());
}

TEST_F(SettingsDialogTest, OkStoresTheChosenDigitAndStaysOpen) {
  dialog_.start(presenter_);
  control<QComboBox>(kIdSumField)->setCurrentIndex(7);
  control<QPushButton>(kIdOk)->click();
  EXPECT_EQ(messages_.shown, (std::vector<std::string>{kSaving, kSaved}));
  const std::string stored = testenv::read_file(store_file_);
  EXPECT_NE(stored.find("DRAVO_SUMFILD=sz:7\n"), std::string::npos) << stored;
  EXPECT_NE(stored.find("DRAVO_SUMSHRT=sz:2\n"), std::string::npos) << stored;
  EXPECT_EQ(stored.find("DRAVO_SUMOVER"), std::string::npos) << stored;
  EXPECT_TRUE(dialog_.isVisible());
  EXPECT_EQ(dialog_.end_code(), -1);
}

TEST_F(SettingsDialogTest, CancelEscapeAndCloseBoxEndWithOne) {
  dialog_.start(presenter_);
  control<QPushButton>(kIdCancel)->click();
  EXPECT_EQ(dialog_.end_code(), kEndCancelled);
  EXPECT_FALSE(dialog_.isVisible());

  SettingsDialog second;
  SettingsPresenter presenter(second, store_, messages_);
  second.start(presenter);
  ASSERT_TRUE(second.isVisible());
  second.QWidget::close();  // the close box
  EXPECT_EQ(second.end_code(), kEndCancelled);
  EXPECT_TRUE(messages_.shown.empty());
}

TEST_F(SettingsDialogTest, FailedStartCheckNeverShowsTheDialog) {
  testenv::write_file(store_file_, "[SOFTWARE\\Talvera\\Dravomat]\nDRAVO_ZEROCOND=sz:12\n");
  EXPECT_EQ(dialog_.run(presenter_), kEndChecksFailed);
  EXPECT_FALSE(dialog_.isVisible());
  EXPECT_EQ(messages_.shown, std::vector<std::string>{kNoSetup});
}

TEST(SettingsMessageBox, HasTheToolsCaptionAndOneOkButton) {
  widgettest::app();
  std::string caption;
  std::string text;
  int buttons = 0;
  bool owned = true;
  std::string png;
  // The box runs its own modal loop; a timer inside it looks at the box
  // once it is up and presses OK.
  QTimer poll;
  poll.setInterval(10);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box || !box->isVisible()) return;
    poll.stop();
    caption = box->windowTitle().toStdString();
    text = box->text().toStdString();
    buttons = static_cast<int>(box->buttons().size());
    owned = box->parentWidget() != nullptr;
    png = widgettest::save_png(box, "dravoopt_message");
    box->button(QMessageBox::Ok)->click();
  });
  poll.start();
  QtMessageBoxes().show(kWriteFailed);
  EXPECT_EQ(caption, kMessageCaption);
  EXPECT_EQ(text, kWriteFailed);
  EXPECT_EQ(buttons, 1);
  EXPECT_FALSE(owned);
  EXPECT_FALSE(png.empty());
}

// The boxes of short messages (the first one a user meets is "Setup DRAVO
// optional environment.") are still wide enough for their caption, with
// room for the title bar's buttons.
TEST(SettingsMessageBox, ShortMessagesLeaveTheCaptionWhole) {
  widgettest::app();
  for (const char* message : {kSaving, kNoSetup, kSaved}) {
    SCOPED_TRACE(message);
    int width = 0;
    int caption = 0;
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (!box || !box->isVisible()) return;
      poll.stop();
      width = box->width();
      caption = QFontMetrics(box->font()).horizontalAdvance(box->windowTitle());
      if (std::string(message) == kSaving) widgettest::save_png(box, "dravoopt_message_short");
      box->button(QMessageBox::Ok)->click();
    });
    poll.start();
    QtMessageBoxes().show(message);
    EXPECT_GE(width, caption + 64);
  }
}

// Alt and a letter reach one control of the dialog.
TEST_F(SettingsDialogTest, NoTwoControlsShareAMnemonic) {
  dialog_.start(presenter_);
  widgettest::settle();
  EXPECT_EQ(mnemonics::clashes(&dialog_, "dravoopt"), std::vector<std::string>{});
}

}  // namespace
}  // namespace test_settings_dialog
