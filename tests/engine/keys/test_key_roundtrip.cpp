// Round trips through a key table: records put into SortRecords by the
// encoders (kzr1setf's choice) and rebuilt by the restorers and copy
// entries in KeyTable order come back byte for byte; and the KeyImages
// order the records as their keys say.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "engine/core/input/put_record.h"
#include "engine/keys/encoder_choice.h"
#include "engine/keys/key_compare.h"
#include "engine/keys/keys_test_support.h"

namespace test_key_roundtrip {
using keytest::Bytes;
using keytest::show;

namespace {

const uint8_t kAsc = ORDER_ASCENDING;
const uint8_t kDesc = ORDER_DESCENDING;

// One key as a test states it. The position counts from the start of the record data, and lay_out
// adds the length word of variable records. Most keys need just the first four values.
struct Key {
  uint32_t position;  // in the record data
  uint32_t length;
  uint8_t type;
  uint8_t order;
  uint8_t form = 0;
  KeyExtra extra = {nullptr};  // bit: the mask; col: the collating table
};

// Bytes the key takes in the KeyImage. The five types listed take one byte whatever their field
// length. A CHARFORM_CHARS key takes two bytes for each unit of length, or three for FT_UT8, so
// the 4-unit asc key at 69 takes 8 and the 2-unit UTF-8 key at 114 takes 6.
uint32_t image_length(const Key& k) {
  switch (k.type) {
    case FT_BIT:
    case FT_YYC:
    case FT_YYZ:
    case FT_YYP:
    case FT_YYD:
      return 1;
    default:
      return k.form == CHARFORM_CHARS ? (k.type == FT_UT8 ? 3 : 2) * k.length : k.length;
  }
}

// The key table as the key-table builders lay it out for fixed and
// variable records: the input-order key, the keys from the last to the
// first, then copy entries for every byte no key restores (the sign bytes
// of zoned, packed and separate-sign keys included).
struct Layout {
  std::vector<KeyDescriptor> entries;
  // Bytes that take part in the comparison; total adds the copied bytes behind them and is the
  // length of a SortRecord.
  uint32_t image = 0;
  uint32_t total = 0;
};

Layout lay_out(const std::vector<Key>& keys, uint32_t record_length, bool variable, bool input_order,
               uint8_t code_set) {
  Layout t;
  // A variable record starts with a 4-byte length word, so a key at position 2 has field offset 6.
  const uint32_t base = variable ? 4 : 0;
  uint32_t p = 0;
  if (input_order) {
    KeyDescriptor d{};
    d.type = FT_INPUT_ORDER;
    t.entries.push_back(d);
    // The input-order key takes the lowest 8 bytes. The comparison runs from the last word down,
    // so it counts only when all other keys tie.
    p = 8;
  }
  // Going from the last key to the first puts key 1 at the highest offset, where the comparison
  // looks first.
  for (size_t i = keys.size(); i-- > 0;) {
    KeyDescriptor d{};
    d.field_offset = keys[i].position + base;
    d.image_offset = p;
    d.length = keys[i].length;
    d.type = keys[i].type;
    d.order = keys[i].order;
    d.form = keys[i].form;
    d.extra = keys[i].extra;
    t.entries.push_back(d);
    p += image_length(keys[i]);
  }
  // The comparison works in whole 32-bit words, so the image is padded to a multiple of 4: 5 key
  // bytes become 8. Even a table without keys gets 4. Copied bytes start after the padding and
  // never affect the order.
  t.image = std::max(4u, (p + 3) & ~3u);
  p = t.image;
  if (variable) p = (p + 3) & ~3u;
  // restorable entries by field offset, ties in table order
  std::vector<KeyDescriptor> nodes;
  for (const KeyDescriptor& d : t.entries) {
    const bool translated = (d.type == FT_ASC && code_set == CODESET_EBCDIC) ||
                            (d.type == FT_EBC && code_set != CODESET_EBCDIC);
    // These fields get no node, so the sweep below sees their bytes as a gap and covers them with
    // a copy entry. The input-order entry has offset and length 0 and moves nothing in that sweep.
    const bool unrestorable = d.type == FT_BIT || d.type == FT_COL || (d.type >= FT_YYC && d.type <= FT_YYD) ||
                              d.form != 0 || translated;
    if (!unrestorable) nodes.push_back(d);
  }
  std::stable_sort(nodes.begin(), nodes.end(),
                   [](const KeyDescriptor& a, const KeyDescriptor& b) { return a.field_offset < b.field_offset; });
  // An empty node at the end of the record makes the sweep copy whatever follows the last
  // restorable field.
  KeyDescriptor closing{};
  closing.field_offset = record_length + base;
  nodes.push_back(closing);
  // The sweep position: bytes below c are already covered by a key or a copy entry.
  uint32_t c = 0;
  for (const KeyDescriptor& d : nodes) {
    const uint8_t ty = d.type;
    // For these types the first byte is left to the gap before the field, and for the types under
    // end the last byte is left to the gap after it. Thus zdl at 10 with length 5 restores only
    // bytes 11 to 13. With pdl of length 1 at 65, s is 66 and end is 65: c steps back, and byte 65
    // is copied twice, which only makes the SortRecord longer.
    const uint32_t s = d.field_offset + ((ty == FT_ZDL || ty == FT_ALS || ty == FT_ALO || ty == FT_ATO ||
                                          ty == FT_PDL || ty == FT_PDF)
                                             ? 1
                                             : 0);
    // type 168 keeps its sign byte last, as "ats" does: the restorer
    // leaves it to a copy entry
    const uint32_t end = d.field_offset + d.length -
                         ((ty == FT_ZDL || ty == FT_ATS || ty == FT_ATO || ty == FT_PDL || ty == FT_PDF ||
                           ty == FT_DIGITS_SIGN)
                              ? 1
                              : 0);
    if (c < s) {
      KeyDescriptor copy{};
      copy.type = FT_COPY;
      copy.field_offset = c;
      copy.image_offset = p;
      copy.length = s - c;
      copy.order = kAsc;
      t.entries.push_back(copy);
      p += s - c;
      c = end;
    } else if (c < end) {
      // The field overlaps one already covered: nothing needs copying, and c moves on only if this
      // field reaches further.
      c = end;
    }
  }
  t.total = (p + 3) & ~3u;
  return t;
}

// Prepares a SortContext for one set of keys, then turns records into SortRecords with put and
// back into records with rebuild. The form is 'f' for fixed or 'v' for variable records.
class RoundTrip {
 public:
  RoundTrip(char form, uint8_t code_set, uint32_t record_length, const std::vector<Key>& keys, bool input_order)
      : form_(form), record_length_(record_length) {
    SortContext* ctx = r.ctx;
    ctx->attributes.record_form = static_cast<uint8_t>(form);
    ctx->attributes.code_set = code_set;
    ctx->record_length = record_length;
    ctx->output_record_length = record_length;
    ctx->record_work_buffer = r.alloc<uint8_t>(record_length + 8);
    layout_ = lay_out(keys, record_length, form == 'v', input_order, code_set);
    // The entries lie behind the table header in the same block, so the allocation adds room for
    // them.
    auto* t = r.alloc<KeyTable>(sizeof(KeyTable) + layout_.entries.size() * sizeof(KeyDescriptor));
    t->count = static_cast<uint32_t>(layout_.entries.size());
    for (size_t i = 0; i < layout_.entries.size(); ++i) t->entries[i] = layout_.entries[i];
    ctx->key_table = t;
    ctx->key_image_length = layout_.image;
    ctx->sort_record_length = layout_.total;
    // This must follow the filling in of the table, code set and lengths. It returns 0 even for
    // keys that have no image; those fail later, when a record is put.
    EXPECT_EQ(kzr1setf(ctx), 0) << r.messages();
  }

