// The definition dialogs offscreen: each is opened the way a user opens it
// (the main window's Option menu, the parameter window's key button and
// the key dialog's Expand), values are typed and clicked, OK is pressed,
// and the definition and status panes are checked. Every dialog is
// rendered to PNG (DVX_RENDER_DIR).
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QTimer>

#include <functional>
#include <gtest/gtest.h>

#include "dialog_driver.h"
#include "gui/environment/environment_dialog.h"
#include "gui/ids/main_menu.h"
#include "gui/ids/param_ids.h"
#include "gui/qt/definition_dialogs.h"
#include "gui/qt/key_field_dialog.h"
#include "gui/qt/key_option_dialogs.h"
#include "gui/record/record_dialog.h"
#include "gui/text/message_ids.h"
#include "render.h"
#include "shell_fixture.h"

namespace test_definition_dialogs {
namespace {

// ASSERT_NE returns from this helper alone, so when a menu item is missing the failure is recorded
// but the calling test runs on.
void trigger(MainWindow& w, int id) {
  QAction* a = w.findChild<QAction*>(control_name(id));
  ASSERT_NE(a, nullptr) << id;
  a->trigger();
}

// The dialogs are installed on the window and shell that start() creates, so start() has to come
// first; if it fails, nothing is installed and start_all() reports false.
struct DialogWorld : ShellWorld {
  bool start_all() {
    if (!start()) return false;
    install_definition_dialogs(*window, *shell, messages, help);
    return true;
  }
};

TEST(DefinitionDialogsWidget, EnvironmentFromTheOptionMenu) {
  DialogWorld world;
  ASSERT_TRUE(world.start_all());
  bool seen = false;
  // The handler is set up before the menu item is triggered, as the trigger returns only after the
  // dialog has closed. `seen` proves that the handler ran; without it, a dialog that never opened
  // would skip the checks inside.
  when_up("DMENV", [&](QWidget* d) {
    seen = true;
    EXPECT_EQ(d->windowTitle(), "Environment Set");
    EXPECT_EQ(child<QComboBox>(d, kIdEnvTempDir)->count(), 5);
    // 63 is refused with a message and the dialog stays open, so the same dialog can take the next
    // value.
    child<QLineEdit>(d, kIdEnvMemory)->setText("63");
    click(d, kIdEnvOk);
    EXPECT_EQ(world.messages.ids(), std::vector<int>{kMsgMemorySizeTooSmall});
    // The blanks around the number are deliberate: they must be accepted and the stored value must
    // be plain 4096.
    child<QLineEdit>(d, kIdEnvMemory)->setText(" 4096 ");
    child<QComboBox>(d, kIdEnvTempDir)->setEditText("/tmp/work");
    render_window(d, "environment_dialog");
    click(d, kIdEnvOk);
  });
  trigger(*world.window, kCmdEnvironment);
  EXPECT_TRUE(seen);
  ASSERT_TRUE(world.shell->area().environment_block);
  EXPECT_EQ(world.shell->area().environment_block->memory_kb, 4096);
  EXPECT_EQ(world.shell->area().environment_block->temp_directory, "/tmp/work");
  // Still just the one message from the refused 63, so the second OK raised none.
  EXPECT_EQ(world.messages.ids().size(), 1u);
}

TEST(DefinitionDialogsWidget, RecordDefinitionFromTheOptionMenu) {
  DialogWorld world;
  ASSERT_TRUE(world.start_all());
  bool seen = false;
  when_up("DMREC", [&](QWidget* d) {
    seen = true;
    EXPECT_EQ(d->windowTitle(), "Record Information");
    click(d, kIdRecFloating);
    // The doubled backslash is C++ escaping: the text entered is 'a\nb' with a backslash and an n,
    // not a line break. OK refuses it and leaves the dialog open.
    child<QComboBox>(d, kIdRecSeparator)->setEditText("'a\\nb'");
    child<QComboBox>(d, kIdRecRecordSeparator)->setCurrentIndex(2);
    click(d, kIdRecOk);
    EXPECT_EQ(world.messages.ids(), std::vector<int>{kMsgAfterQuote});
    // Only the separator is entered again. The floating choice and record separator index 2 must
    // survive the refused OK, as the checks after the dialog show.
    child<QComboBox>(d, kIdRecSeparator)->setEditText("','");
    render_window(d, "record_dialog");
    click(d, kIdRecOk);
  });
  trigger(*world.window, kCmdRecord);
  EXPECT_TRUE(seen);
  const RecordDefinition& r = *world.shell->area().record_definition;
  EXPECT_EQ(r.field_form, kFieldFormFloating);
  EXPECT_EQ(r.separator_literal, "','");
  EXPECT_EQ(r.record_separator_index, 2);
  EXPECT_EQ(world.shell->panes().painted_text(kMainStatusBar, 0), "Floating Field");
}

TEST(DefinitionDialogsWidget, KeyItemForAllFromTheOptionMenu) {
  DialogWorld world;
  ASSERT_TRUE(world.start_all());
  bool seen = false;
  when_up("DMDEFKEY", [&](QWidget* d) {
    seen = true;
    EXPECT_TRUE(child<QAbstractButton>(d, kIdEqualNone)->isChecked());
    click(d, kIdEqualFifo);
    click(d, kIdDefReverse);
    click(d, kIdDefWide);
    render_window(d, "key_item_all_dialog");
    click(d, kIdDefKeyOk);
  });
  trigger(*world.window, kCmdKey);
  EXPECT_TRUE(seen);
  const KeyOptionBlock& k = *world.shell->area().key_option_block;
  // The choices must show up twice: as values in the option block and as texts in the status bar,
  // where pane 1 has the order and pane 2 the equal key rule.
  EXPECT_EQ(k.equal_key, 1);
  EXPECT_EQ(k.order, 1);
  EXPECT_EQ(k.avail_wide_char, 1);
  EXPECT_EQ(world.shell->panes().painted_text(kMainStatusBar, 2), "FIFO");
  EXPECT_EQ(world.shell->panes().painted_text(kMainStatusBar, 1), "Rev");
  EXPECT_EQ(world.shell->panes().painted_text(kMainStatusBar, 3), "Key Option");
}

TEST(DefinitionDialogsWidget, KeyFieldWithOptionsIntoTheKeyCombo) {
  DialogWorld world;
  ASSERT_TRUE(world.start_all());
  // Takes the place of the parameter window's controls: the dialog starts from the keys, format
  // and record length set here and writes the finished key list back to the keys control.
  FakeView param;
  param.set_text(kIdKeys, "0.4asca");
  param.set_text(kIdInputFormat, "Text");
  param.set_text(kIdRecordLength, "80");
  bool seen_options = false;
  when_up("DMKEYFLD", [&](QWidget* d) {
    EXPECT_EQ(child<QListWidget>(d, kIdKeyList)->count(), 1);
    EXPECT_FALSE(child<QWidget>(d, kIdKeyContents)->isEnabled());
    // The existing key "0.4asca" is listed but not selected, so Apply is off. It comes on once a
    // position and a length are filled in.
    EXPECT_FALSE(child<QWidget>(d, kIdKeyApply)->isEnabled());
    child<QLineEdit>(d, kIdKeyPosition)->setText("10");
    child<QLineEdit>(d, kIdKeyLength)->setText("4");
    EXPECT_TRUE(child<QWidget>(d, kIdKeyApply)->isEnabled());
    click(d, kIdKeyReverse);
    // This inner handler is set up from within the outer one, right before Expand is clicked,
    // since that click lasts until the option dialog has closed.
    when_up("DMHIFLD", [&](QWidget* o) {
      seen_options = true;
      EXPECT_TRUE(world.shell->state().open_dialogs.count("DMHIFLD"));
      EXPECT_TRUE(child<QWidget>(o, kIdFieldArith)->isEnabled());
      click(o, kIdFieldDictionary);
      click(o, kIdFieldWide);
      render_window(o, "key_option_dialog");
      click(o, kIdFieldOptOk);
    });
    click(d, kIdKeyExpand);
    click(d, kIdKeyApply);
    EXPECT_EQ(child<QListWidget>(d, kIdKeyList)->count(), 2);
    EXPECT_TRUE(world.shell->state().open_dialogs.count("DMKEYFLD"));
    render_window(d, "key_field_dialog");
    click(d, kIdKeyFieldOk);
  });
  EXPECT_TRUE(open_key_field_dialog(world.window.get(), param, world.shell->area(), world.shell->state(),
                                    world.messages, &world.help));
  EXPECT_TRUE(seen_options);
  // The old key stays in front and the new one follows after a blank: position 10, length 4, then
  // r for reverse, d for dictionary and w for wide. Options chosen in the inner dialog thus end up
  // in the item that Apply adds.
  EXPECT_EQ(param.text(kIdKeys), "0.4asca 10.4ascrdw");
  EXPECT_TRUE(world.shell->state().open_dialogs.empty());
  // The option bits serve only while keys are being composed; they are back at 0 once the key
  // dialog has closed.
  EXPECT_EQ(world.shell->area().field_option_bits, 0);
}

TEST(DefinitionDialogsWidget, CollatingOnlyOptionDialogForBinaryInput) {
  FakeHelp help;
  auto area = std::make_unique<GuiWorkArea>();
  area->input_format_code = kFmtBinaryFix;
  // The dictionary bit is set beforehand although this form of the dialog has no dictionary box.
  // OK must rebuild the bits from the controls it does have, so the leftover bit is gone and 0
  // remains.
  area->field_option_bits = kFieldOptDict;
  FieldOptionDialog d(help, *area, kFieldOptionsCollating, nullptr);
  d.show();
  EXPECT_EQ(d.objectName(), "DMHIFLDB");
  EXPECT_EQ(d.findChild<QWidget*>(control_name(kIdFieldDictionary)), nullptr);
  EXPECT_FALSE(child<QWidget>(&d, kIdFieldArith)->isEnabled());
  render_window(&d, "key_option_dialog_b");
  click(&d, kIdFieldOptOk);
  EXPECT_EQ(d.result(), 1);
  EXPECT_EQ(area->field_option_bits, 0);
}

}  // namespace
}  // namespace test_definition_dialogs
