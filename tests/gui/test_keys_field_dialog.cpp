// The key field dialog's presenter: the list read from the key text, the
// checks of Apply against a record length and without one, the item text
// with order and options, insertion and deletion, the pending-entry
// question at OK, and what OK and Cancel hand back.
#include <gtest/gtest.h>

#include <memory>

#include "gui/ids/param_ids.h"
#include "gui/keys/key_field.h"
#include "gui/keys/key_options.h"
#include "gui/text/message_ids.h"
#include "support/gui_fakes.h"

namespace test_keys_field_dialog {
namespace {

// These tests play the window's part for the key field presenter: they set the controls of a fake
// view, call the handler the event would reach, and compare the list, messages, focus and button
// states. Key text enters through on_init, is edited as list items by Apply and Delete, and leaves
// through store_key_text at OK. The host here only records those calls, so an empty stored vector
// means nothing was handed back, which differs from one stored empty string. Options and formats
// travel through the shared work area.
struct FakeHost : KeyFieldHost {
  std::vector<std::string> stored;
  int key_focus = 0;
  std::vector<int> modes;
  void store_key_text(const std::string& text) override { stored.push_back(text); }
  void focus_key_combo() override { ++key_focus; }
  bool open_field_options(int mode) override {
    modes.push_back(mode);
    return true;
  }
};

// The presenter is built from the other members, so it must stay declared last: members are
// constructed in declaration order, and *area would otherwise be read before the pointer exists.
struct KeyFieldEnv {
  FakeView view;
  ScriptedMessages messages;
  FakeHelp help;
  std::unique_ptr<GuiWorkArea> area = std::make_unique<GuiWorkArea>();
  FakeHost host;
  KeyFieldPresenter p{view, messages, help, *area, host};

