// dravo's options on real files through the engine library and the native
// plug-in: EBCDIC data (-q eb), the text key letters of -T, split fields
// with a separator (-T flt -t), reverse order (-r), equal keys in input
// order (-f) and suppressed (-u), also when the records pass through work
// files. Every case compares the output bytes with the order the options
// ask for, computed here.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "e2e/e2e_support.h"

namespace test_dravo_options {
namespace {

using e2e::Workspace;

std::string join(const std::vector<std::string>& parts) {
  std::string out;
  for (const std::string& p : parts) out += p;
  return out;
}

// EBCDIC (code page 037) of the digits and letters the cases use.
char ebcdic(char c) {
  if (c >= '0' && c <= '9') return static_cast<char>(0xF0 + (c - '0'));
  const char* rows[] = {"abcdefghi", "jklmnopqr", "stuvwxyz", "ABCDEFGHI", "JKLMNOPQR", "STUVWXYZ"};
  const unsigned char base[] = {0x81, 0x91, 0xA2, 0xC1, 0xD1, 0xE2};
  for (int r = 0; r < 6; ++r) {
    if (const char* at = std::strchr(rows[r], c)) return static_cast<char>(base[r] + (at - rows[r]));
  }
  ADD_FAILURE() << "no EBCDIC code for " << c;
  return 0;
}

std::string to_ebcdic(const std::string& text) {
  std::string out;
  for (char c : text) out += ebcdic(c);
  return out;
}

// An EBCDIC zoned number of three digits: F-zoned digits, the sign in the
// zone of the last one (C positive, D negative).
std::string ebcdic_zoned(int value) {
  char digits[16];
  std::snprintf(digits, sizeof digits, "%03d", value < 0 ? -value : value);
  std::string out = to_ebcdic(digits);
  out.back() = static_cast<char>((value < 0 ? 0xD0 : 0xC0) | (out.back() & 0x0F));
  return out;
}

TEST(DravoOptions, EbcdicCharacterKeysCompareInAsciiOrByteOrder) {
  Workspace ws;
  const std::vector<std::string> keys = {"a1", "1a", "B2", "Zz", "9b", "zZ"};
  std::string data;
  for (const std::string& k : keys) data += to_ebcdic(k);
  ws.write("in.dat", data);

  // asc on EBCDIC data compares the characters in ASCII order.
  e2e::RunResult r = ws.run("dravo", {"-q", "eb", "-Z", "f", "-z", "2", "-0.2asc", "-o", "asc.dat", "in.dat"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  std::vector<std::string> ascii_order = keys;
  std::sort(ascii_order.begin(), ascii_order.end());
  std::string expected;
  for (const std::string& k : ascii_order) expected += to_ebcdic(k);
  EXPECT_TRUE(ws.read("asc.dat") == expected);

  // ebc on EBCDIC data compares the bytes as they are; descending here.
  r = ws.run("dravo", {"-q", "eb", "-Z", "f", "-z", "2", "-0.2ebcr", "-o", "ebc.dat", "in.dat"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  std::vector<std::string> byte_order;
  for (const std::string& k : keys) byte_order.push_back(to_ebcdic(k));
  std::sort(byte_order.begin(), byte_order.end(),
            [](const std::string& a, const std::string& b) {
              return std::lexicographical_compare(b.begin(), b.end(), a.begin(), a.end(),
                                                  [](char x, char y) { return uint8_t(x) < uint8_t(y); });
            });
  EXPECT_TRUE(ws.read("ebc.dat") == join(byte_order));
}

TEST(DravoOptions, EbcdicZonedNumbersSortByValue) {
  Workspace ws;
  const std::vector<int> values = {5, -12, 0, 300, -7, 42, -300, 99};
  std::string data;
  // A five-byte record: the zoned key at offset 2 behind two EBCDIC letters.
  for (size_t i = 0; i < values.size(); ++i) data += to_ebcdic(std::string(2, static_cast<char>('a' + i))) + ebcdic_zoned(values[i]);
  ws.write("in.dat", data);
  e2e::RunResult r = ws.run("dravo", {"-q", "eb", "-Z", "f", "-z", "5", "-2.3zdl", "-o", "out.dat", "in.dat"});
  ASSERT_EQ(r.exit_code, 0) << r.err;

  std::vector<size_t> order(values.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return values[a] < values[b]; });
  std::string expected;
  for (size_t i : order) expected += data.substr(i * 5, 5);
  EXPECT_TRUE(ws.read("out.dat") == expected);
}

struct TextCase {
  const char* name;
  std::vector<std::string> options;   // besides -z 200 -L lf -o out.txt in.txt
  std::string input;                  // LF lines
  std::string expected;
};

// n LF lines, each a head and a tail picked by a fixed random sequence, so
// that many lines repeat and run generation reuses each sort slot many
// times over.
std::string picked_lines(int n, const std::vector<std::string>& heads, const std::vector<std::string>& tails) {
  std::mt19937 rng(3);
  std::string out;
  for (int i = 0; i < n; ++i) {
    out += heads[rng() % heads.size()];
    out += tails[rng() % tails.size()];
    out += '\n';
  }
  return out;
}

// Shift-JIS: three kanji followed by their readings: 山 やま, 人 ひと, 川 かわ.
const std::string kYama = "\x8e\x52";
const std::string kHito = "\x90\x6c";
const std::string kKawa = "\x90\xec";
const std::string kYamaReading = "\x82\xe2\x82\xdc";
const std::string kHitoReading = "\x82\xd0\x82\xc6";
const std::string kKawaReading = "\x82\xa9\x82\xed";

class DravoTextOptions : public ::testing::TestWithParam<TextCase> {};

TEST_P(DravoTextOptions, OutputIsInTheOrderTheOptionsAskFor) {
  const TextCase& c = GetParam();
  Workspace ws;
  ws.write("in.txt", c.input);
  std::vector<std::string> args = c.options;
  args.insert(args.end(), {"-z", "200", "-L", "lf", "-o", "out.txt", "in.txt"});
  e2e::RunResult r = ws.run("dravo", args);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(ws.read("out.txt"), c.expected);
  EXPECT_EQ(r.err, "");
}

INSTANTIATE_TEST_SUITE_P(
    TextKeys, DravoTextOptions,
    ::testing::Values(
        // j: lower case compares as upper case; -f keeps equal lines in input order.
        TextCase{"FoldCaseInInputOrder", {"-T", "fix,j", "-f"},
                 "banana\nApple\ncherry\napple\nBanana\nAPPLE\n",
                 "Apple\napple\nAPPLE\nbanana\nBanana\ncherry\n"},
        // n: the lines compare as signed numbers.
        TextCase{"Arithmetic", {"-T", "fix,n"}, "10\n9\n-3\n100\n+7\n0\n-20\n",
                 "-20\n-3\n0\n+7\n9\n10\n100\n"},
        // b: leading blanks do not count.
        TextCase{"IgnoreLeadingBlanks", {"-T", "fix,b"}, "  delta\nalpha\n charlie\n   bravo\n",
                 "alpha\n   bravo\n charlie\n  delta\n"},
        // -r: the whole line in reverse order.
        TextCase{"Reverse", {"-r", "-T", "fix"}, "banana\nApple\ncherry\napple\n",
                 "cherry\nbanana\napple\nApple\n"},
        // Split fields: the key item's position is the field number, from 0.
        TextCase{"SplitFieldsInInputOrder", {"-T", "flt", "-t", ",", "-1.1asc", "-f"},
                 "x,b,1\ny,a,2\nz,c,3\nw,a,4\n", "y,a,2\nw,a,4\nx,b,1\nz,c,3\n"},
        // -u: one record of each key survives (which one is not fixed, so
        // the records of one key are alike here).
        TextCase{"SplitFieldsSuppressed", {"-T", "flt", "-t", ";", "-1.1asc", "-u"},
                 "x;b;1\ny;a;2\nz;c;3\ny;a;2\nx;b;1\nx;b;1\n", "y;a;2\nx;b;1\nz;c;3\n"},
        // Split fields with a key option letter on the key item.
        TextCase{"SplitFieldsDescendingNumbers", {"-T", "flt", "-t", ",", "-2.4ascnr"},
                 "a,x,5\nb,y,-2\nc,z,17\nd,w,3\n", "c,z,17\na,x,5\nd,w,3\nb,y,-2\n"},
        // Lines rebuilt without a key are their own key, read over their
        // length rounded up to 4 bytes: the bytes behind a rebuilt line of 1
        // or 2 bytes are zeros, never the slot's previous line, so equal
        // rebuilt lines are equal (merged, and sorted through work files).
        TextCase{"RebuiltWholeLineMergedSuppressed", {"-m", "-T", "fix", "-u", "-e", "0.1"}, "a1\nb2\nb2\n",
                 "a\nb\n"},
        TextCase{"RebuiltWholeLineThroughWorkFilesSuppressed",
                 {"-s", "-T", "fix", "-u", "-e", "0.2"},
                 picked_lines(60000, {"ab", "ab", "cd", "e", "fgh", "ij"}, {"xx", "yyyy", "z"}),
                 "ab\ncd\nex\ney\nez\nfg\nij\n"},
        // A kanji key's reading field past the end of a short line reads
        // zeros there, also in a reused slot: every short line of one kanji
        // is equal, and the short lines come first (by stroke count).
        TextCase{"KanjiReadingPastShortLinesThroughWorkFiles",
                 {"-s", "-T", "fix", "-0.2sjim", "-M", "dicS2.4sji", "-u", "-y", "1024"},
                 picked_lines(200000, {kYama, kHito, kYama + kYamaReading, kHito + kHitoReading, kKawa + kKawaReading},
                              {""}),
                 kHito + "\n" + kYama + "\n" + kKawa + kKawaReading + "\n" + kHito + kHitoReading + "\n" + kYama +
                     kYamaReading + "\n"}),
    [](const ::testing::TestParamInfo<TextCase>& info) { return std::string(info.param.name); });

// Many equal keys through work files: -f keeps every group in input order,
// -u keeps one record of each group (which one the classic interface does
// not fix), -r reverses the order of the keys.
struct EqualKeyCase {
  const char* name;
  const char* option;   // -f, -u or -r
};

class DravoEqualKeys : public ::testing::TestWithParam<EqualKeyCase> {};

TEST_P(DravoEqualKeys, ThroughWorkFiles) {
  const EqualKeyCase& c = GetParam();
  Workspace ws;
  const int n = 60000;
  const int width = 32;
  std::string data;
  data.reserve(static_cast<size_t>(n) * width);
  for (int i = 0; i < n; ++i) {
    char rec[64];
    // A 4-digit key of 97 values at offset 0, the record number behind it.
    std::snprintf(rec, sizeof rec, "%04d%026d\n", (i * 7919) % 97, i);
    data += std::string(rec, width);
  }
  ws.write("in.dat", data);
  const std::string option = c.option;
  std::vector<std::string> args = {"-Z", "f", "-z", std::to_string(width), "-y", "512", option,
                                   "-o", "out.dat", "in.dat"};
  if (option != "-r") args.insert(args.begin(), "-0.4asc");
  e2e::RunResult r = ws.run("dravo", args);
  ASSERT_EQ(r.exit_code, 0) << r.err;

  std::vector<std::string> records;
  for (int i = 0; i < n; ++i) records.push_back(data.substr(static_cast<size_t>(i) * width, width));
  std::string expected;
  if (option == "-r") {
    // No key: the whole record, descending; every record is distinct.
    std::sort(records.begin(), records.end(), std::greater<>());
    expected = join(records);
  } else {
    std::stable_sort(records.begin(), records.end(),
                     [](const std::string& a, const std::string& b) { return a.compare(0, 4, b, 0, 4) < 0; });
    expected = join(records);
  }
  const std::string got = ws.read("out.dat");
  if (option == "-u") {
    // One record per key, in key order, each one of that key's records.
    std::set<std::string> inputs(records.begin(), records.end());
    std::vector<std::string> keys;
    for (const std::string& rec : records) {
      if (keys.empty() || keys.back() != rec.substr(0, 4)) keys.push_back(rec.substr(0, 4));
    }
    ASSERT_EQ(got.size(), keys.size() * width);
    for (size_t i = 0; i < keys.size(); ++i) {
      const std::string rec = got.substr(i * width, width);
      EXPECT_EQ(rec.substr(0, 4), keys[i]);
      EXPECT_EQ(inputs.count(rec), 1u) << rec;
    }
    return;
  }
  ASSERT_EQ(got.size(), expected.size());
  EXPECT_TRUE(got == expected) << "output differs from the expected order";
}

INSTANTIATE_TEST_SUITE_P(Options, DravoEqualKeys,
                         ::testing::Values(EqualKeyCase{"KeepInputOrder", "-f"},
                                           EqualKeyCase{"Suppress", "-u"},
                                           EqualKeyCase{"ReverseWholeRecord", "-r"}),
                         [](const ::testing::TestParamInfo<EqualKeyCase>& info) {
                           return std::string(info.param.name);
                         });

// The argument file and standard output end to end: the words come from a
// file, the sorted records go to the standard output.
TEST(DravoOptions, ArgumentFileAndStandardOutput) {
  Workspace ws;
  ws.write("in.txt", "pear\nfig\napple\n");
  ws.write("args", "-T fix\r\n-z 100 -L lf\r\n-w\r\n\"in.txt\"\r\n\x1a");
  e2e::RunResult r = ws.run("dravo", {"-a", "args"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, "apple\nfig\npear\n");
  EXPECT_EQ(r.err, "");
}

}  // namespace
}  // namespace test_dravo_options
