// Stored reconstructions and summations run the same whichever program
// runs them: the storage file is loaded by the front end's storage loader,
// whose blocks are handed to the real engine library (drvoopen through the
// load stub, the native plug-in), the same file is run by the real
// `dravo -P` and by the real `dravowin` in batch mode (the file named on
// its command line runs and the program ends); the outputs must be
// identical and equal a reference computed here.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "commands/dravo/proc_file.h"
#include "dravonix/drvo.h"
#include "e2e/e2e_support.h"
#include "gui/e2e/dravowin_support.h"
#include "gui/recon/reconstruction.h"
#include "gui/storage/storage_file.h"
#include "gui/sum/summation.h"
#include "support/gui_fakes.h"

namespace test_recordops_runs {
namespace {

// The storage file of one process over `input` into `output`.
std::string storage_file(const char* process, const std::string& output, int record_length, const std::string& key,
                         const std::string& value, const std::string& input = "in") {
  dravotest::ProcFile f = dravotest::good_request();
  f.set("Dravomat", "Proc", process)
      .set(process, "InputFiles", input)
      .set(process, "OutputFile", output)
      .set(process, "Keys", "0.4asc")
      .set(process, "RecordLength", std::to_string(record_length))
      .set(process, key, value);
  return f.text();
}

// The front end's blocks of the stored request, run by the engine.
std::string run_front_end(const e2e::Workspace& ws, int kind, int record_length) {
  auto area = std::make_unique<GuiWorkArea>();
  FakeView param;
  StatusPanes panes;
  ScriptedMessages messages;
  load_storage_file(
      StorageLoad{ws.path("request.ini"), kind, param, *area, panes, false, messages, default_block_loaders()});
  EXPECT_TRUE(messages.shown.empty()) << messages.shown.front().text;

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
  prim.function = kind == kProcCopy ? 'c' : 's';
  prim.recform = 'f';
  prim.reclen = static_cast<uint32_t>(record_length);
  file.input_list = list;
  file.output_name = out.c_str();
  std::vector<uint64_t> recon, sum, keys;
  DRVOKEY* key = nullptr;
  if (area->current.recon_block) {
    recon = recon_block_image(*area->current.recon_block);
    opt.reconstruction = reinterpret_cast<const ReconstructionBlock*>(recon.data());
    prim.optionfunc |= 0x10;
  }
  if (area->current.sum_block) {
    sum = summation_block_image(*area->current.sum_block);
    opt.summation = reinterpret_cast<const SummationBlock*>(sum.data());
    prim.optionfunc |= 0x04;
  }
  if (kind != kProcCopy) {
    keys.assign((sizeof(DRVOKEY) + sizeof(KeyEntry)) / sizeof(uint64_t) + 1, 0);
    key = reinterpret_cast<DRVOKEY*>(keys.data());
    key->count = 1;
    key->keys[0].position = 0;
    key->keys[0].length = 4;
    key->keys[0].type = 161;
    key->keys[0].order = 0x10;
  }
  EXPECT_EQ(drvoopen(DRVO_WORD_1160, &func, &prim, &rec, key, &file, &opt), 0);
  EXPECT_EQ(drvoclse(DRVO_WORD_1160, &func, &prim, &rec), 0);
  return ws.read("front_end.out");
}

std::string run_dravo(const e2e::Workspace& ws) {
  e2e::RunResult r = ws.run("dravo", {"-P", "request.ini"});
  EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
  return ws.read("dravo.out");
}

// The same request over absolute names run by the real dravowin in batch
// mode: its output.
std::string run_dravowin(const e2e::Workspace& ws, const char* process, int record_length, const std::string& key,
                         const std::string& value) {
  dravowin_e2e::Dravowin app;
  const std::string file = app.dir.file("request.ini");
  testenv::write_file(file, storage_file(process, ws.path("dravowin.out"), record_length, key, value, ws.path("in")));
  app.start(DVX_E2E_REGISTRY, {file});
  EXPECT_EQ(app.wait_exit(300), 0) << "dravowin did not end by itself";
  return ws.read("dravowin.out");
}

TEST(RecordOpsRuns, ReconstructionSwapsTheHalvesOfEveryRecord) {
  e2e::Workspace ws;
  std::string data, want;
  for (int i = 0; i < 500; ++i) {
    char rec[16];
    std::snprintf(rec, sizeof rec, "%04d%04d", (i * 37) % 1000, i);
    data += std::string(rec, 8);
    want += std::string(rec + 4, 4) + std::string(rec, 4);
  }
  ws.write("in", data);
  ws.write("request.ini", storage_file("Copy", "dravo.out", 8, "Reconstruct", "4.4 0.4"));
  EXPECT_TRUE(run_dravo(ws) == want) << "dravo -P rebuilt other records";
  EXPECT_TRUE(run_front_end(ws, kProcCopy, 8) == want) << "the front end's block rebuilt other records";
  EXPECT_TRUE(run_dravowin(ws, "Copy", 8, "Reconstruct", "4.4 0.4") == want) << "dravowin rebuilt other records";

  // Values too: hexadecimal numbers, characters with a blank and a point.
  ws.write("request.ini", storage_file("Copy", "dravo.out", 8, "Reconstruct", "x1F.2pdl 'a. b'.4asc d-3.2fbi"));
  std::string values;
  for (size_t p = 0; p < data.size(); p += 8) values += std::string("\x00\x1F" "a. b\xFF\xFD", 8);
  EXPECT_TRUE(run_dravo(ws) == values);
  EXPECT_TRUE(run_front_end(ws, kProcCopy, 8) == values);
  EXPECT_TRUE(run_dravowin(ws, "Copy", 8, "Reconstruct", "x1F.2pdl 'a. b'.4asc d-3.2fbi") == values);
}

// Signed packed decimal of `bytes` bytes, and back.
std::string packed(int64_t v, int bytes) {
  std::string out(static_cast<size_t>(bytes), '\0');
  uint64_t m = static_cast<uint64_t>(v < 0 ? -v : v);
  out[static_cast<size_t>(bytes - 1)] = static_cast<char>((m % 10) << 4 | (v < 0 ? 0x0D : 0x0C));
  m /= 10;
  for (int i = bytes - 2; i >= 0; --i) {
    out[static_cast<size_t>(i)] = static_cast<char>((m / 10 % 10) << 4 | (m % 10));
    m /= 100;
  }
  return out;
}
int64_t unpacked(const std::string& b) {
  int64_t v = 0;
  for (size_t i = 0; i < b.size(); ++i) {
    const auto c = static_cast<uint8_t>(b[i]);
    v = v * 10 + (c >> 4);
    if (i + 1 < b.size()) v = v * 10 + (c & 0x0F);
  }
  const int sign = static_cast<uint8_t>(b.back()) & 0x0F;
  return sign == 0x0D || sign == 0x0B ? -v : v;
}
// Zoned decimal, sign in the last byte's zone (4 plus, 5 minus), and back.
std::string zoned(int64_t v, int bytes) {
  char digits[32];
  std::snprintf(digits, sizeof digits, "%0*lld", bytes, static_cast<long long>(v < 0 ? -v : v));
  std::string out(digits, static_cast<size_t>(bytes));
  out.back() = static_cast<char>((out.back() & 0x0F) | (v < 0 ? 0x50 : 0x40));
  return out;
}
int64_t unzoned(const std::string& b) {
  int64_t v = 0;
  for (char c : b) v = v * 10 + (c & 0x0F);
  const int zone = static_cast<uint8_t>(b.back()) >> 4;
  return zone == 0x5 || zone == 0x7 || zone == 0xD ? -v : v;
}

TEST(RecordOpsRuns, SummationOfPackedAndZonedFieldsOverAMillionRecords) {
  constexpr int kRecords = 1000000, kKeys = 10000, kLength = 18;   // key 4, pdl 6, zdl 8
  e2e::Workspace ws;
  std::string data;
  data.reserve(static_cast<size_t>(kRecords) * kLength);
  std::map<std::string, std::pair<int64_t, int64_t>> sums;
  for (int i = 0; i < kRecords; ++i) {
    char key[8];
    std::snprintf(key, sizeof key, "%04d", static_cast<int>((static_cast<uint64_t>(i) * 7919) % kKeys));
    const int64_t p = static_cast<int64_t>(i % 20001) - 10000;
    const int64_t z = static_cast<int64_t>((i * 31) % 1001) - 500;
    data += std::string(key, 4) + packed(p, 6) + zoned(z, 8);
    auto& s = sums[std::string(key, 4)];
    s.first += p;
    s.second += z;
  }
  ws.write("in", data);
  ws.write("request.ini", storage_file("Sort", "dravo.out", kLength, "Sum", "4.6pdl 10.8zdl"));
  const std::string by_dravo = run_dravo(ws);
  const std::string by_front_end = run_front_end(ws, kProcSort, kLength);
  const std::string by_dravowin = run_dravowin(ws, "Sort", kLength, "Sum", "4.6pdl 10.8zdl");
  ASSERT_EQ(by_dravo.size(), static_cast<size_t>(kKeys) * kLength);
  EXPECT_TRUE(by_dravo == by_front_end) << "the front end's blocks summed differently";
  EXPECT_TRUE(by_dravo == by_dravowin) << "dravowin summed differently";
  size_t at = 0;
  for (const auto& [key, s] : sums) {
    const std::string rec = by_dravo.substr(at, kLength);
    at += kLength;
    ASSERT_EQ(rec.substr(0, 4), key);
    EXPECT_EQ(unpacked(rec.substr(4, 6)), s.first) << key;
    EXPECT_EQ(unzoned(rec.substr(10, 8)), s.second) << key;
  }
}

}  // namespace
}  // namespace test_recordops_runs
