// The key prefix of a fresh record read from its input bytes
// (source_prefix.h) against the prefix read from the image the put routine
// wrote (key_run_prefix), over every window run generation can choose, with
// the first record's bytes above the window often equal to a record's and
// often not, short lines whose keys read zeros, and garbage behind every
// record. Layouts the plan must take and layouts it must leave alone.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "engine/core/input/put_record.h"
#include "engine/core/rungen/key_prefix.h"
#include "engine/core/rungen/source_prefix.h"
#include "engine/keys/encoder_choice.h"
#include "engine/keys/keys_test_support.h"

namespace test_source_prefix {
namespace {

using keytest::Bytes;
using keytest::KeySpec;

const uint8_t kAsc = ORDER_ASCENDING;
const uint8_t kDesc = ORDER_DESCENDING;

struct Layout {
  const char* name;
  bool text;
  uint32_t record_length;     // text: the longest line plus its separator
  const char* separator;      // text
  bool input_order;           // an input-order key below the user keys
  std::vector<KeySpec> keys;  // most significant first
  bool taken;                 // the plan must hold for some window
};

// Sets up the request for `layout`; answers the put routine run generation
// would call.
PutRecordFn set_up(keytest::Request& r, const Layout& layout) {
  SortContext* ctx = r.ctx;
  ctx->attributes.code_set = 237;
  ctx->record_length = layout.record_length;
  keytest::TableBuilder builder(r);
  if (layout.input_order) builder.sequence(FT_INPUT_ORDER);
  for (const KeySpec& k : layout.keys) builder.key(k);
  const uint32_t kil = builder.build();
  if (layout.text) {
    r.text(keytest::hex(layout.separator));
    ctx->text_field_mode = FIELDMODE_FIXED;
    ctx->line_offset = kil;
    ctx->line_length_offset = kil + ((layout.record_length + 3) & ~3u);
    ctx->sort_record_length = ctx->line_length_offset + 4;
  } else {
    ctx->attributes.record_form = 'f';
    ctx->sort_record_length = kil;
  }
  EXPECT_EQ(kzr1setf(ctx), 0);
  return put_record_for_reused_slots(ctx, layout.text ? put_record_text : put_record_fixed);
}

// One input record: a line of random length (text) or a whole record, then
// its separator, then bytes that belong to the next record.
Bytes make_input(const Layout& layout, const SortContext* ctx, std::mt19937& rng) {
  static const uint8_t kBytes[] = {'0', '0', 'z', 0x01, 0xFF};
  const uint32_t sl = ctx->attributes.separator_length;
  const uint32_t n = layout.text ? rng() % (layout.record_length - sl + 1) : layout.record_length;
  Bytes b(n);
  for (uint8_t& c : b) c = kBytes[rng() % sizeof kBytes];
  if (layout.text) b.insert(b.end(), ctx->attributes.separator, ctx->attributes.separator + sl);
  b.insert(b.end(), 16, 0xEE);
  return b;
}

// Every window of the layout; answers how many records took the prefix from
// their input bytes.
uint64_t check_windows(const Layout& layout) {
  keytest::Request r;
  const PutRecordFn put = set_up(r, layout);
  SortContext* ctx = r.ctx;
  const uint32_t kil = ctx->key_image_length;
  std::mt19937 rng(7);
  uint64_t taken = 0;
  for (int64_t h = -1; h < static_cast<int64_t>(kil); ++h) {
    // A slot as run generation reuses it: cleared once, then written over
    // by each record (4 bytes in front for a 4-byte image's window).
    Bytes area(ctx->sort_record_length + 8, 0);
    uint8_t* slot = area.data() + 8;
    key_prefix_window(ctx, h);
    const Bytes first = make_input(layout, ctx, rng);
    EXPECT_GE(put(ctx, first.data(), slot), 0);
    key_prefix_set_above(ctx, slot);
    const SourcePrefix plan = source_prefix_plan(ctx, put);
    for (int i = 0; i < 3000; ++i) {
      const Bytes in = make_input(layout, ctx, rng);
      const int64_t step = put(ctx, in.data(), slot);
      EXPECT_GE(step, 0);
      if (plan.on == 0 || static_cast<uint64_t>(step) < plan.need_step) continue;
      ++taken;
      const uint64_t from_image = key_run_prefix(ctx, slot);
      const uint64_t from_input = source_prefix(plan, in.data());
      if (from_input != from_image) {
        ADD_FAILURE() << layout.name << ": window at " << ctx->prefix_offset << " (" << ctx->prefix_above_length
                      << " bytes above), input " << keytest::show(in) << ": " << std::hex << from_input
                      << " from the input, " << from_image << " from the image";
        return taken;
      }
    }
  }
  return taken;
}

TEST(SourcePrefix, EqualsThePrefixOfTheEncodedImage) {
  const std::vector<Layout> layouts = {
      {"text, 10-byte key", true, 40, "0A", false, {{0, 10, FT_ASC, kAsc, 10}}, true},
      {"text, 10-byte descending key", true, 40, "0A", false, {{0, 10, FT_ASC, kDesc, 10}}, true},
      {"text, 7-byte key inside the line", true, 30, "0D 0A", false, {{3, 7, FT_ASC, kAsc, 7}}, true},
      {"text, 5-byte descending key whose load passes the longest line", true, 12, "0A", false,
       {{5, 5, FT_ASC, kDesc, 5}}, false},
      {"text, 5-byte descending key and room behind it", true, 14, "0A", false, {{5, 5, FT_ASC, kDesc, 5}}, true},
      {"text, 20-byte descending key", true, 40, "0A", false, {{2, 20, FT_ASC, kDesc, 20}}, true},
      {"text, 9-byte key over the input order", true, 30, "0A", true, {{5, 9, FT_ASC, kAsc, 9}}, true},
      {"text, a long key over a short one", true, 30, "0A", false,
       {{0, 12, FT_ASC, kAsc, 12}, {20, 3, FT_ASC, kAsc, 3}}, true},
      {"text, a short key over a long one", true, 30, "0A", false,
       {{0, 3, FT_ASC, kAsc, 3}, {5, 10, FT_ASC, kDesc, 10}}, false},
      {"text, a key with an option", true, 30, "0A", false, {{0, 10, FT_ASC, kAsc, 10, 0x08}}, false},
      {"fixed, 10-byte key", false, 30, "", false, {{4, 10, FT_ASC, kAsc, 10}}, true},
      {"fixed, 12-byte descending key", false, 30, "", false, {{0, 12, FT_ASC, kDesc, 12}}, true},
      {"fixed, 6-byte key near the end", false, 30, "", false, {{23, 6, FT_ASC, kAsc, 6}}, false},
      {"fixed, zoned key", false, 30, "", false, {{0, 10, FT_ZDL, kAsc, 10}}, false},
  };
  for (const Layout& layout : layouts) {
    const uint64_t taken = check_windows(layout);
    if (layout.taken) {
      EXPECT_GT(taken, 0u) << layout.name;
    } else {
      EXPECT_EQ(taken, 0u) << layout.name;
    }
  }
}

}  // namespace
}  // namespace test_source_prefix
