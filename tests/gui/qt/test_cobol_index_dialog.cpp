// The COBOL index dialog and its Move dialog offscreen, driven through
// their real presenters: typing keys, Add, selecting, Update, Delete and
// Move (the Move dialog answered by a runner of the test; the Move dialog
// itself on its own), OK handing the keys to the work area, and PNGs of
// both dialogs (DVX_RENDER_DIR).
#include <QAbstractButton>
#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QApplication>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

#include "gui/cobolindex/index_keys.h"
#include "gui/qt/cobol_index_dialog.h"
#include "gui/shell/shell_state.h"
#include "render.h"
#include "support/gui_fakes.h"

namespace test_cobol_index_dialog {
namespace {

// Plays the Move dialog's part: run() notes the row and count it was asked about, hands back
// `answer` as the target and returns true, so a test picks the outcome before it clicks Move.
class FixedMover : public MoveDialogRunner {
 public:
  int answer = 0;
  std::vector<std::pair<int, int>> asked;  // current, count
  bool run(int current, int count, int* target) override {
    asked.emplace_back(current, count);
    *target = answer;
    return true;
  }
};

// The dialog gets references to the other members, so it is declared last: members are destroyed
// in reverse order, and the dialog must go before the work area, messages, help and mover.
struct IndexWorld {
  std::unique_ptr<GuiWorkArea> area = std::make_unique<GuiWorkArea>();
  ScriptedMessages messages;
  FakeHelp help;
  FixedMover mover;
  std::unique_ptr<CobolIndexDialog> dialog;

