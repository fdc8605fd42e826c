// Binding file groups to their plug-ins: one library per entry table, loaded
// by the first group and released by the last; status blocks shared by the
// codes that share an underlying library; the plug-in's own use count; the
// failures of a library that is missing, lacks an entry point or fails its
// load; the per-file routines chosen by the type code the plug-in reports
// and the record form; and, through kzr5init, the FileSystemTypeCode of a
// caller's files choosing the slots, and the cross-checks that weigh what
// the plug-ins found. The native plug-in is the real one; plug-ins that do
// not exist yet are played by fake_plugin.cpp.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/msg.h"
#include "common/pool.h"
#include "engine/api/setup/plugin_binding.h"
#include "fake_plugin.h"
#include "setup_harness.h"

namespace test_setup_binding {
namespace {

namespace fs = std::filesystem;
using setup_test::Environment;
using setup_test::message;
using setup_test::Request;

// The product folder of these tests: the real native plug-in and the
// stand-ins, under the names the FileSystemTable asks for.
class ProductFolder {
 public:
  ProductFolder() {
    fs::create_symlink(std::string(DVX_TEST_LIB_DIR) + "/dvxntfs.so", dir_.file("dvxntfs.so"));
    for (const char* name : {"dvxcblidx", "dvxcblrl", "dvxbtrieve"}) {
      fs::create_symlink(std::string(DVX_TEST_PLUGIN_DIR) + "/" + name + ".so", dir_.file(std::string(name) + ".so"));
    }
  }
  std::string path() const { return dir_.path(); }
  std::string file(const std::string& name) const { return dir_.file(name); }

 private:
  testenv::TempDir dir_;
};

// Holds a stand-in plug-in loaded while the test runs, so its counters stay
// readable after the engine has released it.
class FakeModule {
 public:
  explicit FakeModule(const std::string& path) {
    handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle_ == nullptr) return;
    auto fn = reinterpret_cast<FakePluginControlFn>(dlsym(handle_, "fake_plugin_control"));
    control_ = fn != nullptr ? fn() : nullptr;
    if (control_ != nullptr) *control_ = FakePluginControl{};
  }
  ~FakeModule() {
    if (handle_ != nullptr) dlclose(handle_);
  }
  FakePluginControl* control() { return control_; }
  void* handle() { return handle_; }

 private:
  void* handle_ = nullptr;
  FakePluginControl* control_ = nullptr;
};

bool loaded(const std::string& path) {
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
  if (handle == nullptr) return false;
  dlclose(handle);
  return true;
}

// A context with its FileSystemTable, as the set-up has it when it binds.
class Binding : public ::testing::Test {
 protected:
  void SetUp() override {
    int status = 0;
    memory_ = pool_create(nullptr, 0, sizeof(SortContext), 0, &status);
    ASSERT_NE(memory_, nullptr);
    ctx_ = static_cast<SortContext*>(memory_);
    ASSERT_EQ(msg_init(ctx_, nullptr, 0, 1, 0), 0);
    ctx_->attributes.record_form = 'f';
    ctx_->attributes.code_set = CODESET_ASCII;
    ASSERT_EQ(build_file_system_table(ctx_), 0);
  }
  void TearDown() override {
    msg_close(ctx_);
    pool_free(memory_, POOL_DESTROY);
  }
  // A group of `files` input files on the given slots.
  FileGroup* group(uint32_t table_slot, uint32_t status_slot, uint32_t files = 1, uint8_t form = 'f') {
    groups_.push_back(std::make_unique<FileGroup>());
    FileGroup* g = groups_.back().get();
    *g = FileGroup{};
    g->entries = ctx_->plugin_tables[table_slot];
    g->status = ctx_->plugin_status[status_slot];
    g->info.record_length = 10;
    FileControlBlock* previous = nullptr;
    for (uint32_t i = 0; i < files; ++i) {
      files_.push_back(std::make_unique<FileControlBlock>());
      FileControlBlock* f = files_.back().get();
      *f = FileControlBlock{};
      f->open_mode = OPEN_MODE_READ;
      f->record_form = form;
      f->group = g;
      if (previous != nullptr) previous->next = f; else g->file = f;
      previous = f;
    }
    return g;
  }
  int call(int (*fn)(SortContext*, FileGroup*), FileGroup* g) {
    testenv::CaptureFd capture(2);
    int r = fn(ctx_, g);
    printed_ = capture.text();
    return r;
  }

