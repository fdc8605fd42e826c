// dravo -P: a stored request read into the classic parameter records, key
// by key (the run options, the files and formats, the index, the key list),
// and what a missing key, a refused value or an unreadable file prints.
// Every accepted file is compared field by field with the records of the
// good request, so a field set by mistake shows too.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "procdef_fixture.h"

namespace test_procdef_reader {
namespace {

using dravotest::good_request;
using dravotest::ProcFile;
using dravotest::RecordDump;

// One change to the good request; value nullptr removes the key.
struct Edit {
  const char* section;
  const char* key;
  const char* value;
};

ProcFile edited(const std::vector<Edit>& edits) {
  ProcFile f = good_request();
  for (const Edit& e : edits) {
    if (e.value == nullptr) {
      f.drop(e.section, e.key);
    } else {
      f.set(e.section, e.key, e.value);
    }
  }
  return f;
}

std::string edits_text(const std::vector<Edit>& edits) {
  std::string out;
  for (const Edit& e : edits) out += std::string("[") + e.section + "] " + e.key + "=" + (e.value ? e.value : "(none)") + "  ";
  return out;
}

struct AcceptedRow {
  std::vector<Edit> edits;
  std::map<std::string, std::string> changes;   // fields that differ from the good request
};

struct RefusedRow {
  std::vector<Edit> edits;
  std::string notice;   // on the standard output; "" none
};

class ProcdefReaderTest : public dravotest::ProcdefTest {
 protected:
  void expect_accepted(const std::vector<AcceptedRow>& rows) {
    accept(good_request());
    const RecordDump base = records();
    for (const AcceptedRow& row : rows) {
      SCOPED_TRACE(edits_text(row.edits));
      RecordDump want = base;
      for (const auto& [name, value] : row.changes) {
        EXPECT_TRUE(want.count(name) != 0) << "no field " << name;
        want[name] = value;
      }
      accept(edited(row.edits));
      EXPECT_EQ(dravotest::dump_text(records()), dravotest::dump_text(want));
    }
  }

