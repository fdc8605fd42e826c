// The contents view of the dialogs and the selection field view, with
// fakes: what a dialog's preview takes from the parameter window, the
// pane opening (shown, or disabled without a word) and a drag reaching the
// dialog's edits; the selection dialog's View buttons and the field view's
// OK handing Position and Length to the compared or comparing field.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "gui/ids/param_ids.h"
#include "gui/preview/preview_pane.h"
#include "gui/select/field_view.h"
#include "gui/select/select_ids.h"
#include "gui/select/selection_dialog.h"
#include "gui/text/message_ids.h"
#include "gui/workarea/name_tables.h"
#include "support/gui_fakes.h"
#include "support/testenv.h"

namespace test_preview_field_view {
namespace {

// Keeps the last lines and selection it was given, so a test can read back what the pane would
// have drawn.
class FakeSurface : public PreviewSurface {
 public:
  std::vector<std::string> lines;
  PickPoint anchor, caret;
  void set_lines(const std::vector<std::string>& l) override { lines = l; }
  void set_selection(PickPoint a, PickPoint c) override {
    anchor = a;
    caret = c;
  }
};

TEST(PreviewInputOfControls, TheParameterWindowsFirstNameFormatAndLength) {
  auto area = std::make_unique<GuiWorkArea>();
  // The last value, 2, is the separator index that the preview input must carry over.
  area->record_definition = RecordDefinition{kFieldFormFixed, "", 2};
  FakeView param;
  // Only the first name of the list is previewed, and it arrives without its quotes.
  param.set_text(kIdInputFiles, "\"my file.txt\" other.txt");
  param.set_text(kIdInputFormat, "Text");
  param.set_text(kIdRecordLength, " 80");
  PreviewInput in = preview_input_of_controls(param, *area);
  EXPECT_EQ(in.input_name, "my file.txt");
  EXPECT_EQ(in.input_format_code, kFmtText);
  EXPECT_TRUE(in.is_text);
  EXPECT_EQ(in.record_length, 80u);
  EXPECT_EQ(in.record_separator_index, 2);

  param.set_text(kIdInputFormat, "Binary(Fix)");
  // Leading blanks are accepted, as in " 80" above, but a blank between digits makes the whole
  // length invalid instead of giving 8.
  param.set_text(kIdRecordLength, "8 0");
  in = preview_input_of_controls(param, *area);
  EXPECT_EQ(in.input_format_code, kFmtBinaryFix);
  EXPECT_FALSE(in.is_text);
  EXPECT_EQ(in.record_length, 0u);   // not a record length: no preview
  EXPECT_FALSE(preview_prepared(in));

  // All digits, but too large for a record length, so it also comes out as 0.
  param.set_text(kIdRecordLength, "32001");
  EXPECT_EQ(preview_input_of_controls(param, *area).record_length, 0u);
}

// Holds what a PreviewPane works on. The pane writes straight into this surface and dialog, so a
// test declares its Pane first and lets it outlive the PreviewPane. The temporary folder is a
// member so that the input file still exists when the pane opens it.
struct Pane {
  std::unique_ptr<GuiWorkArea> area = std::make_unique<GuiWorkArea>();
  FakeView dialog;
  FakeSurface surface;
  testenv::TempDir dir;
  PreviewInput input;