  // A record length of 0 means none is known; Apply then checks against the fixed limits 31999 and
  // 32000.
  bool open(const std::string& keys = "", int record_length = 0) {
    area->key_dialog_record_length = record_length;
    return p.on_init(keys);
  }
  // Both texts are set before the single on_edit_changed call, so the Apply button is judged on
  // the finished pair.
  void type(const std::string& pos, const std::string& len) {
    view.set_text(kIdKeyPosition, pos);
    view.set_text(kIdKeyLength, len);
    p.on_edit_changed();
  }
  std::vector<std::string> list() { return view.list_items(kIdKeyList); }
};

TEST(KeyFieldDialog, OpensWithTheItemsOfTheKeyText) {
  KeyFieldEnv env;
  ASSERT_TRUE(env.open("0.4asca 10.2pdlr"));
  EXPECT_EQ(env.list(), (std::vector<std::string>{"0.4asca", "10.2pdlr"}));
  EXPECT_EQ(env.view.list_items(kIdKeyType).size(), 15u);
  EXPECT_EQ(env.view.list_items(kIdKeyType)[0], "ASCII(asc)");
  EXPECT_EQ(env.view.list_items(kIdKeyType)[14], "Trailing overpunch signed(ato)");
  EXPECT_EQ(env.view.selected(kIdKeyType), std::vector<int>{0});
  EXPECT_TRUE(env.view.is_enabled(kIdKeyExpand));
  EXPECT_FALSE(env.view.is_enabled(kIdKeyApply));
  EXPECT_FALSE(env.view.is_enabled(kIdKeyDelete));
  EXPECT_FALSE(env.view.is_enabled(kIdKeyContents));
  EXPECT_TRUE(env.view.checked(kIdKeyAscend));
  EXPECT_EQ(env.view.title, "Key Field");

  // No separator is needed between items: the digit after the option letters starts the next one.
  KeyFieldEnv two;
  ASSERT_TRUE(two.open("0.4asca12.2asca"));
  EXPECT_EQ(two.list(), (std::vector<std::string>{"0.4asca", "12.2asca"}));
}

// The b option is not allowed on a pdl key, so on_init returns false. It has by then shown the
// message, put the focus back on the key combo and closed with the cancel code, and a caller has
// nothing left to undo.
TEST(KeyFieldDialog, MalformedKeyTextKeepsTheDialogShut) {
  KeyFieldEnv env;
  EXPECT_FALSE(env.open("0.4pdlab"));
  ASSERT_EQ(env.messages.ids(), std::vector<int>{kMsgSpecError});
  EXPECT_EQ(env.messages.last().text, "There is an error in the Key Option specification.");
  EXPECT_EQ(env.host.key_focus, 1);
  EXPECT_EQ(env.view.close_calls, std::vector<int>{2});
  EXPECT_TRUE(env.host.stored.empty());
}

TEST(KeyFieldDialog, TitleSuffixByInputFormat) {
  EXPECT_STREQ(key_field_title_suffix(kFmtBinaryFix, false), "(Binary)");
  // The flag matters for text: the same format code gives a suffix with it and none without it.
  EXPECT_STREQ(key_field_title_suffix(kFmtText, true), "(Text)");
  EXPECT_STREQ(key_field_title_suffix(kFmtText, false), "");
  EXPECT_STREQ(key_field_title_suffix(kFmtCobolIdxVar, false), "(COBOL Indexed(Var))");
  EXPECT_STREQ(key_field_title_suffix(0, false), "");
}

TEST(KeyFieldDialog, ApplyChecksPositionAndLength) {
  struct Case {
    int record_length;
    int type;
    const char* pos;
    const char* len;
    int message;      // 0: accepted
    const char* text; // the message composed, or the item added
    int focus;
  };
  // Positions count from 0, so in a record of 80 the last byte is 79: 79 with length 1 ends at 80
  // and passes, 79 with length 2 ends at 81 and is refused. Position and length are each checked
  // alone before their sum, which is why 0/81 blames the length and 79/2 the whole key. Without a
  // record length, 31999 with length 1 just reaches 32000, while 31990 with 20 gives 32010 and is
  // refused. Type 1 is bit, whose length has its own range of 1 to 255.
  const Case cases[] = {
      {80, 0, "80", "1", kMsgExceedsRecordLength, "Position specification exceeds the record length.", kIdKeyPosition},
      {80, 0, "79", "2", kMsgKeyExceedsRecord, "The key specification exceeds the record length.", kIdKeyPosition},
      {80, 0, "79", "1", 0, "79.1asca", kIdKeyPosition},
      {80, 0, "0", "81", kMsgExceedsRecordLength, "Length specification exceeds the record length.", kIdKeyLength},
      {80, 0, "0", "0", kMsgLengthZero, "Set a value larger than 1 in the length.", kIdKeyLength},
      // The whole text counts: six digits are not cut to five.
      {80, 0, "123456", "1", kMsgExceedsRecordLength, "Position specification exceeds the record length.",
       kIdKeyPosition},
      {0, 0, "123456", "1", kMsgExceeds31999, "Position specification exceeds 31999.", kIdKeyPosition},
      {0, 0, "31999", "1", 0, "31999.1asca", kIdKeyPosition},
      {0, 0, "32000", "1", kMsgExceeds31999, "Position specification exceeds 31999.", kIdKeyPosition},
      {0, 0, "0", "32001", kMsgExceeds32000, "Length specification exceeds 32000.", kIdKeyLength},
      {0, 0, "31990", "20", kMsgExceeds32000, "Key specification exceeds 32000.", kIdKeyPosition},
      {0, 0, "0", "99999999999999999999999", kMsgExceeds32000, "Length specification exceeds 32000.", kIdKeyLength},
      {0, 1, "0", "255", 0, "0.255bita", kIdKeyPosition},
      {0, 1, "0", "256", kMsgBitLength, "Specify a value from 1 to 255 in the BIT value.", kIdKeyLength},
      {0, 1, "0", "0", kMsgBitLength, "Specify a value from 1 to 255 in the BIT value.", kIdKeyLength},
      // bit: neither its length nor its end is held against the record.
      {80, 1, "79", "200", 0, "79.200bita", kIdKeyPosition},
      {80, 1, "80", "1", kMsgExceedsRecordLength, "Position specification exceeds the record length.",
       kIdKeyPosition},
      {0, 0, "", "4", kMsgSpecifyThe, "Specify the Position.", kIdKeyPosition},
      {0, 0, "4", "", kMsgSpecifyThe, "Specify the Length.", kIdKeyLength},
      {0, 0, "1a", "4", kMsgSpecError, "There is an error in the Position specification.", kIdKeyPosition},
      {0, 0, "1", " 4 x", kMsgSpecError, "There is an error in the Length specification.", kIdKeyLength},
      {0, 0, " 12 ", " 4", 0, "12.4asca", kIdKeyPosition},
  };
  for (const Case& c : cases) {
    KeyFieldEnv env;
    ASSERT_TRUE(env.open("", c.record_length));
    env.view.select(kIdKeyType, {c.type});
    env.type(c.pos, c.len);
    env.p.on_apply();
    SCOPED_TRACE(std::string(c.pos) + "/" + c.len + " rl " + std::to_string(c.record_length));
    // After an accepted item the focus returns to the position, ready for the next entry; after a
    // refusal it goes to the field at fault, and to the position when only the sum is too large.
    EXPECT_EQ(env.view.last_focus(), c.focus);
    if (c.message == 0) {
      EXPECT_TRUE(env.messages.shown.empty());
      EXPECT_EQ(env.list(), std::vector<std::string>{c.text});
      // Acceptance empties both edits, and Apply is disabled again with them, so the same entry
      // cannot be added twice by a second click.
      EXPECT_EQ(env.view.text(kIdKeyPosition), "");
      EXPECT_EQ(env.view.text(kIdKeyLength), "");
      EXPECT_FALSE(env.view.is_enabled(kIdKeyApply));
    } else {
      ASSERT_EQ(env.messages.ids(), std::vector<int>{c.message});
      EXPECT_EQ(env.messages.last().text, c.text);
      EXPECT_EQ(env.messages.last().severity, kSevWarning);
      // The refused text is selected whole, so typing replaces it, and the list stays unchanged.
      EXPECT_EQ(env.view.select_all_calls, std::vector<int>{c.focus});
      EXPECT_TRUE(env.list().empty());
    }
  }
}

TEST(KeyFieldDialog, ItemTextCarriesOrderAndOptions) {
  KeyFieldEnv env;
  ASSERT_TRUE(env.open());
  // The option bits are set straight in the work area, the place Apply reads them from.
  env.area->field_option_bits = kFieldOptDict;
  env.area->field_wide_bits = kFieldWide;
  env.view.set_checked(kIdKeyAscend, false);
  env.view.set_checked(kIdKeyReverse, true);
  env.type("10", "4");
  env.p.on_apply();
  // The options stay for the next item; other types carry none.
  env.view.select(kIdKeyType, {7});
  env.type("0", "3");
  env.p.on_apply();
  env.view.select(kIdKeyType, {0});
  env.area->field_option_bits = kFieldOptBlanks | kFieldOptCtrl | kFieldOptUpper | kFieldOptArith;
  env.area->field_wide_bits = 0;
  env.view.set_checked(kIdKeyReverse, false);
  env.view.set_checked(kIdKeyAscend, true);
  env.type("20", "2");
  env.p.on_apply();
  // The letters follow the type in a fixed order: a or r for the direction, then the options. The
  // first item gets r, d for dictionary and w for wide. The pdl item keeps r but drops d and w,
  // although their bits are still set. The last one gets b, i, j and n for blanks, control, upper
  // and arithmetic.
  EXPECT_EQ(env.list(), (std::vector<std::string>{"10.4ascrdw", "0.3pdlr", "20.2ascabijn"}));
}

TEST(KeyFieldDialog, ButtonsFollowEditsTypeAndSelection) {
  KeyFieldEnv env;
  ASSERT_TRUE(env.open("0.4asc"));
  // One filled edit is not enough; Apply needs text in both.
  env.type("1", "");
  EXPECT_FALSE(env.view.is_enabled(kIdKeyApply));
  env.type("1", "2");
  EXPECT_TRUE(env.view.is_enabled(kIdKeyApply));
  // Selecting in the fake view does not call the presenter, so each selection is followed by its
  // handler. Type 3 takes no options, hence Expand is disabled until type 0 returns.
  env.view.select(kIdKeyType, {3});
  env.p.on_type_changed();
  EXPECT_FALSE(env.view.is_enabled(kIdKeyExpand));
  env.view.select(kIdKeyType, {0});
  env.p.on_type_changed();
  EXPECT_TRUE(env.view.is_enabled(kIdKeyExpand));
  env.view.select(kIdKeyList, {0});
  env.p.on_selection_changed();
  EXPECT_TRUE(env.view.is_enabled(kIdKeyDelete));
}

TEST(KeyFieldDialog, ApplyInsertsBeforeTheUpperSelectedItem) {
  KeyFieldEnv env;
  ASSERT_TRUE(env.open("0.1asca 1.1asca 2.1asca"));
  // The selection is given out of order on purpose: the insertion point is the lowest selected
  // index, 1, not the first one named.
  env.view.select(kIdKeyList, {2, 1});
  env.type("9", "1");
  env.p.on_apply();
  EXPECT_EQ(env.list(), (std::vector<std::string>{"0.1asca", "9.1asca", "1.1asca", "2.1asca"}));
  // The selection stays with its items: 1 and 2 move to 2 and 3 behind the inserted one. The
  // deletion that follows depends on this, since it must remove 1.1asca and 2.1asca and spare the
  // new item.
  EXPECT_EQ(env.view.selected(kIdKeyList), (std::vector<int>{2, 3}));
  EXPECT_TRUE(env.view.is_enabled(kIdKeyDelete));

  env.p.on_delete();
  EXPECT_EQ(env.list(), (std::vector<std::string>{"0.1asca", "9.1asca"}));
  EXPECT_FALSE(env.view.is_enabled(kIdKeyDelete));
  EXPECT_EQ(env.view.last_focus(), kIdKeyList);
  env.view.select(kIdKeyList, {0, 1});
  env.p.on_delete();
  EXPECT_TRUE(env.list().empty());
  // With the list empty, the focus goes to Contents and no longer to the list.
  EXPECT_EQ(env.view.last_focus(), kIdKeyContents);
}

// The mode is chosen at each click from the format code then in the work area: text opens the full
// options, fixed binary only the collating ones. The focus is back on Expand afterwards.
TEST(KeyFieldDialog, ExpandChoosesTheOptionDialogByInputFormat) {
  KeyFieldEnv env;
  ASSERT_TRUE(env.open());
  env.area->input_format_code = kFmtText;
  env.p.on_expand();
  env.area->input_format_code = kFmtBinaryFix;
  env.p.on_expand();
  EXPECT_EQ(env.host.modes, (std::vector<int>{kFieldOptionsFull, kFieldOptionsCollating}));
  EXPECT_EQ(env.view.last_focus(), kIdKeyExpand);
}

TEST(KeyFieldDialog, OkJoinsTheListAndAsksAboutAPendingEntry) {
  KeyFieldEnv env;
  ASSERT_TRUE(env.open("0.4asca -x4142"));
  env.area->input_format_code = kFmtText;
  env.area->field_option_bits = kFieldOptDict;
  env.area->field_wide_bits = kFieldWide;
  env.type("5", "1");
  // Answers are queued before the call that asks. No leaves the dialog open with the focus on
  // Apply, so the typed 5/1 can still be added.
  env.messages.answers.push_back(MsgButton::kNo);
  env.p.on_ok();
  EXPECT_EQ(env.messages.ids(), std::vector<int>{kMsgUndefinedField});
  EXPECT_EQ(env.messages.last().severity, kSevYesNo);
  EXPECT_EQ(env.view.last_focus(), kIdKeyApply);
  EXPECT_TRUE(env.view.close_calls.empty());
  EXPECT_TRUE(env.host.stored.empty());

  env.messages.answers.push_back(MsgButton::kYes);
  env.p.on_ok();
  // Yes drops the pending 5/1. The list is joined with single blanks, and the collating item goes
  // back as it came.
  EXPECT_EQ(env.host.stored, std::vector<std::string>{"0.4asca -x4142"});
  EXPECT_EQ(env.view.close_calls, std::vector<int>{1});
  // Closing clears the format and option bits in the work area, so they cannot leak into the next
  // opening; Cancel clears the option bits too.
  EXPECT_EQ(env.area->input_format_code, 0);
  EXPECT_EQ(env.area->field_option_bits, 0);
  EXPECT_EQ(env.area->field_wide_bits, 0);
}

TEST(KeyFieldDialog, EmptyListEmptiesTheKeyComboAndCancelKeepsIt) {
  KeyFieldEnv env;
  ASSERT_TRUE(env.open("0.4asca"));
  env.view.select(kIdKeyList, {0});
  env.p.on_delete();
  env.p.on_ok();
  // An emptied list is stored as one empty string, which clears the combo. Cancel below makes no
  // store call at all, so the old key text stands.
  EXPECT_EQ(env.host.stored, std::vector<std::string>{""});

  KeyFieldEnv cancel;
  ASSERT_TRUE(cancel.open("0.4asca"));
  cancel.area->field_option_bits = kFieldOptDict;
  cancel.p.on_cancel();
  EXPECT_TRUE(cancel.host.stored.empty());
  EXPECT_EQ(cancel.view.close_calls, std::vector<int>{2});
  EXPECT_EQ(cancel.area->field_option_bits, 0);
}

TEST(KeyFieldDialog, PreparedFromTheParameterWindow) {
  FakeView param;
  auto area = std::make_unique<GuiWorkArea>();
  param.set_text(kIdKeys, "0.4asc");
  param.set_text(kIdInputFormat, "COBOL Sequential(Var)");
  struct Case {
    const char* edit;
    int value;
  };
  // The number is read leniently: blanks around it are skipped, reading stops at the first other
  // character, so "12a" gives 12, and only ten digits count, so 123456789012 gives 1234567890.
  const Case cases[] = {{"", 0}, {"80", 80}, {" 120 ", 120}, {"12a", 12}, {"123456789012", 1234567890}};
  for (const Case& c : cases) {
    param.set_text(kIdRecordLength, c.edit);
    EXPECT_EQ(prepare_key_field(param, *area), "0.4asc");
    EXPECT_EQ(area->key_dialog_record_length, c.value) << c.edit;
  }
  // The format's display name from the parameter window has been turned into its code.
  EXPECT_EQ(area->input_format_code, kFmtCobolSeqVar);

  ParamKeyHost host(param, nullptr);
  host.store_key_text("1.2asca");
  host.focus_key_combo();
  EXPECT_EQ(param.text(kIdKeys), "1.2asca");
  EXPECT_EQ(param.last_focus(), kIdKeys);
  // With a null second argument the host cannot open the options and answers false.
  EXPECT_FALSE(host.open_field_options(1));
}

}  // namespace
}  // namespace test_keys_field_dialog