  ProductFolder product_;
  Environment env_{product_.path()};
  void* memory_ = nullptr;
  SortContext* ctx_ = nullptr;
  std::vector<std::unique_ptr<FileGroup>> groups_;
  std::vector<std::unique_ptr<FileControlBlock>> files_;
  std::string printed_;
};

TEST_F(Binding, NativeGroupsShareOneLibrary) {
  const std::string library = product_.file("dvxntfs.so");
  FileGroup* a = group(16, 16, 2);
  FileGroup* b = group(16, 16);
  PluginEntryTable* table = ctx_->plugin_tables[16];
  PluginStatusBlock* status = ctx_->plugin_status[16];

  ASSERT_EQ(call(kzr5aces, a), 0) << printed_;
  void* module = table->module;
  ASSERT_NE(module, nullptr);
  EXPECT_TRUE(loaded(library));
  ASSERT_EQ(call(kzr5aces, b), 0) << printed_;
  EXPECT_EQ(table->module, module);  // loaded once
  EXPECT_EQ(table->use_count, 2);     // groups bound
  EXPECT_EQ(status->use_count, 3);    // files loaded, the plug-in's own count
  EXPECT_EQ(status->type_code, FS_TYPE_NATIVE);
  EXPECT_EQ(status->context, ctx_);

  ASSERT_EQ(call(kzr5acesdt, a), 0) << printed_;
  EXPECT_EQ(table->use_count, 1);
  EXPECT_TRUE(loaded(library));
  ASSERT_EQ(call(kzr5acesdt, b), 0) << printed_;
  EXPECT_EQ(table->use_count, 0);
  EXPECT_EQ(table->module, nullptr);
  EXPECT_FALSE(loaded(library));
  // Nothing left to release: nothing happens.
  EXPECT_EQ(call(kzr5acesdt, b), 0);
  EXPECT_EQ(call(kzr5acesdt, nullptr), 0);
}

TEST_F(Binding, CobolKindsShareTheStatusBlockButNotTheLibrary) {
  FakeModule indexed(product_.file("dvxcblidx.so"));
  FakeModule relative(product_.file("dvxcblrl.so"));
  ASSERT_NE(indexed.control(), nullptr);
  uint32_t table_slot = 0;
  uint32_t status_slot = 0;
  ASSERT_EQ(fs_slots_for_code(ctx_, 18, &table_slot, &status_slot), 0);
  FileGroup* a = group(table_slot, status_slot);
  ASSERT_EQ(fs_slots_for_code(ctx_, 19, &table_slot, &status_slot), 0);
  FileGroup* b = group(table_slot, status_slot);
  EXPECT_NE(a->entries, b->entries);
  EXPECT_EQ(a->status, b->status);
  EXPECT_EQ(a->status, ctx_->plugin_status[9]);

  ASSERT_EQ(call(kzr5aces, a), 0) << printed_;
  ASSERT_EQ(call(kzr5aces, b), 0) << printed_;
  EXPECT_EQ(a->entries->use_count, 1);
  EXPECT_EQ(b->entries->use_count, 1);
  EXPECT_EQ(a->status->use_count, 2);    // one session for both
  EXPECT_EQ(a->status->type_code, 18);   // reported by the first load
  EXPECT_EQ(indexed.control()->load_calls, 1u);
  EXPECT_EQ(relative.control()->load_calls, 1u);
  EXPECT_EQ(indexed.control()->last_max_record_length, 10u);

  ASSERT_EQ(call(kzr5acesdt, a), 0);
  ASSERT_EQ(call(kzr5acesdt, b), 0);
  EXPECT_EQ(a->status->use_count, 0);
  EXPECT_EQ(indexed.control()->delete_calls + relative.control()->delete_calls, 2u);
}

TEST_F(Binding, CodesChooseTheirSlots) {
  struct Row {
    uint8_t code;
    uint32_t table;
    uint32_t status;
  };
  const Row rows[] = {{0, 16, 16},  {1, 16, 16},  {16, 16, 16}, {2, 9, 9},    {25, 9, 9},   {5, 4, 4},
                      {18, 11, 9},  {19, 10, 9},  {20, 18, 18}, {21, 12, 12}, {22, 14, 12}, {23, 13, 12},
                      {32, 19, 19}};
  for (const Row& row : rows) {
    SCOPED_TRACE(static_cast<int>(row.code));
    uint32_t table = 99;
    uint32_t status = 99;
    ASSERT_EQ(fs_slots_for_code(ctx_, row.code, &table, &status), 0);
    EXPECT_EQ(table, row.table);
    EXPECT_EQ(status, row.status);
  }
  uint32_t table = 0;
  uint32_t status = 0;
  ctx_->cobol_line_sequential = 1;  // DRAVO_COBFSYS_MODE BSAM or LBSAM
  ASSERT_EQ(fs_slots_for_code(ctx_, 25, &table, &status), 0);
  EXPECT_EQ(table, 19u);
  EXPECT_EQ(status, 9u);
  for (uint8_t code : {3, 17, 24, 35, 255}) EXPECT_EQ(fs_slots_for_code(ctx_, code, &table, &status), -1) << int(code);
}

TEST_F(Binding, LibraryFailures) {
  // A plug-in library that is not there.
  FileGroup* absent = group(14, 12);
  EXPECT_EQ(call(kzr5aces, absent), -1);
  EXPECT_EQ(ctx_->header.result_code, 65);
  EXPECT_NE(printed_.find(message(75, "dvxmfcblidx.so")), std::string::npos) << printed_;
  EXPECT_EQ(absent->entries->use_count, 0);
  EXPECT_EQ(call(kzr5acesdt, absent), 0);  // nothing was bound

  // A library without kzrfstat is let go again.
  const std::string nostat = std::string(DVX_TEST_PLUGIN_DIR) + "/dvxtest_nostat.so";
  FileGroup* incomplete = group(15, 15);
  incomplete->entries->library_name = nostat.c_str();
  EXPECT_EQ(call(kzr5aces, incomplete), -1);
  EXPECT_NE(printed_.find(message(75, nostat.c_str())), std::string::npos) << printed_;
  EXPECT_EQ(incomplete->entries->module, nullptr);
  EXPECT_EQ(incomplete->entries->use_count, 0);
  EXPECT_FALSE(loaded(nostat));
}

TEST_F(Binding, LoadFailures) {
  const std::string fake = std::string(DVX_TEST_PLUGIN_DIR) + "/dvxcblidx.so";
  struct Row {
    const char* name;
    int32_t load_result;
    uint32_t status_slot;
    int rc;
    std::string text;
    int32_t sub_error;
  };
  const Row rows[] = {
      {"with an underlying library", PLUGIN_ERROR, 9, 65, message(75, "COBOL File System"), 77},
      {"without an underlying library", PLUGIN_ERROR, 16, 65, message(75, "none"), 0},
      {"no memory", PLUGIN_NO_MEMORY, 9, 50, message(23), 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TearDown();
    SetUp();
    FakeModule module(fake);
    module.control()->load_result = row.load_result;
    module.control()->detail_code = 77;
    FileGroup* g = group(15, row.status_slot);
    g->entries->library_name = fake.c_str();
    EXPECT_EQ(call(kzr5aces, g), -1);
    EXPECT_EQ(ctx_->header.result_code, row.rc);
    EXPECT_EQ(ctx_->header.sub_error_code, row.sub_error);
    EXPECT_NE(printed_.find(row.text), std::string::npos) << printed_;
  }
}

TEST_F(Binding, RoutinesByTypeCodeAndRecordForm) {
  struct Row {
    const char* library;  // in the product folder, or a path
    uint8_t form;
    uint8_t code_set;
    const char* read;     // expected entries; nullptr: refused with `text`
    const char* write;
    const char* close;
    int rc;
    std::string text;
  };
  const std::string fs32 = std::string(DVX_TEST_PLUGIN_DIR) + "/dvxtest_fs32.so";
  const std::string nowritev = std::string(DVX_TEST_PLUGIN_DIR) + "/dvxtest_nowritev.so";
  const Row rows[] = {
      {"dvxntfs.so", 'f', CODESET_ASCII, "kzrfreadf", "kzrfwritef", "kzrfclose", 0, ""},
      {"dvxntfs.so", 'r', CODESET_ASCII, "kzrfreadv", "kzrfwritev", "kzrfclose", 0, ""},
      {"dvxntfs.so", 'r', CODESET_UCS2_LE, "kzrfreadv_ucs2", "kzrfwritev", "kzrfclose_ucs2", 0, ""},
      {"dvxntfs.so", 'f', CODESET_UCS2_BE, "kzrfreadf", "kzrfwritef", "kzrfclose_ucs2", 0, ""},
      {"dvxntfs.so", 'v', CODESET_ASCII, nullptr, nullptr, nullptr, 206, message(120)},
      {"dvxcblidx.so", 'f', CODESET_ASCII, "kzrfreadf", "kzrfwritef", "kzrfclose", 0, ""},
      {"dvxcblidx.so", 'v', CODESET_UCS2_LE, "kzrfreadv", "kzrfwritev", "kzrfclose", 0, ""},
      {"dvxcblidx.so", 'r', CODESET_ASCII, nullptr, nullptr, nullptr, 206, message(120)},
      {fs32.c_str(), 'f', CODESET_ASCII, nullptr, nullptr, nullptr, 250, message(43, "kzr5fscl", 165)},
      {nowritev.c_str(), 'v', CODESET_ASCII, nullptr, nullptr, nullptr, 65, message(75, nowritev.c_str())},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.library) + " " + static_cast<char>(row.form));
    TearDown();
    SetUp();
    const std::string path = row.library[0] == '/' ? row.library : product_.file(row.library);
    FakeModule holder(path);
    ctx_->attributes.code_set = row.code_set;
    FileGroup* g = group(15, 15, 1, row.form);
    g->entries->library_name = path.c_str();
    ASSERT_EQ(call(kzr5aces, g), 0) << printed_;
    if (row.read == nullptr) {
      EXPECT_EQ(call(kzr5fscl, g), -1);
      EXPECT_EQ(ctx_->header.result_code, row.rc);
      EXPECT_NE(printed_.find(row.text), std::string::npos) << printed_;
    } else {
      ASSERT_EQ(call(kzr5fscl, g), 0) << printed_;
      void* h = holder.handle();
      EXPECT_EQ(reinterpret_cast<void*>(g->entries->kzrfread), dlsym(h, row.read));
      EXPECT_EQ(reinterpret_cast<void*>(g->entries->kzrfwrite), dlsym(h, row.write));
      EXPECT_EQ(reinterpret_cast<void*>(g->entries->kzrfclose), dlsym(h, row.close));
      EXPECT_EQ(reinterpret_cast<void*>(g->entries->kzrfopen), dlsym(h, "kzrfopen"));
    }
    EXPECT_EQ(call(kzr5acesdt, g), 0) << printed_;
  }
}

