// dravo sorts real files by each kind of key: packed, zoned (in the sign
// conventions of the code sets), binary of both byte orders, floating
// point, separate signs, two-digit years around the pivot, UTF-16 code
// units and EBCDIC order on ASCII data, in memory and through work files;
// and text records by the key options of -T (dictionary order, ignored
// controls, case folding, numbers, text then number) and in UTF-8 and
// UTF-16 text. Each case writes records in a scrambled order, runs dravo
// with -f (equal keys keep their input order) and compares the output
// bytes with the order computed here from the values the keys hold. The
// output records are rebuilt by the key restorers and copy entries, so a
// byte that came back wrong shows as well as a record out of place.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "e2e/e2e_support.h"

namespace test_dravo_keytypes {
namespace {

using e2e::Workspace;

// ---- fields of fixed records -------------------------------------------------

// The digits of |v|, zero-padded to `count`.
std::string digits(long v, size_t count) {
  std::string s = std::to_string(v < 0 ? -v : v);
  return std::string(count > s.size() ? count - s.size() : 0, '0') + s;
}

// Packed decimal of `bytes` bytes: 2 x bytes - 1 digits, then the sign
// nibble (C positive, D negative; `negative` also for a negative zero).
std::string packed(long v, size_t bytes, bool negative, uint8_t positive_sign = 0x0C) {
  const std::string d = digits(v, 2 * bytes - 1);
  std::string out(bytes, '\0');
  for (size_t i = 0; i < bytes; ++i) {
    const int high = d[2 * i] - '0';
    const int low = 2 * i + 1 < d.size() ? d[2 * i + 1] - '0' : (negative ? 0x0D : positive_sign);
    out[i] = static_cast<char>((high << 4) | low);
  }
  return out;
}

// Zoned decimal, the sign in the zone of the last byte.
std::string zoned(long v, size_t bytes, bool negative, uint8_t digit_zone, uint8_t plus_zone, uint8_t minus_zone) {
  const std::string d = digits(v, bytes);
  std::string out;
  for (char c : d) out += static_cast<char>(digit_zone | (c - '0'));
  out.back() = static_cast<char>((negative ? minus_zone : plus_zone) | (d.back() - '0'));
  return out;
}

// Zoned decimal with overpunch letters in the last byte: { A..I positive,
// } J..R negative.
std::string overpunch(long v, size_t bytes, bool negative) {
  std::string out = digits(v, bytes);
  const int last = out.back() - '0';
  if (negative) out.back() = last == 0 ? '}' : static_cast<char>('J' + last - 1);
  else out.back() = last == 0 ? '{' : static_cast<char>('A' + last - 1);
  return out;
}

// Two's complement (or unsigned) binary, most significant byte first or last.
std::string binary(long v, size_t bytes, bool big_endian) {
  std::string out(bytes, '\0');
  const auto u = static_cast<unsigned long long>(v);
  for (size_t i = 0; i < bytes; ++i) {
    const char b = static_cast<char>((u >> (8 * i)) & 0xFF);
    out[big_endian ? bytes - 1 - i : i] = b;
  }
  return out;
}

template <typename T>
std::string floating(T v) {
  std::string out(sizeof v, '\0');
  std::memcpy(out.data(), &v, sizeof v);
  return out;
}

// EBCDIC (code page 037) of blanks, digits and letters.
uint8_t ebcdic(char c) {
  if (c == ' ') return 0x40;
  if (c >= '0' && c <= '9') return static_cast<uint8_t>(0xF0 + (c - '0'));
  const char* rows[] = {"abcdefghi", "jklmnopqr", "stuvwxyz", "ABCDEFGHI", "JKLMNOPQR", "STUVWXYZ"};
  const uint8_t base[] = {0x81, 0x91, 0xA2, 0xC1, 0xD1, 0xE2};
  for (int r = 0; r < 6; ++r) {
    if (const char* at = std::strchr(rows[r], c)) return static_cast<uint8_t>(base[r] + (at - rows[r]));
  }
  ADD_FAILURE() << "no EBCDIC code for " << c;
  return 0;
}

// ---- fixed-record cases ------------------------------------------------------

// One key value: the field bytes and the rank the key gives them (smaller
// ranks first; equal ranks keep their input order).
struct Keyed {
  std::string field;
  double rank;
};

struct FixedCase {
  const char* name;
  std::vector<std::string> options;  // the key item and what goes with it
  std::vector<Keyed> keys;
  bool descending;
  int copies = 1;                    // each key this many times (work-file cases)
  std::vector<std::string> env = {}; // NAME=value set for the run
};

// Values from -n..n in steps, with some repeated, for numeric cases.
std::vector<long> some_values(long limit) {
  std::vector<long> v;
  for (long x = -limit; x <= limit; x += limit / 7 + 1) v.push_back(x);
  for (long x : {0L, 1L, -1L, 9L, -9L, 10L, -10L, 0L, 1L}) v.push_back(x);
  return v;
}

std::vector<Keyed> numeric(long limit, const std::function<std::string(long, bool)>& make, bool negative_zero) {
  std::vector<Keyed> out;
  for (long v : some_values(limit)) out.push_back({make(v, v < 0), static_cast<double>(v)});
  // A negative zero orders directly below zero.
  if (negative_zero) out.push_back({make(0, true), -0.5});
  return out;
}

std::vector<FixedCase> fixed_cases() {
  std::vector<FixedCase> cases;
  cases.push_back({"pdl", {"-3.4pdl"}, numeric(9999999, [](long v, bool n) { return packed(v, 4, n); }, true), false});
  cases.push_back(
      {"pdl descending", {"-3.4pdlr"}, numeric(9999999, [](long v, bool n) { return packed(v, 4, n); }, true), true});
  cases.push_back({"pdl with sign F and B", {"-3.3pdl"},
                   numeric(99999, [](long v, bool n) { return n ? packed(v, 3, false, 0x0B) : packed(v, 3, false, 0x0F); },
                           false),
                   false});
  cases.push_back({"zdl, ASCII zone 5", {"-3.5zdl"},
                   numeric(99999, [](long v, bool n) { return zoned(v, 5, n, 0x30, 0x30, 0x50); }, true), false});
  cases.push_back({"zdl, negative zone 7 (-q ac)", {"-q", "ac", "-3.5zdl"},
                   numeric(99999, [](long v, bool n) { return zoned(v, 5, n, 0x30, 0x30, 0x70); }, true), false});
  cases.push_back({"zdl, overpunch letters (-q ar)", {"-q", "ar", "-3.5zdlr"},
                   numeric(99999, [](long v, bool n) { return overpunch(v, 5, n); }, true), true});
  cases.push_back({"pdl on EBCDIC data (-q eb)", {"-q", "eb", "-3.3pdl"},
                   numeric(99999, [](long v, bool n) { return packed(v, 3, n); }, true), false});
  cases.push_back({"fbi", {"-3.4fbi"}, numeric(2000000000, [](long v, bool) { return binary(v, 4, true); }, false),
                   false});
  cases.push_back({"fbl descending", {"-3.2fblr"},
                   numeric(32000, [](long v, bool) { return binary(v, 2, false); }, false), true});
  {
    std::vector<Keyed> u;
    for (long v : {0L, 255L, 256L, 65535L, 65536L, 16777215L, 1L, 256L, 4660L})
      u.push_back({binary(v, 3, true), static_cast<double>(v)});
    cases.push_back({"ufb", {"-3.3ufb"}, u, false});
    std::vector<Keyed> l;
    for (long v : {0L, 255L, 256L, 65535L, 1L, 256L, 4660L}) l.push_back({binary(v, 2, false), static_cast<double>(v)});
    cases.push_back({"ufl descending", {"-3.2uflr"}, l, true});
  }
  {
    std::vector<Keyed> f;
    for (float v : {1.5f, -2.25f, 0.0f, -0.0f, 1e30f, -1e-30f, 3.0f, -2.25f, 1e-30f})
      f.push_back({floating(v), v == 0 && std::signbit(v) ? -0.5e-40 : static_cast<double>(v)});
    cases.push_back({"ifl (4-byte floats)", {"-3.4ifl"}, f, false});
    std::vector<Keyed> d;
    for (double v : {1.5, -2.25, 0.0, -0.0, 1e300, -1e-300, 3.0, 1e-300})
      d.push_back({floating(v), v == 0 && std::signbit(v) ? -1e-310 : v});
    cases.push_back({"mfl (8-byte doubles)", {"-3.8mfl"}, d, false});
  }
  cases.push_back({"als", {"-3.4als"}, numeric(999, [](long v, bool n) { return (n ? "-" : "+") + digits(v, 3); }, true),
                   false});
  cases.push_back({"ats descending", {"-3.4atsr"},
                   numeric(999, [](long v, bool n) { return digits(v, 3) + (n ? "-" : " "); }, true), true});
  {
    // Two-digit years: the default pivot 60 orders 1960..2059; with
    // DRAVO_TOPYY=5 the years 05 to 04.
    std::vector<Keyed> y60, y05;
    for (int i = 0; i < 100; ++i) {
      const int year = (i * 37 + 11) % 100;
      y60.push_back({digits(year, 2), static_cast<double>((year - 60 + 100) % 100)});
      y05.push_back({digits(year, 2), static_cast<double>((year - 5 + 100) % 100)});
    }
    cases.push_back({"yyc around the default pivot", {"-3.2yyc"}, y60, false});
    cases.push_back({"yyc around DRAVO_TOPYY", {"-3.2yyc"}, y05, false, 1, {"DRAVO_TOPYY=5"}});
  }
  {
    // UTF-16 code units in order: a surrogate (D800..DFFF) below E000.
    std::vector<Keyed> u;
    for (unsigned unit : {0x0041u, 0x00E9u, 0x3042u, 0xD83Du, 0xE000u, 0xFF21u, 0x0042u, 0xDBFFu, 0xD800u}) {
      std::string field = binary(static_cast<long>(unit), 2, false) + binary(0x20, 2, false);
      u.push_back({field, static_cast<double>(unit)});
    }
    cases.push_back({"uc2 (code units)", {"-3.4uc2"}, u, false});
  }
  {
    // ebc on ASCII data: EBCDIC order (lower case, upper case, digits).
    std::vector<Keyed> e;
    for (const char* text : {"a1", "A1", "1a", "Zz", "zZ", " b", "b ", "a1"}) {
      const double rank = ebcdic(text[0]) * 256.0 + ebcdic(text[1]);
      e.push_back({text, rank});
    }
    cases.push_back({"ebc on ASCII data", {"-3.2ebc"}, e, false});
  }
  // Many packed keys through work files.
  cases.push_back({"pdl through work files", {"-3.4pdl", "-y", "256"},
                   numeric(9999999, [](long v, bool n) { return packed(v, 4, n); }, true), false, 2000});
  return cases;
}

class DravoFixedKeys : public ::testing::TestWithParam<FixedCase> {};

TEST_P(DravoFixedKeys, OutputIsInTheOrderOfTheValues) {
  const FixedCase& c = GetParam();
  // A record: "R", a 2-byte input tag, the key at offset 3, a filler to the
  // record length.
  size_t field = 0;
  for (const Keyed& k : c.keys) field = std::max(field, k.field.size());
  const size_t width = 3 + field + 3;
  struct Record {
    std::string bytes;
    double rank;
    size_t input;
  };
  std::vector<Record> records;
  for (int copy = 0; copy < c.copies; ++copy) {
    for (size_t i = 0; i < c.keys.size(); ++i) {
      const size_t n = records.size();
      std::string rec = "R";
      rec += static_cast<char>('a' + n % 26);
      rec += static_cast<char>('a' + (n / 26) % 26);
      rec += c.keys[i].field;
      rec += std::string(width - rec.size(), static_cast<char>('0' + copy % 10));
      records.push_back({rec, c.keys[i].rank, n});
    }
  }
  // Scramble the input order.
  std::vector<Record> input = records;
  for (size_t i = 0; i < input.size(); ++i) std::swap(input[i], input[(i * 7919 + 13) % input.size()]);
  for (size_t i = 0; i < input.size(); ++i) input[i].input = i;

  Workspace ws;
  std::string data;
  for (const Record& r : input) data += r.bytes;
  ws.write("in.dat", data);
  std::vector<std::string> args = {"-Z", "f", "-z", std::to_string(width), "-f"};
  args.insert(args.end(), c.options.begin(), c.options.end());
  args.insert(args.end(), {"-o", "out.dat", "in.dat"});
  std::string line;
  for (const std::string& e : c.env) line += e + " ";
  line += e2e::quote(std::string(DVX_E2E_BIN_DIR) + "/dravo");
  for (const std::string& a : args) line += " " + e2e::quote(a);
  const e2e::RunResult r = ws.shell(line);
  ASSERT_EQ(r.exit_code, 0) << r.err;

  std::vector<Record> expected = input;
  std::stable_sort(expected.begin(), expected.end(), [&](const Record& a, const Record& b) {
    return c.descending ? a.rank > b.rank : a.rank < b.rank;
  });
  std::string want;
  for (const Record& rec : expected) want += rec.bytes;
  const std::string got = ws.read("out.dat");
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < want.size(); i += width) {
    ASSERT_TRUE(got.compare(i, width, want, i, width) == 0)
        << "record " << i / width << " differs (expected input record tag " << want.substr(i + 1, 2) << ", got "
        << got.substr(i + 1, 2) << ")";
  }
}

INSTANTIATE_TEST_SUITE_P(KeyTypes, DravoFixedKeys, ::testing::ValuesIn(fixed_cases()),
                         [](const ::testing::TestParamInfo<FixedCase>& info) {
                           std::string name;
                           for (const char* p = info.param.name; *p; ++p)
                             name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                           return name;
                         });

// ---- text records ------------------------------------------------------------

// Lines of text and the key each one compares by; expected order: the
// keys compared as byte strings, equal keys in input order.
struct TextKeyCase {
  const char* name;
  std::vector<std::string> options;                       // besides -f -z 200 -L lf -o out.txt in.txt
  std::vector<std::string> lines;                         // without their LF
  std::function<std::string(const std::string&)> key;     // the comparison key of a line
  bool descending = false;
};

bool is_control(unsigned char c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0xFF; }

std::vector<TextKeyCase> text_cases() {
  std::vector<TextKeyCase> cases;
  // d: only letters, digits and blanks count.
  cases.push_back({"dictionary order",
                   {"-T", "fix,d"},
                   {"b-a", "a.c", "ab", "a b", "(a)a", "a-b", "b", "zz!", "a.a"},
                   [](const std::string& l) {
                     std::string k;
                     for (unsigned char c : l)
                       if (std::isalnum(c) || c == ' ') k += static_cast<char>(c);
                     return k;
                   }});
  // i: control characters are dropped.
  cases.push_back({"controls ignored",
                   {"-T", "fix,i"},
                   {"b\x01" "a", "\x7f" "ab", "a\tc", "ab", "\x02" "b", "a\x1f" "a"},
                   [](const std::string& l) {
                     std::string k;
                     for (unsigned char c : l)
                       if (!is_control(c)) k += static_cast<char>(c);
                     return k;
                   }});
  // b and j: leading blanks skipped, lower case compared as upper case.
  cases.push_back({"blanks skipped and case folded, descending",
                   {"-T", "fix,bj", "-r"},
                   {"  apple", "Banana", " APPLE", "cherry", "\tbanana", "Apple"},
                   [](const std::string& l) {
                     size_t p = l.find_first_not_of(" \t");
                     std::string k = p == std::string::npos ? "" : l.substr(p);
                     for (char& c : k) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
                     return k;
                   },
                   true});
  // N: the text before the first digit run first, then the number.
  cases.push_back({"text then number",
                   {"-T", "fix,N"},
                   {"file10", "file9", "file100", "fila2", "file", "file9x", "g1", "file09"},
                   [](const std::string& l) {
                     const size_t d = l.find_first_of("0123456789");
                     const std::string text = d == std::string::npos ? l : l.substr(0, d);
                     std::string number;
                     if (d != std::string::npos) {
                       size_t e = d;
                       while (e < l.size() && std::isdigit(static_cast<unsigned char>(l[e]))) ++e;
                       number = l.substr(d, e - d);
                     }
                     // text padded with zero bytes, then the number right-aligned in '0's
                     return text + std::string(20 - text.size(), '\0') + std::string(20 - number.size(), '0') +
                            number;
                   }});
  // n: a number with a decimal point compares its point by the byte value:
  // the characters are right-aligned, so "2.5" orders after "12".
  cases.push_back({"numbers with a decimal point",
                   {"-T", "fix,n"},
                   {"2.5", "12", "3", "1.50", "100", "7", "0.5"},
                   [](const std::string& l) { return std::string(10 - l.size(), '0') + l; }});
  // UTF-8 text, whole line: the bytes, which is the order of the code points.
  cases.push_back({"UTF-8 lines (-q u8)",
                   {"-q", "u8", "-T", "fix"},
                   {"\xC3\xA9t\xC3\xA9", "zebra", "\xE3\x81\x82", "eta", "\xC3\xA9" "a", "Zebra"},
                   [](const std::string& l) { return l; }});
  return cases;
}

class DravoTextKeys : public ::testing::TestWithParam<TextKeyCase> {};

TEST_P(DravoTextKeys, OutputIsInTheOrderOfTheKeys) {
  const TextKeyCase& c = GetParam();
  Workspace ws;
  std::string data;
  for (const std::string& l : c.lines) data += l + "\n";
  ws.write("in.txt", data);
  std::vector<std::string> args = c.options;
  args.insert(args.end(), {"-f", "-z", "200", "-L", "lf", "-o", "out.txt", "in.txt"});
  const e2e::RunResult r = ws.run("dravo", args);
  ASSERT_EQ(r.exit_code, 0) << r.err;

  std::vector<std::string> sorted = c.lines;
  std::stable_sort(sorted.begin(), sorted.end(), [&](const std::string& a, const std::string& b) {
    return c.descending ? c.key(b) < c.key(a) : c.key(a) < c.key(b);
  });
  std::string want;
  for (const std::string& l : sorted) want += l + "\n";
  EXPECT_EQ(ws.read("out.txt"), want);
}

INSTANTIATE_TEST_SUITE_P(TextKeys, DravoTextKeys, ::testing::ValuesIn(text_cases()),
                         [](const ::testing::TestParamInfo<TextKeyCase>& info) {
                           std::string name;
                           for (const char* p = info.param.name; *p; ++p)
                             name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                           return name;
                         });

// UTF-16 text (-q u2, little endian): the whole line compares by code
// units, so a surrogate pair orders below U+E000; the byte-order mark of
// the input is dropped from the records and put in front of the output.
TEST(DravoTextKeys, Utf16LinesOrderByCodeUnits) {
  const std::vector<std::vector<unsigned>> lines = {
      {0x0062}, {0xE000, 0x0041}, {0xD83D, 0xDE00}, {0x00E9}, {0x3042, 0x0061}, {0x0041, 0x0042}, {0xFF21}, {0x0041}};
  auto encode = [](const std::vector<unsigned>& units) {
    std::string out;
    for (unsigned u : units) out += static_cast<char>(u & 0xFF), out += static_cast<char>(u >> 8);
    return out + std::string("\x0A\x00", 2);
  };
  Workspace ws;
  std::string data = "\xFF\xFE";
  for (const auto& l : lines) data += encode(l);
  ws.write("in.txt", data);
  const e2e::RunResult r = ws.run("dravo", {"-q", "u2", "-T", "fix", "-f", "-z", "200", "-L", "lf", "-o", "out.txt",
                                            "in.txt"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  std::vector<std::vector<unsigned>> sorted = lines;
  std::stable_sort(sorted.begin(), sorted.end());
  std::string want = "\xFF\xFE";
  for (const auto& l : sorted) want += encode(l);
  EXPECT_EQ(ws.read("out.txt"), want);
}

// Leading UTF-16 lines skipped with -R are counted by whole characters: a
// character ending in 0A followed by one starting with 00 is not a line end.
TEST(DravoTextKeys, Utf16SkipCountsWholeCharacters) {
  auto encode = [](const std::vector<unsigned>& units) {
    std::string out;
    for (unsigned u : units) out += static_cast<char>(u & 0xFF), out += static_cast<char>(u >> 8);
    return out + std::string("\x0A\x00", 2);
  };
  Workspace ws;
  ws.write("in.txt", encode({0x0A41, 0x3000}) + encode({0x0062}) + encode({0x0A41, 0x3000, 0x0043}) + encode({0x0041}));
  const e2e::RunResult r = ws.run("dravo", {"-q", "u2", "-T", "fix", "-f", "-z", "200", "-L", "lf", "-R", "1", "-o",
                                            "out.txt", "in.txt"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(ws.read("out.txt"), encode({0x0041}) + encode({0x0062}) + encode({0x0A41, 0x3000, 0x0043}));
}

}  // namespace
}  // namespace test_dravo_keytypes
