// Kanji keys on the engine side, with the real stand-in libraries from the
// build's lib folder: image lengths; attribute parts and reading planes
// worked out by hand for a few characters; the order they give; and every
// way the opening can fail (registry, libraries, entry points, attribute
// file), with its message and result code.
//
// Images are shown from the top byte down (the most significant first),
// the way they compare.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/keys/encoder_choice.h"
#include "engine/keys/kanji_keys.h"
#include "engine/keys/key_compare.h"
#include "engine/keys/keys_test_support.h"

namespace test_kanji_keys {
using keytest::Bytes;
using keytest::hex;
using keytest::show;

namespace {

namespace fs = std::filesystem;

const uint8_t kAsc = ORDER_ASCENDING;
const uint8_t kDesc = ORDER_DESCENDING;

DVKANJI definition(std::vector<uint8_t> codes, uint8_t form, uint8_t reading_type = 0, uint32_t position = 0,
                   uint32_t length = 0) {
  DVKANJI k{};
  for (size_t i = 0; i < codes.size() && i < 4; ++i) k.attribute_codes[i] = codes[i];
  k.Kkey_form = form;
  k.reading_type = reading_type;
  k.reading_position = position;
  k.reading_length = length;
  return k;
}

// A request with kanji keys on fixed records, the machine registry naming
// `insdir` (the build's lib folder unless a test says otherwise).
class KanjiKeys : public ::testing::Test {
 protected:
  testenv::TempDir dir;
  testenv::ScopedEnv hklm{"DRAVONIX_HKLM", dir.file("hklm.ini").c_str()};
  testenv::ScopedEnv hkcu{"DRAVONIX_HKCU", dir.file("hkcu.ini").c_str()};
  keytest::Request r;
  std::vector<DVKANJI*> defs;

  void SetUp() override { registry(std::string("insdir=sz:") + DVX_TEST_LIB_DIR + "\n"); }

  void registry(const std::string& values) {
    testenv::write_file(dir.file("hklm.ini"), "[SOFTWARE\\Talvera\\TESSALIN\\Tessalin]\n" + values);
  }

  // Adds a kanji key (the keys most significant first, as the builders
  // lay them out) with the engine's copy of its definition.
  struct Key {
    uint32_t offset;
    uint32_t length;
    uint8_t type;
    uint8_t order;
    DVKANJI def;
  };
  std::vector<Key> keys;
  void key(uint32_t offset, uint32_t length, uint8_t type, uint8_t order, const DVKANJI& def) {
    keys.push_back({offset, length, type, order, def});
  }

  // Lays the table out, chooses the encoders and opens the libraries.
  int open(char record_form = 'f') {
    r.ctx->attributes.record_form = static_cast<uint8_t>(record_form);
    keytest::TableBuilder builder(r);
    for (Key& k : keys) {
      auto* copy = r.alloc<DVKANJI>(sizeof(DVKANJI));
      *copy = k.def;
      KeyExtra extra;
      extra.kanji = copy;
      const int32_t image = kanji_key_length(r.ctx, k.length, copy);
      EXPECT_GT(image, 0);
      builder.key({k.offset, k.length, k.type, k.order, static_cast<uint32_t>(image), KEYATTR_KANJI, 0, extra});
      r.ctx->kanji_key_max = std::max(r.ctx->kanji_key_max, k.length);
      if (copy->reading_type != 0) r.ctx->kanji_sub_max = std::max(r.ctx->kanji_sub_max, copy->reading_length);
      ++r.ctx->kanji_key_count;
    }
    builder.build();
    EXPECT_EQ(kzr1setf(r.ctx), 0);
    return kzr0kopn(r.ctx);
  }

  // The image of key `index` (0 = most significant) for one record, top
  // byte first; "failed" when the encoder refused.
  std::string image(size_t index, const Bytes& record) {
    const KeyTable* t = r.ctx->key_table;
    const KeyDescriptor& d = t->entries[t->count - 1 - index];
    const int32_t length = kanji_key_length(r.ctx, d.length, d.extra.kanji);
    Bytes out(static_cast<size_t>(length) + 8, 0xEE);
    r.ctx->current_record = record.data();
    const int32_t n = d.encode_fixed(r.ctx, out.data() + 4, record.data() + d.field_offset, d.length, d.order, d.extra);
    if (n == -1) return "failed";
    EXPECT_EQ(n, length);
    EXPECT_EQ(out[3], 0xEE) << "nothing below the image";
    EXPECT_EQ(out[4 + length], 0xEE) << "nothing above the image";
    Bytes top_down(out.begin() + 4, out.begin() + 4 + length);
    std::reverse(top_down.begin(), top_down.end());
    return show(top_down);
  }

