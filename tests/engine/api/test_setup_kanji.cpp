// Kanji keys through kzr5init: classic requests whose DRVOKEY names kanji
// keys with their DVKANJI, sorting real files with the stand-in libraries
// found through the machine registry value `insdir`. Each file is laid out
// so that the kanji order differs from the byte order; the refusals of the
// key-table build and the missing-library path give their messages.
#include <gtest/gtest.h>

#include <iconv.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/api/classic/init_classic.h"
#include "setup_harness.h"

namespace test_setup_kanji {
namespace {

namespace fs = std::filesystem;
using setup_test::Environment;
using setup_test::key_entry;
using setup_test::message;
using setup_test::Request;

// Test data is written in UTF-8 here and stored in the code the record
// needs (the tests' own use of glibc's converter).
std::string convert(const std::string& utf8, const char* code) {
  iconv_t cd = iconv_open(code, "UTF-8");
  EXPECT_NE(cd, reinterpret_cast<iconv_t>(-1));
  std::string out(utf8.size() * 2 + 8, '\0');
  char* in = const_cast<char*>(utf8.data());
  size_t in_left = utf8.size();
  char* o = out.data();
  size_t out_left = out.size();
  EXPECT_NE(iconv(cd, &in, &in_left, &o, &out_left), static_cast<size_t>(-1)) << utf8;
  iconv_close(cd);
  out.resize(out.size() - out_left);
  return out;
}
std::string sjis(const std::string& utf8) { return convert(utf8, "CP932"); }
// EBCDIC with katakana (glibc writes the kana of this code as full-width
// katakana).
std::string ebcdic_kana(const std::string& utf8) { return convert(utf8, "IBM290"); }
// Kana of JIS X 0208 as the library's double-byte code writes them.
std::string vok(const std::string& utf8) { return convert(utf8, "EUC-JP"); }

// The machine registry of the environment with the conversion libraries'
// folder.
void kanji_registry(Environment& env, const std::string& insdir) {
  testenv::write_file(env.file("hklm.ini"), std::string("[SOFTWARE\\Talvera\\Dravomat]\nProduct_Directory=sz:") +
                                                DVX_TEST_LIB_DIR + "\nVer=sz:TESTVER\n" +
                                                "[SOFTWARE\\Talvera\\TESSALIN\\Tessalin]\ninsdir=sz:" + insdir + "\n");
}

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

KeyEntry kanji_key(uint32_t position, uint32_t length, uint8_t type, DVKANJI* def, uint8_t order = 0x10) {
  KeyEntry k = key_entry(position, length, type, order, 0x20);
  k.extra.kanji = def;
  return k;
}

std::string joined(const std::vector<std::string>& records) {
  std::string s;
  for (const std::string& r : records) s += r;
  return s;
}

// Sorts `records` (in that order) and expects them back in the order of
// `expected` (indexes into records).
struct SortCase {
  const char* name;
  uint8_t cdmode;
  uint32_t reclen;
  std::vector<KeyEntry> keys;
  std::vector<std::string> records;
  std::vector<int> expected;
};

void run_sort(const SortCase& c) {
  SCOPED_TRACE(c.name);
  Environment env;
  kanji_registry(env, DVX_TEST_LIB_DIR);
  for (const std::string& rec : c.records) ASSERT_EQ(rec.size(), c.reclen) << "test data";
  testenv::write_file(env.file("in"), joined(c.records));
  Request r;
  r.inputs({env.file("in")});
  r.output(env.file("out"));
  r.prim.reclen = c.reclen;
  r.prim.cdmode = c.cdmode;
  r.keys(c.keys);
  ASSERT_EQ(r.init(), 0) << r.printed();
  EXPECT_EQ(r.context()->kanji_attr_open, 'O');
  EXPECT_EQ(r.term(), 0) << r.printed();
  std::vector<std::string> want;
  for (int i : c.expected) want.push_back(c.records[i]);
  EXPECT_EQ(testenv::read_file(env.file("out")), joined(want));
}

TEST(SetupKanji, SortsShiftJisKeysByStrokeCount) {
  // Two kanji and a tag: by the strokes of the first kanji, then the second.
  DVKANJI strokes = definition({2}, 1);
  const std::vector<std::string> records = {sjis("日田ab"), sjis("一川cd"), sjis("山一ef"), sjis("二日gh"),
                                            sjis("山山ij")};
  // 一川 (1,3) 二日 (2,4) 山一 (3,1) 山山 (3,3) 日田 (4,5); in bytes 山 (8E 52)
  // would come first and 一 (88 EA) second.
  run_sort({"sji", 0, 6, {kanji_key(0, 4, 179, &strokes)}, records, {1, 3, 2, 4, 0}});
  run_sort({"asc entered as sji", 0, 6, {kanji_key(0, 4, 161, &strokes)}, records, {1, 3, 2, 4, 0}});
  run_sort({"descending", 0, 6, {kanji_key(0, 4, 179, &strokes, 0x20)}, records, {0, 4, 2, 3, 1}});
  // Radicals: 日 72, 一 1, 山 46, 二 7.
  DVKANJI radical = definition({1}, 1);
  run_sort({"by radical", 0, 6, {kanji_key(0, 4, 179, &radical)}, records, {1, 3, 2, 4, 0}});
}

TEST(SetupKanji, SortsByAShiftJisReadingThenTheKanji) {
  // Key: 2 bytes of kanji at 0; reading: 8 bytes of Shift-JIS kana at 2.
  // By reading: かっこう < カッコウ (katakana after hiragana) < がっこう (voiced
  // after plain) < きって (its ideographic blank a zero entry); equal readings
  // by the kanji's strokes (一 < 山).
  // In bytes hiragana が and き come before every katakana.
  DVKANJI reading = definition({2}, 2, 179, 2, 8);
  const std::vector<std::string> records = {sjis("山きって　"), sjis("一がっこう"), sjis("山カッコウ"),
                                            sjis("山かっこう"), sjis("一かっこう")};
  run_sort({"sji reading", 0, 10, {kanji_key(0, 2, 179, &reading)}, records, {4, 3, 2, 1, 0}});
  DVKANJI reading_asc = definition({2}, 2, 161, 2, 8);
  run_sort({"asc reading entered as sji", 0, 10, {kanji_key(0, 2, 179, &reading_asc)}, records, {4, 3, 2, 1, 0}});
}

TEST(SetupKanji, SortsByEbcdicAndVokReadingsUnderTheEbcdicCodeSet) {
  // Readings where the kana order and the byte order part: ツ before its
  // small form ッ, ワ before ヲ.
  DVKANJI ebc = definition({}, 2, 177, 2, 2);
  const std::vector<std::string> ebc_records = {sjis("一") + ebcdic_kana("ヲ "), sjis("一") + ebcdic_kana("ワ "),
                                                sjis("一") + ebcdic_kana("ッ "), sjis("一") + ebcdic_kana("ツ ")};
  run_sort({"ebc reading", 236, 4, {kanji_key(0, 2, 179, &ebc)}, ebc_records, {3, 2, 1, 0}});

  DVKANJI vok_reading = definition({}, 2, 218, 2, 2);
  const std::vector<std::string> vok_records = {sjis("一") + vok("ヲ"), sjis("一") + vok("わ"),
                                                sjis("一") + vok("っ"), sjis("一") + vok("つ")};
  run_sort({"vok reading", 236, 4, {kanji_key(0, 2, 179, &vok_reading)}, vok_records, {3, 2, 1, 0}});

  // A vok key itself, by strokes: 二 (2) before 山 (3), against their bytes.
  DVKANJI strokes = definition({2}, 1);
  const std::vector<std::string> vok_keys = {vok("山"), vok("二"), vok("一")};
  run_sort({"vok key", 236, 2, {kanji_key(0, 2, 218, &strokes)}, vok_keys, {2, 1, 0}});
}

TEST(SetupKanji, SortsTextLinesByKanjiKeys) {
  struct Row {
    const char* name;
    uint8_t fieldmode;
    uint32_t key_position;
    uint32_t reading_position;
    const char* separator;  // between key and reading
  };
  const Row rows[] = {
      {"fields at fixed positions", 244, 0, 2, ""},
      {"split fields", 243, 0, 1, " "},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Environment env;
    kanji_registry(env, DVX_TEST_LIB_DIR);
    DVKANJI reading = definition({2}, 2, 179, row.reading_position, 8);
    const std::string sep = row.separator;
    const std::vector<std::string> lines = {"山" + sep + "きって　", "一" + sep + "がっこう", "山" + sep + "カッコウ",
                                            "山" + sep + "かっこう", "一" + sep + "かっこう"};
    std::string input;
    for (const std::string& l : lines) input += sjis(l) + "\n";
    testenv::write_file(env.file("in"), input);
    Request r;
    r.inputs({env.file("in")});
    r.output(env.file("out"));
    r.prim.recform = 0;
    r.prim.fieldmode = row.fieldmode;
    r.prim.linedlmt = 1;
    r.prim.reclen = 16;
    r.keys({kanji_key(row.key_position, 2, 179, &reading)});
    ASSERT_EQ(r.init(), 0) << r.printed();
    EXPECT_EQ(r.term(), 0) << r.printed();
    std::string want;
    for (int i : {4, 3, 2, 1, 0}) want += sjis(lines[i]) + "\n";
    EXPECT_EQ(testenv::read_file(env.file("out")), want);
  }
}

TEST(SetupKanji, RequestEndClosesTheLibrariesAndReportsAFailedClose) {
  Environment env;
  kanji_registry(env, DVX_TEST_LIB_DIR);
  testenv::write_file(env.file("in"), sjis("山一"));
  DVKANJI strokes = definition({2}, 1);
  Request r;
  r.inputs({env.file("in")});
  r.output(env.file("out"));
  r.prim.reclen = 2;
  r.keys({kanji_key(0, 2, 179, &strokes)});
  ASSERT_EQ(r.init(), 0) << r.printed();
  // The attribute table closed behind the engine's back: its own close at
  // the request end fails, and the caller learns the library's error number.
  SortContext* ctx = r.context();
  ASSERT_EQ(ctx->kanji_entries.close_attributes(ctx->kanji_attr_handle), 0);
  EXPECT_EQ(r.term(), -1);
  EXPECT_EQ(r.rec.result_code, 601);
  EXPECT_EQ(r.rec.sub_error_code, 104);
  EXPECT_NE(r.printed().find("Error occurred during kanji code conversion (kzwjclat)(104)."), std::string::npos)
      << r.printed();
  EXPECT_EQ(testenv::read_file(env.file("out")), sjis("一山"));
}

TEST(SetupKanji, RefusesWrongDefinitionsAndMissingLibraries) {
  struct Row {
    const char* name;
    uint8_t cdmode;
    KeyEntry key;
    DVKANJI def;
    bool empty_insdir;
    int result;
    std::string text;
  };
  const std::vector<Row> rows = {
      {"form 4", 0, kanji_key(0, 4, 179, nullptr), definition({1}, 4), false, 600,
       message(153, "DVKANJI", "Kkey_form")},
      {"form 1 without attribute codes", 0, kanji_key(0, 4, 179, nullptr), definition({}, 1), false, 59,
       message(7, 0)},
      {"attribute code 3", 0, kanji_key(0, 4, 179, nullptr), definition({3}, 1), false, 59, message(7, 0)},
      {"form 2 without a reading", 0, kanji_key(0, 4, 179, nullptr), definition({1}, 2), false, 59, message(7, 0)},
      {"reading beyond the record", 0, kanji_key(0, 4, 179, nullptr), definition({1}, 2, 179, 6, 6), false, 59,
       message(7, 0)},
      {"ebc reading outside the EBCDIC code set", 0, kanji_key(0, 4, 179, nullptr), definition({1}, 2, 177, 4, 4),
       false, 59, message(7, 0)},
      {"vok key outside the EBCDIC code set", 0, kanji_key(0, 4, 218, nullptr), definition({1}, 1), false, 59,
       message(7, 0)},
      {"ebc key", 236, kanji_key(0, 4, 177, nullptr), definition({1}, 1), false, 59, message(7, 0)},
      {"libraries missing", 0, kanji_key(0, 4, 179, nullptr), definition({1}, 1), true, 601,
       message(85, "kcxattr.so")},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Environment env;
    const std::string empty = env.file("empty");
    fs::create_directory(empty);
    kanji_registry(env, row.empty_insdir ? empty : DVX_TEST_LIB_DIR);
    testenv::write_file(env.file("in"), std::string(10, 'x'));
    DVKANJI def = row.def;
    KeyEntry k = row.key;
    k.extra.kanji = &def;
    Request r;
    r.inputs({env.file("in")});
    r.output(env.file("out"));
    r.prim.cdmode = row.cdmode;
    r.keys({k});
    EXPECT_EQ(r.init(), -1);
    EXPECT_EQ(r.rec.result_code, row.result);
    EXPECT_NE(r.printed().find(row.text), std::string::npos) << r.printed();
    EXPECT_EQ(r.term(), 0) << r.printed();
  }
}

}  // namespace
}  // namespace test_setup_kanji
