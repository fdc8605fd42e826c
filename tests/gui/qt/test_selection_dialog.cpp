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
#include "render.h"
#include "support/gui_fakes.h"

namespace {

template <typename T>
T* find(QWidget& w, int id) {
  T* c = w.findChild<T*>(control_name(id));
  EXPECT_NE(c, nullptr) << id;
  return c;
}

TEST(SelectionDialogWidget, AppliesConditionsAndStoresTheSelection) {
  auto area = std::make_unique<GuiWorkArea>();
  ScriptedMessages messages;
  FakeHelp help;
  SelectionDialog d(*area, messages, help, false, 80, {}, nullptr);
  d.show();
  EXPECT_EQ(d.windowTitle(), "Record Selection Field");
  auto* apply = find<QPushButton>(d, kIdSelApply);
  EXPECT_FALSE(apply->isEnabled());
  EXPECT_TRUE(find<QPushButton>(d, kIdSelViewCompared)->isEnabled());

  // A field compared with a value.
  find<QRadioButton>(d, kIdSelFieldValue)->click();
  EXPECT_TRUE(find<QLineEdit>(d, kIdSelValue)->isEnabled());
  EXPECT_FALSE(find<QLineEdit>(d, kIdSelComparingPosition)->isEnabled());
  EXPECT_FALSE(find<QPushButton>(d, kIdSelViewComparing)->isEnabled());
  QTest::keyClicks(find<QLineEdit>(d, kIdSelComparedPosition), "007");
  QTest::keyClicks(find<QLineEdit>(d, kIdSelComparedLength), "2");
  find<QComboBox>(d, kIdSelComparedType)->setCurrentIndex(2);   // zdl
  find<QComboBox>(d, kIdSelOperator)->setCurrentIndex(2);       // gt
  find<QComboBox>(d, kIdSelCode)->setCurrentIndex(2);           // decimal
  QTest::keyClicks(find<QLineEdit>(d, kIdSelValue), "-15");
  EXPECT_TRUE(apply->isEnabled());
  apply->click();
  auto* list = find<QListWidget>(d, kIdSelList);
  ASSERT_EQ(list->count(), 1);
  EXPECT_EQ(list->item(0)->text(), "7.2zdl.gt.d-15");
  EXPECT_EQ(find<QLineEdit>(d, kIdSelComparedPosition)->text(), "");

  // A field pair; then a refused one (asc against pdl: 454).
  find<QRadioButton>(d, kIdSelFieldPair)->click();
  for (auto [id, text] : std::vector<std::pair<int, const char*>>{{kIdSelComparedPosition, "0"},
                                                                 {kIdSelComparedLength, "4"},
                                                                 {kIdSelComparingPosition, "10"},
                                                                 {kIdSelComparingLength, "4"}}) {
    QTest::keyClicks(find<QLineEdit>(d, id), text);
  }
  find<QComboBox>(d, kIdSelComparedType)->setCurrentIndex(0);
  find<QComboBox>(d, kIdSelComparingType)->setCurrentIndex(1);
  find<QComboBox>(d, kIdSelOperator)->setCurrentIndex(0);
  apply->click();
  ASSERT_FALSE(messages.shown.empty());
  EXPECT_EQ(messages.last().id, 454);
  find<QComboBox>(d, kIdSelComparingType)->setCurrentIndex(0);
  apply->click();
  ASSERT_EQ(list->count(), 2);
  EXPECT_EQ(list->item(1)->text(), "0.4asc.eq.10.4asc");
  EXPECT_TRUE(find<QRadioButton>(d, kIdSelAnd)->isEnabled());
  EXPECT_FALSE(find<QRadioButton>(d, kIdSelOther)->isEnabled());

  render_window(&d, "selection_dialog");
  find<QRadioButton>(d, kIdSelAnd)->click();
  EXPECT_TRUE(find<QRadioButton>(d, kIdSelAnd)->isChecked());
  EXPECT_FALSE(find<QRadioButton>(d, kIdSelOr)->isChecked());
  find<QPushButton>(d, kIdSelOk)->click();
  EXPECT_EQ(d.result(), 1);
  ASSERT_TRUE(area->current.select_cond_text);
  EXPECT_EQ(*area->current.select_cond_text, "AND");
  EXPECT_EQ(area->current.selection_text->items,
            (std::vector<std::string>{"7.2zdl.gt.d-15", "0.4asc.eq.10.4asc"}));
}

TEST(SelectionDialogWidget, ExpressionDialogChecksAndRenders) {
  ScriptedMessages messages;
  FakeHelp help;
  std::string pending;
  ExpressionDialog d(messages, help, {"0.1asc.eq.'A'", "1.1asc.eq.'B'", "2.2zdl.gt.d10"}, &pending, nullptr);
  d.show();
  EXPECT_EQ(find<QListWidget>(d, kIdSelList)->item(2)->text(), "C3 2.2zdl.gt.d10");
  auto* edit = find<QLineEdit>(d, kIdSelExpression);
  QTest::keyClicks(edit, "(c1 | c2) & C4");
  find<QPushButton>(d, kIdSelOk)->click();
  EXPECT_EQ(messages.last().id, 702);
  EXPECT_EQ(pending, "");
  render_window(&d, "selection_expression_dialog");
  edit->clear();
  QTest::keyClicks(edit, "(c1 | c2) & C3");
  find<QPushButton>(d, kIdSelOk)->click();
  EXPECT_EQ(pending, "(C1 | C2) & C3");
  EXPECT_EQ(d.result(), 1);
}

}  // namespace
