// The engine's selection block as the front end builds it: conditions and
// their constants, the actions of each combination, refusals with their
// messages, the block a run hands over, and loading a stored selection.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "gui/ids/param_ids.h"
#include "gui/select/selection_block.h"
#include "gui/select/selection_load.h"
#include "gui/storage/storage_file.h"
#include "gui/text/message_ids.h"
#include "support/gui_fakes.h"
#include "support/testenv.h"

namespace test_select_block {
namespace {

// Checks how condition texts such as 0.4asc.eq.x41 become engine entries, at three depths.
// condition() parses one text and prints the entry, with its constant bytes shown through hex().
// The middle tests pass joined conditions to build_selection_block(), where actions() prints what
// each entry does on true and on false, and the image test follows the constant pointers. The last
// tests go through Loaded, whose constructor writes a storage file and loads it, and then read the
// definition, the messages and the status bar. Refusals come back as numbers in the result that is
// zero on success.
std::string hex(const std::vector<uint8_t>& bytes) {
  std::string out;
  for (uint8_t b : bytes) {
    // Four chars hold the longest piece exactly: a blank, two hex digits and the terminator.
    char t[4];
    std::snprintf(t, sizeof t, out.empty() ? "%02X" : " %02X", b);
    out += t;
  }
  return out;
}

// "op type kind options/form pos.len operand" of one condition text.
std::string condition(const std::string& text, int* message = nullptr) {
  SelectionCondition c;
  std::vector<uint8_t> constant;
  const int m = parse_selection_condition(text, &c, &constant);
  if (message) *message = m;
  if (m != 0) return "refused " + std::to_string(m);
  char head[64];
  std::snprintf(head, sizeof head, "%02X %02X %02X %02X/%02X %u.%u ", c.op, c.operand1_type, c.operand2_kind,
                c.attributes, c.char_form, c.operand1_position, c.operand1_length);
  std::string out = head;
  // operand2 is read as a position only when it names a field. The bytes of a constant come from
  // the separate vector, and the length in the entry must agree with it.
  if (c.operand2_kind == kOperandConstant) {
    EXPECT_EQ(c.operand2_length, constant.size());
    return out + "[" + hex(constant) + "]";
  }
  return out + std::to_string(c.operand2.position) + "." + std::to_string(c.operand2_length);
}

std::string refused(int message) { return "refused " + std::to_string(message); }

// A number is encoded in the form of the compared type. For pdl, -125 packs its digits and then a
// sign half-byte, 12 5D, with C for plus. zdl puts the sign into the last digit, 35 becoming 45 or
// 55, while alo marks the first, 31 becoming 51. als and ats spend a byte of their own, 2D in
// front or 2B behind. fbi is four bytes with the high byte first. For bit a minus inverts the
// byte, so 05 becomes FA.
TEST(SelectionBlock, ConditionsAndConstants) {
  struct Row {
    std::string text;
    std::string expect;
  };
  // Some refusals go by spelling and not by value: d00000000001 fails for fbi and d0001 for bit,
  // though both mean 1. fbi stops at 2147483647 on either side of zero, so -2147483648 is refused
  // although four bytes could hold it. A constant is not fitted to its field either: d-0125
  // against a zdl field of length 3 keeps its leading zero and gives four bytes.
  for (const Row& r : std::vector<Row>{
           {"0.4asc.eq.x41", "D1 A1 F1 00/00 0.4 [41]"},
           {"0.4asc.eq.x4a6B", "D1 A1 F1 00/00 0.4 [4A 6B]"},
           {"0.6asc.ne.'it''s'", "D2 A1 F1 00/00 0.6 [69 74 27 73]"},
           {"0.4asc.eq.'a, b'", "D1 A1 F1 00/00 0.4 [61 2C 20 62]"},
           {"10.4pdl.gt.d-125", "D3 C5 F1 00/00 10.4 [12 5D]"},
           {"0.2pdl.eq.d-123", "D1 C5 F1 00/00 0.2 [12 3D]"},
           {"0.2pdl.eq.d+123", "D1 C5 F1 00/00 0.2 [12 3C]"},
           {"0.2pdl.eq.d123", "D1 C5 F1 00/00 0.2 [12 3C]"},
           {"0.3zdl.eq.d125", "D1 A2 F1 00/00 0.3 [31 32 45]"},
           {"0.3zdl.eq.d-0125", "D1 A2 F1 00/00 0.3 [30 31 32 55]"},
           {"0.3ato.eq.d-125", "D1 A6 F1 00/00 0.3 [31 32 55]"},
           {"0.3alo.eq.d-125", "D1 A5 F1 00/00 0.3 [51 32 35]"},
           {"0.4als.eq.d-125", "D1 A3 F1 00/00 0.4 [2D 31 32 35]"},
           {"0.4ats.eq.d125", "D1 A4 F1 00/00 0.4 [31 32 35 2B]"},
           {"0.4fbi.lt.d-2", "D5 C2 F1 00/00 0.4 [FF FF FF FE]"},
           {"0.4fbi.le.d2147483647", "D6 C2 F1 00/00 0.4 [7F FF FF FF]"},
           {"0.4ufb.ge.d4294967295", "D4 C6 F1 00/00 0.4 [FF FF FF FF]"},
           {"3.8bit.eq.d8", "D1 C1 F1 00/00 3.8 [08]"},
           {"0.1bit.eq.d5", "D1 C1 F1 00/00 0.1 [05]"},
           {"0.1bit.eq.d-5", "D1 C1 F1 00/00 0.1 [FA]"},
           {"0.1bit.eq.d255", "D1 C1 F1 00/00 0.1 [FF]"},
           {"0.1bit.eq.d-255", "D1 C1 F1 00/00 0.1 [00]"},
           // Options in table order; n is the engine's 0x10; w the wide form.
           {"0.8ascbi.ne.'AB''C'", "D2 A1 F1 05/00 0.8 [41 42 27 43]"},
           {"0.8ascbdjin.eq.'1'", "D1 A1 F1 1F/00 0.8 [31]"},
           {"0.8ascw.eq.'1'", "D1 A1 F1 00/02 0.8 [31]"},
           // Comparing fields.
           {"0.4zdl.eq.8.4zdl", "D1 A2 A2 00/00 0.4 8.4"},
           {"5.2zdl.le.20.2pdl", "D6 A2 C5 00/00 5.2 20.2"},
           // Refusals with the builder's messages.
           {"0.4asc.eq.d12", refused(kMsgValueCodeError)},
           {"0.4zdl.eq.'1'", refused(kMsgValueCodeError)},
           {"0.4zdl.eq.x31", refused(kMsgValueCodeError)},
           {"0.4asc.eq.''", refused(kMsgValueCodeError)},
           {"0.4fbi.eq.d2147483648", refused(kMsgValueError)},
           {"0.4fbi.eq.d-2147483648", refused(kMsgValueError)},
           {"0.4fbi.eq.d12345678901", refused(kMsgValueError)},
           {"0.4fbi.eq.d00000000001", refused(kMsgValueError)},
           {"0.4ufb.eq.d4294967296", refused(kMsgValueError)},
           {"0.4ufb.eq.d-5", refused(kMsgValueError)},   // the sign is not skipped
           {"0.1bit.eq.d256", refused(kMsgValueError)},
           {"0.1bit.eq.d0001", refused(kMsgValueError)},
           {"0.2pdl.eq.d+", refused(kMsgValueError)},
           {"0.2pdl.eq.d-", refused(kMsgValueError)},
           {"0.2pdl.eq.d12x", refused(kMsgValueError)},
           {"0.4asc.eq.x414", refused(kMsgValueError)},
           {"0.4asc.eq.x4G", refused(kMsgValueError)},
           {"0.4asc.eq.'" + std::string(257, 'q') + "'", refused(kMsgValueError)},
           {".4asc.eq.x41", refused(kMsgFieldPositionError)},
           {"99999999999.4asc.eq.x41", refused(kMsgFieldPositionError)},
           {"0.0asc.eq.x41", refused(kMsgFieldLengthError)},
           {"0.4asc.eq.8.0asc", refused(kMsgFieldLengthError)},
           {"0.4asc.eq.8.4xyz", refused(kMsgGuiLogicalError)},
           // Texts no dialog writes.
           {"0.4asc", refused(kSelectionMalformed)},
           {"0.4.eq.x41", refused(kSelectionMalformed)},
           {"0.4ASC.eq.x41", refused(kSelectionMalformed)},
           {"0.4ascib.eq.x41", refused(kSelectionMalformed)},   // out of table order
           {"0.4ascbb.eq.x41", refused(kSelectionMalformed)},
           {"0.4ascnw.eq.'1'", refused(kSelectionMalformed)},   // arithmetic and wide at once
           {"0.4asc.xx.x41", refused(kSelectionMalformed)},
           {"0.4asc.eqx41", refused(kSelectionMalformed)},
           {"0.4asc.eq.'AB", refused(kSelectionMalformed)},
           {"0.4asc.eq.'A'B", refused(kSelectionMalformed)},
           {"0.4asc.eq.#A", refused(kSelectionMalformed)},
           {"0.4asc.eq.8.4ascb", refused(kSelectionMalformed)},
       }) {
    SCOPED_TRACE(r.text);
    EXPECT_EQ(condition(r.text), r.expect);
  }
  // The longest character value the dialog takes.
  const std::string head = "D1 A1 F1 00/00 0.4 [";
  // Each q prints as two digits with 255 blanks between them, 256 * 3 - 1 = 767 characters, and
  // the closing bracket adds the last one.
  EXPECT_EQ(condition("0.4asc.eq.'" + std::string(256, 'q') + "'").size(), head.size() + 256 * 3 - 1 + 1);
}

// The actions of a block: "true/false" per entry, ">k" for a jump.
std::string actions(const EngineBlock& b) {
  std::string out;
  for (const SelectionCondition& c : selection_conditions(b)) {
    char t[32];
    std::snprintf(t, sizeof t, "%s%02X/%02X", out.empty() ? "" : " ", c.action_true, c.action_false);
    out += t;
    // The target is a zero-based entry index and is printed only for a jump.
    if (c.action_false == kActionJump) out += ">" + std::to_string(c.target_false);
  }
  return out;
}

// A comma joins conditions that must all hold and binds tighter than a blank, which starts an
// alternative. In a,b c,d a false a rules out only its own group, so it jumps to entry 2, where c
// begins. b stands directly before c and needs no jump. The second group is the last one, so a
// false c or d ends with E7, like a single condition that fails.
TEST(SelectionBlock, ActionsOfEachCombination) {
  const std::string a = "0.1asc.eq.'A'", b = "1.1asc.eq.'B'", c = "2.1asc.eq.'C'", d = "3.1asc.eq.'D'";
  struct Row {
    std::string joined;
    SelectionJoinMode mode;
    const char* actions;
  };
  for (const Row& r : std::vector<Row>{
           {a, kJoinOr, "E6/E7"},
           {a + " " + b + " " + c, kJoinOr, "E6/E9 E6/E9 E6/E7"},
           {a + "," + b + "," + c, kJoinAnd, "E9/E7 E9/E7 E6/E7"},
           {a + "," + b + " " + c + "," + d, kJoinExpression, "E9/E8>2 E6/E9 E9/E7 E6/E7"},
           {a + " " + b + "," + c, kJoinExpression, "E6/E9 E9/E7 E6/E7"},
           {a + "," + b + "," + c + " " + d, kJoinExpression, "E9/E8>3 E9/E8>3 E6/E9 E6/E7"},
       }) {
    SCOPED_TRACE(r.joined);
    EngineBlock block;
    ASSERT_EQ(build_selection_block(r.joined, r.mode, &block), 0);
    EXPECT_EQ(block.count, static_cast<uint32_t>(selection_conditions(block).size()));
    EXPECT_EQ(actions(block), r.actions);
  }
  EngineBlock block;
  EXPECT_EQ(build_selection_block(a + ",," + b, kJoinAnd, &block), kSelectionMalformed);
  // One bad condition refuses the whole list, and its own message number comes through unchanged.
  EXPECT_EQ(build_selection_block(a + " 0.4fbi.eq.d2147483648", kJoinOr, &block), kMsgValueError);
}

TEST(SelectionBlock, TheRunsImagePointsEveryConstantAtItsBytes) {
  EngineBlock block;
  ASSERT_EQ(build_selection_block("0.2asc.eq.'AB' 4.4zdl.eq.8.4zdl 1.2pdl.eq.d-123,0.1bit.eq.d-5", kJoinOr, &block),
            0);
  // Four conditions give three constants, because the comparison with 8.4zdl carries a position
  // and no bytes.
  ASSERT_EQ(block.values.size(), 3u);
  // The vector of 64-bit words gives the struct read from it a suitable alignment. sb points into
  // this buffer, so image has to outlive it.
  std::vector<uint64_t> image = selection_block_image(block);
  const auto* sb = reinterpret_cast<const SelectionBlock*>(image.data());
  ASSERT_EQ(sb->count, 4u);
  const auto* end = reinterpret_cast<const uint8_t*>(image.data() + image.size());
  struct Want {
    int entry;
    std::vector<uint8_t> bytes;
  };
  for (const Want& w : std::vector<Want>{{0, {0x41, 0x42}}, {2, {0x12, 0x3D}}, {3, {0xFA}}}) {
    const SelectionCondition& c = sb->conditions[w.entry];
    ASSERT_EQ(c.operand2_kind, kOperandConstant);
    ASSERT_EQ(c.operand2_length, w.bytes.size());
    // The + 1 takes in the zero byte that follows the constant and is not part of its length.
    // Testing the bound first keeps the reads below from running past the image.
    ASSERT_LE(c.operand2.constant + c.operand2_length + 1, end);
    EXPECT_EQ(std::vector<uint8_t>(c.operand2.constant, c.operand2.constant + c.operand2_length), w.bytes);
    EXPECT_EQ(c.operand2.constant[c.operand2_length], 0);
  }
  EXPECT_EQ(sb->conditions[1].operand2.position, 8u);
}

// A stored selection through the storage loader.
struct Loaded {
  testenv::TempDir dir;
  std::unique_ptr<GuiWorkArea> area = std::make_unique<GuiWorkArea>();
  FakeView param;
  StatusPanes panes;
  ScriptedMessages messages;

