// Form1 offscreen: its controls by name, a click on Sort reaching the
// control, the result labels' colours, and a picture of the window.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include "gui/qt/render.h"
#include "samples/activex/form1_window.h"

namespace test_form1_window {
namespace {

class AnsweringControl : public Dispatch {
 public:
  explicit AnsweringControl(int32_t error) : error_(error) {}
  void put(int id, const DispatchValue& v) override {
    if (id == 4) input = std::get<std::string>(v);
  }
  DispatchValue get(int id) override { return id == 23 ? error_ : int32_t{7}; }
  void invoke(int) override { ++sorts; }
  std::string input;
  int sorts = 0;

 private:
  int32_t error_;
};

template <typename W>
W* child(QWidget& form, const char* name) {
  W* w = form.findChild<W*>(name);
  EXPECT_NE(w, nullptr) << name;
  return w;
}

TEST(Form1Window, SortShowsTheCodesAndEnablesTheOutputView) {
  AnsweringControl control(0);
  Form1Window form(control);
  EXPECT_EQ(form.windowTitle(), "Dravomat OCX Sample");
  EXPECT_EQ(child<QLineEdit>(form, "InputFileText")->text(), "./sortin.txt");
  EXPECT_FALSE(child<QPushButton>(form, "Command4")->isEnabled());
  // Before the first sort the result labels are plain labels on the
  // form's background, not white boxes.
  for (const char* name : {"la_Error", "la_ErrorVal", "la_Detail", "la_DetailVal"}) {
    auto* label = child<QLabel>(form, name);
    EXPECT_TRUE(label->styleSheet().isEmpty()) << name;
    EXPECT_FALSE(label->autoFillBackground()) << name;
  }
  // Each list box stands below its frame's top border, which runs through
  // the middle of the frame's title: drawn without the list, the first
  // row that differs from the background, straight above the list's
  // middle (right of the title), lies above the list's top.
  for (const char* frame_name : {"Frame1", "Frame2"}) {
    auto* frame = child<QGroupBox>(form, frame_name);
    QWidget* list = frame->findChild<QListWidget*>();
    ASSERT_NE(list, nullptr);
    list->hide();
    const QImage picture = frame->grab().toImage();
    list->show();
    const int border = first_drawn_row(picture, list->geometry().center().x());
    EXPECT_GE(border, 0) << frame_name;
    EXPECT_LT(border, list->geometry().top()) << frame_name;
  }
  render_window(&form, "dmocx1_form1_start");

  child<QLineEdit>(form, "InputFileText")->setText("/data/in.txt");
  child<QPushButton>(form, "Command1")->click();
  EXPECT_EQ(control.sorts, 1);
  EXPECT_EQ(control.input, "/data/in.txt");
  EXPECT_EQ(child<QLabel>(form, "la_ErrorVal")->text(), "0");
  EXPECT_EQ(child<QLabel>(form, "la_DetailVal")->text(), "7");
  EXPECT_TRUE(child<QLabel>(form, "la_Error")->styleSheet().contains("#0000ff"));
  EXPECT_TRUE(child<QPushButton>(form, "Command4")->isEnabled());
  render_window(&form, "dmocx1_form1_success");
}

// The form cannot be minimized away (it has no task-bar button to come back
// from): a minimize is undone.
TEST(Form1Window, AMinimizeIsUndone) {
  AnsweringControl control(0);
  Form1Window form(control);
  form.show();
  QCoreApplication::processEvents();
  form.setWindowState(form.windowState() | Qt::WindowMinimized);
  ASSERT_TRUE(form.isMinimized());
  for (int i = 0; i < 10 && form.isMinimized(); ++i) QCoreApplication::processEvents();
  EXPECT_FALSE(form.isMinimized());
  EXPECT_TRUE(form.isVisible());
  EXPECT_FALSE(form.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
  EXPECT_EQ(form.minimumSize(), form.maximumSize());
}

TEST(Form1Window, AFailureIsShownOnRed) {
  AnsweringControl control(65);
  Form1Window form(control);
  child<QPushButton>(form, "Command1")->click();
  EXPECT_EQ(child<QLabel>(form, "la_ErrorVal")->text(), "65");
  EXPECT_TRUE(child<QLabel>(form, "la_ErrorVal")->styleSheet().contains("#ff0000"));
  EXPECT_FALSE(child<QPushButton>(form, "Command4")->isEnabled());
  render_window(&form, "dmocx1_form1_failure");
}

}  // namespace
}  // namespace test_form1_window
