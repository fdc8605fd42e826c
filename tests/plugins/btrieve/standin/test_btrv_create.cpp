// Creating Btrieve files in the interface library: which create data are
// taken and which refused (with which status), the names a create never
// replaces, and the temporary name a new file keeps until its close.
#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>

#include "plugins/btrieve/standin/btrv_harness.h"

namespace test_btrv_create {
namespace {

using namespace btrv_test;

// The data is a function, not a string, so each row builds its bytes only when the loop reaches
// it. The expected status also picks the path of the test: BTRV_OK goes on to open and close the
// file, anything else checks that the folder stayed empty.
struct CreateCase {
  const char* name;
  std::function<std::string()> data;
  int32_t status;
};

// Works on a copy, so the shared base stays as it was, and calls can be nested to change two
// bytes. The offset counts from 0 and must lie inside the string, since the index is not checked.
std::string with_byte(std::string s, size_t at, char value) {
  s[at] = value;
  return s;
}

TEST(BtrvCreate, CreateDataTable) {
  // The rows that alter single bytes rely on this layout: 16 bytes of header, 16 for the one key
  // segment, then the owner area. With a key count of 2 in byte 4, a cut at 32 leaves room for one
  // segment only.
  const std::string base = create_data(keyed(80, 8, "USR1"));
  const CreateCase cases[] = {
      {"one key with owner", [&] { return base; }, BTRV_OK},
      {"no keys, no owner area", [] { Definition d; d.owner_area = false; return create_data(d); }, BTRV_OK},
      {"owner area of length 0", [] { Definition d; return create_data(d); }, BTRV_OK},
      {"segmented key and a duplicate key",
       [] {
         // Key 0 joins bytes 1..4 and 20..25 of the 40-byte record; key 1 is bytes 5..6.
         Definition d = keyed(40, 4);
         d.keys = {{Segment{1, 4}, Segment{20, 6}}, {Segment{5, 2, 0x0001}}};
         return create_data(d);
       },
       BTRV_OK},
      {"variable records", [] { Definition d = keyed(10, 4); d.file_flags = 1; return create_data(d); }, BTRV_OK},
      {"key of 255 bytes", [] { return create_data(keyed(300, 255)); }, BTRV_OK},
      {"24-byte owner", [] { return create_data(keyed(10, 2, std::string(24, 'o'))); }, BTRV_OK},
      {"shorter than the header", [&] { return base.substr(0, 15); }, BTRV_KEY_COUNT},
      {"no data at all", [] { return std::string(); }, BTRV_KEY_COUNT},
      {"record length 0", [&] { return with_byte(with_byte(base, 0, 0), 1, 0); }, BTRV_RECORD_LENGTH},
      {"unknown file flag", [&] { return with_byte(base, 6, 2); }, BTRV_RECORD_LENGTH},
      {"reserved header byte", [&] { return with_byte(base, 9, 1); }, BTRV_RECORD_LENGTH},
      {"page size 1000", [] { Definition d = keyed(80, 8); d.page_size = 1000; return create_data(d); }, BTRV_PAGE_SIZE},
      {"page size 256", [] { Definition d = keyed(80, 8); d.page_size = 256; return create_data(d); }, BTRV_PAGE_SIZE},
      {"120 keys",
       [] {
         Definition d = keyed(200, 1);
         // Each key is acceptable on its own, one byte inside a 200-byte record, so only their
         // number can be refused.
         d.keys.assign(120, {Segment{1, 1, 0x0001}});
         return create_data(d);
       },
       BTRV_KEY_COUNT},
      {"segments cut short", [&] { return with_byte(base, 4, 2).substr(0, 32); }, BTRV_KEY_COUNT},
      {"segment past the record", [] { return create_data(keyed(8, 9)); }, BTRV_KEY_POSITION},
      {"segment at position 0",
       [] { Definition d = keyed(8, 2); d.keys[0][0].position = 0; return create_data(d); },
       BTRV_KEY_POSITION},
      {"unknown key flag",
       [] { Definition d = keyed(8, 2); d.keys[0][0].flags = 0x0004; return create_data(d); },
       BTRV_KEY_POSITION},
      {"segments of one key disagree",
       [] {
         Definition d = keyed(20, 2);
         d.keys = {{Segment{1, 2}, Segment{5, 2, 0x0040}}};
         return create_data(d);
       },
       BTRV_KEY_POSITION},
      {"reserved segment byte", [&] { return with_byte(base, 16 + 9, 1); }, BTRV_KEY_POSITION},
      {"segment of length 0", [] { return create_data(keyed(8, 0)); }, BTRV_KEY_LENGTH},
      {"key of 256 bytes",
       [] {
         Definition d = keyed(300, 1);
         // Both segments lie inside the 300-byte record (1..200 and 201..256). Only their sum, 200
         // + 56 = 256, is too long; the row with 255 bytes above marks the other side of the
         // limit.
         d.keys = {{Segment{1, 200}, Segment{201, 56}}};
         return create_data(d);
       },
       BTRV_KEY_LENGTH},
      {"25-byte owner", [] { return create_data(keyed(10, 2, std::string(25, 'o'))); }, BTRV_OWNER_MISMATCH},
      {"owner with a NUL", [] { return create_data(keyed(10, 2, std::string("US\0R", 4))); }, BTRV_OWNER_MISMATCH},
      {"owner cut short", [&] { return base.substr(0, base.size() - 1); }, BTRV_OWNER_MISMATCH},
      {"a byte after the owner", [&] { return base + "x"; }, BTRV_RECORD_LENGTH},
  };
  testenv::TempDir dir;
  int n = 0;
  for (const CreateCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A new name for each row (f0, f1, ...), so no row can fail because of a file an earlier one
    // made.
    const std::string path = dir.file("f" + std::to_string(n++));
    Handle h;
    EXPECT_EQ(h.create(path, c.data()), c.status);
    if (c.status != BTRV_OK) {
      // This holds only because the accepted rows remove their file again. Hidden names are listed
      // too, so a temporary file left behind would be seen.
      EXPECT_EQ(names_in(dir.path()).size(), static_cast<size_t>(0)) << "a refused create leaves nothing";
      continue;
    }
    // A created file gets its own name at the close, so the open and close must come before the
    // removal.
    EXPECT_EQ(h.open(path, BTRV_MODE_ACCELERATED), BTRV_OK);
    EXPECT_EQ(h.close(), BTRV_OK);
    std::filesystem::remove(path);
  }
}

TEST(BtrvCreate, NeverReplacesANameAndNeedsItsFolder) {
  testenv::TempDir dir;
  const std::string data = create_data(keyed(10, 2));
  testenv::write_file(dir.file("taken"), "precious");
  // The link's target does not exist. A check that followed the link would find the name free, yet
  // the link itself must count as taken.
  ASSERT_EQ(symlink(dir.file("nowhere").c_str(), dir.file("dangling").c_str()), 0);
  struct Row {
    std::string path;
    int32_t status;
  } rows[] = {
      {dir.file("taken"), BTRV_FILE_EXISTS},
      {dir.file("dangling"), BTRV_FILE_EXISTS},
      {dir.file("missing/new"), BTRV_FILE_NOT_FOUND},
      {"", BTRV_INVALID_FILE_NAME},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.path);
    Handle h;
    EXPECT_EQ(h.create(r.path, data), r.status);
  }
  EXPECT_EQ(testenv::read_file(dir.file("taken")), "precious");
  EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{"dangling", "taken"}));
  Handle h;
  uint32_t length = static_cast<uint32_t>(data.size());
  // Handle::create passes the characters of a string and so cannot send a null path; this calls
  // the entry point directly.
  EXPECT_EQ(BTRV(BTRV_CREATE, h.block(), const_cast<char*>(data.data()), &length, nullptr, -1),
            BTRV_INVALID_FILE_NAME);
}

