// Btrieve files end to end: a file written through the engine's API
// (drvoopen with a Btrieve output described by the test: its create data,
// key buffer size and owner name) by the real engine, the real Btrieve
// plug-in and the real interface library, then sorted by dravo as a
// Btrieve input (-F ,btrv/OWNER) and compared byte for byte with dravo's
// sort of the same records from a native file. A wrong or missing owner
// name ends dravo with the engine's open message, the status 51 and exit
// code 1, and never shows an owner name.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "dravonix/drvo.h"
#include "e2e/e2e_support.h"
#include "support/btrieve_create.h"

namespace {

constexpr int kRecords = 1000000;
constexpr uint32_t kWidth = 80;
constexpr char kOwner[] = "USR1";

// A copy request through drvoopen from a native file of fixed records to a
// new Btrieve file.
class BtrieveCopy {
 public:
  BtrieveCopy(const std::string& input, const std::string& output, const std::string& create, uint32_t width)
      : input_(input), output_(output), create_(create) {
    prim.function = 'c';
    prim.recform = 'f';
    prim.reclen = width;
    names_.assign(2, 0);
    auto* list = reinterpret_cast<NameList*>(names_.data());
    list->count = 1;
    list->names[0] = input_.c_str();
    file.input_list = list;
    file.output_name = output_.c_str();
    file.output_fs_code = 20;
    entry_.btrieve.key_buffer_size = 0;
    entry_.btrieve.create_data_length = static_cast<uint16_t>(create_.size());
    entry_.btrieve.create_data = create_.data();
    outputs_.assign(2, 0);
    auto* outputs = reinterpret_cast<OutputList*>(outputs_.data());
    outputs->count = 1;
    outputs->entries[0] = &entry_;
    file.output_list = outputs;
  }
  int32_t run() {
    const int32_t opened = drvoopen(DRVO_WORD_1160, &func, &prim, &rec, nullptr, &file, &opt);
    drvoclse(DRVO_WORD_1160, &func, &prim, &rec);
    return opened;
  }

  DRVOFUNC func{};
  DRVOPRIM prim{};
  DRVOREC rec{};
  DRVOFILE file{};
  DRVOOPT opt{};

 private:
  std::string input_;
  std::string output_;
  std::string create_;
  std::vector<uint64_t> names_;
  std::vector<uint64_t> outputs_;
  OutputListEntry entry_{};
};

TEST(DravoBtrieve, MillionRecordsSortedLikeTheNativeFile) {
  e2e::Workspace ws;
  ws.write("in.dat", e2e::make_records(kRecords, kWidth, 0));
  // Key 0: bytes 1..8 with duplicates allowed (a unique key would have the
  // library keep an index of a million values, which only slows the
  // writing down; unique keys are the library's own tests' business); an
  // owner name.
  btrvtest::Definition definition = btrvtest::keyed(kWidth, 8, kOwner);
  definition.keys[0][0].flags = 0x0001;
  BtrieveCopy copy(ws.path("in.dat"), ws.path("in.btr"), btrvtest::create_data(definition), kWidth);
  ASSERT_EQ(copy.run(), 0) << "result code " << copy.rec.result_code << ", sub-error " << copy.rec.sub_error_code;
  ASSERT_TRUE(ws.exists("in.btr"));
  for (const auto& e : std::filesystem::directory_iterator(ws.path(""))) {
    const std::string name = e.path().filename();
    EXPECT_EQ(name.find(".tmp"), std::string::npos) << name << " left behind";
  }

  const e2e::RunResult btrieve =
      ws.run("dravo", {"-s", "-Z", "f", "-z", "80", "-0.8asc", "-F", ",btrv/USR1", "-o", "out.dat", "in.btr"});
  ASSERT_EQ(btrieve.exit_code, 0) << btrieve.err;
  const e2e::RunResult native = ws.run("dravo", {"-s", "-Z", "f", "-z", "80", "-0.8asc", "-o", "ref.dat", "in.dat"});
  ASSERT_EQ(native.exit_code, 0) << native.err;
  const std::string got = ws.read("out.dat");
  const std::string expected = ws.read("ref.dat");
  ASSERT_EQ(got.size(), static_cast<size_t>(kRecords) * kWidth);
  EXPECT_TRUE(got == expected) << "the Btrieve input sorts differently from the native file";

  // A wrong or missing owner name: the engine's open message with the
  // status, exit code 1, no output, and no owner name shown.
  for (const char* owner : {"btrv/USR2", "btrv/", "btrv"}) {
    SCOPED_TRACE(owner);
    const e2e::RunResult wrong = ws.run(
        "dravo", {"-s", "-Z", "f", "-z", "80", "-0.8asc", "-F", std::string(",") + owner, "-o", "bad.dat", "in.btr"});
    EXPECT_EQ(wrong.exit_code, 1) << wrong.err;
    EXPECT_NE(wrong.err.find("in.btr"), std::string::npos) << wrong.err;
    EXPECT_NE(wrong.err.find("51"), std::string::npos) << wrong.err;
    EXPECT_EQ(wrong.err.find("USR"), std::string::npos) << wrong.err;
    EXPECT_EQ(wrong.out.find("USR"), std::string::npos) << wrong.out;
    EXPECT_FALSE(ws.exists("bad.dat"));
  }
}

// An output that would replace an existing file is refused by the
// interface library (59); the file stays as it was.
TEST(DravoBtrieve, AnExistingOutputIsNotReplaced) {
  e2e::Workspace ws;
  ws.write("in.dat", e2e::make_records(100, kWidth, 0));
  ws.write("taken.btr", "precious");
  BtrieveCopy copy(ws.path("in.dat"), ws.path("taken.btr"), btrvtest::create_data(btrvtest::keyed(kWidth, 8)),
                   kWidth);
  EXPECT_EQ(copy.run(), -1);
  EXPECT_EQ(copy.rec.sub_error_code, 59);
  EXPECT_EQ(ws.read("taken.btr"), "precious");
}

}  // namespace
