// The record selection dialog and its expression dialog offscreen: typing
// a condition and applying it through the real widgets, the combination
// radios, OK storing the selection; both windows rendered to PNG
// (DVX_RENDER_DIR).
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

#include "gui/qt/expression_dialog.h"
#include "gui/qt/selection_dialog.h"
#include "gui/select/select_ids.h"
#include "dialog_driver.h"
#include "render.h"
#include "support/gui_fakes.h"

namespace test_selection_dialog {
namespace {

// The steps share one dialog and build on each other: the first condition stays in the list as
// item 0, the refused pair adds nothing, and the corrected pair becomes item 1, so that OK has two
// conditions to store with "AND".
TEST(SelectionDialogWidget, AppliesConditionsAndStoresTheSelection) {
  auto area = std::make_unique<GuiWorkArea>();
  ScriptedMessages messages;
  FakeHelp help;
  SelectionDialog d(*area, messages, help, false, 80, {}, nullptr);
  d.show();
  EXPECT_EQ(d.windowTitle(), "Record Selection Field");
  auto* apply = child<QPushButton>(&d, kIdSelApply);
  EXPECT_FALSE(apply->isEnabled());
  EXPECT_TRUE(child<QPushButton>(&d, kIdSelViewCompared)->isEnabled());

  // A field compared with a value.
  child<QRadioButton>(&d, kIdSelFieldValue)->click();
  EXPECT_TRUE(child<QLineEdit>(&d, kIdSelValue)->isEnabled());
  EXPECT_FALSE(child<QLineEdit>(&d, kIdSelComparingPosition)->isEnabled());
  EXPECT_FALSE(child<QPushButton>(&d, kIdSelViewComparing)->isEnabled());
  // The leading zeros are dropped on the way to the list: position "007" with length "2" reads
  // "7.2" there.
  QTest::keyClicks(child<QLineEdit>(&d, kIdSelComparedPosition), "007");
  QTest::keyClicks(child<QLineEdit>(&d, kIdSelComparedLength), "2");
  // The combo boxes are set by row, so the text expected below depends on the order of their
  // entries.
  child<QComboBox>(&d, kIdSelComparedType)->setCurrentIndex(2);   // zdl
  child<QComboBox>(&d, kIdSelOperator)->setCurrentIndex(2);       // gt
  child<QComboBox>(&d, kIdSelCode)->setCurrentIndex(2);           // decimal
  QTest::keyClicks(child<QLineEdit>(&d, kIdSelValue), "-15");
  EXPECT_TRUE(apply->isEnabled());
  apply->click();
  auto* list = child<QListWidget>(&d, kIdSelList);
  // An assertion that ends the test, since item(0) of an empty list is null and the next line goes
  // through it.
  ASSERT_EQ(list->count(), 1);
  EXPECT_EQ(list->item(0)->text(), "7.2zdl.gt.d-15");
  // Apply empties the position; keyClicks adds to what a field holds, so the "0" of the next
  // condition would otherwise join the old "007".
  EXPECT_EQ(child<QLineEdit>(&d, kIdSelComparedPosition)->text(), "");

  // A field pair; then a refused one (asc against pdl: 454).
  child<QRadioButton>(&d, kIdSelFieldPair)->click();
  for (auto [id, text] : std::vector<std::pair<int, const char*>>{{kIdSelComparedPosition, "0"},
                                                                 {kIdSelComparedLength, "4"},
                                                                 {kIdSelComparingPosition, "10"},
                                                                 {kIdSelComparingLength, "4"}}) {
    QTest::keyClicks(child<QLineEdit>(&d, id), text);
  }
  child<QComboBox>(&d, kIdSelComparedType)->setCurrentIndex(0);
  child<QComboBox>(&d, kIdSelComparingType)->setCurrentIndex(1);
  child<QComboBox>(&d, kIdSelOperator)->setCurrentIndex(0);
  apply->click();
  ASSERT_FALSE(messages.shown.empty());
  EXPECT_EQ(messages.last().id, 454);
  // The refusal left the other entries in place: changing this one type is enough for the second
  // Apply to give "0.4asc.eq.10.4asc".
  child<QComboBox>(&d, kIdSelComparingType)->setCurrentIndex(0);
  apply->click();
  ASSERT_EQ(list->count(), 2);
  EXPECT_EQ(list->item(1)->text(), "0.4asc.eq.10.4asc");
  // Two conditions can be joined by AND, but are too few for Other to be enabled.
  EXPECT_TRUE(child<QRadioButton>(&d, kIdSelAnd)->isEnabled());
  EXPECT_FALSE(child<QRadioButton>(&d, kIdSelOther)->isEnabled());

  render_window(&d, "selection_dialog");
  child<QRadioButton>(&d, kIdSelAnd)->click();
  EXPECT_TRUE(child<QRadioButton>(&d, kIdSelAnd)->isChecked());
  EXPECT_FALSE(child<QRadioButton>(&d, kIdSelOr)->isChecked());
  child<QPushButton>(&d, kIdSelOk)->click();
  EXPECT_EQ(d.result(), 1);
  ASSERT_TRUE(area->current.select_cond_text);
  EXPECT_EQ(*area->current.select_cond_text, "AND");
  EXPECT_EQ(area->current.selection_text->items,
            (std::vector<std::string>{"7.2zdl.gt.d-15", "0.4asc.eq.10.4asc"}));
}

// The dialog numbers the conditions it is given from C1, checks the typed expression against them
// on OK, and writes to the caller's string once it is accepted.
TEST(SelectionDialogWidget, ExpressionDialogChecksAndRenders) {
  ScriptedMessages messages;
  FakeHelp help;
  std::string pending;
  ExpressionDialog d(messages, help, {"0.1asc.eq.'A'", "1.1asc.eq.'B'", "2.2zdl.gt.d10"}, &pending, nullptr);
  d.show();
  EXPECT_EQ(child<QListWidget>(&d, kIdSelList)->item(2)->text(), "C3 2.2zdl.gt.d10");
  auto* edit = child<QLineEdit>(&d, kIdSelExpression);
  // Three conditions end at C3, so C4 names none and OK answers with message 702.
  QTest::keyClicks(edit, "(c1 | c2) & C4");
  child<QPushButton>(&d, kIdSelOk)->click();
  EXPECT_EQ(messages.last().id, 702);
  // A refused expression leaves the caller's string empty, and the same dialog takes the corrected
  // one.
  EXPECT_EQ(pending, "");
  render_window(&d, "selection_expression_dialog");
  edit->clear();
  QTest::keyClicks(edit, "(c1 | c2) & C3");
  child<QPushButton>(&d, kIdSelOk)->click();
  // Lower-case names are stored in upper case: c1 and c2 become C1 and C2.
  EXPECT_EQ(pending, "(C1 | C2) & C3");
  EXPECT_EQ(d.result(), 1);
}

}  // namespace
}  // namespace test_selection_dialog
