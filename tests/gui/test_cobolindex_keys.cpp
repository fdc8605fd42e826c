// Key texts of a COBOL indexed output: the check's answers, the index
// description's bytes, the messages of a failed check in the dialog and in
// a storage file, and the index built while a storage file is loaded.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "dravonix/drvo.h"
#include "gui/cobolindex/index_keys.h"
#include "gui/ids/param_ids.h"
#include "gui/storage/storage_file.h"
#include "gui/text/message_ids.h"
#include "support/gui_fakes.h"
#include "support/testenv.h"

namespace test_cobolindex_keys {
namespace {

TEST(IndexKeyText, CheckTable) {
  struct Row {
    const char* text;
    // A good key gives its number of pairs, a blank text 0, and any other text the constant of the
    // rule it breaks. "(31999,1)" has the last position allowed and ends exactly at 32000. Leading
    // blanks and leading zeros are accepted, but a blank after the D, before a comma or behind the
    // key is not.
    int result;
  } rows[] = {
      {"(0,10)", 1},
      {"D(0,4/10,2)", 2},
      {"   D(1,2)", 1},
      {"(31999,1)", 1},
      {"(32000,1)", kIndexKeyPosition},
      {"(123456,1)", kIndexKeyPosition},
      {"(1,2/32000,1)", kIndexKeyPosition},
      {"(31990,20)", kIndexKeyEnd},
      {"(0,254)", 1},
      {"(0,255)", kIndexKeyLength},
      {"(0,0)", kIndexKeyLength},
      {"(0,1000)", kIndexKeyLength},
      {"(0,200/300,100)", kIndexKeyTotalLength},
      {"(000010,005)", 1},
      {"(0,0001)", 1},
      {"(0,5)x", kIndexKeyForm},
      {"(0,5", kIndexKeyForm},
      {"(0,5) ", kIndexKeyForm},
      {"D (0,5)", kIndexKeyForm},
      {"d(0,5)", kIndexKeyForm},
      {"(,5)", kIndexKeyForm},
      {"(0,)", kIndexKeyForm},
      {"(0 ,5)", kIndexKeyForm},
      {"(0,5//6,1)", kIndexKeyForm},
      {"(0,5)(6,1)", kIndexKeyForm},
      {"(-1,5)", kIndexKeyForm},
      {"0,5", kIndexKeyForm},
      {"", 0},
      {"    ", 0},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(check_index_key_text(r.text), r.result) << '"' << r.text << '"';
  }
  IndexKey key;
  // Zeros in front do not change a number: 000010 reads as 10 and 005 as 5. The D sets duplicates
  // for the whole key, not for a single pair.
  ASSERT_TRUE(parse_index_key_text("  D(000010,005/7,1)", &key));
  EXPECT_TRUE(key.duplicates);
  ASSERT_EQ(key.pairs.size(), 2u);
  EXPECT_EQ(key.pairs[0].position, 10u);
  EXPECT_EQ(key.pairs[0].length, 5u);
  EXPECT_EQ(key.pairs[1].position, 7u);
  // A blank text is no error for the check, which answers 0, but parsing returns false because
  // there is no key to hand back.
  EXPECT_FALSE(parse_index_key_text("   ", &key));
}

// The parts of an item that differ from pair to pair; items_of() checks the constant ones itself.
struct Item {
  uint32_t position;
  uint32_t length;
  uint8_t flags;
};

// Takes a description apart: an 8-byte head with the flag in byte 0, zeros in bytes 1 to 3 and the
// item count from byte 4, then 12 bytes for each item. The checks are EXPECT because ASSERT can
// only stand in a function that returns void.
std::vector<Item> items_of(const std::vector<uint8_t>& d, uint8_t* idx_flag) {
  EXPECT_GE(d.size(), 8u);
  uint32_t count = 0;
  std::memcpy(&count, d.data() + 4, 4);
  EXPECT_EQ(d.size(), 8 + 12 * size_t{count});
  EXPECT_EQ(d[1] | d[2] | d[3], 0);
  *idx_flag = d[0];
  std::vector<Item> out;
  for (uint32_t i = 0; i < count; ++i) {
    IndexKeyItem item;
    // The bytes are copied straight over the struct, so IndexKeyItem must keep exactly this
    // layout.
    std::memcpy(&item, d.data() + 8 + 12 * i, 12);
    EXPECT_EQ(item.type, 0xA1);
    EXPECT_EQ(item.order, 0x10);
    EXPECT_EQ(item.flags2, 0);
    out.push_back(Item{item.position, item.length, item.flags});
  }
  return out;
}

TEST(IndexDescription, FlagsOfEachPair) {
  uint8_t flag = 0;
  std::vector<Item> one = items_of(build_index_description({"(0,10)"}, 0x09), &flag);
  EXPECT_EQ(flag, 0x09);
  ASSERT_EQ(one.size(), 1u);
  // In the expected bytes 0x40 is on a key's last pair, 0x10 on the main key against 0x20 on sub
  // keys, and 0x04 on a key without D against 0x02 on one with it. A single main pair without D is
  // thus 0x40 + 0x10 + 0x04 = 0x54.
  EXPECT_EQ(one[0].flags, 0x54);
  EXPECT_EQ(one[0].length, 10u);

  std::vector<Item> dup = items_of(build_index_description({"D(0,4/10,2)"}, 0), &flag);
  ASSERT_EQ(dup.size(), 2u);
  // Both pairs belong to one main key with D, and only the second carries 0x40: 0x12, then 0x52.
  EXPECT_EQ(dup[0].flags, 0x12);
  EXPECT_EQ(dup[1].flags, 0x52);
  EXPECT_EQ(dup[1].position, 10u);
  EXPECT_EQ(dup[1].length, 2u);

  const std::vector<uint8_t> three = build_index_description({"(0,10)", "  (20,5)", "D(30,2/40,3)"}, 0x01);
  EXPECT_EQ(three.size(), 56u);
  std::vector<Item> all = items_of(three, &flag);
  ASSERT_EQ(all.size(), 4u);
  // The second key has one pair and no D, 0x40 + 0x20 + 0x04 = 0x64; the third gives 0x22 and
  // 0x62. The pairs of all keys lie in one row, and only the flags show where a key ends.
  const uint8_t flags[] = {0x54, 0x64, 0x22, 0x62};
  const uint32_t positions[] = {0, 20, 30, 40};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(all[i].flags, flags[i]) << i;
    EXPECT_EQ(all[i].position, positions[i]) << i;
  }
  // The block takes its count from the description and keeps all its bytes, the head included.
  const EngineBlock block = index_block_of(three);
  EXPECT_EQ(block.count, 4u);
  EXPECT_EQ(block.entries, three);
}

// The same error reads differently in the dialog and in a storage file, and the id alone does not
// tell the texts apart: 423 and 478 serve both places, 426 and 427 carry two texts each. So both
// id and text are compared. Error 0 stands for too many key items here, not for success.
TEST(IndexKeyMessages, DialogAndStorageForms) {
  struct Row {
    int error;
    int dialog_id;
    const char* dialog_text;
    int storage_id;
    const char* storage_text;
  } rows[] = {
      {kIndexKeyForm, 423, "There is an error in the Key specification.", 423,
       "There is an error in the Index Key specification."},
      {kIndexKeyPosition, 477, "Position specification exceeds 31999.", 540, "Position of Index Key exceeds 31999."},
      {kIndexKeyTotalLength, 426, "Key Length exceeds limit(254).", 427, "Key Length of Index key exceeds limit(254)."},
      {kIndexKeyLength, 551, "Specify a value from 1 to limit(254) in Key Length.", 554,
       "Specify a value from 1 to limit(254) in Key Length of Index key."},
      {kIndexKeyEnd, 478, "Key specification exceeds 32000.", 478, "Index Key specification exceeds 32000."},
      {0, 426, "Key items number exceeds limit(254).", 427, "Key items number of Index key exceeds limit(254)."},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.error);
    ScriptedMessages dialog;
    show_key_check_error(dialog, r.error, KeyCheckPlace::kDialog);
    ASSERT_EQ(dialog.shown.size(), 1u);
    EXPECT_EQ(dialog.last().id, r.dialog_id);
    EXPECT_EQ(dialog.last().text, r.dialog_text);
    EXPECT_EQ(dialog.last().severity, 4);
    ScriptedMessages storage;
    show_key_check_error(storage, r.error, KeyCheckPlace::kStorage);
    ASSERT_EQ(storage.shown.size(), 1u);
    EXPECT_EQ(storage.last().id, r.storage_id);
    EXPECT_EQ(storage.last().text, r.storage_text);
  }
}

