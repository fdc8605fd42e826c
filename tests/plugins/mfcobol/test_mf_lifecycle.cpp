// Load, delete, stat, open and close of the Micro Focus plug-ins, and the
// three libraries as the engine finds them: each exports the nine entry
// points bound to its own routines and reports its own type code.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <filesystem>
#include <sys/stat.h>

#include "plugins/mfcobol/mf_harness.h"

namespace test_mf_lifecycle {
namespace {

using namespace mf_test;

// One status block goes through three loads and four releases. Each load raises use_count and each
// release takes one back, so the fourth release finds nothing loaded and must answer -1 with a
// text.
TEST(MfLoad, FirstLoadReportsTheTypeAndEveryLoadCounts) {
  PluginStatusBlock status{};
  int word = 0;
  // The status block's context is a pool handle cast to SortContext. It has to exist before the
  // first load and is destroyed after the last release.
  void* context = pool_create(nullptr, 0, 256, 0, &word);
  status.context = static_cast<SortContext*>(context);
  FileGroup group{};
  FileControlBlock file{};
  EXPECT_EQ(mf::load(FS_TYPE_MF_RELATIVE, &group, 100, &file, &status), 0);
  EXPECT_EQ(status.type_code, FS_TYPE_MF_RELATIVE);
  // A second plug-in on the same status block keeps the first one's code.
  EXPECT_EQ(mf::load(FS_TYPE_MF_INDEXED, &group, 100, &file, &status), 0);
  EXPECT_EQ(status.type_code, FS_TYPE_MF_RELATIVE);
  EXPECT_EQ(status.use_count, 2);
  ASSERT_NE(mf::io_area(&status), nullptr);
  EXPECT_GE(mf::io_area(&status)->capacity, mf::kIoAreaBytes);
  // A longer record length makes the I/O area grow to hold its slot.
  EXPECT_EQ(mf::load(FS_TYPE_MF_SEQUENTIAL, &group, 200000, &file, &status), 0);
  // The 8 bytes beyond the record length cover what a long slot adds: a 4-byte record header with
  // up to 3 bytes of padding, or with a 2-byte line end.
  EXPECT_GE(mf::io_area(&status)->capacity, 200000u + 8);

  EXPECT_EQ(mf::release(nullptr, &status), 0);
  EXPECT_EQ(mf::release(nullptr, &status), 0);
  EXPECT_EQ(mf::release(nullptr, &status), 0);
  EXPECT_EQ(mf::release(nullptr, &status), -1);
  EXPECT_STREQ(status.error_text, "filesystem is not loaded");
  pool_free(context, POOL_DESTROY);
}

// A missing file is an error for input but not for output, as long as the output's folder exists.
// In both cases os_error and not_found are filled in, so a return of 0 does not mean that the file
// is there.
TEST(MfStat, SizesMissingFilesWildcardsAndFolders) {
  testenv::TempDir dir;
  testenv::write_file(dir.file("there.dat"), "0123456789");
  const struct {
    const char* name;
    std::string path;
    uint32_t mode;
    uint8_t form;
    int answer;
    const char* text;
    int32_t os_error;
    uint32_t not_found;
    // A file that is not found has a size of all ones, which keeps it apart from an existing file
    // of 0 bytes.
    uint64_t size;
  } cases[] = {
      {"existing", dir.file("there.dat"), OPEN_MODE_READ, 'f', 0, "", 0, 0, 10},
      {"missing output", dir.file("new.dat"), OPEN_MODE_WRITE, 'f', 0, "", 2, 1, ~uint64_t{0}},
      {"missing input", dir.file("gone.dat"), OPEN_MODE_READ, 'v', -1, "2", 2, 1, ~uint64_t{0}},
      {"output in a missing folder", dir.file("no/such.dat"), OPEN_MODE_WRITE, 'f', -1, "3", 3, 1, ~uint64_t{0}},
      {"wildcard", dir.file("*.dat"), OPEN_MODE_READ, 'f', -1, "123", 123, 0, 0},
      {"folder", dir.path(), OPEN_MODE_READ, 'f', -1, "5", 5, 0, 0},
      {"no record form", dir.file("there.dat"), OPEN_MODE_READ, 0, -3, "none specify recform", -1, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Request req(kSequential, c.form, 10);
    FileControlBlock* f = req.add_file(c.path, c.mode, 16);
    EXPECT_EQ(mf::stat_file(&req.attr, f, &req.status), c.answer);
    // The text column is compared for failures alone; the empty texts in the rows that answer 0
    // are not checked.
    if (c.answer != 0) {
      EXPECT_EQ(req.error(), c.text);
    }
    EXPECT_EQ(f->os_error, c.os_error);
    EXPECT_EQ(f->not_found, c.not_found);
    // For the wildcard, the folder and the missing record form, neither the stat record nor the
    // size column is looked at.
    if (c.answer == 0 || c.not_found) {
      ASSERT_NE(f->stat_record, nullptr);
      EXPECT_EQ(f->stat_record->file_size, c.size);
    }
  }
}

TEST(MfOpenClose, ModesAndStates) {
  testenv::TempDir dir;
  testenv::write_file(dir.file("old.dat"), "old contents");
  Request req(kSequential, RECORD_FORM_FIXED, 4);
  FileControlBlock* out = req.add_file(dir.file("old.dat"), OPEN_MODE_WRITE, 16);
  // A leftover position from earlier use: open has to set it back to 0, or the first write would
  // be taken for a later one.
  out->mf_offset = 99;
  ASSERT_EQ(mf::open_file(out, &req.status), 0);
  EXPECT_EQ(out->state, 1);
  EXPECT_EQ(out->mf_offset, 0u);
  EXPECT_EQ(testenv::read_file(dir.file("old.dat")), "old contents") << "replaced only when complete";
  // No record was written, so completing the output replaces the 12 old bytes with an empty file.
  // State goes from 1 (open) to 2 (closed), and a close in state 2 is refused.
  EXPECT_EQ(mf::close_file(out, &req.status), 0);
  EXPECT_EQ(out->state, 2);
  EXPECT_EQ(testenv::read_file(dir.file("old.dat")), "") << "the output is created anew";
  EXPECT_EQ(mf::close_file(out, &req.status), -1) << "a closed file";

  FileControlBlock* missing = req.add_file(dir.file("none.dat"), OPEN_MODE_READ, 16);
  EXPECT_EQ(mf::open_file(missing, &req.status), -1);
  EXPECT_EQ(req.error(), "2");
  FileControlBlock* folder = req.add_file(dir.path(), OPEN_MODE_READ, 16);
  EXPECT_EQ(mf::open_file(folder, &req.status), -1);
  EXPECT_EQ(req.error(), "5");
  // The mode 'a' is neither of the two open modes used here. The open fails without a text of its
  // own and must also clear the stale one, so that an old message is not taken for this failure.
  FileControlBlock* odd = req.add_file(dir.file("x.dat"), 'a', 16);
  std::strcpy(req.status.error_text, "stale");
  EXPECT_EQ(mf::open_file(odd, &req.status), -1);
  EXPECT_EQ(req.error(), "");

  // Standard input, handed in by the engine, is never opened nor closed here.
  FileControlBlock* in = req.add_file("", OPEN_MODE_READ, 16);
  in->std_stream = STD_STREAM_INPUT;
  in->handle = 0;
  EXPECT_EQ(mf::close_file(in, &req.status), 0);
}

// An existing file keeps its bytes until a complete output takes its
// place; an output the engine abandons (its run failed) never does, and
// leaves nothing beside the target.
TEST(MfOpenClose, AnAbandonedOutputLeavesTheTargetAsItWas) {
  for (const Plugin* plugin : {&kSequential, &kRelative}) {
    SCOPED_TRACE(plugin == &kSequential ? "sequential" : "relative");
    testenv::TempDir dir;
    const std::string path = dir.file("out.dat");
    testenv::write_file(path, "the old file");
    const std::vector<Bytes> records = {"REC001", "REC002"};
    {
      Request req(*plugin, RECORD_FORM_FIXED, 6);
      FileControlBlock* out = req.output(path, 4096);
      ASSERT_GE(write_records(req, out, records, 1), 0) << req.error();
      // The flag is set after a successful write and before the close, which is where the output
      // is either put in place or dropped. Dropping it still counts as a successful close.
      out->discard_output = 1;
      EXPECT_EQ(mf::close_file(out, &req.status), 0);
    }
    EXPECT_EQ(testenv::read_file(path), "the old file");
    {
      Request req(*plugin, RECORD_FORM_FIXED, 6);
      FileControlBlock* out = req.output(path, 4096);
      ASSERT_GE(write_records(req, out, records, 1), 0) << req.error();
      EXPECT_EQ(testenv::read_file(path), "the old file") << "written, not yet complete";
      EXPECT_EQ(mf::close_file(out, &req.status), 0);
    }
    // Relative fixed slots end in 0D 0A, sequential fixed records follow each other directly: two
    // 6-byte records make 16 bytes in the one and 12 in the other.
    const Bytes expected = plugin == &kSequential ? Bytes("REC001REC002") : Bytes("REC001\r\nREC002\r\n");
    EXPECT_EQ(testenv::read_file(path), expected);
    // Both runs used the same folder, so a count of 1 shows that neither the abandoned nor the
    // completed output left a working file behind.
    size_t names = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir.path())) names += e.is_regular_file() ? 1 : 0;
    EXPECT_EQ(names, 1u);
  }
}

TEST(MfLibraries, EachExportsItsOwnEntryPoints) {
  const struct {
    const char* library;
    uint8_t type_code;
    bool writes;
  } libraries[] = {{"dvxmfcblidx.so", FS_TYPE_MF_INDEXED, false},
                   {"dvxmfcblrt.so", FS_TYPE_MF_SEQUENTIAL, true},
                   {"dvxmfcblrl.so", FS_TYPE_MF_RELATIVE, true}};
  for (const auto& l : libraries) {
    SCOPED_TRACE(l.library);
    // RTLD_NOW makes an unresolved symbol fail here and not at a later call. RTLD_LOCAL keeps the
    // equal entry point names of the three libraries apart, so each is looked up through its own
    // handle.
    void* module = dlopen((std::string(DVX_TEST_LIB_DIR) + "/" + l.library).c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(module, nullptr) << dlerror();
    for (const char* name : {"kzrfload", "kzrfdelete", "kzrfstat", "kzrfopen", "kzrfclose", "kzrfreadf", "kzrfreadv",
                             "kzrfwritef", "kzrfwritev"})
      EXPECT_NE(dlsym(module, name), nullptr) << name;
    EXPECT_EQ(dlsym(module, "kzrfreadv_ucs2"), nullptr);
    EXPECT_EQ(dlsym(module, "pool_alloc"), nullptr) << "only the entry points are exported";

    int word = 0;
    void* context = pool_create(nullptr, 0, 256, 0, &word);
    PluginAttributes attr{};
    attr.record_form = RECORD_FORM_FIXED;
    // A fresh block for each library: the first load sets the type code and later ones keep it, so
    // a shared block would go on reporting the first library's code.
    PluginStatusBlock status{};
    status.context = static_cast<SortContext*>(context);
    FileGroup group{};
    group.info.record_length = 4;
    FileControlBlock file{};
    auto load = reinterpret_cast<KzrfLoadProc>(dlsym(module, "kzrfload"));
    auto del = reinterpret_cast<KzrfDeleteProc>(dlsym(module, "kzrfdelete"));
    auto writef = reinterpret_cast<KzrfWriteProc>(dlsym(module, "kzrfwritef"));
    ASSERT_EQ(load(&attr, &group, 4, &file, &status), 0);
    EXPECT_EQ(status.type_code, l.type_code);
    // Without an I/O block a writer that writes says so; the indexed one
    // refuses before it looks.
    std::strcpy(status.error_text, "stale");
    EXPECT_EQ(writef(&attr, &group.info, &file, &status), -1);
    // The stale text must be gone in either case, replaced by the message or by an empty string.
    EXPECT_EQ(std::string(status.error_text), l.writes ? "no I/O block" : "");
    EXPECT_EQ(del(&attr, &file, &status), 0);
    EXPECT_EQ(del(&attr, &file, &status), -1);
    pool_free(context, POOL_DESTROY);
    // The module is closed last because load, del and writef point into it.
    dlclose(module);
  }
}

}  // namespace
}  // namespace test_mf_lifecycle