  void TearDown() override { EXPECT_EQ(kanji_close(r.ctx), 0); }
};

TEST(KanjiKeyLength, SumsTheAttributeWidthsAndTheReadingPlanes) {
  keytest::Request r;
  struct Row {
    const char* name;
    DVKANJI def;
    uint32_t length;
    int32_t image;
    uint32_t attr_part;
    uint32_t reading_part;
  };
  const Row rows[] = {
      {"codes 1 and 4 on 10 bytes", definition({1, 4}, 1), 10, 80, 80, 0},
      {"the same with a 6-byte reading", definition({1, 4}, 2, FT_SJI, 20, 6), 10, 104, 80, 24},
      {"all six codes but two", definition({1, 2, 16, 32}, 1), 3, 24, 24, 0},
      {"reading only", definition({}, 2, FT_EBC, 0, 5), 4, 20, 0, 20},
      {"code 3", definition({3}, 1), 10, -1, 0, 0},
      {"code 8 after a code 0 is not read", definition({2, 0, 7}, 1), 10, 20, 20, 0},
      {"form 3", definition({1}, 3), 10, -1, 0, 0},
      {"form 4", definition({1}, 4), 10, -2, 0, 0},
      {"form 2 without a reading length", definition({1}, 2, FT_SJI, 0, 0), 10, -1, 0, 0},
      {"form 2 without a reading type", definition({1}, 2, 0, 0, 6), 10, -1, 0, 0},
      {"form 1 without codes", definition({}, 1), 10, -1, 0, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    r.ctx->kanji_attr_part = 99;
    r.ctx->kanji_reading_part = 99;
    EXPECT_EQ(kanji_key_length(r.ctx, row.length, &row.def), row.image);
    EXPECT_EQ(r.ctx->kanji_attr_part, row.attr_part);
    EXPECT_EQ(r.ctx->kanji_reading_part, row.reading_part);
  }
}

TEST_F(KanjiKeys, AttributePartsOfShiftJisFields) {
  // Built-in attributes: 山 strokes 3 radical 46 (0x2E), on ｻﾝ; 一 strokes 1
  // radical 1, on ｲﾁ (Vokkana 82 92); 人 is 0xBF 0xCD; 猫 has none.
  key(0, 4, FT_SJI, kAsc, definition({2, 1}, 1));
  key(4, 4, FT_SJI, kAsc, definition({4, 16}, 1));
  key(8, 4, FT_SJI, kAsc, definition({32}, 1));
  key(12, 4, FT_SJI, kAsc, definition({16}, 1));
  key(16, 4, FT_SJI, kDesc, definition({2, 1}, 1));
  ASSERT_EQ(open(), 0) << r.messages();
  struct Row {
    const char* name;
    size_t key;
    const char* field;  // at the key's offset
    const char* image;
  };
  const Row rows[] = {
      {"山 then 猫: strokes and radical, then zero fillers", 0, "8E 52 94 4C",
       "00 03 00 2E 00 00 00 00 00 00 00 00 00 00 00 00"},
      {"一: on reading and the character; blank fillers", 1, "88 EA 20 20",
       "82 92 40 40 40 40 B0 EC 40 40 40 40 40 40 40 40 40 40 40 40 40 40 40 40 40 40 40 40 40 40 40 40"},
      {"class of a first-level kanji, then the filler 08 00", 2, "88 EA 94 4C", "01 01 08 00 08 00 08 00"},
      {"the repeat mark takes the kanji before it", 3, "90 6C 81 58", "BF CD BF CD 40 40 40 40"},
      {"a half-width kana before the kanji is passed over", 3, "B1 8E 52 20", "BB B3 40 40 40 40 40 40"},
      {"only the first run of kanji counts", 3, "8E 52 20 93", "BB B3 40 40 40 40 40 40"},
      {"bytes that are no character end the text", 3, "8E 52 80 20", "BB B3 40 40 40 40 40 40"},
      {"descending: every byte complemented", 4, "8E 52 94 4C",
       "FF FC FF D1 FF FF FF FF FF FF FF FF FF FF FF FF"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Bytes record(20, 0x20);
    const Bytes field = hex(row.field);
    std::copy(field.begin(), field.end(), record.begin() + 4 * row.key);
    EXPECT_EQ(image(row.key, record), row.image);
  }
  EXPECT_EQ(r.result(), 0) << r.messages();
}

TEST_F(KanjiKeys, ReadingPlanesOfEveryReadingType) {
  // Form 2 keys whose reading sits at byte 8; the attribute list is empty,
  // so the image is the four planes alone.
  key(0, 2, FT_SJI, kAsc, definition({}, 2, FT_SJI, 8, 4));
  key(0, 2, FT_SJI, kAsc, definition({}, 2, FT_EBC, 8, 5));
  key(0, 2, FT_SJI, kAsc, definition({}, 2, FT_VOK, 8, 4));
  ASSERT_EQ(open(), 0) << r.messages();
  struct Row {
    const char* name;
    size_t key;
    const char* reading;
    const char* planes;  // e0 | e1 (voicing) | e2 (small) | e3 (katakana)
  };
  const Row rows[] = {
      {"katakana ka, prolonged sound", 0, "83 4A 81 5B", "21 11 00 00 00 00 00 00 00 00 00 00 01 01 00 00"},
      {"hiragana ka", 0, "82 A9 20 20", "21 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"},
      {"katakana ka", 0, "83 4A 20 20", "21 00 00 00 00 00 00 00 00 00 00 00 01 00 00 00"},
      {"prolonged sound first: a zero entry", 0, "81 5B 83 4A", "00 21 00 00 00 00 00 00 00 00 00 00 00 01 00 00"},
      {"half-width ya, yu with the small forms", 0, "D4 AD 20 20", "81 83 00 00 00 00 00 00 00 01 00 00 01 01 00 00"},
      {"n, vu", 0, "82 F1 83 94", "B1 13 00 00 00 01 00 00 00 00 00 00 00 01 00 00"},
      {"EBCDIC: ga, small tsu, ko, u", 1, "86 BE 56 8A 83",
       "21 43 25 13 00 01 00 00 00 00 00 01 00 00 00 01 01 01 01 00"},
      {"EBCDIC: blank, comma and letters give zero entries", 1, "40 6B C1 81 40",
       "00 00 00 11 00 00 00 00 00 00 00 00 00 00 00 00 00 00 01 00"},
      {"vok: ka, ga", 2, "A4 AB A4 AC", "21 21 00 00 00 01 00 00 00 00 00 00 00 00 00 00"},
      {"vok: ka and the voiced-sound mark", 2, "A4 AB A1 AB", "21 00 00 00 01 00 00 00 00 00 00 00 00 00 00 00"},
      {"vok: sa and the voiced katakana iteration mark", 2, "A5 B5 A1 B4",
       "31 31 00 00 00 01 00 00 00 00 00 00 01 01 00 00"},
      {"vok: a kanji gives a zero entry", 2, "BB B3 A4 A2", "00 11 00 00 00 00 00 00 00 00 00 00 00 00 00 00"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Bytes record(16, 0x40);
    const Bytes reading = hex(row.reading);
    std::copy(reading.begin(), reading.end(), record.begin() + 8);
    EXPECT_EQ(image(row.key, record), row.planes);
  }
  EXPECT_EQ(r.result(), 0) << r.messages();
}

TEST_F(KanjiKeys, ReadingOrdersBeforeAttributesAndHiraganaBeforeKatakana) {
  // 山 with the reading at byte 2 (EBCDIC), then its stroke count.
  key(0, 2, FT_SJI, kAsc, definition({2}, 2, FT_EBC, 2, 2));
  ASSERT_EQ(open(), 0) << r.messages();
  EXPECT_EQ(image(0, hex("8E 52 A9 A4")), "81 71 00 00 00 00 01 01 00 03 00 00");  // ﾔﾏ: ya, ma

  DVKANJI* def = r.ctx->key_table->entries[0].extra.kanji;
  def->reading_type = FT_SJI;
  def->reading_conversion = def->key_conversion;
  // Now the reading is Shift-JIS at byte 2: ka in hiragana and in katakana,
  // under another kanji, and voiced; the images compared as numbers.
  const char* records[] = {"88 EA 82 A9", "88 EA 83 4A", "8E 52 82 A9", "88 EA 82 AA"};  // 一か 一カ 山か 一が
  std::vector<Bytes> images;
  for (const char* rec : records) {
    const Bytes record = hex(rec);
    r.ctx->current_record = record.data();
    Bytes out(12, 0);
    const KeyDescriptor& d = r.ctx->key_table->entries[0];
    ASSERT_EQ(d.encode_fixed(r.ctx, out.data(), record.data(), 2, kAsc, d.extra), 12);
    images.push_back(out);
  }
  EXPECT_LT(compare_key_images(images[0].data(), images[1].data(), 12), 0) << "hiragana before katakana";
  EXPECT_GT(compare_key_images(images[1].data(), images[2].data(), 12), 0)
      << "katakana ka of 一 after hiragana ka of 山: the whole reading decides before the strokes";
  EXPECT_GT(compare_key_images(images[2].data(), images[0].data(), 12), 0) << "one stroke before three";
  EXPECT_LT(compare_key_images(images[2].data(), images[3].data(), 12), 0) << "ka before ga";
}

TEST_F(KanjiKeys, OpensOneConversionPerCodeAndClosesEverything) {
  key(0, 4, FT_SJI, kAsc, definition({2}, 2, FT_SJI, 8, 4));
  key(4, 4, FT_SJI, kAsc, definition({2}, 2, FT_EBC, 12, 4));
  key(8, 4, FT_VOK, kAsc, definition({16}, 2, FT_VOK, 12, 4));
  ASSERT_EQ(open(), 0) << r.messages();
  ASSERT_EQ(r.ctx->kanji_conversion_count, 3u) << "sji, ebc and vok";
  const KanjiConversion* c = r.ctx->kanji_conversions;
  EXPECT_EQ(c[0].type, FT_VOK);  // the table holds the last key first
  EXPECT_EQ(c[0].open, 0) << "vok text is the library's code already";
  EXPECT_EQ(c[1].type, FT_SJI);
  EXPECT_EQ(c[1].open, 'O');
  EXPECT_EQ(c[2].type, FT_EBC);
  EXPECT_EQ(c[2].open, 0);
  const KeyTable* t = r.ctx->key_table;
  EXPECT_EQ(t->entries[2].extra.kanji->key_conversion, &c[1]);
  EXPECT_EQ(t->entries[2].extra.kanji->reading_conversion, &c[1]);
  EXPECT_EQ(t->entries[1].extra.kanji->reading_conversion, &c[2]);
  EXPECT_EQ(r.ctx->kanji_attr_open, 'O');
  EXPECT_EQ(r.ctx->kanji_convert_size, 8u);
  EXPECT_NE(r.ctx->kanji_classes, nullptr);
  EXPECT_EQ(r.ctx->kanji_key_copy, nullptr) << "only split text needs a copy of the key";

  // A vok key: its field is double-byte text as it stands.
  EXPECT_EQ(image(2, hex("20 20 20 20 20 20 20 20 BB B3 B0 EC A4 E4 A4 DE")),
            "81 71 00 00 00 00 00 00 00 00 00 00 00 00 00 00 BB B3 B0 EC 40 40 40 40");

  EXPECT_EQ(kanji_close(r.ctx), 0);
  EXPECT_EQ(c[1].open, 0);
  EXPECT_EQ(r.ctx->kanji_attr_open, 0);
  EXPECT_EQ(r.ctx->kanji_attr_module, nullptr);
  EXPECT_EQ(r.ctx->kanji_conv_module, nullptr);
}

TEST_F(KanjiKeys, ConversionThatOverrunsItsBufferIsALogicError) {
  key(0, 4, FT_SJI, kAsc, definition({16}, 1));
  ASSERT_EQ(open(), 0) << r.messages();
  r.ctx->kanji_convert_size = 2;  // 山 needs 28 BB B3
  EXPECT_EQ(image(0, hex("8E 52 93 63")), "failed");
  EXPECT_EQ(r.result(), 250);
  EXPECT_TRUE(r.reported("Logical error occurred at Dravonix.(kzr0katr-113)")) << r.messages();
}

TEST_F(KanjiKeys, FormFourIsRefusedWhenEncoded) {
  key(0, 4, FT_SJI, kAsc, definition({16}, 1));
  ASSERT_EQ(open(), 0) << r.messages();
  const KeyDescriptor& d = r.ctx->key_table->entries[0];
  Bytes out(8);
  const Bytes record = hex("8E 52 93 63");
  EXPECT_EQ(encode_kanji_form4(r.ctx, out.data(), record.data(), 4, kAsc, d.extra), -1);
  EXPECT_EQ(r.result(), 600);
  EXPECT_TRUE(r.reported("The mistake is found in DVKANJI(Kkey_form) specified by the drvoopen function."));
}

TEST_F(KanjiKeys, EveryWayTheOpeningFailsReportsItsMessage) {
  const std::string lib = DVX_TEST_LIB_DIR;
  const std::string only_attr = dir.file("only_attr");
  const std::string swapped = dir.file("swapped");
  const std::string wrong_conv = dir.file("wrong_conv");
  const std::string empty = dir.file("empty");
  for (const std::string& f : {only_attr, swapped, wrong_conv, empty}) fs::create_directory(f);
  fs::copy_file(lib + "/kcxattr.so", only_attr + "/kcxattr.so");
  fs::copy_file(lib + "/kcxicnv.so", swapped + "/kcxattr.so");  // no kzwjopat
  fs::copy_file(lib + "/kcxattr.so", wrong_conv + "/kcxattr.so");
  fs::copy_file(lib + "/kcxattr.so", wrong_conv + "/kcxicnv.so");  // no iconv_error

  struct Row {
    const char* name;
    std::string store;  // the Tessalin section's values; "-": no section at all
    const char* user_file;
    int result;
    std::string text;
    int32_t sub_error;
  };
  const Row rows[] = {
      {"no Tessalin key", "-", nullptr, 601, "Error occurred during Tessalin loading.", 0},
      {"no insdir", "other=sz:x\n", nullptr, 601, "Error occurred during Tessalin loading.", 0},
      {"empty insdir", "insdir=sz:\n", nullptr, 601, "Error occurred during Tessalin loading.", 0},
      // A relative folder is taken from the store's folder (dir): the
      // attribute library is found in only_attr there, the other is not.
      {"relative insdir", "insdir=sz:only_attr\n", nullptr, 601, "Error occurred during kcxicnv.so loading.", 0},
      {"insdir without the libraries", "insdir=sz:" + empty + "\n", nullptr, 601,
       "Error occurred during kcxattr.so loading.", 0},
      {"insdir without the conversion library", "insdir=sz:" + only_attr + "\n", nullptr, 601,
       "Error occurred during kcxicnv.so loading.", 0},
      {"attribute library without kzwjopat", "insdir=sz:" + swapped + "\n", nullptr, 601,
       "Error occurred during kanji code conversion (kzr0saddr (kzwjopat))(127).", 0},
      // A library's dependencies are searched too, and the C library has
      // iconv_open, iconv and iconv_close: iconv_error is what is missing.
      {"conversion library of the wrong kind", "insdir=sz:" + wrong_conv + "\n", nullptr, 602,
       "Error occurred during kanji code conversion (kzr0saddr (iconv_error))(127).", 0},
      {"user attribute file missing", "insdir=sz:" + lib + "\n", "/nonexistent/userattr", 601,
       "Error occurred during kanji code conversion (kzwjopat)(102).", 102},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    if (row.store == "-") {
      testenv::write_file(dir.file("hklm.ini"), "[SOFTWARE\\Talvera\\Dravomat]\nVer=sz:x\n");
    } else {
      registry(row.store);
    }
    keytest::Request request;
    request.ctx->attributes.record_form = 'f';
    request.ctx->user_attribute_file = const_cast<char*>(row.user_file);
    DVKANJI def = definition({16}, 1);
    KeyExtra extra;
    extra.kanji = &def;
    keytest::TableBuilder(request).key({0, 4, FT_SJI, kAsc, 8, KEYATTR_KANJI, 0, extra}).build();
    request.ctx->kanji_key_max = 4;
    request.ctx->kanji_key_count = 1;
    request.ctx->header.sub_error_code = -5;
    EXPECT_EQ(kzr0kopn(request.ctx), -1);
    EXPECT_EQ(request.result(), row.result);
    EXPECT_TRUE(request.reported(row.text)) << request.messages();
    if (row.sub_error != 0 || row.text.find("Tessalin") != std::string::npos) {
      EXPECT_EQ(request.ctx->header.sub_error_code, row.sub_error);
    }
    EXPECT_EQ(kanji_close(request.ctx), 0) << "whatever opened before the failure closes";
    EXPECT_EQ(request.ctx->kanji_attr_module, nullptr);
    EXPECT_EQ(request.ctx->kanji_conv_module, nullptr);
  }
}

TEST_F(KanjiKeys, AFieldTypeWithoutAConversionIsALogicError) {
  key(0, 4, FT_ASC, kAsc, definition({16}, 1));  // the builders enter asc as sji; a slip must not pass
  EXPECT_EQ(open(), -1);
  EXPECT_EQ(r.result(), 250);
  EXPECT_TRUE(r.reported("Logical error occurred at Dravonix.(kzr0kopn-130)")) << r.messages();
}

}  // namespace
}  // namespace test_kanji_keys