TEST_F(Binding, ReleaseFailures) {
  FakeModule module(product_.file("dvxcblidx.so"));
  FileGroup* g = group(11, 9);
  ASSERT_EQ(call(kzr5aces, g), 0);
  // The plug-in has nothing left to release: its failure is reported with the
  // underlying library's name.
  g->status->use_count = 0;
  EXPECT_EQ(call(kzr5acesdt, g), -1);
  EXPECT_EQ(ctx_->header.result_code, 65);
  EXPECT_NE(printed_.find(message(75, "COBOL File System")), std::string::npos) << printed_;
  EXPECT_EQ(g->entries->use_count, 1);

  g->entries->use_count = -1;
  EXPECT_EQ(call(kzr5acesdt, g), -1);
  EXPECT_NE(printed_.find(message(43, "kzr5acesdt", 92)), std::string::npos) << printed_;
  // Put the counts back and let the library go properly.
  g->entries->use_count = 1;
  g->status->use_count = 1;
  EXPECT_EQ(call(kzr5acesdt, g), 0) << printed_;
  EXPECT_EQ(g->entries->module, nullptr);
}

// ---- through kzr5init --------------------------------------------------------

class BoundRequest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"a.dat", "b.dat", "c.dat"}) {
      paths_.push_back(env_.file(name));
      testenv::write_file(paths_.back(), std::string(40, 'r'));
    }
    ASSERT_NE(indexed_.control(), nullptr);
    ASSERT_NE(relative_.control(), nullptr);
    request_.output(env_.file("out.dat"));
  }
  ProductFolder product_;
  Environment env_{product_.path()};
  FakeModule indexed_{product_.file("dvxcblidx.so")};
  FakeModule relative_{product_.file("dvxcblrl.so")};
  std::vector<std::string> paths_;
  Request request_;
};