  explicit Pane(const std::string& file) {
    input = PreviewInput{dir.file("in.txt"), kFmtText, true, 80, 0};
    testenv::write_file(input.input_name, file);
  }
};

TEST(PreviewPane, ShowsTheLinesAndPicksIntoTheDialogsEdits) {
  Pane t("name  1234\r\nsecond\r\n");
  PreviewPane pane(t.surface, t.dialog, 4400, kPickKeyField);
  // Disabled beforehand, so the check after open proves that a successful open enables the view.
  t.dialog.enable(4400, false);
  ASSERT_TRUE(pane.open(t.input, *t.area));
  EXPECT_TRUE(t.dialog.is_enabled(4400));
  EXPECT_EQ(t.surface.lines, (std::vector<std::string>{"name  1234", "second", ""}));
  // Columns count from 0 and the release column is exclusive: 1234 occupies columns 6 to 9, so a
  // drag from 6 to 10 gives position 6 and length 10 - 6 = 4. The release decides the end, not the
  // last move.
  pane.on_press({0, 6});
  pane.on_move({0, 9});
  pane.on_release({0, 10});
  EXPECT_EQ(t.dialog.text(4402), "6");
  EXPECT_EQ(t.dialog.text(4403), "4");
  EXPECT_EQ(t.surface.anchor, (PickPoint{0, 6}));
  EXPECT_EQ(t.surface.caret, (PickPoint{0, 10}));
}

TEST(PreviewPane, NoInputOrAnUnreadableOneDisablesTheViewSilently) {
  Pane t("");
  PreviewPane pane(t.surface, t.dialog, 4123, kPickSelectionView);
  EXPECT_FALSE(pane.open(t.input, *t.area));   // an empty file
  EXPECT_FALSE(t.dialog.is_enabled(4123));
  EXPECT_FALSE(pane.open(PreviewInput{}, *t.area));
  EXPECT_FALSE(t.dialog.is_enabled(4123));
  // After a failed open the mouse events must do nothing: no edit is filled and the surface
  // receives no lines.
  pane.on_press({0, 0});
  pane.on_move({0, 2});
  pane.on_release({0, 2});
  EXPECT_EQ(t.dialog.text(4128), "");
  EXPECT_TRUE(t.surface.lines.empty());
}

// The selection view opens and shows its lines with any target, but with target 0 a drag fills no
// edit. With either real target, the drag from column 1 to 4 gives position 1 and length 3.
TEST(PreviewPane, SelectionViewPicksOnlyForAPickTarget) {
  for (uint32_t target : {0u, kPickTargetCompared, kPickTargetComparing}) {
    Pane t("ABCDEF\r\n");
    t.area->pick_target = target;
    PreviewPane pane(t.surface, t.dialog, 4123, kPickSelectionView);
    ASSERT_TRUE(pane.open(t.input, *t.area));
    pane.on_press({0, 1});
    pane.on_move({0, 4});
    pane.on_release({0, 4});
    EXPECT_EQ(t.dialog.text(4128), target ? "1" : "") << target;
    EXPECT_EQ(t.dialog.text(4129), target ? "3" : "") << target;
  }
}

// Floating fields of the record definition pick field numbers.
TEST(PreviewPane, FloatingFieldsOfTheRecordDefinition) {
  Pane t("AA;BBB;C\r\n");
  // The separator is written as a quoted literal, so the fields are split at a bare semicolon.
  t.area->record_definition = RecordDefinition{kFieldFormFloating, "';'", 0};
  PreviewPane pane(t.surface, t.dialog, 4300, kPickSummation);
  ASSERT_TRUE(pane.open(t.input, *t.area));
  // Column 5 is the last B of the second field. The drag covers a single column, yet the edits get
  // field number 1, counted from 0, and 3, the full width of BBB.
  pane.on_press({0, 5});
  pane.on_move({0, 6});
  pane.on_release({0, 6});
  EXPECT_EQ(t.dialog.text(4300), "1");
  EXPECT_EQ(t.dialog.text(4301), "3");
}

// Builds a selection dialog over fakes. The field view opener only records the target it was asked
// for and answers with can_open, which is read at each call, so a test can change it after open.
// The opener captures this, so the object must stay where it is.
struct Selection {
  std::unique_ptr<GuiWorkArea> area = std::make_unique<GuiWorkArea>();
  FakeView view;
  ScriptedMessages messages;
  FakeHelp help;
  std::vector<uint32_t> opened;
  bool can_open = true;
  std::unique_ptr<SelectionPresenter> p;

