// The two readings of a key list text in the front end, the key field
// dialog's list and the run's key list: the one place they may differ
// (minus signs behind a key item), and numbers too large for the engine's
// 32-bit fields, which both refuse instead of wrapping.
#include <gtest/gtest.h>

#include "gui/keys/key_item_grammar.h"
#include "gui/param/key_items.h"
#include "gui/text/message_ids.h"
#include "support/gui_fakes.h"

namespace test_keys_readers {
namespace {

// What the run makes of a text: the key count, or -1 when refused, with
// the message shown.
struct RunOutcome {
  int keys;
  int message;
};

RunOutcome run(const std::string& text) {
  ScriptedMessages m;
  uint8_t table[256] = {};
  std::vector<KeyEntry> keys;
  const int count = count_key_items(m, text);
  if (count < 0 || !parse_key_items(m, text, static_cast<size_t>(count), table, &keys)) {
    return {-1, m.shown.empty() ? 0 : m.last().id};
  }
  return {static_cast<int>(keys.size()), 0};
}

TEST(KeyReaders, OnlyTheRunTakesRunsOfMinusSignsBehindAKey) {
  for (const char* text : {"0.4asc --1.2asc", "0.4asc -,1.2asc", "0.4asc -"}) {
    std::vector<KeyItem> items;
    KeyItemError error;
    EXPECT_FALSE(scan_key_items(text, &items, &error)) << text;
    EXPECT_EQ(error.message, kMsgSpecError) << text;
    EXPECT_EQ(error.name1, kStrKey) << text;
    EXPECT_NE(run(text).keys, -1) << text;
  }
}

TEST(KeyReaders, NumbersBeyond32BitsAreRefusedNotWrapped) {
  struct Row {
    const char* text;
    int message;
    int name1;
  } rows[] = {
      {"4294967296.1asc", kMsgSpecPairError, kStrKeyPosition},
      {"99999999999.1asc", kMsgSpecPairError, kStrKeyPosition},
      {"0.4294967296asc", kMsgSpecError, kStrKeyLength},   // was a length of 0
      {"0.4294967297asc", kMsgSpecError, kStrKeyLength},   // was a length of 1
      {"0.00000000001asc", kMsgSpecError, kStrKeyLength},  // the counted ten digits are 0
  };
  for (const Row& r : rows) {
    std::vector<KeyItem> items;
    KeyItemError error;
    EXPECT_FALSE(scan_key_items(r.text, &items, &error)) << r.text;
    EXPECT_EQ(error.message, r.message) << r.text;
    EXPECT_EQ(error.name1, r.name1) << r.text;
    const RunOutcome o = run(r.text);
    EXPECT_EQ(o.keys, -1) << r.text;
    EXPECT_EQ(o.message, r.message) << r.text;
  }
  // The largest of them still passes.
  EXPECT_EQ(run("4294967295.4294967295asc").keys, 1);
}

}  // namespace
}  // namespace test_keys_readers
