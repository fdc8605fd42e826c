// Text field splitters: blank/tab and separator-string splitting of lines
// and buffers, in bytes, UTF-16, Shift-JIS and EUC text, and the choice of
// the variant.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/input/field_split.h"
#include "engine/keys/keys_test_support.h"

namespace test_field_split {
using keytest::Bytes;
using keytest::hex;
using keytest::str;

namespace {

using Spans = std::vector<std::pair<uint32_t, uint32_t>>;

// Only the first count entries are turned into pairs. The tests use one vector for several calls,
// so entries past count may still hold spans of an earlier call.
Spans spans_of(const std::vector<FieldSpan>& s, size_t count) {
  Spans out;
  for (size_t i = 0; i < count; ++i) out.emplace_back(s[i].offset, s[i].length);
  return out;
}

// One call of a line splitter and what it must give. Offsets and lengths in spans are in bytes
// from the start of the line.
struct LineCase {
  const char* name;
  SplitLineFn split;
  Bytes line;
  // Number of fields asked for, which is also how many spans are compared.
  uint32_t n;
  // Bytes from the start of the line to just past its record separator, even when fields after the
  // n-th are left unread; -1 when the line ends before n fields are found.
  int64_t result;
  Spans spans;  // checked when the result is not -1
};

// A blank ends a field and is dropped, but a blank right after it is data: in "a  b" the blank at
// 1 ends field 0, and the one at 2 opens field 1, giving {2, 2}. Two commas in a row instead
// enclose an empty field, {2, 0} in "a,,b".
TEST(FieldSplit, LinesByBlanksAndBySeparators) {
  const Bytes crlf = hex("0D 0A");
  const std::vector<LineCase> cases = {
      {"blank: one delimiter consumed", split_line_blank, str("a  b\r\n"), 2, 6, {{0, 1}, {2, 2}}},
      {"blank: leading blanks belong to field 0", split_line_blank, str("  a b\r\n"), 1, 7, {{0, 3}}},
      {"blank: tab delimits", split_line_blank, str("a\tb\r\n"), 2, 5, {{0, 1}, {2, 1}}},
      {"blank: exactly n fields", split_line_blank, str("a b\r\n"), 2, 5, {{0, 1}, {2, 1}}},
      {"blank: n - 1 fields", split_line_blank, str("a b\r\n"), 3, -1, {}},
      {"blank: empty last field", split_line_blank, str("a \r\n"), 2, 4, {{0, 1}, {2, 0}}},
      {"blank: the rest of the line is skipped", split_line_blank, str("a b c d\r\n"), 1, 9, {{0, 1}}},
      {"blank: a lone CR is data", split_line_blank, str("a\rb c\r\n"), 1, 7, {{0, 3}}},
      {"comma", split_line_sep, str("a,,b\r\n"), 3, 6, {{0, 1}, {2, 0}, {3, 1}}},
      {"comma: too few fields", split_line_sep, str("a,b\r\n"), 3, -1, {}},
      {"comma: blanks are data", split_line_sep, str(" a , b\r\n"), 2, 8, {{0, 3}, {4, 2}}},
  };
  for (const LineCase& c : cases) {
    SCOPED_TRACE(c.name);
    keytest::Request r;
    r.text(crlf);
    // The comma is set for the blank rows too; they must still split at blanks and tabs.
    r.field_separator(str(","));
    std::vector<FieldSpan> spans(8);
    EXPECT_EQ(c.split(r.ctx, c.line.data(), spans.data(), c.n), c.result);
    // After -1 the spans are not looked at, so nothing is promised here about what a failed split
    // leaves in them.
    if (c.result != -1) {
      EXPECT_EQ(spans_of(spans, c.n), c.spans);
    }
  }
}

TEST(FieldSplit, TheRecordSeparatorWinsOverTheFieldSeparator) {
  keytest::Request r;
  r.text(hex("0D 0A"));
  r.field_separator(hex("0D"));
  std::vector<FieldSpan> spans(4);
  const Bytes line = str("a\rb\r\n");
  // The CR at 1 is followed by "b", so it ends field 0. The CR at 3 starts the CR LF and ends the
  // line, so field 1 is {2, 1}.
  EXPECT_EQ(split_line_sep(r.ctx, line.data(), spans.data(), 2), 5);
  EXPECT_EQ(spans_of(spans, 2), (Spans{{0, 1}, {2, 1}}));
  // Were the CR at 3 taken as a field separator, a third field would be found here.
  EXPECT_EQ(split_line_sep(r.ctx, line.data(), spans.data(), 3), -1);
}

TEST(FieldSplit, DoubleByteTextNeverSplitsInsideACharacter) {
  std::vector<FieldSpan> spans(4);
  {
    // Shift-JIS, separator 0x40: the character 81 40 does not end field 0
    keytest::Request r;
    r.text(hex("0D 0A"));
    r.field_separator(hex("40"));
    const Bytes line = hex("41 81 40 42 40 43 0D 0A");
    EXPECT_EQ(split_line_sep_sjis(r.ctx, line.data(), spans.data(), 2), 8);
    EXPECT_EQ(spans_of(spans, 2), (Spans{{0, 4}, {5, 1}}));
    // The byte form stops at the 40 at offset 2, the second half of 81 40, so field 0 shrinks to 2
    // bytes and field 1 is the 42 at offset 3.
    EXPECT_EQ(split_line_sep(r.ctx, line.data(), spans.data(), 2), 8);  // the byte form does
    EXPECT_EQ(spans_of(spans, 2), (Spans{{0, 2}, {3, 1}}));
    std::vector<FieldSpan> table(4);
    const Bytes buffer = hex("41 81 40 42 40 43");
    // The buffer form takes the index of the last field wanted, not a count: 1 fills fields 0 and
    // 1. The buffer's length bounds the search in place of a record separator, and success is 0
    // instead of a byte count.
    EXPECT_EQ(split_spans_sep_sjis(r.ctx, buffer.data(), table.data(), 1, buffer.size()), 0);
    EXPECT_EQ(spans_of(table, 2), (Spans{{0, 4}, {5, 1}}));
  }
  {
    // EUC, separator A1 A2: the character A1 A3 is stepped over whole
    keytest::Request r;
    r.text(hex("0D 0A"));
    r.field_separator(hex("A1 A2"));
    const Bytes line = hex("41 A1 A3 42 A1 A2 43 0D 0A");
    // A1 A3 shares its first byte with the separator, so field 0 goes on to the real A1 A2 at
    // offset 4.
    EXPECT_EQ(split_line_sep_euc(r.ctx, line.data(), spans.data(), 2), 9);
    EXPECT_EQ(spans_of(spans, 2), (Spans{{0, 4}, {6, 1}}));
    // a 3-byte character 8F A1 A2 holds the separator's bytes but is no separator
    const Bytes three = hex("8F A1 A2 41 A1 A2 42 0D 0A");
    // A plain byte search would match at offset 1, inside the first character; the splitter has to
    // step over all three bytes to reach the separator at 4.
    EXPECT_EQ(split_line_sep_euc(r.ctx, three.data(), spans.data(), 2), 9);
    EXPECT_EQ(spans_of(spans, 2), (Spans{{0, 4}, {6, 1}}));
  }
}

TEST(FieldSplit, Utf16LinesSplitOnWholeUnits) {
  std::vector<FieldSpan> spans(4);
  {
    keytest::Request r;
    r.text(hex("0D 00 0A 00"));
    // a, U+2014 (high byte 0x20: no blank), blank, b
    const Bytes line = hex("61 00 14 20 20 00 62 00 0D 00 0A 00");
    EXPECT_EQ(split_line_blank_ucs2le(r.ctx, line.data(), spans.data(), 2), 12);
    EXPECT_EQ(spans_of(spans, 2), (Spans{{0, 4}, {6, 2}}));
  }
  {
    keytest::Request r;
    r.text(hex("00 0D 00 0A"));
    // The unit 20 00 at offset 2 would be a blank if read in little-endian order. Big-endian, it
    // is data, and the blank is 00 20 at offset 4.
    const Bytes line = hex("00 61 20 00 00 20 00 62 00 0D 00 0A");
    EXPECT_EQ(split_line_blank_ucs2be(r.ctx, line.data(), spans.data(), 2), 12);
    EXPECT_EQ(spans_of(spans, 2), (Spans{{0, 4}, {6, 2}}));
  }
  {
    keytest::Request r;
    r.text(hex("0D 00 0A 00"));
    r.field_separator(hex("2C 00"));
    // "a" U+2C61 "," "b": the byte 2C of U+2C61 sits at an odd offset
    const Bytes line = hex("61 00 61 2C 2C 00 62 00 0D 00 0A 00");
    EXPECT_EQ(split_line_sep_ucs2(r.ctx, line.data(), spans.data(), 2), 12);
    EXPECT_EQ(spans_of(spans, 2), (Spans{{0, 4}, {6, 2}}));
  }
}

TEST(FieldSplit, BuffersBySeparator) {
  keytest::Request r;
  r.text(hex("0D 0A"));
  r.field_separator(str(","));
  std::vector<FieldSpan> t(4);
  // "a,b" has fields 0 and 1 only, so asking for index 2 fails.
  EXPECT_EQ(split_spans_sep(r.ctx, str("a,b").data(), t.data(), 2, 3), -1);
  EXPECT_EQ(split_spans_sep(r.ctx, str("a,b").data(), t.data(), 1, 3), 0);
  EXPECT_EQ(spans_of(t, 2), (Spans{{0, 1}, {2, 1}}));
  // A separator at the very end opens one more, empty field, whose offset 4 equals the buffer's
  // length.
  EXPECT_EQ(split_spans_sep(r.ctx, str("a,b,").data(), t.data(), 2, 4), 0);
  EXPECT_EQ(spans_of(t, 3), (Spans{{0, 1}, {2, 1}, {4, 0}}));
  Bytes buffer = str("xy,z");
  std::vector<FieldPtr> p(3);
  // The pointer form gives addresses inside the caller's buffer instead of offsets, so the buffer
  // must outlive the results; the span calls above can do with a temporary.
  EXPECT_EQ(split_ptrs_sep(r.ctx, buffer.data(), p.data(), 1, 4), 0);
  EXPECT_EQ(p[0].pointer, buffer.data());
  EXPECT_EQ(p[0].length, 2u);
  EXPECT_EQ(p[1].pointer, buffer.data() + 3);
  EXPECT_EQ(p[1].length, 1u);
}

TEST(FieldSplit, BuffersByBlanks) {
  keytest::Request r;
  r.text(hex("0D 0A"));
  std::vector<FieldSpan> t(4);
  EXPECT_EQ(split_spans_blank(r.ctx, str("a  b").data(), t.data(), 1, 4), 0);
  EXPECT_EQ(spans_of(t, 2), (Spans{{0, 1}, {2, 2}}));
  // The second blank is data of field 1, so the two blanks do not make a third field.
  EXPECT_EQ(split_spans_blank(r.ctx, str("a  b").data(), t.data(), 2, 4), -1);
  EXPECT_EQ(split_spans_blank(r.ctx, str("a b ").data(), t.data(), 2, 4), 0);
  EXPECT_EQ(spans_of(t, 3), (Spans{{0, 1}, {2, 1}, {4, 0}}));
  const Bytes le = hex("61 00 20 00 62 00");
  EXPECT_EQ(split_spans_blank_ucs2le(r.ctx, le.data(), t.data(), 1, le.size()), 0);
  EXPECT_EQ(spans_of(t, 2), (Spans{{0, 2}, {4, 2}}));
}

TEST(FieldSplit, Utf16BufferSearchStopsWhereTheSeparatorNoLongerFits) {
  keytest::Request r;
  r.text(hex("0D 00 0A 00"));
  r.field_separator(hex("2C 00 2C 00"));
  // The buffer is 4 bytes; the two bytes behind it would complete the
  // separator at offset 2, but they are not part of the buffer.
  const Bytes memory = hex("61 00 2C 00 2C 00");
  std::vector<FieldSpan> t(3);
  // The separator would need offsets 2 to 5, so with a length of 4 field 0 takes everything, the
  // leading 2C 00 included.
  EXPECT_EQ(split_spans_sep_ucs2(r.ctx, memory.data(), t.data(), 0, 4), 0);
  EXPECT_EQ(spans_of(t, 1), (Spans{{0, 4}}));
  EXPECT_EQ(split_spans_sep_ucs2(r.ctx, memory.data(), t.data(), 1, 4), -1);
  // a separator that ends exactly at the end is found
  EXPECT_EQ(split_spans_sep_ucs2(r.ctx, memory.data(), t.data(), 1, 6), 0);
  EXPECT_EQ(spans_of(t, 2), (Spans{{0, 2}, {6, 0}}));
  // The pointer form shares the bound.
  Bytes buffer = memory;
  std::vector<FieldPtr> p(3);
  EXPECT_EQ(split_ptrs_sep_ucs2(r.ctx, buffer.data(), p.data(), 1, 4), -1);
  EXPECT_EQ(split_ptrs_sep_ucs2(r.ctx, buffer.data(), p.data(), 0, 4), 0);
  EXPECT_EQ(p[0].pointer, buffer.data());
  EXPECT_EQ(p[0].length, 4u);
  // A one-unit separator in the last unit of the buffer still ends a field.
  r.field_separator(hex("2C 00"));
  const Bytes tail = hex("61 00 2C 00");
  EXPECT_EQ(split_spans_sep_ucs2(r.ctx, tail.data(), t.data(), 1, 4), 0);
  EXPECT_EQ(spans_of(t, 2), (Spans{{0, 2}, {4, 0}}));
  // With a length of 3 only the 2C at offset 2 is inside the buffer.
  EXPECT_EQ(split_spans_sep_ucs2(r.ctx, tail.data(), t.data(), 1, 3), -1) << "half a unit is no separator";
}

// Only the choice is tested; no text is split. One call must set the line, pointer and span
// splitters together.
TEST(FieldSplit, TheVariantFollowsCodeSetSeparatorAndEncodings) {
  struct Row {
    const char* name;
    uint8_t code_set;
    const char* separator;  // nullptr: none given
    uint8_t in, out;
    SplitterChoiceRule rule;
    SplitLineFn expect;
  };
  // A double-byte variant is chosen only where the separator could be mistaken for part of a
  // character: 40 can be the second byte of a Shift-JIS character, 2C cannot. The two rows with
  // code set 241 differ in the rule alone and get different splitters.
  const std::vector<Row> rows = {
      {"no separator", 237, nullptr, 3, 3, SPLIT_RULE_SORT, split_line_blank},
      {"no separator, UTF-16 LE", 240, nullptr, 3, 3, SPLIT_RULE_SORT, split_line_blank_ucs2le},
      {"no separator, UTF-16 BE", 242, nullptr, 3, 3, SPLIT_RULE_SORT, split_line_blank_ucs2be},
      {"UTF-16 separator", 242, "2C", 3, 3, SPLIT_RULE_SORT, split_line_sep_ucs2},
      {"Shift-JIS, separator '@'", 237, "40", 3, 3, SPLIT_RULE_SORT, split_line_sep_sjis},
      {"Shift-JIS by the output encoding", 237, "40", 0, 3, SPLIT_RULE_SORT, split_line_sep_sjis},
      {"Shift-JIS, ',' is no trail byte", 237, "2C", 3, 3, SPLIT_RULE_SORT, split_line_sep},
      {"sort under UTF-8: bytes", 241, "40", 3, 3, SPLIT_RULE_SORT, split_line_sep},
      {"copy under UTF-8: Shift-JIS steps", 241, "40", 3, 3, SPLIT_RULE_COPY_MERGE, split_line_sep_sjis},
      {"EUC", 237, "A1", 2, 2, SPLIT_RULE_SORT, split_line_sep_euc},
      {"EUC, 0x8E is no separator start", 237, "8E", 2, 2, SPLIT_RULE_SORT, split_line_sep},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    keytest::Request r;
    r.ctx->attributes.code_set = row.code_set;
    // Without this call the request has no field separator, which selects the blank splitters.
    if (row.separator) r.field_separator(hex(row.separator));
    r.ctx->input_text_encoding = row.in;
    r.ctx->output_text_encoding = row.out;
    choose_field_splitters(r.ctx, row.rule);
    EXPECT_TRUE(r.ctx->split_line == row.expect);
    // For the two buffer forms it is checked only that one was set, not which.
    EXPECT_NE(r.ctx->split_field_ptrs, nullptr);
    EXPECT_NE(r.ctx->split_field_spans, nullptr);
  }
}

}  // namespace
}  // namespace test_field_split