TEST_F(BoundRequest, CodesOfTheCallersFilesBindTheirSlots) {
  indexed_.control()->form = 'f';
  relative_.control()->form = 'f';
  request_.inputs(paths_);
  request_.input_codes({18, 19, 16});
  // A copy in reverse order is refused by the last checks: everything is
  // bound and checked by then.
  request_.prim.function = 'c';
  request_.prim.optionfunc = 0x40;
  EXPECT_EQ(request_.init(), -1);
  EXPECT_EQ(request_.rec.result_code, 56);
  SortContext* ctx = request_.context();
  FileGroup* g = ctx->input_groups;
  EXPECT_EQ(g[0].entries, ctx->plugin_tables[11]);
  EXPECT_EQ(g[1].entries, ctx->plugin_tables[10]);
  EXPECT_EQ(g[2].entries, ctx->plugin_tables[16]);
  EXPECT_EQ(g[0].status, ctx->plugin_status[9]);
  EXPECT_EQ(g[1].status, ctx->plugin_status[9]);
  EXPECT_EQ(ctx->output_group->entries, ctx->plugin_tables[16]);
  EXPECT_EQ(ctx->plugin_tables[16]->use_count, 2);  // the native input and the output
  EXPECT_EQ(ctx->plugin_status[9]->use_count, 2);
  EXPECT_EQ(ctx->plugin_status[9]->type_code, 18);
  EXPECT_EQ(ctx->input_groups_bound, 3u);
  EXPECT_EQ(ctx->output_groups_bound, 1u);
  EXPECT_EQ(indexed_.control()->stat_calls, 1u);
  EXPECT_EQ(request_.term(), 0);
  EXPECT_EQ(indexed_.control()->delete_calls, 1u);
  EXPECT_EQ(relative_.control()->delete_calls, 1u);
  EXPECT_EQ(indexed_.control()->other_calls + relative_.control()->other_calls, 0u);
}

