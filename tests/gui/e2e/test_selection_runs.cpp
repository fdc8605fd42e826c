// A stored selection keeps the same records whichever program runs it: the
// storage file is loaded by the front end's storage loader, whose block is
// handed to the real engine library (drvoopen through the load stub, the
// native plug-in), the same file is run by the real `dravo -P`, and by the
// real `dravowin` in batch mode (the file named on its command line runs
// and the program ends); every output must equal a reference filter
// written here.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "commands/dravo/proc_file.h"
#include "dravonix/drvo.h"
#include "e2e/e2e_support.h"
#include "gui/e2e/dravowin_support.h"
#include "gui/select/selection_block.h"
#include "gui/storage/storage_file.h"
#include "support/gui_fakes.h"

namespace test_selection_runs {
namespace {

constexpr int kLength = 20;

// One record of 20 bytes:
//   0..3   asc    four letters
//   4..7   zdl    signed zoned, sign in the last byte's zone
//   8..10  pdl    five digits packed, sign nibble
//   11..14 fbi    signed binary, big endian
//   15..18 ufb    unsigned binary, big endian
//   19     bit    one byte
struct Record {
  std::string name;
  int zoned;
  int packed;
  int32_t binary;
  uint32_t unsigned_binary;
  uint8_t bits;

  std::string bytes() const {
    std::string r(kLength, '\0');
    r.replace(0, 4, name);
    char digits[16];
    std::snprintf(digits, sizeof digits, "%04d", zoned < 0 ? -zoned : zoned);
    r.replace(4, 4, digits);
    r[7] = static_cast<char>((r[7] & 0x0F) | (zoned < 0 ? 0x50 : 0x40));
    std::snprintf(digits, sizeof digits, "%05d", packed < 0 ? -packed : packed);
    r[8] = static_cast<char>((digits[0] - '0') << 4 | (digits[1] - '0'));
    r[9] = static_cast<char>((digits[2] - '0') << 4 | (digits[3] - '0'));
    r[10] = static_cast<char>((digits[4] - '0') << 4 | (packed < 0 ? 0x0D : 0x0C));
    for (int i = 0; i < 4; ++i) {
      r[11 + i] = static_cast<char>(static_cast<uint32_t>(binary) >> (24 - 8 * i));
      r[15 + i] = static_cast<char>(unsigned_binary >> (24 - 8 * i));
    }
    r[19] = static_cast<char>(bits);
    return r;
  }
};

std::vector<Record> make_records() {
  std::vector<Record> out;
  const char* names[] = {"PEAR", "FIG ", "KIWI", "AB'C", "LIME", "a, b"};
  for (int i = 0; i < 60; ++i) {
    Record r;
    r.name = names[i % 6];
    r.zoned = (i * 37) % 200 - 100;
    r.packed = (i * 53) % 20000 - 10000;
    r.binary = (i % 2 ? -1 : 1) * i * 1000003;
    r.unsigned_binary = 4294967295u - static_cast<uint32_t>(i) * 7;
    r.bits = static_cast<uint8_t>(i * 29);
    out.push_back(r);
  }
  return out;
}

// The storage file of a copy of `input` into `output` with the selection.
std::string storage_file(const std::string& output, const std::string& select, const std::string& cond,
                         const std::string& input = "in") {
  dravotest::ProcFile f = dravotest::good_request();
  f.set("Dravomat", "Proc", "Copy")
      .set("Copy", "InputFiles", input)
      .set("Copy", "OutputFile", output)
      .set("Copy", "Select", select)
      .set("Copy", "SelectCond", cond);
  return f.text();
}

// The front end's block of the stored selection, run by the engine: the
// records kept, in input order.
std::string run_front_end_block(const e2e::Workspace& ws, const std::string& storage) {
  auto area = std::make_unique<GuiWorkArea>();
  FakeView param;
  StatusPanes panes;
  ScriptedMessages messages;
  load_storage_file(StorageLoad{ws.path(storage), kProcCopy, param, *area, panes, false, messages,
                                default_block_loaders()});
  EXPECT_TRUE(messages.shown.empty()) << messages.shown.front().text;
  if (!area->current.selection_block) return "no block";
  std::vector<uint64_t> image = selection_block_image(*area->current.selection_block);

  const std::string in = ws.path("in"), out = ws.path("front_end.out");
  std::vector<uint64_t> names(4, 0);
  auto* list = reinterpret_cast<NameList*>(names.data());
  list->count = 1;
  list->names[0] = in.c_str();
  DRVOFUNC func{};
  DRVOPRIM prim{};
  DRVOREC rec{};
  DRVOFILE file{};
  DRVOOPT opt{};
  prim.function = 'c';
  prim.recform = 'f';
  prim.reclen = kLength;
  prim.optionfunc = 0x08;
  file.input_list = list;
  file.output_name = out.c_str();
  opt.selection = reinterpret_cast<const SelectionBlock*>(image.data());
  const int32_t opened = drvoopen(DRVO_WORD_1160, &func, &prim, &rec, nullptr, &file, &opt);
  const int32_t closed = drvoclse(DRVO_WORD_1160, &func, &prim, &rec);
  EXPECT_EQ(opened, 0);
  EXPECT_EQ(closed, 0);
  return ws.read("front_end.out");
}

// The same storage file (over absolute names) run by the real dravowin in
// batch mode: the records it kept.
std::string run_dravowin(const e2e::Workspace& ws, const std::string& select, const std::string& cond) {
  dravowin_e2e::Dravowin app;
  const std::string file = app.dir.file("request.ini");
  testenv::write_file(file, storage_file(ws.path("dravowin.out"), select, cond, ws.path("in")));
  app.start(DVX_E2E_REGISTRY, {file});
  EXPECT_EQ(app.wait_exit(120), 0) << "dravowin did not end by itself";
  return ws.read("dravowin.out");
}

TEST(SelectionRuns, FrontEndAndDravoKeepTheSameRecords) {
  e2e::Workspace ws;
  const std::vector<Record> records = make_records();
  std::string data;
  for (const Record& r : records) data += r.bytes();
  ws.write("in", data);

  using Keep = std::function<bool(const Record&)>;
  struct Case {
    const char* select;
    const char* cond;
    Keep keep;
  };
  const std::vector<Case> cases = {
      // Character values with a quote, a comma and a blank; hexadecimal.
      {"0.4asc.eq.'AB''C' 0.4asc.eq.'a, b' 0.4asc.eq.x4649",
       "OR", [](const Record& r) { return r.name == "AB'C" || r.name == "a, b" || r.name.rfind("FI", 0) == 0; }},
      // Decimal values of every numeric type, AND for all.
      {"4.4zdl.gt.d-50 8.3pdl.le.d+5000 11.4fbi.ne.d-3000009 15.4ufb.ge.d4294967100", "AND",
       [](const Record& r) {
         return r.zoned > -50 && r.packed <= 5000 && r.binary != -3000009 && r.unsigned_binary >= 4294967100u;
       }},
      // bit: the mask is the second number (above the record length);
      // a negative value is its complement (d-255 is 00).
      {"19.255bit.eq.d-255 19.1bit.eq.d1", "or",
       [](const Record& r) { return r.bits == 0 || (r.bits & 1) == 1; }},
      {"19.255bit.eq.d-250", "OR", [](const Record& r) { return r.bits == 5; }},
      {"19.192bit.eq.d128", "OR", [](const Record& r) { return (r.bits & 192) == 128; }},
      // A comparing field of another type, and an expression.
      {"4.4zdl.lt.8.3pdl 0.4asc.ne.'PEAR' 11.4fbi.lt.d0", "(C1|C3)&C2",
       [](const Record& r) { return (r.zoned < r.packed || r.binary < 0) && r.name != "PEAR"; }},
      {"0.1asc.eq.'K' 0.1asc.eq.'L' 4.4zdl.ge.d0 11.4fbi.gt.d0", "C1 & c3 | C2 & C4",
       [](const Record& r) {
         return ((r.name[0] == 'K' && r.zoned >= 0) || r.name[0] == 'L') && r.binary > 0;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.select) + " / " + c.cond);
    std::string want;
    for (const Record& r : records) {
      if (c.keep(r)) want += r.bytes();
    }
    ASSERT_FALSE(want.empty());
    ASSERT_NE(want, data);

    ws.write("request.ini", storage_file("dravo.out", c.select, c.cond));
    e2e::RunResult r = ws.run("dravo", {"-P", "request.ini"});
    ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
    EXPECT_TRUE(ws.read("dravo.out") == want) << "dravo -P kept other records";
    EXPECT_TRUE(run_front_end_block(ws, "request.ini") == want) << "the front end's block kept other records";
    EXPECT_TRUE(run_dravowin(ws, c.select, c.cond) == want) << "dravowin kept other records";
  }
}

}  // namespace
}  // namespace test_selection_runs
