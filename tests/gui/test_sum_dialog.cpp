// The record summation dialog through its presenter: the type list by
// input kind, opening with stored items, Apply with its checks, focus and
// insertion, Delete, and OK with what it stores (the block the engine gets,
// items sized from their texts) or refuses.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "gui/sum/summation.h"
#include "gui/sum/summation_dialog.h"
#include "gui/text/message_ids.h"
#include "support/gui_fakes.h"

namespace test_sum_dialog {
namespace {

// Rows of the type list of a non-Text input.
enum Row { pdl = 0, zdl = 1, fbi = 2, ufb = 3 };

// A presenter wired to fakes, with its work area. The presenter is declared last and so destroyed
// first, before the objects it was given. Call open() before type() or apply(), as p is null until
// then; a test that needs stored items puts them in area->current before open(), since on_init()
// fills the list from there.
struct Dialog {
  std::unique_ptr<GuiWorkArea> area = std::make_unique<GuiWorkArea>();
  FakeView view;
  ScriptedMessages messages;
  FakeHelp help;
  std::unique_ptr<SummationPresenter> p;

  // With a record length of 0 the fields are not held to a record end: tests that open this way
  // store 10.4 and 20.4 without a refusal.
  void open(bool text_input = false, uint64_t record_length = 0) {
    p = std::make_unique<SummationPresenter>(view, *area, SummationServices{messages, help, {}}, text_input,
                                             record_length);
    p->on_init();
  }
  // Position, length and type are all in place before the one change notice, so the presenter
  // judges the Apply button on the complete input.
  void type(const std::string& position, const std::string& length, int row = pdl) {
    view.set_text(kIdSumPosition, position);
    view.set_text(kIdSumLength, length);
    view.select(kIdSumType, {row});
    p->on_edit_changed();
  }
  // Calls on_apply() whatever the state of the Apply button, so refused input reaches the checks
  // as well.
  void apply(const std::string& position, const std::string& length, int row = pdl) {
    type(position, length, row);
    p->on_apply();
  }
  std::vector<std::string> list() { return view.list_items(kIdSumList); }
};

TEST(SummationDialog, TypeListFollowsTheInputKind) {
  Dialog text;
  text.open(true);
  EXPECT_EQ(text.view.list_items(kIdSumType), std::vector<std::string>{"ASCII(asc)"});
  // The default row 0 is the only row here, so it yields asc. Length 256 is accepted for this
  // type, while the packed type of the other list stops at 16.
  text.apply("0", "256");
  EXPECT_EQ(text.list(), std::vector<std::string>{"0.256asc"});

  Dialog binary;
  binary.open(false);
  EXPECT_EQ(binary.view.list_items(kIdSumType),
            (std::vector<std::string>{"Packed decimal(pdl)", "External decimal(zdl)", "Fixed-point binary(fbi)",
                                      "Unsigned fixed-point binary(ufb)"}));
  EXPECT_EQ(binary.view.selected(kIdSumType), std::vector<int>{0});
  EXPECT_FALSE(binary.view.is_enabled(kIdSumApply));
  EXPECT_FALSE(binary.view.is_enabled(kIdSumDelete));
  EXPECT_FALSE(binary.view.is_enabled(kIdSumContents));   // no record preview
  binary.type("1", "");
  EXPECT_FALSE(binary.view.is_enabled(kIdSumApply));
  binary.type("1", "2");
  EXPECT_TRUE(binary.view.is_enabled(kIdSumApply));
}

// Each case runs on a 100-byte record. A field may end exactly at the record end: 96 + 4 = 100 is
// taken, 97 + 4 = 101 is refused with the focus on the length. Position 100 already lies outside,
// so there the focus goes to the position. Leading zeros are dropped from "007", but a position
// made only of zeros stays as typed.
TEST(SummationDialog, ApplyChecksInOrderWithTheirFocus) {
  struct Case {
    const char* position;
    const char* length;
    int row;
    const char* item;   // nullptr: refused
    int message;
    int focus;
  };
  for (const Case& c : std::vector<Case>{
           {"96", "4", pdl, "96.4pdl", 0, kIdSumPosition},
           {"97", "4", pdl, nullptr, kMsgSpecPairError, kIdSumLength},
           {"100", "1", pdl, nullptr, kMsgSpecPairError, kIdSumPosition},
           {"0", "16", pdl, "0.16pdl", 0, kIdSumPosition},
           {"0", "17", pdl, nullptr, kMsgLengthError, kIdSumLength},
           {"0", "18", zdl, "0.18zdl", 0, kIdSumPosition},
           {"0", "19", zdl, nullptr, kMsgLengthError, kIdSumLength},
           {"0", "8", fbi, "0.8fbi", 0, kIdSumPosition},
           {"0", "9", ufb, nullptr, kMsgLengthError, kIdSumLength},
           {"x", "1", pdl, nullptr, kMsgPositionError, kIdSumPosition},
           {"1", "0", pdl, nullptr, kMsgLengthError, kIdSumLength},
           {"007", "4", zdl, "7.4zdl", 0, kIdSumPosition},
           {"00", "4", pdl, "00.4pdl", 0, kIdSumPosition},
       }) {
    SCOPED_TRACE(std::string(c.position) + "/" + c.length);
    // A fresh dialog for each case, so the list, the messages and the select-all calls hold this
    // case's results alone.
    Dialog t;
    t.open(false, 100);
    t.apply(c.position, c.length, c.row);
    EXPECT_EQ(t.view.last_focus(), c.focus);
    if (c.item) {
      EXPECT_TRUE(t.messages.shown.empty());
      EXPECT_EQ(t.list(), std::vector<std::string>{c.item});
      EXPECT_EQ(t.view.text(kIdSumPosition), "");
      EXPECT_EQ(t.view.text(kIdSumLength), "");
      EXPECT_FALSE(t.view.is_enabled(kIdSumApply));
    } else {
      // Exactly one message is expected: the first failing check ends Apply. The test stops on a
      // mismatch because last() below needs a message.
      ASSERT_EQ(t.messages.ids(), std::vector<int>{c.message});
      EXPECT_EQ(t.messages.last().severity, kSevWarning);
      EXPECT_EQ(t.view.select_all_calls, std::vector<int>{c.focus});
      EXPECT_TRUE(t.list().empty());
      EXPECT_EQ(t.view.text(kIdSumLength), c.length);   // the edits keep the typing
    }
  }
  Dialog t;
  t.open(false, 100);
  t.apply("97", "4");
  EXPECT_EQ(t.messages.last().text, "There is an error in the Position and Length specifications.");
}

TEST(SummationDialog, InsertsBeforeTheFirstSelectedAndDeletes) {
  Dialog t;
  t.area->current.sum_text = SpecText{{"10.4pdl", "20.4fbi", "30.2zdl"}, 0};
  t.area->current.sum_block = EngineBlock{2, {}, {}};   // only as many as the block counts
  t.open();
  EXPECT_EQ(t.list(), (std::vector<std::string>{"10.4pdl", "20.4fbi"}));

  t.view.select(kIdSumList, {1});
  t.p->on_list_changed();
  EXPECT_TRUE(t.view.is_enabled(kIdSumDelete));
  t.apply("0", "2", zdl);
  EXPECT_EQ(t.list(), (std::vector<std::string>{"10.4pdl", "0.2zdl", "20.4fbi"}));
  // The selection stays with its item: "20.4fbi" moved from row 1 to row 2 when the new item went
  // in before it.
  EXPECT_EQ(t.view.selected(kIdSumList), std::vector<int>{2});

  t.view.select(kIdSumList, {0, 2});
  // Both rows count from the list as it stood before the deletion; removing 0 and 2 leaves the
  // middle item.
  t.p->on_delete();
  EXPECT_EQ(t.list(), std::vector<std::string>{"0.2zdl"});
  EXPECT_FALSE(t.view.is_enabled(kIdSumDelete));
  EXPECT_EQ(t.view.last_focus(), kIdSumPosition);
  // Nothing is selected any more, so a Delete that arrives despite the disabled button gives a
  // message and removes nothing.
  t.p->on_delete();
  EXPECT_EQ(t.messages.ids(), std::vector<int>{kMsgNotSelected});
}

TEST(SummationDialog, OkStoresTheItemsAndTheirBlock) {
  Dialog t;
  t.open();
  t.apply("10", "4", pdl);
  t.apply("20", "4", fbi);
  // A position of zeros is kept whole in its item.
  t.apply("0000000000000", "16", pdl);
  t.p->on_ok();
  EXPECT_EQ(t.view.close_calls, std::vector<int>{1});
  const Definition& d = t.area->current;
  // Both parts are dereferenced below, so the test stops unless OK stored the text and the block
  // together.
  ASSERT_TRUE(d.sum_text && d.sum_block);
  EXPECT_EQ(d.sum_text->items, (std::vector<std::string>{"10.4pdl", "20.4fbi", "0000000000000.16pdl"}));
  // The size counts the items joined by single blanks, without a terminator: 7 + 1 + 7 + 1 + 19 =
  // 35.
  EXPECT_EQ(d.sum_text->size, std::string("10.4pdl 20.4fbi 0000000000000.16pdl").size());
  // The image is built of 64-bit words, which gives the block view its alignment. The view points
  // into the vector, so image has to outlive b.
  std::vector<uint64_t> image = summation_block_image(*d.sum_block);
  const auto* b = reinterpret_cast<const SummationBlock*>(image.data());
  ASSERT_EQ(b->count, 3u);
  EXPECT_EQ(b->fields[0].position, 10u);
  EXPECT_EQ(b->fields[0].type, 197);
  EXPECT_EQ(b->fields[1].type, 194);
  // The block holds the numeric position, so the thirteen zeros kept in the item text become plain
  // 0 here.
  EXPECT_EQ(b->fields[2].position, 0u);
  EXPECT_EQ(b->fields[2].length, 16u);
}

TEST(SummationDialog, OkWithPendingInputAnEmptyListOrTooManyFields) {
  // Filled edits ask 535; No keeps the dialog open and the store as it was.
  Dialog t;
  t.area->current.sum_text = SpecText{{"1.2pdl"}, 6};
  t.area->current.sum_block = EngineBlock{1, {}, {}};
  t.open();
  // Typed but not applied: the edits are filled while the list still holds only "1.2pdl".
  t.type("5", "2");
  t.p->on_ok();
  EXPECT_EQ(t.messages.ids(), std::vector<int>{kMsgUndefinedField});
  EXPECT_EQ(t.messages.last().severity, kSevYesNoDefaultNo);
  EXPECT_TRUE(t.view.close_calls.empty());
  EXPECT_TRUE(t.area->current.sum_block);

  // Yes goes on without the unapplied field; an empty list clears the
  // summation.
  t.messages.answers.push_back(MsgButton::kYes);
  // The edits still hold "5" and "2", so OK asks again and takes the Yes queued above. The list is
  // emptied behind the presenter's back, which shows that OK reads the items from the view.
  t.view.set_list(kIdSumList, {});
  t.p->on_ok();
  EXPECT_EQ(t.view.close_calls, std::vector<int>{1});
  // Text and block are cleared as a pair, so neither is left describing a summation the other
  // lacks.
  EXPECT_FALSE(t.area->current.sum_text || t.area->current.sum_block);

  // 4096 fields are stored, 4097 refused with 445 and the dialog stays.
  for (size_t n : {size_t{4096}, size_t{4097}}) {
    Dialog m;
    m.open();
    // Filling the list directly skips Apply. The items are all the same, so the field count alone
    // decides between storing and refusing.
    m.view.set_list(kIdSumList, std::vector<std::string>(n, "0.1pdl"));
    m.p->on_ok();
    if (n == 4096) {
      EXPECT_EQ(m.view.close_calls, std::vector<int>{1});
      EXPECT_EQ(m.area->current.sum_block->count, 4096u);
    } else {
      EXPECT_EQ(m.messages.ids(), std::vector<int>{kMsgMemoryNotAllocated});
      EXPECT_TRUE(m.view.close_calls.empty());
      EXPECT_FALSE(m.area->current.sum_block);
    }
  }
}

TEST(SummationDialog, CancelKeepsTheStoreAndHelpShowsItsContext) {
  Dialog t;
  t.area->current.sum_text = SpecText{{"1.2pdl"}, 6};
  t.area->current.sum_block = EngineBlock{1, {}, {}};
  t.open();
  // Apply changes only the list in the window; the stored definition waits for OK, which is why
  // Cancel has nothing to undo.
  t.apply("3", "4");
  t.p->on_cancel();
  // The view is closed with 2 for Cancel, where OK closes it with 1.
  EXPECT_EQ(t.view.close_calls, std::vector<int>{2});
  EXPECT_EQ(t.area->current.sum_text->items, std::vector<std::string>{"1.2pdl"});
  t.p->on_help();
  EXPECT_EQ(t.help.contexts, std::vector<int>{1012});
}

}  // namespace
}  // namespace test_sum_dialog
