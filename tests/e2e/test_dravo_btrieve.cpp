// Btrieve files end to end, through the real engine, the real Btrieve
// plug-in and the real interface library:
//   - a million records written through the API (drvoopen with a Btrieve
//     output described by the test: its create data and owner name), then
//     sorted by dravo as a Btrieve input (-F ,btrv/OWNER) and compared byte
//     for byte with dravo's sort of the same records from a native file; a
//     wrong or missing owner name ends dravo with the engine's open message,
//     the status 51 and exit code 1, and never shows an owner name;
//   - an output name that exists already is not replaced (59);
//   - owner names handed to the API, right and wrong;
//   - variable records put into a variable-length Btrieve file and got back
//     from it;
//   - names that look like SQLite URIs read the file of that name;
//   - an input another program has put into SQLite's WAL mode is read
//     without a file made beside it, also from a folder the reader may not
//     write, and is refused while its "-wal" file holds changes not yet
//     checkpointed; an input beside a hot rollback journal (its writer
//     died inside a transaction) is refused in words of its own, and is
//     read once a writer has rolled the transaction back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "dravonix/drvo.h"
#include "e2e/e2e_process.h"
#include "support/btrieve_create.h"
#include "support/btrieve_wal.h"

namespace test_dravo_btrieve {
namespace {

constexpr int kRecords = 1000000;
constexpr uint32_t kWidth = 80;
constexpr char kOwner[] = "USR1";

// One classic request through drvoopen, with the records it points to kept
// alive: native or Btrieve inputs and output, the Btrieve description (the
// inputs' owner names, the output's create data) in the first entry of the
// output list, and records put and got through the API.
class ApiRequest {
 public:
  ApiRequest(uint8_t function, uint8_t form, uint32_t record_length) {
    prim.function = function;
    prim.recform = form;
    prim.reclen = record_length;
  }
  ~ApiRequest() {
    if (opened_) drvoclse(DRVO_WORD_1160, &func, &prim, &rec);
  }
  void inputs(const std::vector<std::string>& paths, uint8_t fs_code) {
    input_paths_ = paths;
    names_.assign(sizeof(NameList) / sizeof(uint64_t) + paths.size(), 0);
    auto* list = reinterpret_cast<NameList*>(names_.data());
    list->count = static_cast<uint32_t>(paths.size());
    for (size_t i = 0; i < paths.size(); ++i) list->names[i] = input_paths_[i].c_str();
    file.input_list = list;
    codes_.assign(8, 0);
    auto* codes = reinterpret_cast<FileSystemCodeList*>(codes_.data());
    codes->count = 1;
    codes->codes[0] = fs_code;
    file.input_fs_codes = codes;
  }
  void output(const std::string& path, uint8_t fs_code) {
    output_path_ = path;
    file.output_name = output_path_.c_str();
    file.output_fs_code = fs_code;
  }
  // The Btrieve description: owner names of the inputs, create data of the
  // output (key buffer size 0: the default).
  void btrieve(const std::vector<std::string>& owners, const std::string& create) {
    owners_ = owners;
    owner_names_.assign(sizeof(NameList) / sizeof(uint64_t) + owners.size(), 0);
    auto* names = reinterpret_cast<NameList*>(owner_names_.data());
    names->count = static_cast<uint32_t>(owners.size());
    for (size_t i = 0; i < owners.size(); ++i) names->names[i] = owners_[i].c_str();
    entry_.btrieve.owner_names = owners.empty() ? nullptr : names;
    create_ = create;
    entry_.btrieve.create_data_length = static_cast<uint16_t>(create_.size());
    entry_.btrieve.create_data = create_.empty() ? nullptr : create_.data();
    outputs_.assign(sizeof(OutputList) / sizeof(uint64_t) + 1, 0);
    auto* outputs = reinterpret_cast<OutputList*>(outputs_.data());
    outputs->count = 1;
    outputs->entries[0] = &entry_;
    file.output_list = outputs;
  }
  void keys(const std::vector<KeyEntry>& entries) {
    keys_.assign(sizeof(DRVOKEY) / sizeof(uint64_t) + entries.size() * sizeof(KeyEntry) / sizeof(uint64_t) + 1, 0);
    key_ = reinterpret_cast<DRVOKEY*>(keys_.data());
    key_->count = static_cast<uint32_t>(entries.size());
    for (size_t i = 0; i < entries.size(); ++i) key_->keys[i] = entries[i];
  }
  int32_t open() {
    opened_ = true;
    return drvoopen(DRVO_WORD_1160, &func, &prim, &rec, key_, &file, &opt);
  }
  int32_t close() {
    opened_ = false;
    return drvoclse(DRVO_WORD_1160, &func, &prim, &rec);
  }
  // open + close; the result of the open.
  int32_t run() {
    const int32_t opened = open();
    close();
    return opened;
  }
  int32_t put(const std::string& record) {
    rec.record = const_cast<char*>(record.data());
    rec.record_length = static_cast<uint32_t>(record.size());
    rec.request_status = DRVO_REQUEST_RECORD;
    return func.put(&rec);
  }
  int32_t put_end() {
    rec.record = nullptr;
    rec.record_length = 0;
    rec.request_status = DRVO_REQUEST_END;
    return func.put(&rec);
  }
  bool get(std::string* record) {
    rec.request_status = DRVO_REQUEST_RECORD;
    if (func.get(&rec) != 0 || rec.request_status == DRVO_REQUEST_END) return false;
    record->assign(static_cast<const char*>(rec.record), rec.record_length);
    return true;
  }

