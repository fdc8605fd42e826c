// The record previews as a person reaches them: the real parameter window
// with an input file, its format and record length typed in, and each
// dialog with a contents view opened from it (the key field dialog by its
// View button, the selection field view through the selection dialog, the
// summation and reconstruction dialogs from the menu). A drag over the
// records fills each dialog's position and length. Modal dialogs run their
// own event loop, so the tests act from a timer once a dialog is up.
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTimer>

#include <functional>
#include <gtest/gtest.h>

#include "dialog_driver.h"
#include "gui/ids/main_menu.h"
#include "gui/ids/param_ids.h"
#include "gui/keys/key_dialog_ids.h"
#include "gui/qt/param_window.h"
#include "gui/qt/record_view.h"
#include "gui/recon/recon_ids.h"
#include "gui/select/field_view.h"
#include "gui/select/select_ids.h"
#include "gui/sum/sum_ids.h"
#include "param_fixture.h"
#include "shell_fixture.h"
#include "support/run_fakes.h"

namespace test_record_view_param {
namespace {

std::string text_of(QWidget* d, int id) { return child<QLineEdit>(d, id)->text().toStdString(); }

void send_mouse(RecordView* v, QEvent::Type type, PickPoint p) {
  const QPointF at = v->point_of(p);
  const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
  const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
  QMouseEvent e(type, at, v->viewport()->mapToGlobal(at), button, held, Qt::NoModifier);
  QApplication::sendEvent(v->viewport(), &e);
}

void drag(QWidget* dialog, int contents, PickPoint from, PickPoint to) {
  auto* v = child<RecordView>(dialog, contents);
  ASSERT_TRUE(v->isEnabled());
  send_mouse(v, QEvent::MouseButtonPress, from);
  send_mouse(v, QEvent::MouseMove, to);
  send_mouse(v, QEvent::MouseButtonRelease, to);
}

// A Sort parameter window over a two-line text input of 21-byte records.
struct ViewWorld : ParamWorld {
  std::string input = dir.file("sales data.txt");

  bool open() {
    testenv::write_file(input, "0001 Tokyo    0012000\r\n0002 Osaka    0004500\r\n");
    if (!ParamWorld::open(kCmdSort)) return false;
    child<QComboBox>(param(), kIdInputFiles)->setEditText(QString::fromStdString("\"" + input + "\""));
    child<QComboBox>(param(), kIdInputFormat)->setCurrentIndex(0);   // Text
    child<QLineEdit>(param(), kIdRecordLength)->setText("21");
    return true;
  }
};

TEST(RecordViewParamWidget, KeyFieldAndSelectionFieldFromTheParameterWindow) {
  ViewWorld world;
  ASSERT_TRUE(world.open());
  bool seen_key = false;
  when_up("DMKEYFLD", [&](QWidget* d) {
    seen_key = true;
    drag(d, kIdKeyContents, {1, 5}, {1, 10});
    EXPECT_EQ(text_of(d, kIdKeyPosition), "5");
    EXPECT_EQ(text_of(d, kIdKeyLength), "5");
    click(d, kIdKeyApply);
    click(d, kIdKeyFieldOk);
  });
  click(world.param(), kIdViewKeys);
  EXPECT_TRUE(seen_key);
  EXPECT_EQ(child<QComboBox>(world.param(), kIdKeys)->currentText(), "5.5asca");

  bool seen_view = false;
  when_up("DMSELDLG", [&](QWidget* d) {
    when_up("DMSELFDLG", [&](QWidget* v) {
      seen_view = true;
      drag(v, kIdFieldViewContents, {0, 14}, {0, 21});
      click(v, kIdFieldViewOk);
    });
    click(d, kIdSelViewCompared);
    EXPECT_EQ(text_of(d, kIdSelComparedPosition), "14");
    EXPECT_EQ(text_of(d, kIdSelComparedLength), "7");
    click(d, kIdSelCancel);
  });
  world.trigger(kCmdRecordSelection);
  EXPECT_TRUE(seen_view);
  EXPECT_TRUE(world.messages.shown.empty()) << world.messages.last().text;
}

TEST(RecordViewParamWidget, SummationAndReconstructionFromTheParameterWindow) {
  ViewWorld world;
  ASSERT_TRUE(world.open());
  bool seen_sum = false, seen_recon = false;
  when_up("DMSUMDLG", [&](QWidget* d) {
    seen_sum = true;
    drag(d, kIdSumContents, {0, 14}, {0, 21});
    EXPECT_EQ(text_of(d, kIdSumPosition), "14");
    EXPECT_EQ(text_of(d, kIdSumLength), "7");
    click(d, kIdSumCancel);
  });
  world.trigger(kCmdRecordSummation);
  when_up("DMRECONDLG", [&](QWidget* d) {
    seen_recon = true;
    drag(d, kIdReconContents, {1, 0}, {1, 4});
    EXPECT_EQ(text_of(d, kIdReconPosition), "0");
    EXPECT_EQ(text_of(d, kIdReconLength), "4");
    click(d, kIdReconCancel);
  });
  world.trigger(kCmdRecordReconstruction);
  EXPECT_TRUE(seen_sum);
  EXPECT_TRUE(seen_recon);
  EXPECT_TRUE(world.messages.shown.empty()) << world.messages.last().text;
}

}  // namespace
}  // namespace test_record_view_param
