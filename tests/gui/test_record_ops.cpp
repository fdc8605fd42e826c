// Summation and reconstruction in the front end: the field checks of the
// two dialogs with their messages and focus, the engine blocks built from
// the entry texts (value images as a table), and loading the keys Sum and
// Reconstruct of a storage file, refused entries included.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "gui/ids/param_ids.h"
#include "gui/recon/reconstruction.h"
#include "gui/storage/storage_file.h"
#include "gui/sum/summation.h"
#include "gui/text/message_ids.h"
#include "support/gui_fakes.h"
#include "support/testenv.h"

namespace test_record_ops {
namespace {

// Type rows as the summation check takes them. These are row numbers, not the type codes in the
// engine block, where pdl is 197 and fbi is 194.
enum SumRow { s_asc, s_pdl, s_zdl, s_fbi, s_ufb };
enum ReconRow { r_asc, r_pdl, r_zdl, r_fbi, r_ufb };

// Gives two digits per byte with single spaces between, matching the image column of the tables.
// The longest piece is a space, two digits and the terminating zero, which just fills t.
std::string hex(const std::vector<uint8_t>& bytes) {
  std::string out;
  for (uint8_t b : bytes) {
    char t[4];
    std::snprintf(t, sizeof t, out.empty() ? "%02X" : " %02X", b);
    out += t;
  }
  return out;
}

TEST(Summation, FieldChecks) {
  struct Row {
    const char* position;
    const char* length;
    int type;
    uint64_t r;
    const char* text;
    int message;
    int control;
  };
  // r is the record length, 0 for none. With 100, four bytes at 96 end at 100 and pass; at 97 they
  // end at 101 and the length is at fault; a field at 100 starts past the last byte, so the
  // position is. The length limit depends on the type: 16 for pdl, 18 for zdl, and 9 is too long
  // for fbi and ufb.
  for (const Row& c : std::vector<Row>{
           {"96", "4", s_pdl, 100, "96.4pdl", 0, 0},
           {"97", "4", s_pdl, 100, nullptr, kMsgSpecPairError, kIdSumLength},
           {"100", "1", s_pdl, 100, nullptr, kMsgSpecPairError, kIdSumPosition},
           {"0", "16", s_pdl, 0, "0.16pdl", 0, 0},
           {"0", "17", s_pdl, 0, nullptr, kMsgLengthError, kIdSumLength},
           {"0", "18", s_zdl, 0, "0.18zdl", 0, 0},
           {"0", "19", s_zdl, 0, nullptr, kMsgLengthError, kIdSumLength},
           {"0", "9", s_fbi, 0, nullptr, kMsgLengthError, kIdSumLength},
           {"0", "9", s_ufb, 0, nullptr, kMsgLengthError, kIdSumLength},
           {"0", "256", s_asc, 0, "0.256asc", 0, 0},
           {"00", "4", s_pdl, 0, "00.4pdl", 0, 0},   // a position of zeros is kept as typed
           {"0000000000000", "16", s_pdl, 0, "0000000000000.16pdl", 0, 0},
           {"007", " 4 ", s_zdl, 0, "7.4zdl", 0, 0},
           {"32000", "1", s_pdl, 0, nullptr, kMsgPositionError, kIdSumPosition},
           {"1 2", "1", s_pdl, 0, nullptr, kMsgPositionError, kIdSumPosition},
           {"1", "0", s_pdl, 0, nullptr, kMsgLengthError, kIdSumLength},
           {"31999", "2", s_pdl, 0, nullptr, kMsgSpecPairError, kIdSumLength},
       }) {
    SCOPED_TRACE(std::string(c.position) + "/" + c.length);
    SummationCheck check = check_summation_entry(c.position, c.length, c.type, c.r);
    EXPECT_EQ(check.message, c.message);
    EXPECT_EQ(check.control, c.control);
    if (c.text) {
      EXPECT_EQ(check.text, c.text);
    }
  }
}

TEST(Summation, BlockOfTheStoredItems) {
  EngineBlock block;
  ASSERT_EQ(build_summation_block({"10.4pdl", "20.4fbi"}, &block), 0);
  std::vector<uint64_t> image = summation_block_image(block);
  const auto* sb = reinterpret_cast<const SummationBlock*>(image.data());
  EXPECT_EQ(sizeof(SummationBlock) + block.entries.size(), 28u);
  ASSERT_EQ(sb->count, 2u);
  EXPECT_EQ(sb->fields[0].position, 10u);
  EXPECT_EQ(sb->fields[0].length, 4u);
  EXPECT_EQ(sb->fields[0].type, 197);
  EXPECT_EQ(sb->fields[1].position, 20u);
  EXPECT_EQ(sb->fields[1].type, 194);
  EXPECT_EQ(sb->fields[1].format1 | sb->fields[1].format2, 0);
  // The bad text comes second, so the build must go on checking after a good entry, and one
  // malformed entry refuses the whole list. A missing point, type or position, an unknown type and
  // trailing text all count as malformed.
  for (const char* bad : {"", "10pdl", "10.4", "10.4xyz", "10.4pdlx", ".4pdl"}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(build_summation_block({"1.2pdl", bad}, &block), kSummationMalformed);
  }
}

TEST(Reconstruction, ValueImages) {
  struct Row {
    const char* entry;
    const char* image;   // hex bytes, or "refused N"
  };
  // Character values are padded with spaces or cut on the right. Decimal numbers keep their low
  // end: d12345 in two packed bytes leaves 34 5C, and 300, which is 12C in hexadecimal, leaves 2C
  // in one byte. Packed digits end in a sign half-byte, C for plus and D for minus, so -125 in
  // three bytes is 00 12 5D. Zoned decimals carry the sign in the last byte, 4 for plus and 5 for
  // minus before the digit: 7 is 47, and the 5 of -125 is 55. Hexadecimal values for fbi and ufb
  // stop at four bytes, even with length 8.
  for (const Row& r : std::vector<Row>{
           {"'AB'.4asc", "41 42 20 20"},
           {"'ABCDEF'.4asc", "41 42 43 44"},
           {"'It''s'.4asc", "49 74 27 73"},
           {"'a. b'.4asc", "61 2E 20 62"},
           {"x41.3asc", "41 20 20"},
           {"x414243.2asc", "41 42"},
           {"d-125.3pdl", "00 12 5D"},
           {"d125.2pdl", "12 5C"},
           {"d12345.2pdl", "34 5C"},
           {"d-125.4zdl", "30 31 32 55"},
           {"d7.1zdl", "47"},
           {"d-2.2fbi", "FF FE"},
           {"d-2.6fbi", "FF FF FF FF FF FE"},
           {"d4294967295.4ufb", "FF FF FF FF"},
           {"d300.1ufb", "2C"},
           // Hexadecimal numbers: the bytes right-aligned, 00 in front.
           {"x1F.3pdl", "00 00 1F"},
           {"x123.2fbi", "01 23"},
           {"x01020304.8ufb", "00 00 00 00 01 02 03 04"},
           {"x0102030405.8ufb", "refused 459"},
           {"x1A.3zdl", "30 31 40"},
           {"x12345.2pdl", "refused 459"},
           {"x123456789.8fbi", "refused 459"},
           {"d2147483648.4fbi", "refused 459"},
           {"d12345678901.4ufb", "refused 459"},
           {"d-1.4ufb", "refused 452"},
           {"'A'.4pdl", "refused 453"},
           {"d-.3pdl", "refused 453"},
           {"d1.0pdl", "refused 450"},
           {"d1.17pdl", "refused 450"},
           {"x414.2asc", "refused 560"},
           {"'A'.4", "refused -1"},
           {"'A.4asc", "refused -1"},
           {"d1.4xyz", "refused -1"},
           {"12", "refused -1"},
           {"1.0", "refused -1"},
       }) {
    SCOPED_TRACE(r.entry);
    ReconstructionItem item;
    std::vector<uint8_t> image;
    const int m = parse_recon_entry(r.entry, &item, &image);
    // Folds both outcomes into one text: the image on success, otherwise the returned number. -1
    // stands for an entry that cannot be taken apart, a positive number for a readable entry with
    // a refused part.
    EXPECT_EQ(m == 0 ? hex(image) : "refused " + std::to_string(m), r.image);
    if (m == 0) {
      // The accepted rows are all values, so the kind is 0xF1 and not the 0xF0 of a record field.
      // length is the image size after padding or cutting, not that of the typed value.
      EXPECT_EQ(item.kind, 0xF1);
      EXPECT_EQ(item.length, image.size());
    }
  }
}

TEST(Reconstruction, EntryChecks) {
  struct Row {
    ReconCheck check;
    const char* text;
    int message;
    int control;
  };
  // The control tells which input to correct: -1 with ufb blames the value, while characters with
  // zdl or decimal digits with asc blame the type. 414 is refused for asc because it does not fill
  // whole bytes, whereas 12345 with pdl fails because five digits need three bytes and the length
  // is 2. A lone + has no digits.
  for (const Row& r : std::vector<Row>{
           {check_recon_field("007", "03", 0), "7.3", 0, 0},
           {check_recon_field("0", "5", 0), "0.5", 0, 0},
           {check_recon_field("31999", "1", 0), "31999.1", 0, 0},
           {check_recon_field("31999", "2", 0), nullptr, kMsgSpecPairError, kIdReconLength},
           {check_recon_field("80", "1", 80), nullptr, kMsgPositionError, kIdReconPosition},
           {check_recon_field("70", "11", 80), nullptr, kMsgSpecPairError, kIdReconLength},
           {check_recon_field("1", "0", 0), nullptr, kMsgLengthError, kIdReconLength},
           {check_recon_value("AB''C", kReconCharacter, "5", r_asc), "'AB''C'.5asc", 0, 0},
           {check_recon_value("-125", kReconDecimal, "03", r_pdl), "d-125.3pdl", 0, 0},
           {check_recon_value("2147483648", kReconDecimal, "4", r_fbi), nullptr, kMsgValueError, kIdReconValue},
           {check_recon_value("12345678901", kReconDecimal, "4", r_ufb), nullptr, kMsgValueError, kIdReconValue},
           {check_recon_value("-1", kReconDecimal, "4", r_ufb), nullptr, kMsgValueCodeError, kIdReconValue},
           {check_recon_value("+", kReconDecimal, "4", r_pdl), nullptr, kMsgValueError, kIdReconValue},
           {check_recon_value("1", kReconDecimal, "17", r_pdl), nullptr, kMsgValueLengthError, kIdReconValueLength},
           {check_recon_value("1", kReconDecimal, "x", r_pdl), nullptr, kMsgValueLengthError, kIdReconValueLength},
           {check_recon_value("A", kReconCharacter, "4", r_zdl), nullptr, kMsgKeyTypeCodeError, kIdReconType},
           {check_recon_value("1", kReconDecimal, "4", r_asc), nullptr, kMsgKeyTypeCodeError, kIdReconType},
           {check_recon_value("414", kReconHex, "4", r_asc), nullptr, kMsgOddHexDigits, kIdReconValue},
           {check_recon_value("4G", kReconHex, "4", r_asc), nullptr, kMsgValueError, kIdReconValue},
           {check_recon_value("1F", kReconHex, "3", r_pdl), "x1F.3pdl", 0, 0},
           {check_recon_value("12345", kReconHex, "2", r_pdl), nullptr, kMsgValueError, kIdReconValue},
           {check_recon_value("A'B", kReconCharacter, "4", r_asc), nullptr, kMsgValueError, kIdReconValue},
           {check_recon_value("", kReconCharacter, "4", r_asc), nullptr, kMsgValueError, kIdReconValue},
       }) {
    // Refused rows have no text, and a string must not be made from a null pointer, so they are
    // traced by message number.
    SCOPED_TRACE(r.text ? r.text : std::to_string(r.message));
    EXPECT_EQ(r.check.message, r.message);
    EXPECT_EQ(r.check.control, r.control);
    if (r.text) {
      EXPECT_EQ(r.check.text, r.text);
    }
  }
}

TEST(Reconstruction, BlockAndItsImage) {
  EngineBlock block;
  ASSERT_EQ(build_recon_block({"4.4", "'AB'.3asc", "0.4", "d-2.2fbi"}, &block), 0);
  std::vector<uint64_t> image = recon_block_image(block);
  const auto* rb = reinterpret_cast<const ReconstructionBlock*>(image.data());
  ASSERT_EQ(rb->count, 4u);
  EXPECT_EQ(rb->items[0].kind, 0xF0);
  EXPECT_EQ(rb->items[0].source.position, 4u);
  EXPECT_EQ(rb->items[2].source.position, 0u);
  const ReconstructionItem& ab = rb->items[1];
  ASSERT_EQ(ab.kind, 0xF1);
  // The two characters are padded to the length of 3; the zero byte behind them is stored but not
  // counted.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(ab.source.constant), ab.length), "AB ");
  EXPECT_EQ(ab.source.constant[ab.length], 0);
  const ReconstructionItem& minus = rb->items[3];
  EXPECT_EQ(hex(std::vector<uint8_t>(minus.source.constant, minus.source.constant + minus.length)), "FF FE");

  // 2794 entries is the most a block takes. Dropping one entry from the refused list must make it
  // pass, with the same block object used again.
  std::vector<std::string> many(2795, "0.1");
  EXPECT_EQ(build_recon_block(many, &block), kMsgMemoryNotAllocated);
  many.pop_back();
  EXPECT_EQ(build_recon_block(many, &block), 0);
}

struct Loaded {
  testenv::TempDir dir;
  std::unique_ptr<GuiWorkArea> area = std::make_unique<GuiWorkArea>();
  FakeView param;
  StatusPanes panes;
  ScriptedMessages messages;