// Until its close a new file lives under a hidden temporary name in its
// folder; the close gives it its name and leaves nothing else behind.
TEST(BtrvCreate, TemporaryNameUntilTheClose) {
  testenv::TempDir dir;
  const std::string path = dir.file("out.btr");
  Handle h;
  ASSERT_EQ(h.create(path, create_data(keyed(10, 2))), BTRV_OK);
  ASSERT_EQ(h.open(path, BTRV_MODE_ACCELERATED), BTRV_OK);
  ASSERT_EQ(h.insert("0123456789"), BTRV_OK);
  std::vector<std::string> during = names_in(dir.path());
  ASSERT_EQ(during.size(), 1u);
  // With a start position of 0, rfind can match only at the beginning, so this tests the prefix.
  EXPECT_EQ(during[0].rfind(".out.btr.", 0), 0u) << during[0];
  EXPECT_EQ(during[0].substr(during[0].size() - 4), ".tmp");
  ASSERT_EQ(h.close(), BTRV_OK);
  EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"out.btr"});
  struct stat st;
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  // The mask can be read only by setting it, so it is set to 0 and put back at once. With a mask
  // of 022 the file should have 0666 & ~022 = 0644.
  const mode_t mask = umask(0);
  umask(mask);
  EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask) << "the file gets the usual permissions, not a temporary file's";
}

