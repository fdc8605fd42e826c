// The key option dialogs: DMDEFKEY shows and stores the KeyOptionBlock and
// sets the status panes; DMHIFLD and DMHIFLDB show and rebuild the option
// bytes of one field from the controls they have.
#include <gtest/gtest.h>

#include <memory>

#include "gui/keys/key_options.h"
#include "support/gui_fakes.h"

namespace test_keys_option_dialogs {
namespace {

// Runs the key option presenters against fake views and checks both directions, from work area to
// controls and back. A test seeds the area or the controls, calls on_init, then ends with on_ok,
// which rebuilds the stored options from the controls, or on_cancel, which leaves them alone.
// Control changes come after on_init, because that call sets the controls from the area. The
// presenter is the last member here because it is built from the members above it, which are
// initialised in declaration order.
struct DefKeyEnv {
  FakeView view;
  FakeHelp help;
  StatusPanes panes;
  std::unique_ptr<GuiWorkArea> area = std::make_unique<GuiWorkArea>();
  DefaultKeyPresenter p{view, help, *area, panes};
};

TEST(DefaultKeyDialog, UnknownEqualKeyShowsNotGuaranteeAndOkStoresZero) {
  DefKeyEnv env;
  KeyOptionBlock k;
  // 5 is outside the values 0, 1 and 2 that the equal-key radios store. The dialog shows it as no
  // guarantee, so OK writes back 0 and the unknown value does not survive a round trip.
  k.equal_key = 5;
  k.order = 1;
  k.dictionary_order = 1;
  k.compare_as_arith = 1;
  // Arithmetic and wide characters share one radio group, so both cannot be shown. Arithmetic wins
  // on_init, and OK then stores avail_wide_char as 0 although it came in as 1.
  k.avail_wide_char = 1;
  env.area->key_option_block = k;
  env.p.on_init();
  EXPECT_TRUE(env.view.checked(kIdEqualNone));
  EXPECT_FALSE(env.view.checked(kIdEqualFifo));
  EXPECT_TRUE(env.view.checked(kIdDefReverse));
  EXPECT_TRUE(env.view.checked(kIdDefDictionary));
  EXPECT_FALSE(env.view.checked(kIdDefLowerAsUpper));
  EXPECT_TRUE(env.view.checked(kIdDefArith));
  EXPECT_FALSE(env.view.checked(kIdDefWide));
  env.p.on_ok();
  const KeyOptionBlock& out = *env.area->key_option_block;
  EXPECT_EQ(out.equal_key, 0);
  EXPECT_EQ(out.order, 1);
  EXPECT_EQ(out.dictionary_order, 1);
  EXPECT_EQ(out.compare_as_arith, 1);
  EXPECT_EQ(out.avail_wide_char, 0);
  EXPECT_EQ(env.view.close_calls, std::vector<int>{1});
  // Pane 2 carries the equal-key choice and is blank for no guarantee, pane 1 the order, and pane
  // 3 "Key Option" once a collating choice or option box is set.
  EXPECT_EQ(env.panes.painted_text(kMainStatusBar, 2), "");
  EXPECT_EQ(env.panes.painted_text(kMainStatusBar, 1), "Rev");
  EXPECT_EQ(env.panes.painted_text(kMainStatusBar, 3), "Key Option");
}

TEST(DefaultKeyDialog, OkStoresEveryControlAndSetsThePanes) {
  struct Case {
    int equal_radio;
    int order_radio;
    int coll_radio;
    int box;           // one option box checked, 0 none
    int equal_key;
    const char* pane2;
    const char* pane1;
    const char* pane3;
  };
  const Case cases[] = {
      {kIdEqualFifo, kIdDefAscend, kIdDefCollNone, 0, 1, "FIFO", "Asn", ""},
      {kIdEqualSuppress, kIdDefReverse, kIdDefWide, 0, 2, "Suppress", "Rev", "Key Option"},
      {kIdEqualNone, kIdDefAscend, kIdDefCollNone, kIdDefIgnoreCtrl, 0, "", "Asn", "Key Option"},
  };
  for (const Case& c : cases) {
    DefKeyEnv env;
    env.p.on_init();
    // Each loop checks one radio and clears the rest of its group, so on_ok finds a single choice
    // whatever on_init had checked.
    for (int id : {kIdEqualNone, kIdEqualFifo, kIdEqualSuppress}) env.view.set_checked(id, id == c.equal_radio);
    for (int id : {kIdDefAscend, kIdDefReverse}) env.view.set_checked(id, id == c.order_radio);
    for (int id : {kIdDefCollNone, kIdDefWide, kIdDefArith}) env.view.set_checked(id, id == c.coll_radio);
    if (c.box) env.view.set_checked(c.box, true);
    env.p.on_ok();
    const KeyOptionBlock& k = *env.area->key_option_block;
    EXPECT_EQ(k.equal_key, c.equal_key);
    EXPECT_EQ(k.order, c.order_radio == kIdDefReverse ? 1 : 0);
    EXPECT_EQ(k.avail_wide_char, c.coll_radio == kIdDefWide ? 1 : 0);
    EXPECT_EQ(k.ignore_ctrl_code, c.box == kIdDefIgnoreCtrl ? 1 : 0);
    EXPECT_EQ(env.panes.painted_text(kMainStatusBar, 2), c.pane2);
    EXPECT_EQ(env.panes.painted_text(kMainStatusBar, 1), c.pane1);
    EXPECT_EQ(env.panes.painted_text(kMainStatusBar, 3), c.pane3);
  }
}

TEST(DefaultKeyDialog, CancelChangesNothing) {
  DefKeyEnv env;
  env.area->key_option_block = KeyOptionBlock{};
  env.p.on_init();
  // The radios are moved away from the stored 0, so an on_cancel that read the controls would
  // leave equal_key at 1.
  env.view.set_checked(kIdEqualNone, false);
  env.view.set_checked(kIdEqualFifo, true);
  env.p.on_cancel();
  EXPECT_EQ(env.area->key_option_block->equal_key, 0);
  EXPECT_FALSE(env.panes.main_pane(2).shown);
  EXPECT_EQ(env.view.close_calls, std::vector<int>{2});
  env.p.on_help();
  EXPECT_EQ(env.help.contexts, std::vector<int>{kHelpDefaultKey});
}

// Holds no presenter, unlike DefKeyEnv, because each test picks the full or the collating form
// when it builds one, after seeding the area.
struct FieldEnv {
  FakeView view;
  FakeHelp help;
  std::unique_ptr<GuiWorkArea> area = std::make_unique<GuiWorkArea>();
};

TEST(FieldOptionDialog, ShowsTheBitsAndDisablesArithmeticOutsideText) {
  FieldEnv env;
  env.area->field_option_bits = kFieldOptUpper | kFieldOptBlanks | kFieldOptArith;
  env.area->field_wide_bits = kFieldWide;
  env.area->input_format_code = kFmtText;
  FieldOptionPresenter p(env.view, env.help, *env.area, kFieldOptionsFull);
  p.on_init();
  EXPECT_TRUE(env.view.checked(kIdFieldUpper));
  EXPECT_TRUE(env.view.checked(kIdFieldBlanks));
  EXPECT_FALSE(env.view.checked(kIdFieldDictionary));
  EXPECT_TRUE(env.view.checked(kIdFieldArith));
  EXPECT_FALSE(env.view.checked(kIdFieldWide));
  EXPECT_TRUE(env.view.is_enabled(kIdFieldArith));
  // n and w set at once from outside: OK keeps n and clears w.
  p.on_ok();
  EXPECT_EQ(env.area->field_option_bits, kFieldOptUpper | kFieldOptBlanks | kFieldOptArith);
  EXPECT_EQ(env.area->field_wide_bits, 0);

  // Any code other than text disables arithmetic, including 0, where no format is set. The bits
  // are left at their defaults here, so the "no collating" radio is the one checked.
  for (uint8_t code : {uint8_t{kFmtBinaryFix}, uint8_t{kFmtCobolSeqFix}, uint8_t{0}}) {
    FieldEnv other;
    other.area->input_format_code = code;
    FieldOptionPresenter q(other.view, other.help, *other.area, kFieldOptionsCollating);
    q.on_init();
    EXPECT_FALSE(other.view.is_enabled(kIdFieldArith)) << int(code);
    EXPECT_TRUE(other.view.checked(kIdFieldCollNone));
  }
}

TEST(FieldOptionDialog, CollatingOnlyFormClearsTheOptionBoxes) {
  FieldEnv env;
  // All four bits belong to boxes this form does not have. OK rebuilds the byte from the controls
  // present instead of merging with the old one, so these bits end as 0. The wide choice goes to
  // field_wide_bits, a separate byte.
  env.area->field_option_bits = kFieldOptBlanks | kFieldOptDict | kFieldOptCtrl | kFieldOptUpper;
  env.area->input_format_code = kFmtBinaryFix;
  FieldOptionPresenter p(env.view, env.help, *env.area, kFieldOptionsCollating);
  EXPECT_FALSE(p.has_option_boxes());
  p.on_init();
  env.view.set_checked(kIdFieldCollNone, false);
  env.view.set_checked(kIdFieldWide, true);
  p.on_ok();
  EXPECT_EQ(env.area->field_option_bits, 0);
  EXPECT_EQ(env.area->field_wide_bits, kFieldWide);
  EXPECT_EQ(env.view.close_calls, std::vector<int>{1});
}

TEST(FieldOptionDialog, FullFormRebuildsFromTheControlsAndCancelKeepsTheBytes) {
  FieldEnv env;
  env.area->input_format_code = kFmtText;
  FieldOptionPresenter p(env.view, env.help, *env.area, kFieldOptionsFull);
  p.on_init();
  EXPECT_TRUE(env.view.checked(kIdFieldCollNone));
  env.view.set_checked(kIdFieldDictionary, true);
  env.view.set_checked(kIdFieldCtrl, true);
  // Clearing this radio by hand keeps one choice in the group before arithmetic is checked; on_ok
  // then combines the two boxes and the radio into one byte.
  env.view.set_checked(kIdFieldCollNone, false);
  env.view.set_checked(kIdFieldArith, true);
  p.on_ok();
  EXPECT_EQ(env.area->field_option_bits, kFieldOptDict | kFieldOptCtrl | kFieldOptArith);
  EXPECT_EQ(env.area->field_wide_bits, 0);

  FieldEnv cancel;
  cancel.area->field_option_bits = kFieldOptDict;
  cancel.area->field_wide_bits = kFieldWide;
  FieldOptionPresenter q(cancel.view, cancel.help, *cancel.area, kFieldOptionsFull);
  q.on_init();
  cancel.view.set_checked(kIdFieldDictionary, false);
  q.on_cancel();
  EXPECT_EQ(cancel.area->field_option_bits, kFieldOptDict);
  EXPECT_EQ(cancel.area->field_wide_bits, kFieldWide);
  q.on_help();
  EXPECT_EQ(cancel.help.contexts, std::vector<int>{kHelpFieldOptions});
}

}  // namespace
}  // namespace test_keys_option_dialogs
