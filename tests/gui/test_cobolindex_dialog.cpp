// The COBOL index dialog's presenter with a fake view: its start, the
// buttons' states following the list's selection, Add, Update, Delete,
// Move (through the Move dialog's own presenter), OK's checks and what it
// hands to the work area, Cancel and Help.
#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <memory>

#include "gui/cobolindex/index_dialog.h"
#include "gui/cobolindex/index_keys.h"
#include "support/gui_fakes.h"

namespace test_cobolindex_dialog {
namespace {

// Runs the Move dialog's presenter over its own fake view: each scripted
// answer is typed and OK pressed, until the dialog ends; "cancel" presses
// Cancel.
class ScriptedMover : public MoveDialogRunner {
 public:
  std::deque<std::string> answers;
  std::vector<std::string> shown_places;  // what the edit showed at the start
  ScriptedMessages messages;

  // The presenter closes its view only when it takes an answer, so a refused one leaves
  // close_calls empty and the loop types the next. A script that runs out counts as Cancel, which
  // keeps a test with too few answers from looping for ever.
  bool run(int current, int count, int* target) override {
    FakeView view;
    MovePresenter p(view, messages, current, count);
    p.on_init();
    shown_places.push_back(view.text(kIdMoveTarget));
    while (view.close_calls.empty()) {
      if (answers.empty() || answers.front() == "cancel") {
        if (!answers.empty()) answers.pop_front();
        p.on_cancel();
        break;
      }
      view.set_text(kIdMoveTarget, answers.front());
      answers.pop_front();
      p.on_ok();
    }
    // Close code 1 is the one that hands a place back; after Cancel *target keeps what the caller
    // put there.
    if (view.close_calls.back() != 1) return false;
    *target = p.target();
    return true;
  }
};

// The presenter is declared last because it is built from the members above it and must be
// destroyed before them. It works on *area itself, so a test sets area->current before start() and
// reads it again after OK.
struct Dialog {
  FakeView view;
  ScriptedMessages messages;
  FakeHelp help;
  std::unique_ptr<GuiWorkArea> area = std::make_unique<GuiWorkArea>();
  ScriptedMover mover;
  IndexDialogPresenter p{view, messages, help, *area, mover};