  // lines is appended to the [Sort] section, so it holds further keys of that section. The format
  // lists are filled before the load, as the section names Binary for both formats.
  explicit Loaded(const std::string& lines) {
    std::vector<std::string> in, out;
    for (const FileFormatEntry& e : kInputFormats) in.push_back(e.name);
    for (const FileFormatEntry& e : kOutputFormats) out.push_back(e.name);
    param.set_list(kIdInputFormat, in);
    param.set_list(kIdOutputFormat, out);
    testenv::write_file(dir.file("s.ini"), "[Sort]\nInputFileFormat=Binary\nOutputFileFormat=Binary\n" + lines);
    load_storage_file(StorageLoad{dir.file("s.ini"), 1, param, *area, panes, true, messages, default_block_loaders()});
  }
};

TEST(Reconstruction, StoredEntries) {
  // The space inside the quotes belongs to the value, while the one after .3asc parts the entries;
  // the count of 2 depends on that difference.
  Loaded ok("Reconstruct='A B'.3asc 0.2\n");
  EXPECT_TRUE(ok.messages.shown.empty());
  ASSERT_TRUE(ok.area->current.recon_block);
  EXPECT_EQ(ok.area->current.recon_block->count, 2u);
  EXPECT_EQ(ok.area->current.recon_text->items, (std::vector<std::string>{"'A B'.3asc", "0.2"}));

  std::string many;
  // One space goes between neighbours and none in front, so the number of entries is what makes
  // this value fail.
  for (int i = 0; i < 2795; ++i) many += (i ? " " : "") + std::string("0.1");
  struct Row {
    std::string value;
    int message;
    int severity;
  };
  // One entry above the limit, a doubled space or an entry that cannot be read is fatal, with the
  // message for the whole key. A well-formed entry whose value does not fit gives its own message
  // as a warning: 2147483648 is one above the largest signed four-byte number. Either way neither
  // text nor block is kept.
  for (const Row& r : std::vector<Row>{{many, kMsgReconstructNotRead, kSevFatal},
                                       {"0.2  1.1", kMsgReconstructNotRead, kSevFatal},
                                       {"12", kMsgReconstructNotRead, kSevFatal},
                                       {"'AB'.2", kMsgReconstructNotRead, kSevFatal},
                                       {"d2147483648.4fbi", kMsgValueError, kSevWarning}}) {
    SCOPED_TRACE(r.value.substr(0, 20));
    Loaded l("Reconstruct=" + r.value + "\n");
    ASSERT_EQ(l.messages.ids(), std::vector<int>{r.message});
    EXPECT_EQ(l.messages.shown.front().severity, r.severity);
    EXPECT_FALSE(l.area->current.recon_text || l.area->current.recon_block);
    EXPECT_EQ(l.panes.painted_text(kParamStatusBar, 1), "");
  }
}

}  // namespace
}  // namespace test_record_ops