  DRVOFUNC func{};
  DRVOPRIM prim{};
  DRVOREC rec{};
  DRVOFILE file{};
  DRVOOPT opt{};

 private:
  bool opened_ = false;
  std::vector<std::string> input_paths_;
  std::string output_path_;
  std::vector<std::string> owners_;
  std::string create_;
  std::vector<uint64_t> names_;
  std::vector<uint64_t> codes_;
  std::vector<uint64_t> owner_names_;
  std::vector<uint64_t> outputs_;
  std::vector<uint64_t> keys_;
  DRVOKEY* key_ = nullptr;
  OutputListEntry entry_{};
};

KeyEntry asc_key(uint32_t position, uint32_t length) {
  KeyEntry k{};
  k.position = position;
  k.length = length;
  k.type = 161;  // asc
  k.order = 0x10;
  return k;
}

// Copies a native file of fixed records into a new Btrieve file.
int32_t copy_to_btrieve(const std::string& input, const std::string& output, const std::string& create,
                        uint32_t width, DRVOREC* rec_out = nullptr) {
  ApiRequest copy('c', 'f', width);
  copy.inputs({input}, 16);
  copy.output(output, 20);
  copy.btrieve({}, create);
  const int32_t result = copy.run();
  if (rec_out != nullptr) *rec_out = copy.rec;
  return result;
}

TEST(DravoBtrieve, MillionRecordsSortedLikeTheNativeFile) {
  e2e::Workspace ws;
  ws.write("in.dat", e2e::make_records(kRecords, kWidth, 0));
  // Key 0: bytes 1..8 with duplicates allowed (a unique key would have the
  // library keep an index of a million values, which only slows the
  // writing down; unique keys are the library's own tests' business); an
  // owner name.
  btrvtest::Definition definition = btrvtest::keyed(kWidth, 8, kOwner);
  definition.keys[0][0].flags = 0x0001;
  DRVOREC rec{};
  ASSERT_EQ(copy_to_btrieve(ws.path("in.dat"), ws.path("in.btr"), btrvtest::create_data(definition), kWidth, &rec), 0)
      << "result code " << rec.result_code << ", sub-error " << rec.sub_error_code;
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
  DRVOREC rec{};
  EXPECT_EQ(copy_to_btrieve(ws.path("in.dat"), ws.path("taken.btr"), btrvtest::create_data(btrvtest::keyed(kWidth, 8)),
                            kWidth, &rec),
            -1);
  EXPECT_EQ(rec.sub_error_code, 59);
  EXPECT_EQ(ws.read("taken.btr"), "precious");
}

// The inputs' owner names reach the plug-in through the API as well: the
// right name sorts, a wrong one fails with the status in the caller's
// sub-error word.
TEST(DravoBtrieve, OwnerNamesThroughTheApi) {
  e2e::Workspace ws;
  const std::string records = e2e::make_records(2000, kWidth, 0);
  ws.write("in.dat", records);
  ASSERT_EQ(copy_to_btrieve(ws.path("in.dat"), ws.path("in.btr"),
                            btrvtest::create_data(btrvtest::keyed(kWidth, 8, "Owner-7")), kWidth),
            0);
  for (const std::string owner : {"Owner-7", "Owner-8"}) {
    SCOPED_TRACE(owner);
    ApiRequest sort('s', 'f', kWidth);
    sort.inputs({ws.path("in.btr")}, 20);
    sort.output(ws.path("out.dat"), 16);
    sort.btrieve({owner}, "");
    sort.keys({asc_key(0, 8)});
    const int32_t result = sort.run();
    if (owner == "Owner-7") {
      ASSERT_EQ(result, 0) << sort.rec.result_code;
      EXPECT_EQ(ws.read("out.dat"), e2e::sort_lines_by(records, 0, 8, false));
    } else {
      EXPECT_EQ(result, -1);
      EXPECT_EQ(sort.rec.sub_error_code, 51);
    }
  }
}

// Variable records: put through the API into a variable-length Btrieve
// file in key order, then got back from it as an input (sorted by the key
// again, which keeps them as they are).
TEST(DravoBtrieve, VariableRecordsPutAndGot) {
  e2e::Workspace ws;
  std::vector<std::string> records;
  for (int i = 0; i < 20000; ++i) {
    char key[16];
    std::snprintf(key, sizeof key, "%08u", testlines::scrambled_number(i, 3));
    records.push_back(std::string(key) + std::string(static_cast<size_t>(i % 57), static_cast<char>('a' + i % 26)));
  }
  btrvtest::Definition definition = btrvtest::keyed(8, 8);
  definition.file_flags = 1;              // variable-length records of at least 8 bytes
  definition.keys[0][0].flags = 0x0001;   // duplicates allowed
  {
    ApiRequest put('s', 'v', 64);
    put.prim.recoprat = 0x01;  // put records
    put.output(ws.path("var.btr"), 20);
    put.btrieve({}, btrvtest::create_data(definition));
    put.keys({asc_key(0, 8)});
    ASSERT_EQ(put.open(), 0) << put.rec.result_code;
    for (const std::string& r : records) ASSERT_EQ(put.put(r), 0) << put.rec.result_code;
    ASSERT_EQ(put.put_end(), 1) << put.rec.result_code;
    ASSERT_EQ(put.close(), 0);
  }
  std::vector<std::string> expected = records;  // the keys are unique: one order
  std::sort(expected.begin(), expected.end());
  ApiRequest get('s', 'v', 64);
  get.prim.recoprat = 0x02;  // get records
  get.inputs({ws.path("var.btr")}, 20);
  get.keys({asc_key(0, 8)});
  ASSERT_EQ(get.open(), 0) << get.rec.result_code << " " << get.rec.sub_error_code;
  std::vector<std::string> got;
  std::string record;
  while (get.get(&record)) got.push_back(record);
  EXPECT_EQ(get.rec.result_code, 0);
  ASSERT_EQ(got.size(), expected.size());
  EXPECT_TRUE(got == expected) << "records differ from the ones put, in key order";
}

// A name that begins with "file:" names a file in the current folder like
// any other name: the library never lets SQLite read it as a URI (which
// would open "b.btr" instead). Each file holds its own records, so the
// output tells which was read. (URI options need a '?', which no file name
// of the suite may hold; the library's own tests try them.)
TEST(DravoBtrieve, NamesThatLookLikeUrisArePlainNames) {
  e2e::Workspace ws;
  const std::string decoy = e2e::make_records(50, kWidth, 0, 1);
  const std::string plain = e2e::make_records(60, kWidth, 0, 2);
  ws.write("decoy.dat", decoy);
  ws.write("plain.dat", plain);
  const std::string create = btrvtest::create_data(btrvtest::keyed(kWidth, 8));
  ASSERT_EQ(copy_to_btrieve(ws.path("decoy.dat"), ws.path("b.btr"), create, kWidth), 0);
  ASSERT_EQ(copy_to_btrieve(ws.path("plain.dat"), ws.path("file:b.btr"), create, kWidth), 0);
  struct Row {
    const char* name;
    const std::string* records;
  } rows[] = {{"file:b.btr", &plain}, {"./file:b.btr", &plain}, {"b.btr", &decoy}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const e2e::RunResult r =
        ws.run("dravo", {"-s", "-Z", "f", "-z", "80", "-0.8asc", "-F", ",btrv", "-o", "out.dat", row.name});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_TRUE(ws.read("out.dat") == e2e::sort_lines_by(*row.records, 0, 8, false)) << "another file was read";
  }
  // A name of that form that names no file is no file, whatever SQLite
  // would make of it.
  std::remove(ws.path("file:b.btr").c_str());
  const e2e::RunResult missing =
      ws.run("dravo", {"-s", "-Z", "f", "-z", "80", "-0.8asc", "-F", ",btrv", "-o", "none.dat", "file:b.btr"});
  EXPECT_EQ(missing.exit_code, 1) << missing.err;
  EXPECT_NE(missing.err.find("file:b.btr"), std::string::npos) << missing.err;
  EXPECT_FALSE(ws.exists("none.dat"));
}

// The records as in.dat and as the Btrieve file db/in.btr, whose key
// allows duplicates, so that a raw insert (another program's, through
// SQLite) needs no key column. 0, or the result of the request that made
// the file.
int32_t make_raw_input(const e2e::SafetySpace& ws, const std::string& records) {
  ws.write("in.dat", records);
  btrvtest::Definition definition = btrvtest::keyed(kWidth, 8);
  definition.keys[0][0].flags = 0x0001;
  if (ws.shell("mkdir db").exit_code != 0) return -1;
  return copy_to_btrieve(ws.path("in.dat"), ws.path("db/in.btr"), btrvtest::create_data(definition), kWidth);
}

// A WAL-mode input: sorted like the native file, with the folder's names
// as they were; with changes in its "-wal" file the run fails, naming the
// cause, and writes nothing.
TEST(DravoBtrieve, AWalModeInputIsReadAsItStands) {
  e2e::SafetySpace ws;
  const std::string records = e2e::make_records(3000, kWidth, 0);
  ASSERT_EQ(make_raw_input(ws, records), 0);
  ASSERT_TRUE(btrvtest::to_wal(ws.path("db/in.btr")));
  const std::vector<std::string> sort = {"-s", "-Z", "f", "-z", "80", "-0.8asc", "-F", ",btrv", "-o"};
  auto words = [&](const std::string& output) {
    std::vector<std::string> w = sort;
    w.push_back(output);
    w.push_back("db/in.btr");
    return w;
  };
  const std::string expected = e2e::sort_lines_by(records, 0, 8, false);
  const std::vector<std::string> listing = {"in.btr"};
  ASSERT_EQ(ws.files_in("db"), listing);

  // First from a folder the reader may not write (before anything could
  // have made a "-wal" or "-shm" file there): as another user where the
  // test is root (who may write anywhere), else as the test's own user.
  ASSERT_EQ(::chmod(ws.path("db").c_str(), 0555), 0);
  const bool root = ::geteuid() == 0;
  if (root) {
    ASSERT_TRUE(ws.open_to_others());
  }
  e2e::Background bg = e2e::start(ws, "dravo", words("work/ro.dat"), false, root ? e2e::nobody() : e2e::RunAs{});
  e2e::wait_end(&bg, [] {});
  EXPECT_TRUE(WIFEXITED(bg.status) && WEXITSTATUS(bg.status) == 0) << ws.read(".stderr");
  EXPECT_TRUE(ws.read("work/ro.dat") == expected);
  EXPECT_EQ(ws.files_in("db"), listing);
  ASSERT_EQ(::chmod(ws.path("db").c_str(), 0755), 0);

  // Then from the folder as it is.
  e2e::RunResult r = ws.run("dravo", words("out.dat"));
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_TRUE(ws.read("out.dat") == expected);
  EXPECT_EQ(ws.files_in("db"), listing);

  ASSERT_TRUE(btrvtest::add_uncheckpointed_record(ws.path("db/in.btr"), std::string(kWidth, 'w')));
  const std::vector<std::string> with_log = ws.files_in("db");
  r = ws.run("dravo", words("late.dat"));
  EXPECT_EQ(r.exit_code, 1) << r.err;
  EXPECT_NE(r.err.find("Error occurred during file (db/in.btr) open.(changes not yet checkpointed)"),
            std::string::npos)
      << r.err;
  EXPECT_FALSE(ws.exists("late.dat"));
  EXPECT_EQ(ws.files_in("db"), with_log);
}

// A writer killed inside a transaction leaves the file beside a hot
// journal: the run fails, naming the cause, writes nothing and leaves the
// journal to the next writer, whose open rolls it back.
TEST(DravoBtrieve, AnInputBesideAHotJournalIsRefused) {
  e2e::SafetySpace ws;
  const std::string records = e2e::make_records(500, kWidth, 0);
  ASSERT_EQ(make_raw_input(ws, records), 0);
  ASSERT_TRUE(btrvtest::leave_hot_journal(ws.path("db/in.btr"), std::string(kWidth, 'w'), 3000));
  const std::vector<std::string> listing = ws.files_in("db");
  ASSERT_EQ(listing, (std::vector<std::string>{"in.btr", "in.btr-journal"}));
  const std::vector<std::string> sort = {"-s", "-Z", "f", "-z", "80", "-0.8asc", "-F", ",btrv", "-o", "out.dat",
                                         "db/in.btr"};
  e2e::RunResult r = ws.run("dravo", sort);
  EXPECT_EQ(r.exit_code, 1) << r.err;
  EXPECT_NE(r.err.find("Error occurred during file (db/in.btr) open.(changes not yet committed)"),
            std::string::npos)
      << r.err;
  EXPECT_FALSE(ws.exists("out.dat"));
  EXPECT_EQ(ws.files_in("db"), listing);

  // Rolled back by a writer (SQLite itself, as the next program to write
  // the file would), the file is read as it was before the transaction.
  ASSERT_TRUE(btrvtest::to_wal(ws.path("db/in.btr")));
  r = ws.run("dravo", sort);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_TRUE(ws.read("out.dat") == e2e::sort_lines_by(records, 0, 8, false));
}

}  // namespace
}  // namespace test_dravo_btrieve
