// The record summation and reconstruction dialogs offscreen: fields typed
// and applied through the real widgets, Apply enabled by typing, the
// contents view present but disabled, OK storing the definition's items
// and block; both windows rendered to PNG (DVX_RENDER_DIR).
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include "gui/qt/reconstruction_dialog.h"
#include "gui/qt/summation_dialog.h"
#include "dialog_driver.h"
#include "render.h"
#include "support/gui_fakes.h"

namespace test_record_ops_dialogs {
namespace {

TEST(RecordOpsDialogsWidget, SummationAppliesFieldsAndStoresThem) {
  auto area = std::make_unique<GuiWorkArea>();
  // One item is stored before the dialog opens, so the list starts at one entry and later counts
  // include it.
  area->current.sum_text = SpecText{{"10.4pdl"}, 7};
  area->current.sum_block = EngineBlock{1, {}, {}};
  ScriptedMessages messages;
  FakeHelp help;
  SummationDialog d(*area, messages, help, false, 100, nullptr);
  d.show();
  EXPECT_EQ(d.windowTitle(), "Record Summation Field");
  auto* contents = child<QPlainTextEdit>(&d, kIdSumContents);
  ASSERT_NE(contents, nullptr);
  // The dialog has a null parent, so there are no parameter window controls to name an input file
  // and nothing to show here.
  EXPECT_FALSE(contents->isEnabled());
  auto* list = child<QListWidget>(&d, kIdSumList);
  ASSERT_EQ(list->count(), 1);
  auto* apply = child<QPushButton>(&d, kIdSumApply);
  EXPECT_FALSE(apply->isEnabled());
  // As the default button, Apply takes Enter pressed in an edit, so the key adds a field and does
  // not close the dialog.
  EXPECT_TRUE(apply->isDefault());

  QTest::keyClicks(child<QLineEdit>(&d, kIdSumPosition), "97");
  QTest::keyClicks(child<QLineEdit>(&d, kIdSumLength), "4");
  EXPECT_TRUE(apply->isEnabled());
  // Position 97 with length 4 ends at 97 + 4 = 101, past the 100 passed to the constructor, so
  // Apply answers with message 424 and adds nothing.
  apply->click();
  EXPECT_EQ(messages.ids(), std::vector<int>{424});
  // setText replaces the 97, where keyClicks would add to it. The refused Apply left the length 4
  // in its edit, which is why the new item reads 20.4fbi.
  child<QLineEdit>(&d, kIdSumPosition)->setText("20");
  child<QComboBox>(&d, kIdSumType)->setCurrentIndex(2);   // fbi
  apply->click();
  ASSERT_EQ(list->count(), 2);
  EXPECT_EQ(list->item(1)->text(), "20.4fbi");
  EXPECT_EQ(child<QLineEdit>(&d, kIdSumPosition)->text(), "");
  EXPECT_FALSE(apply->isEnabled());
  // Selecting an entry is enough to enable Delete. It is not clicked, so both items are still
  // there for OK.
  list->item(0)->setSelected(true);
  EXPECT_TRUE(child<QPushButton>(&d, kIdSumDelete)->isEnabled());
  render_window(&d, "summation_dialog");

  child<QPushButton>(&d, kIdSumOk)->click();
  EXPECT_EQ(d.result(), 1);
  // The block was set before the dialog opened, so its count going from 1 to 2 is what shows that
  // OK built it anew.
  ASSERT_TRUE(area->current.sum_block);
  EXPECT_EQ(area->current.sum_text->items, (std::vector<std::string>{"10.4pdl", "20.4fbi"}));
  EXPECT_EQ(area->current.sum_block->count, 2u);
}

// The fourth constructor argument is true here, which cuts the type list to a single entry. Cancel
// ends with result 2, where OK gives 1.
TEST(RecordOpsDialogsWidget, SummationForTextInputOffersAscOnly) {
  auto area = std::make_unique<GuiWorkArea>();
  ScriptedMessages messages;
  FakeHelp help;
  SummationDialog d(*area, messages, help, true, 0, nullptr);
  d.show();
  auto* type = child<QComboBox>(&d, kIdSumType);
  ASSERT_EQ(type->count(), 1);
  EXPECT_EQ(type->itemText(0), "ASCII(asc)");
  child<QPushButton>(&d, kIdSumCancel)->click();
  EXPECT_EQ(d.result(), 2);
}

TEST(RecordOpsDialogsWidget, ReconstructionAppliesFieldsAndValuesAndStoresThem) {
  auto area = std::make_unique<GuiWorkArea>();
  ScriptedMessages messages;
  FakeHelp help;
  ReconstructionDialog d(*area, messages, help, false, 8, nullptr);
  d.show();
  EXPECT_EQ(d.windowTitle(), "Record Reconstruction Field");
  EXPECT_FALSE(child<QPlainTextEdit>(&d, kIdReconContents)->isEnabled());
  auto* apply_field = child<QPushButton>(&d, kIdReconApplyField);
  auto* apply_value = child<QPushButton>(&d, kIdReconApplyValue);
  EXPECT_FALSE(apply_field->isEnabled());
  EXPECT_FALSE(apply_value->isEnabled());
  EXPECT_TRUE(apply_field->isDefault());

  // The field just fits: 4 + 4 = 8, the record length passed in. The leading zeros are dropped, so
  // the entry becomes 4.4.
  QTest::keyClicks(child<QLineEdit>(&d, kIdReconPosition), "004");
  QTest::keyClicks(child<QLineEdit>(&d, kIdReconLength), "4");
  EXPECT_TRUE(apply_field->isEnabled());
  apply_field->click();
  child<QComboBox>(&d, kIdReconType)->setCurrentIndex(1);   // pdl
  child<QComboBox>(&d, kIdReconCode)->setCurrentIndex(2);   // decimal
  QTest::keyClicks(child<QLineEdit>(&d, kIdReconValue), "-125");
  QTest::keyClicks(child<QLineEdit>(&d, kIdReconValueLength), "3");
  // Fields and values have separate edits and Apply buttons, but both go into the same list in the
  // order applied.
  EXPECT_TRUE(apply_value->isEnabled());
  apply_value->click();
  // A character string for pdl: 453, the list keeps two entries.
  child<QComboBox>(&d, kIdReconCode)->setCurrentIndex(0);
  QTest::keyClicks(child<QLineEdit>(&d, kIdReconValue), "AB");
  QTest::keyClicks(child<QLineEdit>(&d, kIdReconValueLength), "2");
  apply_value->click();
  EXPECT_EQ(messages.ids(), std::vector<int>{453});
  auto* list = child<QListWidget>(&d, kIdReconList);
  ASSERT_EQ(list->count(), 2);
  EXPECT_EQ(list->item(0)->text(), "4.4");
  // A value entry is the code's letter, the value, a dot, the length and the type: d, -125, .3,
  // pdl.
  EXPECT_EQ(list->item(1)->text(), "d-125.3pdl");
  render_window(&d, "reconstruction_dialog");

  // The refused AB is still in its edit, so OK asks first. The answer must be queued before the
  // click, because the question comes up while the click is handled.
  messages.answers.push_back(MsgButton::kYes);   // close without the unapplied value
  child<QPushButton>(&d, kIdReconOk)->click();
  EXPECT_EQ(d.result(), 1);
  ASSERT_TRUE(area->current.recon_block);
  EXPECT_EQ(area->current.recon_text->items, (std::vector<std::string>{"4.4", "d-125.3pdl"}));
  // The count takes in the field and the value alike.
  EXPECT_EQ(area->current.recon_block->count, 2u);
}

}  // namespace
}  // namespace test_record_ops_dialogs
