// The record reconstruction dialog through its presenter: the lists by
// input kind, opening with stored entries, both Apply buttons with their
// checks, focus and insertion, Delete, and OK with what it stores (the
// block the engine gets, sized from its contents) or refuses.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "gui/recon/recon_dialog.h"
#include "gui/recon/reconstruction.h"
#include "gui/text/message_ids.h"
#include "support/gui_fakes.h"

namespace test_recon_dialog {
namespace {

// The enumerators are row numbers of the type list, passed to view.select by Dialog::value, so
// their order must match the list the presenter fills: 0 is ASCII(asc), 4 is Unsigned fixed-point
// binary(ufb).
enum Type { asc = 0, pdl = 1, zdl = 2, fbi = 3, ufb = 4 };
enum Code { chars = 0, hex = 1, dec = 2 };

// The presenter is declared last and so destroyed first, while the work area, view and message
// objects it was built from are still alive. Tests that need stored entries write them to the area
// before open().
struct Dialog {
  std::unique_ptr<GuiWorkArea> area = std::make_unique<GuiWorkArea>();
  FakeView view;
  ScriptedMessages messages;
  FakeHelp help;
  std::unique_ptr<ReconPresenter> p;

  // A record_length of 0 stands for no known length: fields are then checked against the fixed
  // limit of 32000, otherwise against the length given.
  void open(bool text_input = false, uint64_t record_length = 0) {
    p = std::make_unique<ReconPresenter>(view, *area, ReconServices{messages, help, {}}, text_input, record_length);
    p->on_init();
  }
  // The change handler sets the button state, then the apply handler is called whether or not the
  // button is enabled, so the checks are also reached with input that leaves it disabled.
  void field(const std::string& position, const std::string& length) {
    view.set_text(kIdReconPosition, position);
    view.set_text(kIdReconLength, length);
    p->on_field_changed();
    p->on_apply_field();
  }
  // An entry depends on all four controls, so they are set before the handlers run: -125, dec, 3
  // and pdl become d-125.3pdl.
  void value(const std::string& v, int code, const std::string& length, int type) {
    view.set_text(kIdReconValue, v);
    view.select(kIdReconCode, {code});
    view.set_text(kIdReconValueLength, length);
    view.select(kIdReconType, {type});
    p->on_value_changed();
    p->on_apply_value();
  }
  std::vector<std::string> list() { return view.list_items(kIdReconList); }
};

TEST(ReconDialog, ListsFollowTheInputKind) {
  Dialog text;
  text.open(true);
  EXPECT_EQ(text.view.list_items(kIdReconType), std::vector<std::string>{"ASCII(asc)"});
  EXPECT_EQ(text.view.list_items(kIdReconCode),
            (std::vector<std::string>{"Character-string", "Hexadecimal Number"}));

  Dialog binary;
  binary.open(false);
  // Binary input adds four numeric types after asc and the decimal code at the end, so row 0 keeps
  // its meaning for both input kinds and can serve as the selection on opening.
  EXPECT_EQ(binary.view.list_items(kIdReconType).size(), 5u);
  EXPECT_EQ(binary.view.list_items(kIdReconType)[4], "Unsigned fixed-point binary(ufb)");
  EXPECT_EQ(binary.view.list_items(kIdReconCode).back(), "Decimal Number");
  EXPECT_EQ(binary.view.selected(kIdReconType), std::vector<int>{0});
  EXPECT_EQ(binary.view.selected(kIdReconCode), std::vector<int>{0});
  for (int id : {kIdReconApplyField, kIdReconApplyValue, kIdReconDelete, kIdReconContents}) {
    EXPECT_FALSE(binary.view.is_enabled(id)) << id;
  }
  binary.view.set_text(kIdReconPosition, "1");
  binary.p->on_field_changed();
  EXPECT_FALSE(binary.view.is_enabled(kIdReconApplyField));
  binary.view.set_text(kIdReconLength, "1");
  binary.p->on_field_changed();
  EXPECT_TRUE(binary.view.is_enabled(kIdReconApplyField));
  binary.view.set_text(kIdReconValue, "A");
  binary.p->on_value_changed();
  EXPECT_FALSE(binary.view.is_enabled(kIdReconApplyValue));
  binary.view.set_text(kIdReconValueLength, "1");
  binary.p->on_value_changed();
  EXPECT_TRUE(binary.view.is_enabled(kIdReconApplyValue));
}

TEST(ReconDialog, FieldEntriesWithTheirChecksAndFocus) {
  // r is the record length given to open(). A null entry marks a refused row, for which message
  // and focus name the expected complaint and the control to correct.
  struct Case {
    const char* position;
    const char* length;
    uint64_t r;
    const char* entry;
    int message;
    int focus;
  };
  // Positions count from 0 and a field must end within the record. Without a record length, 31999
  // + 1 = 32000 passes and 31999 + 2 = 32001 is refused at the length. With 80, position 80 is
  // already past the last byte, 79, and 70 + 11 = 81 runs over the end. Leading zeros are dropped.
  for (const Case& c : std::vector<Case>{
           {"007", "03", 0, "7.3", 0, kIdReconPosition},
           {"0", "5", 0, "0.5", 0, kIdReconPosition},
           {"31999", "1", 0, "31999.1", 0, kIdReconPosition},
           {"31999", "2", 0, nullptr, kMsgSpecPairError, kIdReconLength},
           {"80", "1", 80, nullptr, kMsgPositionError, kIdReconPosition},
           {"70", "11", 80, nullptr, kMsgSpecPairError, kIdReconLength},
           {"1 2", "1", 0, nullptr, kMsgPositionError, kIdReconPosition},
           {"1", "0", 0, nullptr, kMsgLengthError, kIdReconLength},
       }) {
    SCOPED_TRACE(std::string(c.position) + "/" + c.length);
    Dialog t;
    t.open(false, c.r);
    t.field(c.position, c.length);
    EXPECT_EQ(t.view.last_focus(), c.focus);
    if (c.entry) {
      EXPECT_TRUE(t.messages.shown.empty());
      EXPECT_EQ(t.list(), std::vector<std::string>{c.entry});
      EXPECT_EQ(t.view.text(kIdReconPosition), "");
      EXPECT_FALSE(t.view.is_enabled(kIdReconApplyField));
    } else {
      EXPECT_EQ(t.messages.ids(), std::vector<int>{c.message});
      EXPECT_EQ(t.view.select_all_calls, std::vector<int>{c.focus});
      EXPECT_TRUE(t.list().empty());
    }
  }
}

TEST(ReconDialog, ValueEntriesWithTheirChecksAndFocus) {
  struct Case {
    const char* value;
    int code;
    const char* length;
    int type;
    const char* entry;
    int message;
    int focus;
  };
  // Characters are stored in quotes, hexadecimal digits after x, decimal digits after d. An inner
  // quote must be doubled, so A'B is refused. 2147483648 is one more than a signed four-byte
  // number holds, 12345678901 is above the unsigned maximum 4294967295, and nine hexadecimal
  // digits exceed four bytes even though the length is 8. A minus sign does not go with ufb, nor
  // characters with zdl.
  for (const Case& c : std::vector<Case>{
           {"AB''C", chars, "5", asc, "'AB''C'.5asc", 0, kIdReconPosition},
           {"0d0a", hex, "2", asc, "x0d0a.2asc", 0, kIdReconPosition},
           {"-125", dec, "3", pdl, "d-125.3pdl", 0, kIdReconPosition},
           {"", chars, "3", asc, nullptr, kMsgValueError, kIdReconValue},
           {"A'B", chars, "3", asc, nullptr, kMsgValueError, kIdReconValue},
           {"2147483648", dec, "4", fbi, nullptr, kMsgValueError, kIdReconValue},
           {"12345678901", dec, "4", ufb, nullptr, kMsgValueError, kIdReconValue},
           {"123456789", hex, "8", fbi, nullptr, kMsgValueError, kIdReconValue},
           {"1", dec, "17", pdl, nullptr, kMsgValueLengthError, kIdReconValueLength},
           {"-1", dec, "4", ufb, nullptr, kMsgValueCodeError, kIdReconValue},
           {"A", chars, "4", zdl, nullptr, kMsgKeyTypeCodeError, kIdReconType},
           {"414", hex, "2", asc, nullptr, kMsgOddHexDigits, kIdReconValue},
       }) {
    SCOPED_TRACE(c.value);
    Dialog t;
    t.open();
    t.value(c.value, c.code, c.length, c.type);
    EXPECT_EQ(t.view.last_focus(), c.focus);
    if (c.entry) {
      EXPECT_TRUE(t.messages.shown.empty());
      EXPECT_EQ(t.list(), std::vector<std::string>{c.entry});
      EXPECT_EQ(t.view.text(kIdReconValue), "");
      EXPECT_EQ(t.view.text(kIdReconValueLength), "");
      EXPECT_FALSE(t.view.is_enabled(kIdReconApplyValue));
    } else {
      EXPECT_EQ(t.messages.ids(), std::vector<int>{c.message});
      // A list takes the focus only; an edit has its text selected too.
      const bool list = c.focus == kIdReconType;
      EXPECT_EQ(t.view.select_all_calls, list ? std::vector<int>{} : std::vector<int>{c.focus});
      EXPECT_TRUE(t.list().empty());
    }
  }
}

TEST(ReconDialog, InsertsBeforeTheFirstSelectedAndDeletes) {
  Dialog t;
  t.area->current.recon_text = SpecText{{"4.4", "0.4", "8.1"}, 0};
  t.area->current.recon_block = EngineBlock{2, {}, {}};   // only as many as the block counts
  t.open();
  EXPECT_EQ(t.list(), (std::vector<std::string>{"4.4", "0.4"}));
  t.view.select(kIdReconList, {1});
  t.p->on_list_changed();
  EXPECT_TRUE(t.view.is_enabled(kIdReconDelete));
  t.value("x", chars, "1", asc);
  EXPECT_EQ(t.list(), (std::vector<std::string>{"4.4", "'x'.1asc", "0.4"}));
  // Removing row 0 must not shift which row counts as row 1: 4.4 and 'x'.1asc go, 0.4 stays.
  t.view.select(kIdReconList, {0, 1});
  t.p->on_delete();
  EXPECT_EQ(t.list(), std::vector<std::string>{"0.4"});
  EXPECT_FALSE(t.view.is_enabled(kIdReconDelete));
  EXPECT_EQ(t.view.last_focus(), kIdReconPosition);
  // The entry 0.4 is still listed but no row is selected any more, so a direct call past the
  // disabled button ends in a message.
  t.p->on_delete();
  EXPECT_EQ(t.messages.ids(), std::vector<int>{kMsgNotSelected});
}

TEST(ReconDialog, OkStoresTheEntriesAndTheirBlock) {
  Dialog t;
  t.open(false, 8);
  t.field("4", "4");
  t.value("It''s", chars, "4", asc);
  // A value far longer than its length: kept whole in its entry, cut to
  // the length in its image.
  const std::string long_value(5000, 'v');
  t.value(long_value, chars, "256", asc);
  t.value("-2", dec, "6", fbi);
  ASSERT_TRUE(t.messages.shown.empty());
  t.p->on_ok();
  EXPECT_EQ(t.view.close_calls, std::vector<int>{1});
  const Definition& d = t.area->current;
  ASSERT_TRUE(d.recon_text && d.recon_block);
  ASSERT_EQ(d.recon_text->items.size(), 4u);
  EXPECT_EQ(d.recon_text->items[2], "'" + long_value + "'.256asc");
  // The image is a vector of 64-bit words so that the block laid over it is aligned for its
  // members. It must outlive b, which points into it.
  std::vector<uint64_t> image = recon_block_image(*d.recon_block);
  const auto* b = reinterpret_cast<const ReconstructionBlock*>(image.data());
  ASSERT_EQ(b->count, 4u);
  EXPECT_EQ(b->items[0].kind, 0xF0);
  EXPECT_EQ(b->items[0].source.position, 4u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(b->items[1].source.constant), 4), "It's");
  EXPECT_EQ(b->items[2].length, 256u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(b->items[2].source.constant), 256), std::string(256, 'v'));
  // A zero byte follows the image and is not counted in length: byte 256 is the first one after
  // the 256 copied from the 5000.
  EXPECT_EQ(b->items[2].source.constant[256], 0);
  EXPECT_EQ(std::memcmp(b->items[3].source.constant, "\xFF\xFF\xFF\xFF\xFF\xFE", 6), 0);
}