TEST_F(BoundRequest, RecordFormsAndLengthsTheFilesReport) {
  struct Row {
    const char* name;
    uint8_t recform;             // DRVOPRIM.recform
    uint32_t reclen;             // DRVOPRIM.reclen
    uint8_t reported_form;       // what the plug-in records for every input
    std::vector<uint32_t> lengths;  // what it records per input
    uint8_t output_code;
    int rc;                      // 56 with message 110: all checks passed
    std::string text;            // "" for the expected message of passing
    uint32_t record_length;      // the record length settled (checked when rc is 56)
    std::vector<uint8_t> codes = {18};  // input FileSystemTypeCodes (the last one goes on)
    uint8_t output_exists = 0;   // the output file is found
    uint8_t output_form = 0;     // the form the plug-in records for it
    bool sort = false;           // a plain sort: the checks of existing outputs come last
  };
  const std::string a = paths_[0];
  const std::string c = paths_[2];
  const std::string out = env_.file("out.dat");
  const Row rows[] = {
      {"80, 80, 90 without a length", 'f', 0, 'f', {80, 80, 90}, 16, 207, message(30, c.c_str()), 0},
      {"80, 80, 90 with the length 90", 'f', 90, 'f', {80, 80, 90}, 16, 207, message(30, a.c_str()), 0},
      {"80, 80, 80 without a length", 'f', 0, 'f', {80, 80, 80}, 16, 56, message(110), 80},
      {"variable 100 and 200", 'v', 0, 'v', {100, 200, 150}, 18, 56, message(110), 200},
      {"variable longer than the given length", 'v', 150, 'v', {100, 200, 150}, 18, 207, message(30, paths_[1].c_str()), 0},
      {"no form anywhere", 0, 10, 0, {10, 10, 10}, 16, 56, message(121), 0},
      {"output form unknown on another plug-in", 0, 10, 'f', {10, 10, 10}, 18, 56, message(121), 0},
      {"another form than the request's", 'f', 10, 'v', {10, 10, 10}, 16, 206, message(30, a.c_str()), 0},
      {"variable records to a native output", 'v', 10, 'v', {10, 10, 10}, 16, 204,
       message(29, "OUT"), 0},
      // The native first input is fixed; the next one reports variable records.
      {"inputs that report two forms", 0, 10, 'v', {10, 10, 10}, 16, 206, message(30, paths_[1].c_str()), 0,
       {16, 18}},
      // Inputs first (stat calls 0 to 2), then the output (call 3).
      {"existing output of another form", 'f', 10, 'f', {10, 10, 10, 10}, 18, 206, message(30, out.c_str()), 0,
       {18}, 1, 'v', true},
      {"existing output of another length", 'f', 10, 'f', {10, 10, 10, 5}, 18, 207, message(30, out.c_str()), 0,
       {18}, 1, 'f', true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    *indexed_.control() = FakePluginControl{};
    indexed_.control()->form = row.reported_form;
    indexed_.control()->output_exists = row.output_exists;
    indexed_.control()->output_form = row.output_form;
    for (size_t i = 0; i < row.lengths.size(); ++i) indexed_.control()->lengths[i] = row.lengths[i];
    Request r;
    r.inputs(paths_);
    r.input_codes(row.codes);
    r.output(env_.file("out.dat"));
    r.file.output_fs_code = row.output_code;
    r.prim.recform = row.recform;
    r.prim.reclen = row.reclen;
    r.prim.function = row.sort ? 's' : 'c';
    r.prim.optionfunc = row.sort ? 0 : 0x40;
    EXPECT_EQ(r.init(), -1);
    EXPECT_EQ(r.rec.result_code, row.rc);
    std::string expected = row.text;
    if (expected == message(29, "OUT")) expected = message(29, env_.file("out.dat").c_str());
    EXPECT_NE(r.printed().find(expected), std::string::npos) << r.printed();
    if (row.record_length != 0) {
      EXPECT_EQ(r.context()->record_length, row.record_length);
    }
    EXPECT_EQ(r.term(), 0);
  }
}

TEST_F(BoundRequest, AttributesThatCannotBeHad) {
  indexed_.control()->stat_result = PLUGIN_LIMIT_TOO_SMALL;
  request_.inputs({paths_[0]});
  request_.input_codes({18});
  EXPECT_EQ(request_.init(), -1);
  EXPECT_EQ(request_.rec.result_code, 202);
  EXPECT_NE(request_.printed().find(message(173, paths_[0].c_str(), "fake stat failed")), std::string::npos)
      << request_.printed();
}

// The Btrieve description of a Btrieve output is kept by value: the caller's
// record may go once the request is set up.
TEST_F(BoundRequest, BtrieveDescriptionIsCopied) {
  FakeModule btrieve(product_.file("dvxbtrieve.so"));
  static const char kCreate[] = "create data";
  OutputListEntry description{};
  description.btrieve.key_buffer_size = 512;
  description.btrieve.create_data_length = sizeof kCreate;
  description.btrieve.create_data = kCreate;
  setup_test::Block list(sizeof(OutputList) + sizeof(OutputListEntry*));
  list.as<OutputList>()->count = 1;
  list.as<OutputList>()->entries[0] = &description;
  request_.inputs({paths_[0]});
  request_.file.output_list = list.as<OutputList>();
  request_.file.output_fs_code = 20;
  request_.prim.function = 'c';
  request_.prim.optionfunc = 0x40;
  EXPECT_EQ(request_.init(), -1);
  EXPECT_EQ(request_.rec.result_code, 56);
  description = OutputListEntry{};
  const BtrieveFileSpec& kept = request_.context()->output_group->info.btrieve_file_spec;
  EXPECT_EQ(kept.key_buffer_size, 512);
  EXPECT_EQ(kept.create_data_length, sizeof kCreate);
  EXPECT_EQ(kept.create_data, kCreate);
  EXPECT_EQ(request_.context()->output_group->entries, request_.context()->plugin_tables[18]);
}

// Btrieve inputs take their owner names from the description in the first
// output-list entry (none for an empty name).
TEST_F(BoundRequest, BtrieveInputsGetTheirOwnerNames) {
  FakeModule btrieve(product_.file("dvxbtrieve.so"));
  btrieve.control()->form = 'f';
  request_.inputs({paths_[0], paths_[1], paths_[2]});
  request_.input_codes({20});
  request_.btrieve_output_list({"first", ""}, nullptr, {});
  request_.prim.function = 'c';
  request_.prim.optionfunc = 0x40;
  EXPECT_EQ(request_.init(), -1);
  EXPECT_EQ(request_.rec.result_code, 56) << request_.printed();
  SortContext* ctx = request_.context();
  EXPECT_EQ(ctx->btrieve_input, 1);
  EXPECT_STREQ(ctx->input_groups[0].file->owner_name, "first");
  EXPECT_EQ(ctx->input_groups[1].file->owner_name, nullptr);
  EXPECT_EQ(ctx->input_groups[2].file->owner_name, nullptr);
  EXPECT_EQ(ctx->input_groups[2].entries, ctx->plugin_tables[18]);
}

}  // namespace
}  // namespace test_setup_binding