  explicit Loaded(const std::string& section_lines) {
    std::vector<std::string> in, out;
    for (const FileFormatEntry& e : kInputFormats) in.push_back(e.name);
    for (const FileFormatEntry& e : kOutputFormats) out.push_back(e.name);
    param.set_list(kIdInputFormat, in);
    param.set_list(kIdOutputFormat, out);
    // The caller's lines go into the [Sort] section as they stand, so each one needs its own
    // newline.
    testenv::write_file(dir.file("s.ini"),
                        "[Sort]\nInputFileFormat=Binary\nOutputFileFormat=Binary\nRecordLength=80\n" + section_lines);
    load_storage_file(StorageLoad{dir.file("s.ini"), 1, param, *area, panes, true, messages, default_block_loaders()});
  }
  const Definition& d() const { return area->current; }
};

TEST(SelectionLoad, StoredSelectionsBuildTheirBlock) {
  Loaded l("Select=0.1asc.eq.'A' 1.1asc.eq.'B' 2.2zdl.gt.d10\nSelectCond=(C1|C2)&C3\n");
  EXPECT_TRUE(l.messages.shown.empty());
  ASSERT_TRUE(l.d().selection_block && l.d().selection_text && l.d().select_cond_text);
  // Multiplied out, (C1|C2)&C3 is C1&C3|C2&C3, so the entries are C1, C3, C2, C3 and a false C1
  // jumps to entry 2. The stored text keeps the conditions as typed, which is why four entries
  // here go with three items below.
  EXPECT_EQ(actions(*l.d().selection_block), "E9/E8>2 E6/E9 E9/E7 E6/E7");
  EXPECT_EQ(l.d().selection_text->items.size(), 3u);
  EXPECT_EQ(l.panes.painted_text(kParamStatusBar, 0), "Record Select");
}

TEST(SelectionLoad, RefusedSelectionsLoadWithoutOne) {
  struct Row {
    const char* lines;
    int message;
    int severity;
  };
  // A condition or combination that cannot be read ends as kMsgSelectionNotRead, whatever the
  // parser found. A readable condition with a bad value keeps its own number and is only a
  // warning. The unknown type abc in the second field keeps its number too, but is fatal. Two
  // blanks between conditions count as unreadable, and a missing SelectCond line is treated like
  // an empty one.
  for (const Row& r : std::vector<Row>{
           {"Select=0.1asc.eq.'A'\nSelectCond=\n", kMsgSelectionNotRead, kSevFatal},
           {"Select=0.1asc.eq.'A'\n", kMsgSelectionNotRead, kSevFatal},
           {"Select=0.1asc.eq.'A'\nSelectCond=XOR\n", kMsgSelectionNotRead, kSevFatal},
           {"Select=0.1asc.eq.'A' 1.1asc.eq.'B'\nSelectCond=C1&C3\n", kMsgSelectionNotRead, kSevFatal},
           {"Select=0.1asc.eq.'A'  1.1asc.eq.'B'\nSelectCond=OR\n", kMsgSelectionNotRead, kSevFatal},
           {"Select=0.1asc.eq.'A\nSelectCond=OR\n", kMsgSelectionNotRead, kSevFatal},
           {"Select=0.1.eq.'A'\nSelectCond=OR\n", kMsgSelectionNotRead, kSevFatal},
           {"Select=0.4ascnw.eq.'A'\nSelectCond=OR\n", kMsgSelectionNotRead, kSevFatal},
           {"Select=0.4fbi.eq.d2147483648\nSelectCond=OR\n", kMsgValueError, kSevWarning},
           {"Select=0.4ufb.eq.d-1\nSelectCond=AND\n", kMsgValueError, kSevWarning},
           {"Select=0.4asc.eq.d1\nSelectCond=OR\n", kMsgValueCodeError, kSevWarning},
           {"Select=0.4asc.eq.8.4abc\nSelectCond=OR\n", kMsgGuiLogicalError, kSevFatal},
       }) {
    SCOPED_TRACE(r.lines);
    Loaded l(r.lines);
    // Comparing the whole list demands exactly one message, which also makes front() valid on the
    // next line.
    ASSERT_EQ(l.messages.ids(), std::vector<int>{r.message});
    EXPECT_EQ(l.messages.shown.front().severity, r.severity);
    // This holds only if all three are empty, so a refused selection leaves no part of itself
    // behind.
    EXPECT_FALSE(l.d().selection_block || l.d().selection_text || l.d().select_cond_text);
    EXPECT_EQ(l.panes.painted_text(kParamStatusBar, 0), "");
  }
}

}  // namespace
}  // namespace test_select_block