  // The SortRecord of one record.
  Bytes put(const Bytes& record) {
    // Zero fill gives the padding bytes of the image a fixed value; they are compared along with
    // the keys.
    Bytes sort_record(r.ctx->sort_record_length, 0);
    const int64_t step = form_ == 'v' ? put_record_variable(r.ctx, record.data(), sort_record.data())
                                      : put_record_fixed(r.ctx, record.data(), sort_record.data());
    EXPECT_GT(step, 0);
    return sort_record;
  }

  // The output record rebuilt from a SortRecord by the restorers.
  Bytes rebuild(const Bytes& sort_record) {
    // A byte that no entry writes keeps 0xEE and shows up as a difference. The 4 extra bytes hold
    // the length word of variable records.
    Bytes out(record_length_ + 4, 0xEE);
    const KeyTable* t = r.ctx->key_table;
    for (uint32_t i = 0; i < t->count; ++i) {
      // Keys that cannot be restored are called too. The copy entries stand last in the table, so
      // they have the final say on the bytes they cover.
      const KeyDescriptor& d = t->entries[i];
      EXPECT_NE(d.restore(r.ctx, out.data() + d.field_offset, sort_record.data() + d.image_offset, d.length,
                          d.order, d.extra),
                -1);
    }
    return out;
  }