TEST(ReconDialog, ValuesBeyondThirtyTwoThousandBytesAreStoredWhole) {
  // 200 values of 256 bytes: more value bytes (51,400 with their NULs) and
  // more entry text than fixed buffers of 32000 and 32033 bytes would hold.
  Dialog t;
  t.open();
  std::vector<std::string> entries;
  // The letter changes from entry to entry, so an item pointing at a neighbour's bytes would be
  // noticed. Entry 199 holds 'a' + 17, which is 'r', because 199 = 7 * 26 + 17.
  for (int i = 0; i < 200; ++i) entries.push_back("'" + std::string(256, static_cast<char>('a' + i % 26)) + "'.256asc");
  t.view.set_list(kIdReconList, entries);
  t.p->on_ok();
  ASSERT_EQ(t.view.close_calls, std::vector<int>{1});
  ASSERT_TRUE(t.area->current.recon_block);
  std::vector<uint64_t> image = recon_block_image(*t.area->current.recon_block);
  const auto* b = reinterpret_cast<const ReconstructionBlock*>(image.data());
  ASSERT_EQ(b->count, 200u);
  const ReconstructionItem& last = b->items[199];
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(last.source.constant), 256), std::string(256, 'a' + 199 % 26));
  EXPECT_EQ(last.source.constant[256], 0);
  // size is the length of the entries joined with one separator between neighbours. Each entry has
  // 265 characters, so the sum is 200 * 265 + 199 = 53199.
  EXPECT_EQ(t.area->current.recon_text->size, 200 * entries[0].size() + 199);
}