  IndexWorld() { dialog = std::make_unique<CobolIndexDialog>(*area, messages, help, nullptr, &mover); }
  template <typename W>
  W* at(int id) {
    // A control is found by its type and by the object name made from its id; both must match. A
    // miss is reported with the id.
    W* w = dialog->findChild<W*>(control_name(id));
    EXPECT_NE(w, nullptr) << id;
    return w;
  }
  void click(int id) { at<QAbstractButton>(id)->click(); }
  // Sends real key events, so the dialog sees each character arrive as it would from a user. The
  // edit is emptied first because keyClicks adds to the text already there.
  void type(int id, const QString& text) {
    QLineEdit* e = at<QLineEdit>(id);
    e->clear();
    QTest::keyClicks(e, text);
  }
  QStringList items() {
    QStringList out;
    QListWidget* l = at<QListWidget>(kIdSubKeyList);
    for (int i = 0; i < l->count(); ++i) out << l->item(i)->text();
    return out;
  }
  // The old selection is dropped first, so picking the row that is already current counts as a new
  // selection too.
  void pick(int row) {
    QListWidget* l = at<QListWidget>(kIdSubKeyList);
    l->clearSelection();
    l->setCurrentRow(row);
  }
};

TEST(CobolIndexDialogWidget, KeysAreAddedEditedMovedAndHandedOver) {
  IndexWorld w;
  w.dialog->show();
  EXPECT_EQ(w.dialog->windowTitle(), "Index");
  EXPECT_TRUE(w.at<QCheckBox>(kIdIndexCompress)->isChecked());
  EXPECT_TRUE(w.at<QCheckBox>(kIdRecordCompress)->isChecked());
  // Nothing is selected yet, so the three buttons that act on a selected item must be off.
  for (int id : {kIdSubKeyMove, kIdSubKeyDelete, kIdSubKeyUpdate}) EXPECT_FALSE(w.at<QWidget>(id)->isEnabled()) << id;

  w.type(kIdMainKey, "(0,10)");
  for (const char* sub : {"(20,5)", "D(30,2/40,3)", "(50,1)"}) {
    w.type(kIdSubKey, sub);
    w.click(kIdSubKeyAdd);
  }
  EXPECT_EQ(w.items(), (QStringList{"(20,5)", "D(30,2/40,3)", "(50,1)"}));

  // Selecting the last item fills the sub key edit and enables the buttons.
  w.pick(2);
  EXPECT_EQ(w.at<QLineEdit>(kIdSubKey)->text(), "(50,1)");
  for (int id : {kIdSubKeyMove, kIdSubKeyDelete, kIdSubKeyUpdate}) EXPECT_TRUE(w.at<QWidget>(id)->isEnabled()) << id;
  w.type(kIdSubKey, "D(60,4)");
  w.click(kIdSubKeyUpdate);
  // Update replaces the selected item where it stands: row 2 changes and the list keeps its three
  // items.
  EXPECT_EQ(w.items(), (QStringList{"(20,5)", "D(30,2/40,3)", "D(60,4)"}));

  w.mover.answer = 0;
  w.click(kIdSubKeyMove);
  // Row 2 of 3 is moved to target 0, rows counting from 0. The moved item takes the first place
  // and the former rows 0 and 1 each slide down by one.
  EXPECT_EQ(w.mover.asked, (std::vector<std::pair<int, int>>{{2, 3}}));
  EXPECT_EQ(w.items(), (QStringList{"D(60,4)", "(20,5)", "D(30,2/40,3)"}));
  render_window(w.dialog.get(), "cobol_index_dialog");

  w.pick(0);
  w.click(kIdSubKeyDelete);
  EXPECT_EQ(w.items(), (QStringList{"(20,5)", "D(30,2/40,3)"}));
  // Deleting leaves no item selected, which turns the button off again even though two items
  // remain.
  EXPECT_FALSE(w.at<QWidget>(kIdSubKeyDelete)->isEnabled());

  // A refused key keeps the dialog open with its message.
  w.type(kIdSubKey, "(0,5)x");
  w.click(kIdSubKeyAdd);
  ASSERT_EQ(w.messages.shown.size(), 1u);
  EXPECT_EQ(w.messages.last().id, 423);
  EXPECT_EQ(w.items().size(), 2);

  // Both compress boxes were on at the start, so this click switches the index one off and only
  // the record flag reaches the work area.
  w.at<QCheckBox>(kIdIndexCompress)->click();
  w.click(kIdIndexOk);
  EXPECT_EQ(w.dialog->result(), 1);
  const Definition& d = w.area->current;
  ASSERT_TRUE(d.index_text && d.index_block);
  // The main key comes first, then the sub keys in list order; the refused "(0,5)x" is not among
  // them.
  EXPECT_EQ(d.index_text->items, (std::vector<std::string>{"(0,10)", "(20,5)", "D(30,2/40,3)"}));
  EXPECT_EQ(d.index_compress_flags, kIndexCompressRecords);
  EXPECT_EQ(d.index_block->entries.size(), 56u);
}

TEST(CobolIndexDialogWidget, OpensWithTheWorkAreasIndexAndCancelKeepsIt) {
  IndexWorld w;
  w.area->current.index_text = SpecText{{"(0,4)", "D(4,2)"}, 0};
  w.area->current.index_block = index_block_of(build_index_description({"(0,4)", "D(4,2)"}, 0x01));
  w.area->current.index_compress_flags = kIndexCompressKeys;
  // The world's constructor already made a dialog over an empty work area. A new one is needed to
  // pick up the index stored above.
  w.dialog = std::make_unique<CobolIndexDialog>(*w.area, w.messages, w.help, nullptr, &w.mover);
  w.dialog->show();
  EXPECT_EQ(w.at<QLineEdit>(kIdMainKey)->text(), "(0,4)");
  EXPECT_EQ(w.items(), QStringList{"D(4,2)"});
  // The stored flags hold the key bit alone, so just one of the two boxes is on.
  EXPECT_TRUE(w.at<QCheckBox>(kIdIndexCompress)->isChecked());
  EXPECT_FALSE(w.at<QCheckBox>(kIdRecordCompress)->isChecked());
  w.click(kIdIndexHelp);
  EXPECT_EQ(w.help.contexts, std::vector<int>{3001});
  // An edit made before Cancel must not reach the work area, which still holds "(0,4)" at the end.
  w.type(kIdMainKey, "(9,9)");
  w.click(kIdIndexCancel);
  EXPECT_EQ(w.dialog->result(), 0);
  EXPECT_EQ(w.area->current.index_text->items[0], "(0,4)");
}

TEST(CobolIndexDialogWidget, MoveDialogTakesAPlaceBelowTheCount) {
  ScriptedMessages messages;
  MoveDialog move(messages, 1, 3, nullptr);
  move.show();
  EXPECT_EQ(move.windowTitle(), "Move");
  auto* edit = move.findChild<QLineEdit*>(control_name(kIdMoveTarget));
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(edit->text(), "1");
  render_window(&move, "cobol_index_move");
  // Places count from 0, so with three items the valid ones are 0 to 2. The count itself, 3, is
  // the first value refused: the message comes up and the dialog stays open for another try. 2 is
  // then accepted.
  edit->setText("3");
  move.findChild<QAbstractButton*>(control_name(kIdMoveOk))->click();
  EXPECT_EQ(messages.ids(), std::vector<int>{423});
  EXPECT_TRUE(move.isVisible());
  edit->setText("2");
  move.findChild<QAbstractButton*>(control_name(kIdMoveOk))->click();
  EXPECT_EQ(move.result(), 1);
  EXPECT_EQ(move.target(), 2);
}

// Opened for the parameter window, the dialog stands in the shell's open
// dialogs and keeps the parameter window busy until it ends.
TEST(CobolIndexDialogWidget, StandsInTheShellsOpenDialogsWhileOpen) {
  auto area = std::make_unique<GuiWorkArea>();
  ScriptedMessages messages;
  FakeHelp help;
  ShellState shell;
  bool listed = false;
  bool busy = false;
  // Queued before the dialog opens, because open_index_dialog returns only once the dialog has
  // ended. The lambda runs inside the dialog's event loop, notes the shell's state while it is
  // open and presses Cancel to let the call return.
  QTimer::singleShot(0, [&] {
    listed = shell.open_dialogs.count("DMIDXCOB") == 1;
    busy = shell.dialog_busy;
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (w->objectName() == "DMIDXCOB" && w->isVisible()) {
        w->findChild<QAbstractButton*>(control_name(kIdIndexCancel))->click();
      }
    }
  });
  // The call gives 1 even though the dialog was cancelled, so this value must not be read as "OK
  // was pressed". The work area shows that: it still has no index text.
  EXPECT_EQ(open_index_dialog(nullptr, *area, messages, help, &shell), 1);
  EXPECT_TRUE(listed);
  EXPECT_TRUE(busy);
  EXPECT_TRUE(shell.open_dialogs.empty());
  EXPECT_FALSE(shell.dialog_busy);
  EXPECT_FALSE(area->current.index_text);
}

}  // namespace
}  // namespace test_cobol_index_dialog