  keytest::Request r;

 private:
  char form_;
  uint32_t record_length_;
  Layout layout_;
};

Bytes random_bytes(std::mt19937& rng, size_t n) {
  Bytes b(n);
  for (auto& x : b) x = static_cast<uint8_t>(rng());
  return b;
}

TEST(KeyRoundTrip, TheBuildersExampleLayout) {
  // asc at 0 (8 bytes) and fbi at 19 (4 bytes) on 80-byte records
  const Layout t = lay_out({{0, 8, FT_ASC, kAsc}, {19, 4, FT_FBI, kAsc}}, 80, false, false, 237);
  // Two keys and two copies. The image needs no padding (4 + 8 = 12), and the copies take bytes 8
  // to 18 and 23 to 79, so 12 + 11 + 57 = 80.
  ASSERT_EQ(t.entries.size(), 4u);
  EXPECT_EQ(t.entries[0].type, FT_FBI);
  EXPECT_EQ(t.entries[0].image_offset, 0u);
  EXPECT_EQ(t.entries[1].image_offset, 4u);
  EXPECT_EQ(t.entries[2].field_offset, 8u);
  EXPECT_EQ(t.entries[2].length, 11u);
  EXPECT_EQ(t.entries[2].image_offset, 12u);
  EXPECT_EQ(t.entries[3].field_offset, 23u);
  EXPECT_EQ(t.entries[3].image_offset, 23u);
  EXPECT_EQ(t.image, 12u);
  EXPECT_EQ(t.total, 80u);
}

TEST(KeyRoundTrip, FixedRecordsComeBackWhole) {
  static const uint8_t kMask = 0x5A;
  static uint8_t table[256];
  for (int i = 0; i < 256; ++i) table[i] = static_cast<uint8_t>(255 - i);
  KeyExtra mask{nullptr};
  mask.mask = &kMask;
  KeyExtra collating{nullptr};
  collating.collating_table = table;
  // Every type of fixed and variable records, each in one order.
  const std::vector<Key> keys = {
      {0, 8, FT_ASC, kAsc},     {10, 5, FT_ZDL, kDesc},   {16, 3, FT_PDL, kAsc},  {20, 4, FT_ALS, kDesc},
      {24, 4, FT_ATS, kAsc},    {28, 3, FT_ALO, kAsc},    {31, 8, FT_IFL, kDesc}, {39, 2, FT_FBL, kAsc},
      {41, 4, FT_FBI, kDesc},   {45, 3, FT_UFL, kAsc},    {48, 2, FT_UFM, kDesc}, {50, 3, FT_PDF, kDesc},
      {53, 4, FT_DIGITS_SIGN, kAsc}, {57, 2, FT_YYC, kAsc}, {59, 4, FT_UC2, kDesc}, {63, 2, FT_ZDL, kAsc},
      {65, 1, FT_PDL, kDesc},   {66, 3, FT_UFB, kDesc},   {69, 4, FT_ASC, kAsc, CHARFORM_CHARS},
      {73, 3, FT_ATO, kDesc},   {76, 3, FT_ZDU, kAsc},    {79, 2, FT_AZU, kDesc}, {81, 2, FT_FBM, kAsc},
      {83, 2, FT_PDU, kDesc},   {85, 3, FT_EBC, kAsc},    {88, 2, FT_SJI, kDesc}, {90, 1, FT_BIT, kAsc, 0, mask},
      {91, 8, FT_MFL, kAsc},    {99, 3, FT_COL, kDesc, 0, collating},             {102, 2, FT_YYZ, kAsc},
      {104, 2, FT_YYP, kDesc},  {106, 1, FT_YYD, kAsc},   {107, 4, FT_UC2_BE, kAsc}, {111, 3, FT_UT8, kDesc},
      {114, 2, FT_UT8, kAsc, CHARFORM_CHARS},           {116, 2, FT_VOK, kAsc}, {118, 3, FT_DIGITS, kDesc},
      {121, 4, FT_IFL, kAsc},   {125, 3, FT_ALO, kDesc},  {128, 2, FT_SJI, kAsc, CHARFORM_CHARS},
      {130, 3, FT_PDF, kAsc},   {133, 2, FT_ATS, kDesc},
  };
  // The code set decides which character keys are restored: asc is copied under EBCDIC, ebc under
  // the others.
  for (uint8_t code_set : {CODESET_ASCII, CODESET_EBCDIC, CODESET_ASCII_ZONE37, CODESET_ASCII_OVERPUNCH,
                           CODESET_UTF8}) {
    SCOPED_TRACE(int(code_set));
    RoundTrip rt('f', code_set, 140, keys, true);
    std::mt19937 rng(code_set);
    for (int i = 0; i < 300; ++i) {
      // Random bytes are mostly not valid digits or signs for the zoned and packed keys, and they
      // too must come back unchanged.
      const Bytes record = random_bytes(rng, 140);
      const Bytes back = rt.rebuild(rt.put(record));
      ASSERT_EQ(show(back.data(), 140), show(record)) << "record " << i;
    }
  }
}

TEST(KeyRoundTrip, VariableRecordsComeBackWithTheirLengthWord) {
  const std::vector<Key> keys = {{2, 6, FT_ASC, kDesc}, {8, 4, FT_ZDL, kAsc}, {12, 2, FT_FBI, kAsc}};
  RoundTrip rt('v', CODESET_ASCII, 20, keys, false);
  std::mt19937 rng(3);
  for (int i = 0; i < 200; ++i) {
    // Lengths run from 0 to 20, so some records end before or inside a key: with 5 data bytes the
    // asc key at 2 to 7 is cut short. Only the 4 + l bytes of the record itself are compared.
    const uint32_t l = static_cast<uint32_t>(rng() % 21);
    Bytes record(4 + l);
    std::memcpy(record.data(), &l, 4);
    const Bytes data = random_bytes(rng, l);
    std::copy(data.begin(), data.end(), record.begin() + 4);
    const Bytes back = rt.rebuild(rt.put(record));
    ASSERT_EQ(show(back.data(), 4 + l), show(record)) << "length " << l;
  }
}

TEST(KeyRoundTrip, ImagesOrderRecordsByTheirKeysThenByInputOrder) {
  // key 1: asc, 3 bytes at 0, descending; key 2: fbi, 2 bytes at 5; equal
  // keys keep their input order
  RoundTrip rt('f', CODESET_ASCII, 8, {{0, 3, FT_ASC, kDesc}, {5, 2, FT_FBI, kAsc}}, true);
  std::mt19937 rng(11);
  std::vector<Bytes> records;
  std::vector<Bytes> images;
  for (int i = 0; i < 2000; ++i) {
    Bytes rec(8);
    for (int k = 0; k < 3; ++k) rec[k] = static_cast<uint8_t>('a' + rng() % 3);  // many ties
    // Values from -3 to 3, stored high byte first: -3 becomes FF FD. Both signs occur, so an image
    // that ignored the sign would sort wrongly.
    const int16_t v = static_cast<int16_t>(static_cast<int>(rng() % 7) - 3);
    rec[5] = static_cast<uint8_t>(static_cast<uint16_t>(v) >> 8);
    rec[6] = static_cast<uint8_t>(v);
    rec[7] = static_cast<uint8_t>(i);  // marks input order
    records.push_back(rec);
    images.push_back(rt.put(rec));
  }
  const uint32_t image = rt.r.ctx->key_image_length;
  std::vector<size_t> by_image(records.size());
  for (size_t i = 0; i < by_image.size(); ++i) by_image[i] = i;
  // An unstable sort is enough, because the input-order key makes every image different.
  std::sort(by_image.begin(), by_image.end(),
            [&](size_t a, size_t b) { return key_image_less(images[a].data(), images[b].data(), image); });
  // Sorting the indexes back into input order first lets the stable sort keep that order for equal
  // keys.
  std::vector<size_t> expected = by_image;
  std::sort(expected.begin(), expected.end());
  std::stable_sort(expected.begin(), expected.end(), [&](size_t a, size_t b) {
    const int c = std::memcmp(records[a].data(), records[b].data(), 3);
    if (c != 0) return c > 0;  // descending
    const int16_t x = static_cast<int16_t>((records[a][5] << 8) | records[a][6]);
    const int16_t y = static_cast<int16_t>((records[b][5] << 8) | records[b][6]);
    return x < y;
  });
  EXPECT_EQ(by_image, expected);
}

TEST(KeyRoundTrip, TwoKeysLieFromTheLastToTheFirst) {
  // asc (3 bytes, ascending) then fbi (2 bytes, descending): the fbi image
  // at 0, the asc image at 2, the top 3 bytes of the 8-byte image zero
  RoundTrip rt('f', CODESET_ASCII, 8, {{0, 3, FT_ASC, kAsc}, {3, 2, FT_FBI, kDesc}}, false);
  ASSERT_EQ(rt.r.ctx->key_image_length, 8u);
  const Bytes a = rt.put(Bytes{'a', 'b', 'c', 0x00, 0x01, 0, 0, 0});
  // The value 1 is 00 01; with the sign bit flipped it is 80 01, and inverted for descending order
  // 7F FE, stored low byte first as FE 7F. The letters lie reversed so that 'a' weighs most.
  EXPECT_EQ(show(a.data(), 8), show(keytest::hex("FE 7F 63 62 61 00 00 00")));
  // Here the fbi image is 00 00, lower than FE 7F, so that key alone would put b first. The asc
  // key's 'd' against 'c' outweighs it.
  const Bytes b = rt.put(Bytes{'a', 'b', 'd', 0x7F, 0xFF, 0, 0, 0});
  EXPECT_TRUE(key_image_less(a.data(), b.data(), 8));  // the asc key decides first
}

TEST(KeyRoundTrip, KeysWithoutAnImageFailAtTheFirstRecord) {
  for (const Key& k : {Key{0, 4, FT_UT8, kAsc, CHARFORM_COLLATE}, Key{0, 4, FT_RESERVED_222, kAsc},
                       Key{0, 4, FT_RESERVED_223, kAsc}}) {
    RoundTrip rt('f', CODESET_UTF8, 8, {k}, false);
    // The record is put directly because RoundTrip::put expects a positive step, while here -1 is
    // the expected result.
    Bytes out(rt.r.ctx->sort_record_length, 0);
    EXPECT_EQ(put_record_fixed(rt.r.ctx, keytest::str("abcdefgh").data(), out.data()), -1);
    EXPECT_TRUE(rt.r.messages().empty());  // no message
  }
}

}  // namespace
}  // namespace test_key_roundtrip
