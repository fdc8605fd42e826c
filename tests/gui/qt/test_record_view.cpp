// The record contents views offscreen: a mouse drag over the view of the
// key field dialog, the selection field view opened from the selection
// dialog's View buttons, and the field view alone, each on a real file,
// filling the position and length edits; the views rendered to PNG
// (DVX_RENDER_DIR).
#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QTextBlock>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

#include "dialog_driver.h"
#include "gui/ids/param_ids.h"
#include "gui/keys/key_dialog_ids.h"
#include "gui/qt/field_view_dialog.h"
#include "gui/qt/key_field_dialog.h"
#include "gui/qt/reconstruction_dialog.h"
#include "gui/qt/record_view.h"
#include "gui/qt/selection_dialog.h"
#include "gui/qt/summation_dialog.h"
#include "gui/recon/recon_ids.h"
#include "gui/select/select_ids.h"
#include "gui/sum/sum_ids.h"
#include "gui/workarea/name_tables.h"
#include "render.h"
#include "support/gui_fakes.h"
#include "support/testenv.h"

namespace test_record_view {
namespace {

void send_mouse(RecordView* v, QEvent::Type type, PickPoint p) {
  const QPointF at = v->point_of(p);
  const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
  const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
  QMouseEvent e(type, at, v->viewport()->mapToGlobal(at), button, held, Qt::NoModifier);
  QApplication::sendEvent(v->viewport(), &e);
}

// Presses the left button on a cell, moves over the others and lets go on
// the last.
void drag(RecordView* v, PickPoint from, std::initializer_list<PickPoint> over) {
  send_mouse(v, QEvent::MouseButtonPress, from);
  for (PickPoint p : over) send_mouse(v, QEvent::MouseMove, p);
  send_mouse(v, QEvent::MouseButtonRelease, *(over.end() - 1));
}

std::string text_of(QWidget* d, int id) { return child<QLineEdit>(d, id)->text().toStdString(); }

struct Input {
  testenv::TempDir dir;
  std::string path = dir.file("records.txt");
  explicit Input(const std::string& bytes) { testenv::write_file(path, bytes); }
};

// The parameter window's controls the dialogs read their input from.
struct ParamControls : QWidget {
  explicit ParamControls(const std::string& input, const char* format, const char* length) {
    for (auto [id, text] : {std::pair<int, std::string>{kIdInputFiles, input},
                            {kIdInputFormat, format},
                            {kIdRecordLength, length}}) {
      auto* e = new QLineEdit(QString::fromStdString(text), this);
      e->setObjectName(control_name(id));
    }
  }
};

TEST(RecordViewWidget, KeyFieldDialogPicksTextAndHexadecimalFields) {
  Input text("CUSTOMER  00120  Tokyo\r\nSUPPLIER  00045  Osaka\r\n\tTAB  LINE\r\n");
  auto area = std::make_unique<GuiWorkArea>();
  ScriptedMessages messages;
  FakeHelp help;
  FakeView param;
  ParamKeyHost host(param, {});
  KeyFieldDialog d(messages, help, *area, host, "", nullptr, PreviewInput{text.path, kFmtText, true, 80, 0});
  d.show();
  auto* view = child<RecordView>(&d, kIdKeyContents);
  EXPECT_TRUE(view->isEnabled());
  EXPECT_EQ(view->document()->blockCount(), 4);
  EXPECT_EQ(view->document()->findBlockByNumber(2).text(), QString::fromUtf8("\u25AFTAB  LINE"));
  drag(view, {1, 10}, {{1, 12}, {1, 15}});
  EXPECT_EQ(text_of(&d, kIdKeyPosition), "10");
  EXPECT_EQ(text_of(&d, kIdKeyLength), "5");
  EXPECT_EQ(view->textCursor().selectedText(), "00045");
  EXPECT_TRUE(child<QPushButton>(&d, kIdKeyApply)->isEnabled());
  render_window(&d, "key_field_dialog_preview");
  child<QPushButton>(&d, kIdKeyApply)->click();
  EXPECT_EQ(child<QListWidget>(&d, kIdKeyList)->item(0)->text(), "10.5asca");

  // Across two lines: nothing picked.
  drag(view, {0, 3}, {{1, 5}});
  EXPECT_EQ(text_of(&d, kIdKeyPosition), "0");
  EXPECT_EQ(text_of(&d, kIdKeyLength), "0");
  EXPECT_FALSE(view->textCursor().hasSelection());

  // Binary records in hexadecimal: a start on a byte's second digit.
  Input binary(std::string("\x00\x11\x22\x33\x44\x55\x66\x77", 8));
  auto area2 = std::make_unique<GuiWorkArea>();
  KeyFieldDialog h(messages, help, *area2, host, "", nullptr, PreviewInput{binary.path, kFmtBinaryFix, false, 4, 0});
  h.show();
  auto* hex = child<RecordView>(&h, kIdKeyContents);
  EXPECT_EQ(hex->document()->findBlockByNumber(1).text(), "44556677");
  drag(hex, {1, 3}, {{1, 8}});
  EXPECT_EQ(text_of(&h, kIdKeyPosition), "1");
  EXPECT_EQ(text_of(&h, kIdKeyLength), "3");
  EXPECT_EQ(hex->textCursor().selectedText(), "556677");
  render_window(&h, "key_field_dialog_hex");
  EXPECT_TRUE(messages.shown.empty());
}

// A COBOL sequential file through the COBOL preview reader and the build
// tree's run-time stand-in (found through its machine store): hexadecimal
// lines of whole records.
TEST(RecordViewWidget, KeyFieldDialogShowsCobolRecords) {
  setenv("DRAVONIX_HKLM", DVX_E2E_REGISTRY, 1);
  Input cobol("AAAA1111BBBB2222");
  auto area = std::make_unique<GuiWorkArea>();
  ScriptedMessages messages;
  FakeHelp help;
  FakeView param;
  ParamKeyHost host(param, {});
  KeyFieldDialog d(messages, help, *area, host, "", nullptr, PreviewInput{cobol.path, kFmtCobolSeqFix, false, 8, 0});
  d.show();
  auto* view = child<RecordView>(&d, kIdKeyContents);
  ASSERT_TRUE(view->isEnabled());
  EXPECT_EQ(view->toPlainText(), "4141414131313131\n4242424232323232");
  drag(view, {1, 8}, {{1, 12}, {1, 16}});
  EXPECT_EQ(text_of(&d, kIdKeyPosition), "4");
  EXPECT_EQ(text_of(&d, kIdKeyLength), "4");
  unsetenv("DRAVONIX_HKLM");
}

TEST(RecordViewWidget, KeyFieldDialogWithoutAPreviewDisablesTheView) {
  Input empty("");
  auto area = std::make_unique<GuiWorkArea>();
  ScriptedMessages messages;
  FakeHelp help;
  FakeView param;
  ParamKeyHost host(param, {});
  KeyFieldDialog d(messages, help, *area, host, "", nullptr, PreviewInput{empty.path, kFmtText, true, 80, 0});
  d.show();
  EXPECT_FALSE(child<RecordView>(&d, kIdKeyContents)->isEnabled());
  EXPECT_TRUE(messages.shown.empty());
}

// The selection dialog's View buttons open the field view over the
// parameter window's input; a drag there and OK fill the compared or the
// comparing field.
TEST(RecordViewWidget, SelectionFieldViewFillsTheComparedAndComparingFields) {
  Input floating("ID;NAME;CITY\r\n7;Suzuki;Nagoya\r\n");
  ParamControls param(floating.path, "Text", "80");
  auto area = std::make_unique<GuiWorkArea>();
  area->record_definition = RecordDefinition{kFieldFormFloating, "';'", 0};
  ScriptedMessages messages;
  FakeHelp help;
  SelectionDialog d(*area, messages, help, true, 80, {}, &param);
  d.show();
  EXPECT_TRUE(child<QPushButton>(&d, kIdSelViewCompared)->isEnabled());
  EXPECT_TRUE(child<QPushButton>(&d, kIdSelViewComparing)->isEnabled());

  bool seen = false;
  when_up("DMSELFDLG", [&](QWidget* v) {
    seen = true;
    EXPECT_EQ(v->windowTitle(), "Record Selection Field - View");
    auto* view = child<RecordView>(v, kIdFieldViewContents);
    EXPECT_TRUE(view->isEnabled());
    drag(view, {1, 5}, {{1, 6}, {1, 8}});   // from the 'u' of Suzuki: the field starts at 'S'
    EXPECT_EQ(text_of(v, kIdFieldViewPosition), "1");
    EXPECT_EQ(text_of(v, kIdFieldViewLength), "6");
    EXPECT_EQ(view->textCursor().selectedText(), "Suzuki");
    render_window(v, "selection_field_view");
    child<QPushButton>(v, kIdFieldViewOk)->click();
  });
  child<QPushButton>(&d, kIdSelViewCompared)->click();
  EXPECT_TRUE(seen);
  EXPECT_EQ(area->pick_target, 20u);
  EXPECT_EQ(text_of(&d, kIdSelComparedPosition), "1");
  EXPECT_EQ(text_of(&d, kIdSelComparedLength), "6");

  seen = false;
  when_up("DMSELFDLG", [&](QWidget* v) {
    seen = true;
    drag(child<RecordView>(v, kIdFieldViewContents), {1, 10}, {{1, 15}});
    child<QPushButton>(v, kIdFieldViewOk)->click();
  });
  child<QPushButton>(&d, kIdSelViewComparing)->click();
  EXPECT_TRUE(seen);
  EXPECT_EQ(area->pick_target, 21u);
  EXPECT_EQ(text_of(&d, kIdSelComparingPosition), "2");
  EXPECT_EQ(text_of(&d, kIdSelComparingLength), "6");
  EXPECT_TRUE(messages.shown.empty());
}

// The summation and reconstruction dialogs over the parameter window's
// input: a drag fills their field's Position and Length.
TEST(RecordViewWidget, SummationAndReconstructionDialogsPickTheirFields) {
  Input binary(std::string("\x00\x00\x12\x3C\x41\x42", 6) + std::string("\x00\x00\x98\x7D\x43\x44", 6));
  ParamControls param(binary.path, "Binary(Fix)", "6");
  auto area = std::make_unique<GuiWorkArea>();
  ScriptedMessages messages;
  FakeHelp help;

  SummationDialog sum(*area, messages, help, false, 6, &param);
  sum.show();
  auto* sum_view = child<RecordView>(&sum, kIdSumContents);
  ASSERT_TRUE(sum_view->isEnabled());
  EXPECT_EQ(sum_view->toPlainText(), "0000123C4142\n0000987D4344");
  drag(sum_view, {1, 0}, {{1, 4}, {1, 8}});
  EXPECT_EQ(text_of(&sum, kIdSumPosition), "0");
  EXPECT_EQ(text_of(&sum, kIdSumLength), "4");
  render_window(&sum, "summation_dialog_preview");

  ReconstructionDialog recon(*area, messages, help, false, 6, &param);
  recon.show();
  auto* recon_view = child<RecordView>(&recon, kIdReconContents);
  ASSERT_TRUE(recon_view->isEnabled());
  drag(recon_view, {0, 8}, {{0, 12}});
  EXPECT_EQ(text_of(&recon, kIdReconPosition), "4");
  EXPECT_EQ(text_of(&recon, kIdReconLength), "2");
  EXPECT_EQ(recon_view->textCursor().selectedText(), "4142");
  render_window(&recon, "reconstruction_dialog_preview");
  EXPECT_TRUE(messages.shown.empty());
}

// Without a preview the field view stays usable for typing; Cancel writes
// nothing back.
TEST(RecordViewWidget, FieldViewWithoutAPreview) {
  auto area = std::make_unique<GuiWorkArea>();
  area->pick_target = 21;
  ScriptedMessages messages;
  FakeHelp help;
  FakeView selection;
  FieldViewDialog d(*area, messages, help, selection, PreviewInput{}, nullptr);
  d.show();
  EXPECT_FALSE(child<RecordView>(&d, kIdFieldViewContents)->isEnabled());
  child<QLineEdit>(&d, kIdFieldViewPosition)->setText("1 2");
  child<QLineEdit>(&d, kIdFieldViewLength)->setText("3");
  child<QPushButton>(&d, kIdFieldViewOk)->click();
  EXPECT_EQ(messages.last().text, "There is an error in the Position specification.");
  child<QLineEdit>(&d, kIdFieldViewPosition)->setText(" 12 ");
  child<QPushButton>(&d, kIdFieldViewOk)->click();
  EXPECT_EQ(d.result(), 1);
  EXPECT_EQ(selection.text(kIdSelComparingPosition), "12");
  EXPECT_EQ(selection.text(kIdSelComparingLength), "3");
  render_window(&d, "selection_field_view_empty");
}

}  // namespace
}  // namespace test_record_view