  // The sub keys are set after on_init(), since that fills the dialog from the work area. They
  // bypass Add and its checks, and the buttons keep their state until pick() reports a selection.
  void start(const std::vector<std::string>& subs = {}) {
    p.on_init();
    if (!subs.empty()) view.set_list(kIdSubKeyList, subs);
  }
  // on_selection() is called by hand after the rows are selected in the fake view; the presenter
  // sets the buttons and the edit there.
  void pick(const std::vector<int>& rows) {
    view.select(kIdSubKeyList, rows);
    p.on_selection();
  }
  std::vector<std::string> items() { return view.list_items(kIdSubKeyList); }
  std::vector<int> selection() { return view.selected(kIdSubKeyList); }
  bool on(int id) { return view.is_enabled(id); }
};

TEST(IndexDialog, StartsEmptyOrWithTheWorkAreasIndex) {
  Dialog fresh;
  fresh.start();
  EXPECT_TRUE(fresh.view.checked(kIdIndexCompress));
  EXPECT_TRUE(fresh.view.checked(kIdRecordCompress));
  EXPECT_FALSE(fresh.on(kIdSubKeyMove) || fresh.on(kIdSubKeyDelete) || fresh.on(kIdSubKeyUpdate));
  EXPECT_EQ(fresh.view.text(kIdMainKey), "");
  EXPECT_TRUE(fresh.items().empty());

  Dialog d;
  // The first text becomes the main key and the rest fill the list in order. Text and block are
  // made from the same items, because the dialog fills itself only when both are there.
  d.area->current.index_text = SpecText{{"(0,10)", "(20,5)", "D(30,2/40,3)"}, 0};
  d.area->current.index_block = index_block_of(build_index_description(d.area->current.index_text->items, 0x08));
  // Record compression alone is set, so the two check boxes must differ and a mix-up between them
  // would show.
  d.area->current.index_compress_flags = kIndexCompressRecords;
  d.start();
  EXPECT_EQ(d.view.text(kIdMainKey), "(0,10)");
  EXPECT_EQ(d.items(), (std::vector<std::string>{"(20,5)", "D(30,2/40,3)"}));
  EXPECT_FALSE(d.view.checked(kIdIndexCompress));
  EXPECT_TRUE(d.view.checked(kIdRecordCompress));

  // Texts without their block (a refused load) fill nothing.
  Dialog textonly;
  textonly.area->current.index_text = SpecText{{"(0,10)"}, 0};
  textonly.start();
  EXPECT_EQ(textonly.view.text(kIdMainKey), "");
}

// Move needs exactly one selected item and another one to move past, Update exactly one, Delete
// one or more. The only item of a list can therefore be updated and deleted but not moved.
TEST(IndexDialog, ButtonsFollowTheSelection) {
  struct Row {
    const char* name;
    std::vector<std::string> items;
    std::vector<int> rows;
    bool move, remove, update;
  } rows[] = {
      {"nothing", {"(1,1)", "(2,1)", "(3,1)"}, {}, false, false, false},
      {"one of three", {"(1,1)", "(2,1)", "(3,1)"}, {1}, true, true, true},
      {"two of three", {"(1,1)", "(2,1)", "(3,1)"}, {0, 2}, false, true, false},
      {"all three", {"(1,1)", "(2,1)", "(3,1)"}, {0, 1, 2}, false, true, false},
      {"the only one", {"(1,1)"}, {0}, false, true, true},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    Dialog d;
    d.start(r.items);
    // This first selection switches buttons on, so the row without a selection proves that they
    // are switched off again.
    d.pick({0});
    d.pick(r.rows);
    EXPECT_EQ(d.on(kIdSubKeyMove), r.move);
    EXPECT_EQ(d.on(kIdSubKeyDelete), r.remove);
    EXPECT_EQ(d.on(kIdSubKeyUpdate), r.update);
    if (!r.rows.empty()) {
      EXPECT_EQ(d.view.text(kIdSubKey), r.items[static_cast<size_t>(r.rows[0])]);
    }
  }
}

TEST(IndexDialog, AddAppendsOrInsertsBeforeTheSelection) {
  Dialog d;
  d.start({"(1,1)", "(2,1)"});
  d.view.set_text(kIdSubKey, "   D(9,2)");
  d.p.on_add();
  EXPECT_EQ(d.items(), (std::vector<std::string>{"(1,1)", "(2,1)", "D(9,2)"}));
  EXPECT_EQ(d.view.text(kIdSubKey), "") << "nothing selected: the edit is emptied";
  EXPECT_FALSE(d.on(kIdSubKeyDelete));

  // Rows 1 and 2 are selected, so the new key goes in before row 1 and pushes both down to rows 2
  // and 3. The selection has to move along with the items and not stay on the old row numbers.
  d.pick({1, 2});
  d.view.set_text(kIdSubKey, "(5,5)");
  d.p.on_add();
  EXPECT_EQ(d.items(), (std::vector<std::string>{"(1,1)", "(5,5)", "(2,1)", "D(9,2)"}));
  EXPECT_EQ(d.selection(), (std::vector<int>{2, 3})) << "the selected items stay selected";
  EXPECT_TRUE(d.on(kIdSubKeyDelete));
  EXPECT_FALSE(d.on(kIdSubKeyMove));
  EXPECT_EQ(d.view.text(kIdSubKey), "(5,5)");

  // An empty edit adds nothing; a refused text shows its message.
  d.view.set_text(kIdSubKey, "");
  d.p.on_add();
  EXPECT_EQ(d.items().size(), 4u);
  EXPECT_TRUE(d.messages.shown.empty());
  // The x behind the closing bracket breaks the form. The list stays at four items, and the edit
  // gets the focus with its whole text selected, so that typing replaces it.
  d.view.set_text(kIdSubKey, "(0,5)x");
  d.p.on_add();
  EXPECT_EQ(d.items().size(), 4u);
  ASSERT_EQ(d.messages.shown.size(), 1u);
  EXPECT_EQ(d.messages.last().text, "There is an error in the Key specification.");
  EXPECT_EQ(d.view.select_all_calls.back(), kIdSubKey);
  EXPECT_EQ(d.view.last_focus(), kIdSubKey);
}

TEST(IndexDialog, NoMoreThan125SubKeys) {
  Dialog d;
  std::vector<std::string> subs;
  for (int i = 0; i < 125; ++i) subs.push_back("(" + std::to_string(i) + ",1)");
  d.start(subs);
  // The key is valid by itself, so only the number of items can be the reason to refuse it.
  d.view.set_text(kIdSubKey, "(200,1)");
  d.p.on_add();
  EXPECT_EQ(d.items().size(), 125u);
  ASSERT_EQ(d.messages.shown.size(), 1u);
  EXPECT_EQ(d.messages.last().id, 550);
  EXPECT_EQ(d.messages.last().text, "Sub keys number reached limit(125).");
  EXPECT_EQ(d.view.last_focus(), kIdSubKeyList);

  // 124 take one more.
  Dialog e;
  subs.pop_back();
  e.start(subs);
  e.view.set_text(kIdSubKey, "(200,1)");
  e.p.on_add();
  EXPECT_EQ(e.items().size(), 125u);
}

TEST(IndexDialog, UpdateReplacesTheOneSelectedItem) {
  Dialog d;
  d.start({"(1,1)", "(2,1)", "(3,1)"});
  d.pick({1});
  d.view.set_text(kIdSubKey, "  D(7,7)");
  d.p.on_update();
  EXPECT_EQ(d.items(), (std::vector<std::string>{"(1,1)", "D(7,7)", "(3,1)"}));
  EXPECT_EQ(d.selection(), std::vector<int>{1});

  // 31990 + 20 = 32010 passes the end limit of 32000, so the update is refused and row 1 keeps its
  // earlier text.
  d.view.set_text(kIdSubKey, "(31990,20)");
  d.p.on_update();
  EXPECT_EQ(d.items()[1], "D(7,7)");
  EXPECT_EQ(d.messages.last().text, "Key specification exceeds 32000.");

  // Update is called directly although its button is off with two rows selected, so the handler
  // must check the number of rows itself.
  d.pick({0, 2});
  d.view.set_text(kIdSubKey, "(9,9)");
  d.p.on_update();
  EXPECT_EQ(d.items(), (std::vector<std::string>{"(1,1)", "D(7,7)", "(3,1)"})) << "two selected: nothing";
}

TEST(IndexDialog, DeleteRemovesEverySelectedItem) {
  Dialog d;
  d.start({"(1,1)", "(2,1)", "(3,1)", "(4,1)"});
  // Rows 0, 2 and 3 go in one call. Removing a row shifts those below it, so the one item left
  // shows that the shift did not spoil the later removals.
  d.pick({0, 2, 3});
  d.p.on_delete();
  EXPECT_EQ(d.items(), std::vector<std::string>{"(2,1)"});
  EXPECT_TRUE(d.selection().empty());
  EXPECT_EQ(d.view.text(kIdSubKey), "");
  EXPECT_FALSE(d.on(kIdSubKeyMove) || d.on(kIdSubKeyDelete) || d.on(kIdSubKeyUpdate));
  EXPECT_EQ(d.view.last_focus(), kIdSubKeyList);
}

TEST(IndexDialog, MoveThroughTheMoveDialog) {
  Dialog d;
  d.start({"(1,1)", "(2,1)"});
  d.pick({1});
  // Places count from 0, so with two items "2" lies past the end; "x" is no number, and "00000" is
  // refused although its value is 0. Each costs one message in the Move dialog's own box before
  // "0" is taken.
  d.mover.answers = {"2", "x", "00000", "0"};
  d.p.on_move();
  EXPECT_EQ(d.mover.shown_places, std::vector<std::string>{"1"});
  EXPECT_EQ(d.mover.messages.ids(), (std::vector<int>{423, 423, 423}));
  EXPECT_EQ(d.mover.messages.last().text, "There is an error in the Position specification.");
  EXPECT_EQ(d.items(), (std::vector<std::string>{"(2,1)", "(1,1)"}));
  EXPECT_EQ(d.selection(), std::vector<int>{0});
  EXPECT_TRUE(d.on(kIdSubKeyMove) && d.on(kIdSubKeyDelete) && d.on(kIdSubKeyUpdate));

  // Cancel leaves the list as it was.
  d.mover.answers = {"cancel"};
  d.p.on_move();
  EXPECT_EQ(d.items(), (std::vector<std::string>{"(2,1)", "(1,1)"}));

  // Not exactly one selected: 549, no Move dialog.
  d.pick({0, 1});
  d.p.on_move();
  EXPECT_EQ(d.messages.last().id, 549);
  // The two entries come from the moves above, so the Move dialog was not opened a third time.
  EXPECT_EQ(d.mover.shown_places.size(), 2u);
}

TEST(IndexDialog, OkChecksEveryKeyThenReplacesTheIndex) {
  Dialog d;
  // The sub keys are good and the main key is empty, so the first message must come from the main
  // key.
  d.start({"(20,5)", "D(30,2/40,3)"});
  d.p.on_ok();
  EXPECT_EQ(d.messages.last().text, "Main Key is not specified.");
  EXPECT_EQ(d.view.last_focus(), kIdMainKey);

  d.view.set_text(kIdMainKey, "(0,255)");
  d.p.on_ok();
  EXPECT_EQ(d.messages.last().text, "Specify a value from 1 to limit(254) in Key Length.");
  EXPECT_EQ(d.view.select_all_calls.back(), kIdMainKey);

  // Each length is allowed by itself, but 200 + 100 = 300 is over the 254 for a whole key. The
  // refused item gets selected in the list to show which one is meant.
  d.view.set_list(kIdSubKeyList, {"(20,5)", "(0,200/300,100)", "D(30,2/40,3)"});
  d.view.set_text(kIdMainKey, "  (0,10)");
  d.p.on_ok();
  EXPECT_EQ(d.messages.last().text, "Key Length exceeds limit(254).");
  EXPECT_EQ(d.selection(), std::vector<int>{1});
  EXPECT_EQ(d.view.last_focus(), kIdSubKeyList);
  EXPECT_TRUE(d.view.close_calls.empty());
  // The main key is good by now, yet nothing reaches the work area until every key has passed.
  EXPECT_FALSE(d.area->current.index_block);

  d.view.set_list(kIdSubKeyList, {"(20,5)", "D(30,2/40,3)"});
  d.view.set_checked(kIdIndexCompress, false);
  d.p.on_ok();
  EXPECT_EQ(d.view.close_calls, std::vector<int>{1});
  const Definition& def = d.area->current;
  ASSERT_TRUE(def.index_text && def.index_block);
  EXPECT_EQ(def.index_text->items, (std::vector<std::string>{"(0,10)", "(20,5)", "D(30,2/40,3)"}));
  // Each text counts one more than its characters: "(0,10)" and "(20,5)" have 6 and give 7,
  // "D(30,2/40,3)" has 12 and gives 13.
  EXPECT_EQ(def.index_text->size, 7u + 7u + 13u);
  EXPECT_EQ(def.index_compress_flags, kIndexCompressRecords);
  // The count is of position and length pairs, not of keys: the three keys have 1 + 1 + 2 = 4. The
  // block is then 8 + 4 * 12 = 56 bytes long.
  EXPECT_EQ(def.index_block->count, 4u);
  ASSERT_EQ(def.index_block->entries.size(), 56u);
  EXPECT_EQ(def.index_block->entries[0], 0x08);
  const uint8_t flags[] = {0x54, 0x64, 0x22, 0x62};
  // The 12-byte items follow an 8-byte head and have their flags at offset 10, so the bytes read
  // here are 18, 30, 42 and 54.
  for (size_t i = 0; i < 4; ++i) EXPECT_EQ(def.index_block->entries[8 + 12 * i + 10], flags[i]) << i;
}

TEST(IndexDialog, CancelChangesNothingAndHelpShowsItsPage) {
  Dialog d;
  d.area->current.index_text = SpecText{{"(0,4)"}, 6};
  d.area->current.index_block = index_block_of(build_index_description({"(0,4)"}, 0x09));
  d.area->current.index_compress_flags = 0x09;
  d.start();
  // These two edits stay in the view. Only OK would carry them to the work area, so after Cancel
  // the text and the flags must read as set above.
  d.view.set_text(kIdMainKey, "(1,1)");
  d.view.set_checked(kIdIndexCompress, false);
  d.p.on_help();
  EXPECT_EQ(d.help.contexts, std::vector<int>{3001});
  d.p.on_cancel();
  EXPECT_EQ(d.view.close_calls, std::vector<int>{0});
  EXPECT_EQ(d.area->current.index_text->items, std::vector<std::string>{"(0,4)"});
  EXPECT_EQ(d.area->current.index_compress_flags, 0x09);
}

}  // namespace
}  // namespace test_cobolindex_dialog