TEST(ReconDialog, OkWithPendingInputAnEmptyListOrTooManyEntries) {
  Dialog t;
  t.area->current.recon_text = SpecText{{"0.4"}, 3};
  t.area->current.recon_block = EngineBlock{1, {}, {}};
  t.open();
  // Unapplied value input asks 535; No keeps the dialog open.
  t.view.set_text(kIdReconValue, "A");
  t.view.set_text(kIdReconValueLength, "1");
  // No answer has been queued at this point, and the question then counts as No.
  t.p->on_ok();
  EXPECT_EQ(t.messages.ids(), std::vector<int>{kMsgUndefinedField});
  EXPECT_TRUE(t.view.close_calls.empty());
  EXPECT_TRUE(t.area->current.recon_block);
  // Yes; an empty list turns reconstruction off.
  t.messages.answers.push_back(MsgButton::kYes);
  t.view.set_list(kIdReconList, {});
  t.p->on_ok();
  EXPECT_EQ(t.view.close_calls, std::vector<int>{1});
  EXPECT_FALSE(t.area->current.recon_text || t.area->current.recon_block);

  // 2794 entries are stored; 2795 give 445, nothing stored, the dialog
  // stays open.
  for (size_t n : {size_t{2794}, size_t{2795}}) {
    Dialog m;
    // An older entry is stored first so that the refusal can be seen to remove it: after 2795
    // entries both the text and the block are gone, not left at 0.4.
    m.area->current.recon_text = SpecText{{"0.4"}, 3};
    m.area->current.recon_block = EngineBlock{1, {}, {}};
    m.open();
    m.view.set_list(kIdReconList, std::vector<std::string>(n, "0.1"));
    m.p->on_ok();
    if (n == 2794) {
      EXPECT_EQ(m.view.close_calls, std::vector<int>{1});
      EXPECT_EQ(m.area->current.recon_block->count, 2794u);
    } else {
      EXPECT_EQ(m.messages.ids(), std::vector<int>{kMsgMemoryNotAllocated});
      EXPECT_TRUE(m.view.close_calls.empty());
      EXPECT_FALSE(m.area->current.recon_text || m.area->current.recon_block);
    }
  }
}

TEST(ReconDialog, CancelKeepsTheStoreAndHelpShowsItsContext) {
  Dialog t;
  t.area->current.recon_text = SpecText{{"0.4"}, 3};
  t.area->current.recon_block = EngineBlock{1, {}, {}};
  t.open();
  // Apply changes the list and not the area, so cancelling drops 1.1 and leaves the stored 0.4.
  t.field("1", "1");
  t.p->on_cancel();
  EXPECT_EQ(t.view.close_calls, std::vector<int>{2});
  EXPECT_EQ(t.area->current.recon_text->items, std::vector<std::string>{"0.4"});
  t.p->on_help();
  EXPECT_EQ(t.help.contexts, std::vector<int>{1011});
}

}  // namespace
}  // namespace test_recon_dialog