  void open(bool with_view = true) {
    // The empty braces are services these tests leave unset. Without with_view the field view
    // opener is unset as well.
    SelectionServices s{messages, help, {}, {}, {}};
    if (with_view) {
      s.open_field_view = [this](uint32_t target) {
        opened.push_back(target);
        return can_open;
      };
    }
    p = std::make_unique<SelectionPresenter>(view, *area, s, false, 80);
    p->on_init();
  }
};

TEST(SelectionFieldViews, ViewButtonsSetThePickTargetAndOpenTheView) {
  Selection t;
  t.open();
  EXPECT_TRUE(t.view.is_enabled(kIdSelViewCompared));
  EXPECT_TRUE(t.view.is_enabled(kIdSelViewComparing));
  // The button stores the target in the work area and also passes it to the opener, so both places
  // are checked.
  t.p->on_view_compared();
  EXPECT_EQ(t.area->pick_target, kPickTargetCompared);
  t.p->on_view_comparing();
  EXPECT_EQ(t.area->pick_target, kPickTargetComparing);
  EXPECT_EQ(t.opened, (std::vector<uint32_t>{20, 21}));
  EXPECT_TRUE(t.messages.shown.empty());

  // A value instead of a comparing field: no comparing view.
  t.p->on_field_value();
  EXPECT_FALSE(t.view.is_enabled(kIdSelViewComparing));
  EXPECT_TRUE(t.view.is_enabled(kIdSelViewCompared));
  t.p->on_field_pair();
  EXPECT_TRUE(t.view.is_enabled(kIdSelViewComparing));

  // A view that does not open is reported with one message. The list was still empty until here,
  // so it must hold exactly this id.
  t.can_open = false;
  t.p->on_view_compared();
  ASSERT_EQ(t.messages.ids(), std::vector<int>{kMsgNotCalled});
  EXPECT_EQ(t.messages.last().text, "Field View was not called.");

  // With no opener available, both buttons are disabled from the start.
  Selection none;
  none.open(false);
  EXPECT_FALSE(none.view.is_enabled(kIdSelViewCompared));
  EXPECT_FALSE(none.view.is_enabled(kIdSelViewComparing));
}

// Blanks around a number are dropped, so " 12 " arrives as 12, but the digits are passed on as
// text and "002" keeps its zeros. An empty edit is refused like a malformed one.
TEST(SelectionFieldViews, OkHandsPositionAndLengthToTheTargetField) {
  struct Row {
    const char* position;
    const char* length;
    uint32_t target;
    int refused;        // 0, or the edit refused with 423
    const char* name;   // the name in the message
  };
  for (const Row& r : std::vector<Row>{{" 12 ", "4", kPickTargetCompared, 0, ""},
                                       {"7", "002", kPickTargetComparing, 0, ""},
                                       {"1 2", "4", kPickTargetCompared, kIdFieldViewPosition, "Position"},
                                       {"", "4", kPickTargetCompared, kIdFieldViewPosition, "Position"},
                                       {"3", "x", kPickTargetComparing, kIdFieldViewLength, "Length"}}) {
    FakeView view;
    FakeView selection;
    ScriptedMessages messages;
    FakeHelp help;
    FieldViewPresenter p(view, messages, help, selection, r.target);
    view.set_text(kIdFieldViewPosition, r.position);
    view.set_text(kIdFieldViewLength, r.length);
    p.on_ok();
    const bool compared = r.target == kPickTargetCompared;
    const int pos_id = compared ? kIdSelComparedPosition : kIdSelComparingPosition;
    const int len_id = compared ? kIdSelComparedLength : kIdSelComparingLength;
    // A refusal moves the focus to the faulty edit, selects its text and keeps the dialog open.
    // Both edits are checked before anything is written: in the last row the position 3 is valid,
    // but the bad length keeps it from reaching the selection dialog.
    if (r.refused) {
      ASSERT_EQ(messages.ids(), std::vector<int>{kMsgSpecError}) << r.position;
      EXPECT_EQ(messages.last().text, std::string("There is an error in the ") + r.name + " specification.");
      EXPECT_EQ(view.last_focus(), r.refused);
      EXPECT_EQ(view.select_all_calls, std::vector<int>{r.refused});
      EXPECT_TRUE(view.close_calls.empty());
      EXPECT_TRUE(selection.controls.empty());
      continue;
    }
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_EQ(selection.text(pos_id), compared ? "12" : "7");
    EXPECT_EQ(selection.text(len_id), compared ? "4" : "002");
    // OK closes with 1 and Cancel with 2.
    EXPECT_EQ(view.close_calls, std::vector<int>{1});
  }
}

TEST(SelectionFieldViews, CancelWritesNothing) {
  FakeView view;
  FakeView selection;
  ScriptedMessages messages;
  FakeHelp help;
  FieldViewPresenter p(view, messages, help, selection, kPickTargetCompared);
  // Both values would pass the checks of OK, so only the cancel can explain that nothing is
  // written.
  view.set_text(kIdFieldViewPosition, "5");
  view.set_text(kIdFieldViewLength, "5");
  p.on_cancel();
  EXPECT_EQ(view.close_calls, std::vector<int>{2});
  EXPECT_TRUE(selection.controls.empty());
  p.on_help();
  EXPECT_EQ(help.contexts, std::vector<int>{1009});
}

}  // namespace
}  // namespace test_preview_field_view