  void expect_refused(const std::vector<RefusedRow>& rows) {
    for (const RefusedRow& row : rows) {
      SCOPED_TRACE(edits_text(row.edits));
      refuse(edited(row.edits), row.notice);
    }
  }
};

TEST_F(ProcdefReaderTest, TheGoodRequestFillsTheRecordsOfItsRun) {
  accept(good_request());
  const RecordDump d = records();
  EXPECT_EQ(d.at("function"), "s");
  EXPECT_EQ(d.at("recform"), "f");
  EXPECT_EQ(d.at("optionfunc"), "0x80");
  EXPECT_EQ(d.at("msglevel"), "2");   // errors only: a failing run says why
  EXPECT_EQ(d.at("chklevel"), "1");
  EXPECT_EQ(d.at("cdmode"), "237");
  EXPECT_EQ(d.at("reclen"), "20");
  EXPECT_EQ(d.at("memsize"), "0");
  EXPECT_EQ(d.at("linedlmt"), "3");
  EXPECT_EQ(d.at("fieldmode"), "0");
  EXPECT_EQ(d.at("fldsep"), "null");
  EXPECT_EQ(d.at("keys"), "0.4.161.0x10.0x00.0x00");
  EXPECT_EQ(d.at("inputs"), "in1,in2");
  EXPECT_EQ(d.at("input_fs"), "16,16");
  EXPECT_EQ(d.at("output_name"), "out");
  EXPECT_EQ(d.at("outputs"), "out");
  EXPECT_EQ(d.at("output_fs"), "16");
  EXPECT_EQ(d.at("index"), "null");
  EXPECT_EQ(d.at("summation"), "null");
  EXPECT_EQ(d.at("selection"), "null");
  EXPECT_EQ(d.at("reconstruction"), "null");
  EXPECT_EQ(ctx_->procdef_used, 1);
  EXPECT_EQ(ctx_->sort_given, 1);
}

TEST_F(ProcdefReaderTest, RunOptionsOfDravomatAndTheProcessSection) {
  expect_accepted({
      // The process: its name in any case picks the section.
      {{{"Dravomat", "Proc", "merge"}}, {{"function", "m"}, {"input_string", "2"}}},
      {{{"Dravomat", "Proc", "COPY"}}, {{"function", "c"}, {"keys", "null"}}},
      // Copy reads neither EqualKey, Order, Sum nor Keys.
      {{{"Dravomat", "Proc", "Copy"}, {"Dravomat", "EqualKey", nullptr}, {"Dravomat", "Order", nullptr},
        {"Copy", "Sum", nullptr}, {"Copy", "Keys", "0.4asc 9.x"}},
       {{"function", "c"}, {"keys", "null"}}},
      // Record forms and file systems of the formats.
      {{{"Sort", "InputFileFormat", "QuellanSeqVar"}}, {{"recform", "v"}, {"input_fs", "25,25"}}},
      {{{"Sort", "InputFileFormat", "QuellanSeqFix"}}, {{"input_fs", "25,25"}}},
      {{{"Sort", "InputFileFormat", "QuellanIdxFix"}}, {{"input_fs", "18,18"}}},
      {{{"Sort", "InputFileFormat", "QuellanRelFix"}}, {{"input_fs", "19,19"}}},   // fixed, as its name says
      {{{"Sort", "InputFileFormat", "QuellanRelVar"}}, {{"recform", "v"}, {"input_fs", "19,19"}}},
      {{{"Sort", "InputFileFormat", "BinaryX"}}, {{"recform", "v"}}},   // pass 4 matches by the beginning
      {{{"Sort", "OutputFileFormat", "QuellanSeq"}}, {{"output_fs", "25"}}},
      {{{"Sort", "OutputFileFormat", "QuellanRel"}}, {{"output_fs", "19"}}},
      {{{"Sort", "InputFileFormat", "Text"}, {"Sort", "OutputFileFormat", "Text"}},
       {{"recform", "0"}, {"fieldmode", "244"}}},
      // Equal keys and order.
      {{{"Dravomat", "EqualKey", "fifo"}}, {{"optionfunc", "0x01"}}},
      {{{"Dravomat", "EqualKey", "Suppress"}, {"Dravomat", "Order", "REVERSE"}}, {{"optionfunc", "0x42"}}},
      {{{"Dravomat", "Order", "Reverse"}}, {{"optionfunc", "0xc0"}}},
      // Code set: may be absent.
      {{{"Dravomat", "Cdmode", nullptr}}, {}},
      {{{"Dravomat", "Cdmode", "ebcdic"}}, {{"cdmode", "236"}}},
      // Record length: leading digits, none gives 0, may be empty.
      {{{"Sort", "RecordLength", "80 bytes"}}, {{"reclen", "80"}}},
      {{{"Sort", "RecordLength", "abc"}}, {{"reclen", "0"}}},
      {{{"Sort", "RecordLength", ""}}, {{"reclen", "0"}}},
      // Memory: kilobytes, computed wide and capped as -y caps it.
      {{{"Dravomat", "MemorySize", "4096"}}, {{"memsize", "4194304"}}},
      {{{"Dravomat", "MemorySize", "2097151"}}, {{"memsize", "2147482624"}}},
      {{{"Dravomat", "MemorySize", "2097152"}}, {{"memsize", "2147482624"}}},
      {{{"Dravomat", "MemorySize", "4194305"}}, {{"memsize", "2147482624"}}},
      // Whole-record key options.
      {{{"Dravomat", "IgnoreFirstBlank", "yes"}, {"Dravomat", "DictionaryOrder", "YES"},
        {"Dravomat", "IgnoreCtrlCode", "Yes"}, {"Dravomat", "LowerAsUpper", "Yes"}},
       {{"keyoption", "0x0f"}}},
      {{{"Dravomat", "CompareAsArith", "Yes"}}, {{"keyoption", "0x10"}}},
      {{{"Dravomat", "AvailWideChar", "Yes"}}, {{"keyoption2", "0x02"}}},
      {{{"Dravomat", "AvailWideChar", nullptr}}, {}},
      // Record separator.
      {{{"Dravomat", "RecordSeparator", "lf"}}, {{"linedlmt", "1"}}},
      {{{"Dravomat", "RecordSeparator", "CR"}}, {{"linedlmt", "2"}}},
      // Summation, selection and reconstruction switch their functions on.
      {{{"Sort", "Sum", "4.4zdl"}}, {{"optionfunc", "0x84"}, {"summation", "4.4.162.0.0"}}},
  });
}

TEST_F(ProcdefReaderTest, TextRecordsAndTheFieldSeparator) {
  const std::vector<Edit> split = {{"Sort", "InputFileFormat", "Text"}, {"Sort", "OutputFileFormat", "Text"},
                                   {"Dravomat", "FieldPosition", "field"}};
  auto with = [&](const char* separator) {
    std::vector<Edit> e = split;
    e.push_back({"Dravomat", "FieldSeparator", separator});
    return e;
  };
  const std::map<std::string, std::string> text = {{"recform", "0"}, {"fieldmode", "243"}};
  auto plus = [&](const char* fldsep) {
    auto m = text;
    m["fldsep"] = fldsep;
    return m;
  };
  expect_accepted({
      {with(""), text},
      {with("c,"), plus("2c")},
      {with("c','"), plus("2c")},
      {with("C'\\''"), plus("27")},
      {with("c'a\\\\b'"), plus("615c62")},
      {with("x2c"), plus("2c")},
      {with("X0d0a"), plus("0d0a")},
      // Hexadecimal digits in either case, as the front end writes them.
      {with("x2C"), plus("2c")},
      {with("X0D0a"), plus("0d0a")},
      {with("xFF09"), plus("ff09")},
      // FieldSeparator is read only for split fields.
      {{{"Sort", "InputFileFormat", "Text"}, {"Sort", "OutputFileFormat", "Text"}, {"Dravomat", "FieldSeparator", nullptr}},
       {{"recform", "0"}, {"fieldmode", "244"}}},
  });
  expect_refused({
      {with("x2G"), "In the key FieldSeparator in the file, value (x2G) is incident.\n"},
      {with("x2"), ""},
      {with("c\\a"), "In the key FieldSeparator in the file, value (c\\a) is incident.\n"},
      {with("','"), "In the key FieldSeparator in the file, value (',') is incident.\n"},
      {{{"Sort", "InputFileFormat", "Text"}, {"Dravomat", "FieldPosition", "Floating"}},
       "In the key FieldPosition in the file, value (Floating) is incident.\n"},
      {{{"Sort", "InputFileFormat", "Text"}, {"Dravomat", "FieldPosition", nullptr}},
       "In the [Dravomat] section in the file, key FieldPosition does not exist.\n"},
      {{{"Sort", "InputFileFormat", "Text"}, {"Dravomat", "FieldPosition", "Field"}, {"Dravomat", "FieldSeparator", nullptr}},
       "In the [Dravomat] section in the file, key FieldSeparator does not exist.\n"},
  });
}

TEST_F(ProcdefReaderTest, MissingKeysAndRefusedValuesPrintTheirNotice) {
  expect_refused({
      {{{"Dravomat", "Proc", nullptr}}, "In the [Dravomat] section in the file, key Proc does not exist.\n"},
      {{{"Dravomat", "Proc", "Sorting"}}, "In the key Proc in the file, value (Sorting) is incident.\n"},
      {{{"Dravomat", "Proc", ""}}, "In the key Proc in the file, value () is incident.\n"},
      {{{"Sort", "InputFileFormat", nullptr}}, "In the [Sort] section in the file, key InputFileFormat does not exist.\n"},
      {{{"Dravomat", "EqualKey", "Keep"}}, "In the key EqualKey in the file, value (Keep) is incident.\n"},
      {{{"Sort", "Sum", nullptr}}, "In the [Sort] section in the file, key Sum does not exist.\n"},
      {{{"Dravomat", "Order", "Up"}}, "In the key Order in the file, value (Up) is incident.\n"},
      {{{"Sort", "Select", nullptr}}, "In the [Sort] section in the file, key Select does not exist.\n"},
      {{{"Sort", "Reconstruct", nullptr}}, "In the [Sort] section in the file, key Reconstruct does not exist.\n"},
      {{{"Dravomat", "Cdmode", "Unicode"}}, "In the key Cdmode in the file, value (Unicode) is incident.\n"},
      {{{"Dravomat", "Cdmode", "EBCDIC"}, {"Sort", "InputFileFormat", "Text"}},
       "In the key Cdmode in the file, value (EBCDIC) is incident.\n"},
      {{{"Sort", "RecordLength", "-1"}}, "In the key RecordLength in the file, value (-1) is incident.\n"},
      {{{"Sort", "RecordLength", "99999999999"}}, "In the key RecordLength in the file, value (99999999999) is incident.\n"},
      {{{"Sort", "RecordLength", nullptr}}, "In the [Sort] section in the file, key RecordLength does not exist.\n"},
      {{{"Dravomat", "MemorySize", "-1"}}, "In the key MemorySize in the file, value (-1) is incident.\n"},
      {{{"Dravomat", "MemorySize", nullptr}}, "In the [Dravomat] section in the file, key MemorySize does not exist.\n"},
      {{{"Dravomat", "LowerAsUpper", "True"}}, "In the key LowerAsUpper in the file, value (True) is incident.\n"},
      {{{"Dravomat", "CompareAsArith", nullptr}},
       "In the [Dravomat] section in the file, key CompareAsArith does not exist.\n"},
      {{{"Dravomat", "AvailWideChar", "Maybe"}}, "In the key AvailWideChar in the file, value (Maybe) is incident.\n"},
      {{{"Dravomat", "RecordSeparator", "CRCR"}}, "In the key RecordSeparator in the file, value (CRCR) is incident.\n"},
      // A value that reads NONECHAR, in any case, is a missing key.
      {{{"Sort", "Keys", "NONECHAR"}}, "In the [Sort] section in the file, key Keys does not exist.\n"},
      {{{"Dravomat", "Order", "nonechar"}}, "In the [Dravomat] section in the file, key Order does not exist.\n"},
      // Combinations refused without a notice.
      {{{"Dravomat", "EqualKey", "FIFO"}, {"Sort", "Sum", "4.4zdl"}}, ""},
      {{{"Dravomat", "CompareAsArith", "Yes"}, {"Dravomat", "AvailWideChar", "Yes"}}, ""},
  });
}

TEST_F(ProcdefReaderTest, FileNamesAndFormats) {
  expect_accepted({
      // Quoted names hold blanks; a '/' right before the quote is dropped;
      // other names keep their '/', commas belong to names.
      {{{"Sort", "InputFiles", "/\"a b\" c"}}, {{"inputs", "a b,c"}, {"input_fs", "16,16"}}},
      {{{"Sort", "InputFiles", "/data/in1  \"x y\"/z"}}, {{"inputs", "/data/in1,x y,/z"}, {"input_fs", "16,16,16"}}},
      {{{"Sort", "InputFiles", "a,b"}}, {{"inputs", "a,b"}, {"input_fs", "16"}}},
      {{{"Sort", "InputFiles", "a \"b"}}, {{"inputs", "a"}, {"input_fs", "16"}}},
      // Only the '/' at the start of the value is the writer's: elsewhere it
      // belongs to the name, as in the front end's reader.
      {{{"Sort", "InputFiles", "a /\"b c\""}}, {{"inputs", "a,/\"b,c\""}, {"input_fs", "16,16,16"}}},
      {{{"Sort", "InputFiles", "//\"x\""}}, {{"inputs", "//\"x\""}, {"input_fs", "16"}}},
      {{{"Sort", "OutputFile", "/\"o u t\""}}, {{"output_name", "o u t"}, {"outputs", "o u t"}}},
      {{{"Sort", "OutputFile", "/tmp/o extra"}}, {{"output_name", "/tmp/o"}, {"outputs", "/tmp/o"}}},
      // A merge counts its inputs the way they are split.
      {{{"Dravomat", "Proc", "Merge"}, {"Merge", "InputFiles", "a,b \"c d\" e"}},
       {{"function", "m"}, {"input_string", "3"}, {"inputs", "a,b,c d,e"}, {"input_fs", "16,16,16"}}},
  });
  expect_refused({
      {{{"Sort", "InputFiles", ""}}, ""},
      {{{"Sort", "InputFiles", "\"unclosed"}}, ""},
      {{{"Sort", "OutputFile", nullptr}}, "In the [Sort] section in the file, key OutputFile does not exist.\n"},
      {{{"Sort", "InputFileFormat", "BtrieveFix"}}, ""},
      {{{"Sort", "InputFileFormat", "Cobol"}}, "In the key InputFileFormat in the file, value (Cobol) is incident.\n"},
      {{{"Sort", "OutputFileFormat", "Btrieve"}}, ""},
      {{{"Sort", "OutputFileFormat", "Text"}}, "In the key OutputFileFormat in the file, value (Text) is incident.\n"},
      {{{"Sort", "OutputFileFormat", "binary"}}, "In the key OutputFileFormat in the file, value (binary) is incident.\n"},
      {{{"Sort", "OutputFileFormat", nullptr}}, "In the [Sort] section in the file, key OutputFileFormat does not exist.\n"},
      // Pass 1 takes any case, pass 4 only "Text".
      {{{"Sort", "InputFileFormat", "text"}, {"Sort", "OutputFileFormat", "Binary"}},
       "In the key InputFileFormat in the file, value (text) is incident.\n"},
  });
}

TEST_F(ProcdefReaderTest, IndexOfAnIndexedOutput) {
  const std::vector<Edit> indexed = {{"Sort", "OutputFileFormat", "QuellanIdx"}};
  auto with = [&](std::vector<Edit> more) {
    std::vector<Edit> e = indexed;
    e.insert(e.end(), more.begin(), more.end());
    return e;
  };
  expect_accepted({
      {with({{"Sort", "QuellanIdx", "(0,4/10,2) D(20,6)"}}),
       {{"output_fs", "18"}, {"index", "0x09:0.4.161.0x10.0x14.0x00,10.2.161.0x10.0x54.0x00,20.6.161.0x10.0x62.0x00"}}},
      {with({{"Sort", "QuellanIdx", "D(5,3)"}, {"Sort", "QuellanCompress", "No"}, {"Sort", "QuellanRecordCompress", "yes"}}),
       {{"output_fs", "18"}, {"index", "0x08:5.3.161.0x10.0x52.0x00"}}},
      {with({{"Sort", "QuellanIdx", "(1,2)  (3,4)(5,6)"}, {"Sort", "QuellanRecordCompress", "No"}}),
       {{"output_fs", "18"}, {"index", "0x01:1.2.161.0x10.0x54.0x00,3.4.161.0x10.0x64.0x00,5.6.161.0x10.0x64.0x00"}}},
      // Another output format reads none of the index keys.
      {{{"Sort", "QuellanIdx", nullptr}, {"Sort", "QuellanCompress", nullptr}}, {}},
  });
  expect_refused({
      {with({{"Sort", "QuellanRecordCompress", nullptr}}),
       "In the [Sort] section in the file, key QuellanRecordCompress does not exist.\n"},
      {with({{"Sort", "QuellanIdx", ""}}), ""},
      {with({{"Sort", "QuellanIdx", "(0,4"}}), ""},
      {with({{"Sort", "QuellanIdx", "(0,4/5)"}}), ""},
      {with({{"Sort", "QuellanIdx", "(0,4) (a,2)"}}), ""},
      {with({{"Sort", "QuellanIdx", "(0,4) (1,2]"}}), ""},
      {with({{"Sort", "QuellanIdx", "(0,4) x"}}), ""},
  });
}

TEST_F(ProcdefReaderTest, KeyItemsOfTheKeysValue) {
  auto keys = [](const char* value) { return std::vector<Edit>{{"Sort", "Keys", value}}; };
  expect_accepted({
      {keys("0.8ascr, 10.4zdl"), {{"keys", "0.8.161.0x20.0x00.0x00,10.4.162.0x10.0x00.0x00"}}},
      {keys("-0.4asc -5.2ebcra"), {{"keys", "0.4.161.0x10.0x00.0x00,5.2.177.0x20.0x00.0x00"}}},
      {keys("1.2ascr3.4asc\t7.1bit"),
       {{"keys", "1.2.161.0x20.0x00.0x00,3.4.161.0x10.0x00.0x00,7.1.193.0x10.0x00.0x00"}}},
      // Letters of text keys; n asks for arithmetic comparison (0x10).
      {keys("0.20ascbjw"), {{"keys", "0.20.161.0x10.0x09.0x02"}}},
      {keys("0.6ascn"), {{"keys", "0.6.161.0x10.0x10.0x00"}}},
      {keys("0.6ebcdil"), {{"keys", "0.6.177.0x10.0x06.0x01"}}},
      {keys("0.4zdlr 4.4pdla"), {{"keys", "0.4.162.0x20.0x00.0x00,4.4.197.0x10.0x00.0x00"}}},
      // Every type name of the key list.
      {keys("0.1fbl,0.1ufl,0.1ifl,0.1pdu,0.1zdu,0.1als,0.1ats,0.1alo,0.1ato,0.1fbi,0.1ufb"),
       {{"keys",
         "0.1.199.0x10.0x00.0x00,0.1.173.0x10.0x00.0x00,0.1.195.0x10.0x00.0x00,0.1.175.0x10.0x00.0x00,"
         "0.1.167.0x10.0x00.0x00,0.1.163.0x10.0x00.0x00,0.1.164.0x10.0x00.0x00,0.1.165.0x10.0x00.0x00,"
         "0.1.166.0x10.0x00.0x00,0.1.194.0x10.0x00.0x00,0.1.198.0x10.0x00.0x00"}}},
      // Every col key weighs by one table of zeros that only collating
      // items change.
      {keys("0.1col"), {{"keys", "0.1.202.0x10.0x00.0x00+col(zero)"}}},
      {keys("-x4142,6162 0.1col"), {{"keys", "0.1.202.0x10.0x00.0x00+col(zero:41>42,61>62)"}}},
      // After the last key too, with hexadecimal digits of either case.
      {keys("0.1col -x4A6b,6B4a"), {{"keys", "0.1.202.0x10.0x00.0x00+col(zero:4a>6b,6b>4a)"}}},
      {keys("0.1col -x4161,6141 2.1col"),
       {{"keys", "0.1.202.0x10.0x00.0x00+col(zero:41>61,61>41),2.1.202.0x10.0x00.0x00+col(zero:41>61,61>41)"}}},
      // No key item: no key list.
      {keys(""), {{"keys", "null"}}},
      {keys("  , "), {{"keys", "null"}}},
      {keys("5.2"), {{"keys", "null"}}},
      // A position without a type behind the last key is not counted and
      // no key: it is passed over.
      {keys("0.8ascr 12"), {{"keys", "0.8.161.0x20.0x00.0x00"}}},
      {keys("0.4asc,5.2zdl 7.3"), {{"keys", "0.4.161.0x10.0x00.0x00,5.2.162.0x10.0x00.0x00"}}},
      {keys("M std"), {{"keys", "null"}}},
  });
  expect_refused({
      {keys("0.0asc"), ""},
      {keys("0.4xyz"), ""},
      {keys("0.4ASC"), ""},
      {keys("a.4asc"), ""},
      {keys("0,4asc"), ""},
      {keys("0.4zdlb"), ""},
      {keys("0.4ascz"), ""},
      {keys("0.4ascr-"), ""},
      {keys("99999999999.4asc"), ""},
      {keys("0.1col -x41"), ""},
      {keys("0.1col -x41g2"), ""},
      {keys("0.4ascm"), ""},
      {keys("0.4ascm M tel"), ""},
      {keys("0.4asc M std 5.2asc"), ""},
      {keys("0.4asc M foo"), ""},
      {{{"Sort", "Keys", nullptr}}, "In the [Sort] section in the file, key Keys does not exist.\n"},
  });
}

TEST_F(ProcdefReaderTest, KanjiKeysGetADefinitionOfTheirOwnFromTheKanjiGroup) {
  accept(edited({{"Sort", "Keys", "0.10ascm 12.4zdl 20.10ascmr M dicBS20.10asc"}}));
  const DRVOKEY* key = ctx_->key;
  ASSERT_EQ(key->count, 3u);
  const KeyEntry& first = key->keys[0];
  const KeyEntry& third = key->keys[2];
  EXPECT_EQ(first.options, 0x20);
  EXPECT_EQ(third.options, 0x20);
  EXPECT_EQ(third.order, 0x20);
  EXPECT_EQ(key->keys[1].extra.kanji, nullptr);
  ASSERT_NE(first.extra.kanji, nullptr);
  ASSERT_NE(third.extra.kanji, nullptr);
  EXPECT_NE(first.extra.kanji, third.extra.kanji);
  for (const DVKANJI* k : {first.extra.kanji, third.extra.kanji}) {
    EXPECT_EQ(dravotest::spaced_hex(k->attribute_codes, 4), "01 02 00 00");
    EXPECT_EQ(k->Kkey_form, 2);
    EXPECT_EQ(k->reading_type, 0xA1);
    EXPECT_EQ(k->reading_position, 20u);
    EXPECT_EQ(k->reading_length, 10u);
  }

  accept(edited({{"Sort", "Keys", "0.4ebcm,M,stdBSOK"}}));
  const DVKANJI* k = ctx_->key->keys[0].extra.kanji;
  ASSERT_NE(k, nullptr);
  EXPECT_EQ(dravotest::spaced_hex(k->attribute_codes, 4), "01 02 04 08");
  EXPECT_EQ(k->Kkey_form, 1);
  EXPECT_EQ(k->reading_type, 0);
  EXPECT_EQ(k->reading_length, 0u);

  accept(edited({{"Sort", "Keys", "0.4ascm M dicC3.2ebc"}}));
  k = ctx_->key->keys[0].extra.kanji;
  ASSERT_NE(k, nullptr);
  EXPECT_EQ(dravotest::spaced_hex(k->attribute_codes, 4), "10 00 00 00");
  EXPECT_EQ(k->reading_type, 0xB1);
  EXPECT_EQ(k->reading_position, 3u);

  for (const char* bad : {"0.4ascm M stdBSOKC", "0.4ascm M dicBS", "0.4ascm M dicB5.6sji",
                          "0.4ascm M dic5", "0.4ascm M stdX"}) {
    SCOPED_TRACE(bad);
    refuse(edited({{"Sort", "Keys", bad}}), "");
  }
}

TEST_F(ProcdefReaderTest, UnreadableFilesAreReportedByCatalogueMessages) {
  // A file that is not there: message 32 with the full path and the
  // system error number, then message 4.
  const std::string missing = dir_.file("nowhere.ini");
  {
    testenv::CaptureFd out(1);
    EXPECT_EQ(prepare({"-P", missing}), 1);
    EXPECT_EQ(out.text(), "");
  }
  EXPECT_EQ(errors_, "Error occurred during file (" + missing + ") open.(2)\r\nInvalid option (-P) is specified.\r\n");
  EXPECT_FALSE(usage_printed());

  // An empty file: message 35 with "size 0".
  testenv::write_file(path(), "");
  EXPECT_EQ(prepare({"-P", path()}), 1);
  EXPECT_EQ(errors_, "Error occurred during the file (" + path() + ") reading.(size 0)\r\nInvalid option (-P) is specified.\r\n");

  // A folder is no file.
  EXPECT_EQ(prepare({"-P", dir_.path()}), 1);
  EXPECT_NE(errors_.find("open.(5)"), std::string::npos) << errors_;

  // A relative name is made absolute for the messages.
  const std::filesystem::path cwd = std::filesystem::current_path();
  std::filesystem::current_path(dir_.path());
  EXPECT_EQ(prepare({"-P", "nowhere.ini"}), 1);
  const std::string here = std::filesystem::current_path().string();
  std::filesystem::current_path(cwd);
  EXPECT_NE(errors_.find("(" + here + "/nowhere.ini) open.(2)"), std::string::npos) << errors_;
}

TEST_F(ProcdefReaderTest, TheWorkAreaComesFromDravoPdefwork) {
  // The good request needs a few kilobytes: every value buffer is as large
  // as the file.
  ProcFile big = good_request();
  big.set("Sort", "Comment", std::string(3000, 'x'));
  set_env("DRAVO_PDEFWORK", "8");
  refuse(big, "");
  set_env("DRAVO_PDEFWORK", "64");
  accept(big);
  set_env("DRAVO_PDEFWORK", "0");
  refuse(good_request(), "");
}

TEST_F(ProcdefReaderTest, MinusPTakesTheWholeCommandLine) {
  // The -P word with its file name, and one more word, parsed like any.
  testenv::write_file(path(), good_request().text());
  ASSERT_EQ(prepare({"-P" + path(), "-s"}), kPrepareRun) << errors_;
  EXPECT_EQ(ctx_->procdef_used, 1);
  ASSERT_EQ(prepare({"-P" + path()}), kPrepareRun) << errors_;

  // More words: message 4 and the usage text, even after a good file.
  EXPECT_EQ(run(good_request(), {"-s"}), 1);
  EXPECT_EQ(errors_.substr(0, errors_.find("Usage:")), "Invalid option (-P) is specified.\r\n");
  EXPECT_TRUE(usage_printed());

  // A bad file among more words: its notice, message 4, the usage text.
  EXPECT_EQ(run(edited({{"Dravomat", "Order", "Up"}}), {"x"}), 1);
  EXPECT_EQ(notice_, "In the key Order in the file, value (Up) is incident.\n");
  EXPECT_EQ(errors_.substr(0, errors_.find("Usage:")), "Invalid option (-P) is specified.\r\n");
  EXPECT_TRUE(usage_printed());

  // Through an argument file the tokens count as words.
  testenv::write_file(path(), good_request().text());
  testenv::write_file(dir_.file("args"), "-P " + path() + "\n");
  ASSERT_EQ(prepare({"-a", dir_.file("args")}), kPrepareRun) << errors_;
  EXPECT_STREQ(ctx_->file->output_name, "out");
}

}  // namespace
}  // namespace test_procdef_reader