// A name taken while the file was being written is not replaced at the
// close: the close fails and the new file goes.
TEST(BtrvCreate, CloseDoesNotReplaceANameTakenMeanwhile) {
  testenv::TempDir dir;
  const std::string path = dir.file("out.btr");
  Handle h;
  ASSERT_EQ(h.create(path, create_data(keyed(10, 2))), BTRV_OK);
  ASSERT_EQ(h.open(path, BTRV_MODE_ACCELERATED), BTRV_OK);
  // The new file is still under its temporary name, so this name is free and a second file can
  // take it.
  testenv::write_file(path, "someone else's");
  // Handle::close clears its open flag before the call, so the destructor does not close again
  // after this failure.
  EXPECT_EQ(h.close(), BTRV_FILE_EXISTS);
  EXPECT_EQ(testenv::read_file(path), "someone else's");
  EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"out.btr"});
}

// A creation that is dropped (another path opened on its block, a close
// before the open) or never closed (the library unloaded) removes its
// temporary file.
TEST(BtrvCreate, AbandonedCreationsLeaveNothing) {
  testenv::TempDir dir;
  // An empty file is refused by the open below, and it is the one name that should remain at the
  // end.
  testenv::write_file(dir.file("other"), "");
  const std::string data = create_data(keyed(10, 2));
  {
    Handle h;
    ASSERT_EQ(h.create(dir.file("a.btr"), data), BTRV_OK);
    // The failed open leaves the handle's flag unset, so its destructor makes no close. The open
    // itself has to drop the pending creation of a.btr.
    EXPECT_EQ(h.open(dir.file("other"), BTRV_MODE_INPUT), BTRV_NOT_A_BTRIEVE_FILE);
  }
  {
    Handle h;
    ASSERT_EQ(h.create(dir.file("b.btr"), data), BTRV_OK);
    EXPECT_EQ(h.close(), BTRV_OK);
  }
  EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"other"});

  // The library's objects are also linked into the test, and those cannot be unloaded. A
  // separately loaded module can, and dlsym takes the entry from that module.
  void* module = dlopen(DVX_BTRV_MODULE, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(module, nullptr) << dlerror();
  auto entry = reinterpret_cast<BtrvProc>(dlsym(module, "BTRV"));
  ASSERT_NE(entry, nullptr);
  // A plain zeroed block instead of a Handle, whose calls would go to the linked copy of the
  // library.
  uint8_t block[kBtrvPositionBlockSize] = {};
  std::string bytes = data;
  uint32_t length = static_cast<uint32_t>(bytes.size());
  std::string path = dir.file("c.btr");
  ASSERT_EQ(entry(BTRV_CREATE, block, bytes.data(), &length, path.data(), -1), BTRV_OK);
  length = 0;
  ASSERT_EQ(entry(BTRV_OPEN, block, nullptr, &length, path.data(), -1), BTRV_OK);
  // The file "other" and the temporary file of c.btr, which is open and not yet closed.
  EXPECT_EQ(names_in(dir.path()).size(), 2u);
  // No close comes first: the unloading alone must remove the temporary file. The entry pointer
  // must not be called after this.
  dlclose(module);
  EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"other"});
}

}  // namespace
}  // namespace test_btrv_create