// A storage file's QuellanIdx through the program's loaders.
struct Loaded {
  testenv::TempDir dir;
  std::unique_ptr<GuiWorkArea> area = std::make_unique<GuiWorkArea>();
  FakeView param;
  StatusPanes panes;
  ScriptedMessages messages;

  // The format lists are filled from the program's own tables before the loading, so that the view
  // already has the names Text and QuellanIdx in them. The section is appended below [Sort], so
  // its lines belong to that section.
  explicit Loaded(const std::string& section) {
    std::vector<std::string> in, out;
    for (const FileFormatEntry& e : kInputFormats) in.push_back(e.name);
    for (const FileFormatEntry& e : kOutputFormats) out.push_back(e.name);
    param.set_list(kIdInputFormat, in);
    param.set_list(kIdOutputFormat, out);
    testenv::write_file(dir.file("s.ini"),
                        "[Sort]\nInputFileFormat=Text\nOutputFileFormat=QuellanIdx\n" + section);
    load_storage_file(
        StorageLoad{dir.file("s.ini"), 1, param, *area, panes, true, messages, default_block_loaders()});
  }
};

TEST(IndexFromStorage, BuildsTheDescriptionWithTheSwitches) {
  struct Row {
    // A missing switch counts as on, and so does yes in small or capital letters; no, "1" and an
    // empty value turn it off. Index compression is 0x01 and record compression 0x08, so
    // QuellanCompress=No leaves 0x08.
    const char* switches;
    uint8_t flag;
  } rows[] = {
      {"", 0x09},
      {"QuellanCompress=yes\nQuellanRecordCompress=YES\n", 0x09},
      {"QuellanCompress=No\n", 0x08},
      {"QuellanRecordCompress=no\n", 0x01},
      {"QuellanCompress=1\nQuellanRecordCompress=\n", 0x00},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.switches);
    Loaded l(std::string("QuellanIdx=(0,10) (20,5) D(30,2/40,3)\n") + r.switches);
    EXPECT_TRUE(l.messages.shown.empty());
    const Definition& d = l.area->current;
    ASSERT_TRUE(d.index_text && d.index_block);
    EXPECT_EQ(d.index_block->count, 4u);
    uint8_t flag = 0;
    std::vector<Item> items = items_of(d.index_block->entries, &flag);
    EXPECT_EQ(flag, r.flag);
    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(items[3].flags, 0x62);
  }
}

TEST(IndexFromStorage, RefusedKeysLoadNoIndex) {
  struct Row {
    // Two blanks in a row leave an empty sub key between them, which has its own message 425. In
    // the second and the fourth row the main key "(0,4)" is good and only the sub key fails.
    const char* value;
    int id;
    const char* text;
  } rows[] = {
      {"(0,4)  (8,2)", 425, "There is an error in the Sub Key of Index Key."},
      {"(0,4) (0,5)x", 423, "There is an error in the Index Key specification."},
      {"(32000,1)", 540, "Position of Index Key exceeds 31999."},
      {"(0,4) D(0,200/300,100)", 427, "Key Length of Index key exceeds limit(254)."},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.value);
    Loaded l(std::string("QuellanIdx=") + r.value + "\n");
    // A bad key gives one message and drops the whole index, even when the main key was good; text
    // and block stay unset together.
    ASSERT_EQ(l.messages.shown.size(), 1u);
    EXPECT_EQ(l.messages.last().id, r.id);
    EXPECT_EQ(l.messages.last().text, r.text);
    EXPECT_FALSE(l.area->current.index_text);
    EXPECT_FALSE(l.area->current.index_block);
  }
}

}  // namespace
}  // namespace test_cobolindex_keys
