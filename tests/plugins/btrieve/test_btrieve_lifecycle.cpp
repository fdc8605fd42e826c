// The Btrieve plug-in's lifecycle entry points: load (the interface library,
// its entry, the type code, the key buffer), delete (use count, the
// library's release), stat (sizes, missing files, folders, wildcards, no
// record form), open (the exact calls for inputs and outputs, owner names,
// refusals) and close.
#include <dlfcn.h>

#include <filesystem>

#include "plugins/btrieve/btrieve_harness.h"

namespace test_btrieve_lifecycle {
namespace {

using namespace btrieve_test;
using btrvtest::create_data;
using btrvtest::keyed;

// RTLD_NOLOAD makes dlopen answer with a handle just when the library is already in the process,
// and never brings it in. Such a handle still counts as one more reference, so it is given back at
// once; otherwise asking the question would itself keep the library loaded and spoil the later
// checks that it is gone.
bool library_is_loaded() {
  void* handle = dlopen(DVX_BTRV_MODULE, RTLD_NOW | RTLD_NOLOAD);
  if (handle == nullptr) return false;
  dlclose(handle);
  return true;
}

TEST(BtrieveLoad, FirstLoadBindsTheLibraryOnce) {
  // The library must not be resident at the start, or the check after the last delete could not
  // tell the plug-in's own release from somebody else's reference.
  ASSERT_FALSE(library_is_loaded());
  Request req;
  Group& in = req.add("a", OPEN_MODE_READ, 10);
  ASSERT_EQ(req.load(in), 0) << req.error();
  EXPECT_EQ(req.status.type_code, FS_TYPE_BTRIEVE);
  EXPECT_EQ(req.status.use_count, 1);
  ASSERT_NE(req.status.private_area, nullptr);
  // The private area starts with the pointer to the library's entry. The area's address is kept
  // below because it is read once more after the library has been released, so the area has to
  // outlive the library.
  EXPECT_NE(*static_cast<BtrvProc*>(req.status.private_area), nullptr);
  EXPECT_TRUE(library_is_loaded());
  void* const library = req.status.library_handle;
  void* const area = req.status.private_area;

  // A second group on the same status block: no second load.
  req.status.type_code = 99;
  Group& second = req.add("b", OPEN_MODE_READ, 10);
  ASSERT_EQ(req.load(second), 0);
  EXPECT_EQ(req.status.use_count, 2);
  EXPECT_EQ(req.status.library_handle, library);
  EXPECT_EQ(req.status.private_area, area);
  EXPECT_EQ(req.status.type_code, 99) << "later loads leave the type code alone";

  // The count belongs to the status block and not to a group: two loads made it 2, the first
  // delete takes it to 1 and the second to 0, and the library goes with the last one.
  EXPECT_EQ(kzrfdelete(&req.attr, in.file.get(), &req.status), 0);
  EXPECT_EQ(req.status.use_count, 1);
  EXPECT_TRUE(library_is_loaded()) << "one group still uses it";
  EXPECT_EQ(kzrfdelete(&req.attr, second.file.get(), &req.status), 0);
  EXPECT_EQ(req.status.use_count, 0);
  EXPECT_EQ(req.status.library_handle, nullptr);
  EXPECT_FALSE(library_is_loaded());
  EXPECT_EQ(*static_cast<BtrvProc*>(area), nullptr) << "no entry into a released library";

  // With the count at 0 a further delete is refused before it counts down, so the count stays 0
  // and does not become -1. The text planted first shows that the refusal writes its own.
  req.stale_error();
  EXPECT_EQ(kzrfdelete(&req.attr, in.file.get(), &req.status), -1);
  EXPECT_EQ(req.error(), "filesystem is not loaded");
  EXPECT_EQ(req.status.use_count, 0);
}

// The first two rows fail while the library is being loaded. The third names a module that does
// load but has no such entry, so load has to let go of a handle it already holds before it
// returns.
TEST(BtrieveLoad, LibraryOrEntryMissing) {
  struct Row {
    const char* name;
    const char* library;
    int result;
    const char* text;
  } rows[] = {
      {"no such library", "/nonexistent/dvxbtrv.so", -1, "load library"},
      {"no library name", nullptr, -1, "load library"},
      {"library without BTRV", DVX_BTRIEVE_MODULE, -1, "get function address"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    Request req;
    req.status.library_name = r.library;
    Group& in = req.add("a", OPEN_MODE_READ, 10);
    EXPECT_EQ(req.load(in), r.result);
    EXPECT_EQ(req.error(), r.text);
    EXPECT_EQ(req.status.use_count, 0);
    EXPECT_EQ(req.status.library_handle, nullptr) << "nothing stays loaded";
  }
  // Without a context there is no pool to take the entry area from. This gives -2, which keeps it
  // apart from the -1 of the library failures above.
  Request no_pool;
  no_pool.status.context = nullptr;
  Group& in = no_pool.add("a", OPEN_MODE_READ, 10);
  EXPECT_EQ(no_pool.load(in), -2) << "no memory for the entry area";
}

// An output's key buffer: zeroed, a size below 1 becomes 4096 (written
// back), and never fewer than 256 bytes whatever the size asked.
TEST(BtrieveLoad, KeyBufferOfAnOutput) {
  // The size kept in the description and the size of the memory are two things: asked for 10, the
  // description still says 10 while 256 bytes are there; asked for 0 or -5, both are 4096; asked
  // for 300, both are 300.
  struct Row {
    int16_t asked;
    int16_t kept;
  } rows[] = {{0, 4096}, {-5, 4096}, {1, 1}, {10, 10}, {254, 254}, {300, 300}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.asked);
    Request req;
    Group& out = req.add("o", OPEN_MODE_WRITE, 10);
    req.describe(out, "x", r.asked);
    ASSERT_EQ(req.load(out), 0);
    EXPECT_EQ(out.info().btrieve_file_spec.key_buffer_size, r.kept);
    ASSERT_NE(out.info().btrieve_key_buffer, nullptr);
    const auto* key = static_cast<const uint8_t*>(out.info().btrieve_key_buffer);
    // The smallest length the buffer must have, worked out from the kept size: 1, 10 and 254 give
    // 256, while 300 and 4096 stand as they are.
    const size_t size = r.kept < 256 ? 256 : static_cast<size_t>(r.kept);
    for (size_t i = 0; i < size; ++i) ASSERT_EQ(key[i], 0) << i;
  }
  Request req;
  Group& in = req.add("i", OPEN_MODE_READ, 10);
  ASSERT_EQ(req.load(in), 0);
  EXPECT_EQ(in.info().btrieve_key_buffer, nullptr) << "inputs have no key buffer";
}

// The interface library writes up to 255 key bytes at every insert: a key
// buffer asked as 10 bytes must not let them run into the memory behind it.
TEST(BtrieveLoad, ShortKeyBufferSizeIsWidened) {
  // Record and key are both 255 bytes long, so one insert returns the longest key. In a buffer of
  // just the 10 bytes asked for, 245 of them would run past the end.
  testenv::TempDir dir;
  Request req;
  Group& out = req.add(dir.file("o"), OPEN_MODE_WRITE, 255, 1024);
  req.describe(out, create_data(keyed(255, 255)), 10);
  ASSERT_EQ(req.load(out), 0);
  // The next block of the request pool lies right behind the key buffer.
  auto* behind = static_cast<uint8_t*>(pool_alloc(static_cast<SortContext*>(req.context()), POOL_REQUEST, 64));
  ASSERT_NE(behind, nullptr);
  // The pattern has to differ from the key's 'k' bytes, or an overrun would go unseen. It is laid
  // down after load, which takes the key buffer from the pool, and before the open and the insert
  // that write to it.
  std::memset(behind, 0x5A, 64);
  ASSERT_EQ(req.open(out), 0) << req.error();
  out.block->load(Bytes(255, 'k'), 1);
  ASSERT_EQ(req.write(out), 255) << req.error();
  EXPECT_EQ(std::memcmp(out.info().btrieve_key_buffer, Bytes(255, 'k').data(), 255), 0);
  for (int i = 0; i < 64; ++i) ASSERT_EQ(behind[i], 0x5A) << i;
  EXPECT_EQ(req.close(out), 0);
}

// The path is taken relative to the test's folder. The text is what the request holds afterwards,
// "stale text" meaning that stat left it alone. The os_error of a row is compared just when stat
// fails or the file is not found, so the 0 of the two existing files is not checked.
struct StatCase {
  const char* name;
  std::string path;
  uint32_t mode;
  int result;
  int os_error;
  uint32_t not_found;
  const char* text;
};

// A missing file is an error for an input but not for an output, which is still to be created,
// unless the folder is missing too. Both wildcard names would match data.btr as patterns; they are
// refused for their characters, with not_found left at 0.
TEST(BtrieveStat, Table) {
  testenv::TempDir dir;
  testenv::write_file(dir.file("data.btr"), "0123456789");
  std::filesystem::create_directory(dir.file("folder"));
  const StatCase cases[] = {
      {"existing input", "data.btr", OPEN_MODE_READ, 0, 0, 0, "stale text"},
      {"existing output", "data.btr", OPEN_MODE_WRITE, 0, 0, 0, "stale text"},
      {"missing input", "missing.btr", OPEN_MODE_READ, -1, 2, 1, "2"},
      {"missing output is fine", "missing.btr", OPEN_MODE_WRITE, 0, 2, 1, "stale text"},
      {"output in a missing folder", "nodir/x.btr", OPEN_MODE_WRITE, -1, 3, 1, "3"},
      {"folder", "folder", OPEN_MODE_READ, -1, 5, 0, "5"},
      {"asterisk", "data*.btr", OPEN_MODE_READ, -1, 123, 0, "123"},
      {"question mark", "dat?.btr", OPEN_MODE_WRITE, -1, 123, 0, "123"},
  };
  for (const StatCase& c : cases) {
    SCOPED_TRACE(c.name);
    Request req;
    Group& g = req.add(dir.file(c.path), c.mode, 10);
    req.stale_error();
    EXPECT_EQ(kzrfstat(&req.attr, g.file.get(), &req.status), c.result);
    // The stat record is there even when stat fails, so a caller can read the size in each of
    // these cases: all bits set for a file not found, 10 for the ten bytes written above.
    ASSERT_NE(g.file->stat_record, nullptr);
    EXPECT_EQ(req.error(), c.text);
    EXPECT_EQ(g.file->not_found, c.not_found);
    if (c.result == -1 || c.not_found) {
      EXPECT_EQ(g.file->os_error, c.os_error);
    }
    if (c.not_found) {
      EXPECT_EQ(g.file->stat_record->file_size, ~0ull);
    } else if (c.result == 0) {
      EXPECT_EQ(g.file->stat_record->file_size, 10u);
    }
    EXPECT_EQ(req.status.detail_code, 0) << "system errors do not go to the detail code";
  }

  // A request without a record form is refused with -3 although the file exists. No stat record is
  // made, which sets this apart from the failures in the table.
  Request none(0);
  Group& g = none.add(dir.file("data.btr"), OPEN_MODE_READ, 10);
  EXPECT_EQ(kzrfstat(&none.attr, g.file.get(), &none.status), -3);
  EXPECT_EQ(none.error(), "none specify recform");
  EXPECT_EQ(g.file->os_error, -1);
  EXPECT_EQ(g.file->stat_record, nullptr);
}

// The input open's exact call: the position block cleared, operation 0,
// the owner name with its NUL and that length (none: no data, length 0),
// the path in the key buffer, key number -66.
TEST(BtrieveOpen, InputOpenCall) {
  for (const char* owner : {"USR1", ""}) {
    SCOPED_TRACE(owner);
    Request req;
    Group& in = req.add("/data/in.btr", OPEN_MODE_READ, 10);
    if (*owner) req.set_owner(in, owner);
    ASSERT_EQ(req.load(in), 0);
    // From here on the calls go to the recorder instead of the library, which is why a path that
    // does not exist can be opened. It comes after load, since load is what puts the real entry in
    // place.
    req.fake();
    // Filled with a value other than zero so that the clearing can be seen. The recorder shows the
    // first 16 bytes as they were at the call; the loop at the end checks the rest in the block
    // itself.
    std::memset(in.file->position_block, 0xEE, sizeof in.file->position_block);
    ASSERT_EQ(req.open(in), 0);
    EXPECT_EQ(in.file->state, 1);
    const auto& calls = Recorder::get().calls;
    ASSERT_EQ(calls.size(), 1u);
    const Call& c = calls[0];
    EXPECT_EQ(c.operation, 0);
    EXPECT_EQ(c.position_block, in.file->position_block);
    EXPECT_EQ(c.block_head, Bytes(16, '\0'));
    EXPECT_EQ(c.key_text, "/data/in.btr");
    EXPECT_EQ(c.key_number, -66);
    EXPECT_FALSE(c.length_null);
    if (*owner) {
      EXPECT_EQ(c.length_in, 5u);
      // The length is given because a string built from the bare literal would stop at the NUL,
      // and the NUL is part of what is sent: four letters and the NUL make 5.
      EXPECT_EQ(c.data_in, Bytes("USR1\0", 5));
    } else {
      EXPECT_TRUE(c.data_null);
      EXPECT_EQ(c.length_in, 0u);
    }
    for (size_t i = 16; i < sizeof in.file->position_block; ++i) ASSERT_EQ(in.file->position_block[i], 0) << i;
  }
}

// An output: create (14) from the description's create data with a 32-bit
// copy of its length, key number -1, then open (0) with key number -1.
TEST(BtrieveOpen, OutputCreateThenOpenCalls) {
  Request req;
  Group& out = req.add("/data/out.btr", OPEN_MODE_WRITE, 10);
  const std::string create = create_data(keyed(10, 2));
  req.describe(out, create);
  ASSERT_EQ(req.load(out), 0);
  req.fake();
  ASSERT_EQ(req.open(out), 0);
  const auto& calls = Recorder::get().calls;
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].operation, 14);
  // The same pointer is expected, not just equal bytes: the create data goes to the library
  // straight from the description. Its length is passed as a copy, so the library can write to it
  // without touching the 16-bit field.
  EXPECT_EQ(calls[0].data, out.info().btrieve_file_spec.create_data);
  EXPECT_EQ(calls[0].length_in, create.size());
  EXPECT_EQ(calls[0].data_in, create);
  EXPECT_EQ(calls[0].key_text, "/data/out.btr");
  EXPECT_EQ(calls[0].key_number, -1);
  EXPECT_EQ(calls[1].operation, 0);
  EXPECT_TRUE(calls[1].data_null);
  EXPECT_EQ(calls[1].length_in, 0u);
  EXPECT_EQ(calls[1].key_text, "/data/out.btr");
  EXPECT_EQ(calls[1].key_number, -1);
  EXPECT_EQ(out.info().btrieve_file_spec.create_data_length, create.size()) << "the description is not changed";
}

TEST(BtrieveOpen, FailuresAndRefusals) {
  struct Row {
    const char* name;
    uint32_t mode;
    const char* create;          // nullptr: no create data
    uint16_t create_length;      // 0 with data: a create length of 0
    // The statuses the recorder gives back, one for each call in turn: {0, 46} lets the create
    // succeed and the open after it fail. Rows without answers are refused before the library is
    // called, so their detail code stays 0.
    std::vector<int32_t> answers;
    int calls;
    const char* text;
    int32_t detail;
  } rows[] = {
      {"input open fails", OPEN_MODE_READ, nullptr, 0, {12}, 1, "12", 12},
      {"create fails: no open", OPEN_MODE_WRITE, "data", 4, {59}, 1, "59", 59},
      {"open after create fails", OPEN_MODE_WRITE, "data", 4, {0, 46}, 2, "46", 46},
      {"output without create data", OPEN_MODE_WRITE, nullptr, 0, {}, 0, "no create data", 0},
      {"output with create length 0", OPEN_MODE_WRITE, "data", 0, {}, 0, "no create data", 0},
      {"unknown open mode", 'x', nullptr, 0, {}, 0, "Invalid openmode", 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    Request req;
    Group& g = req.add("/data/f", r.mode, 10);
    if (r.create != nullptr) {
      req.describe(g, r.create);
      // Set after describe so that the row's own length counts, which lets one row have create
      // data with a length of 0.
      g.info().btrieve_file_spec.create_data_length = r.create_length;
    }
    // Load accepts even the unknown mode and the outputs without create data; the refusal comes at
    // the open.
    ASSERT_EQ(req.load(g), 0);
    req.fake();
    for (int32_t a : r.answers) Recorder::get().script.push_back(Answer{a, "", -1});
    EXPECT_EQ(req.open(g), -1);
    EXPECT_EQ(req.error(), r.text);
    EXPECT_EQ(req.status.detail_code, r.detail);
    EXPECT_EQ(static_cast<int>(Recorder::get().calls.size()), r.calls);
    EXPECT_EQ(g.file->state, 0);
  }
}

// The state goes from 0 to 1 at an open and to 2 at a close. Close calls the library in state 1
// alone, while open also takes a file in state 2, as the second open here shows.
TEST(BtrieveClose, OnlyAnOpenFileIsClosed) {
  Request req;
  Group& in = req.add("/data/in.btr", OPEN_MODE_READ, 10);
  ASSERT_EQ(req.load(in), 0);
  req.fake();
  req.stale_error();
  EXPECT_EQ(req.close(in), -1);
  EXPECT_EQ(req.error(), "stale text") << "a file that is not open fails without a text";
  EXPECT_TRUE(Recorder::get().calls.empty());

  ASSERT_EQ(req.open(in), 0);
  ASSERT_EQ(req.close(in), 0);
  EXPECT_EQ(in.file->state, 2);
  const Call& c = Recorder::get().calls.back();
  EXPECT_EQ(c.operation, 1);
  EXPECT_TRUE(c.data_null);
  EXPECT_EQ(c.key_text, "/data/in.btr");
  EXPECT_EQ(c.key_number, 0);
  EXPECT_EQ(req.close(in), -1) << "closed already";

  ASSERT_EQ(req.open(in), 0);
  // Queued after the open, so that the close is the call that receives it. The file then stays in
  // state 1, because a close the library refused leaves it open.
  Recorder::get().script.push_back(Answer{18, "", -1});
  EXPECT_EQ(req.close(in), -1);
  EXPECT_EQ(req.error(), "18");
  EXPECT_EQ(req.status.detail_code, 18);
  EXPECT_EQ(in.file->state, 1);
}

// With the real library: an owned file opened with a wrong name, or none,
// fails with the status as text and as the detail code; the text never
// holds a name.
TEST(BtrieveOpen, WrongOwnerThroughTheLibrary) {
  testenv::TempDir dir;
  const std::string path = dir.file("owned.btr");
  {
    Request req;
    Group& out = req.add(path, OPEN_MODE_WRITE, 10, 100);
    req.describe(out, create_data(keyed(10, 2, "USR1")));
    req.load_and_open(out);
    out.block->load("0123456789", 1);
    ASSERT_EQ(req.write(out), 10) << req.error();
    ASSERT_EQ(req.close(out), 0) << req.error();
  }
  // The right name comes last, which also shows that the two refused opens did not leave the file
  // locked or changed for the next one.
  for (const char* owner : {"USR2", "", "USR1"}) {
    SCOPED_TRACE(owner);
    Request req;
    Group& in = req.add(path, OPEN_MODE_READ, 10, 100);
    if (*owner) req.set_owner(in, owner);
    ASSERT_EQ(req.load(in), 0);
    if (std::string(owner) == "USR1") {
      EXPECT_EQ(req.open(in), 0) << req.error();
      continue;
    }
    EXPECT_EQ(req.open(in), -1);
    // The whole text is compared, so a name added to the status number would fail the test.
    EXPECT_EQ(req.error(), "51");
    EXPECT_EQ(req.status.detail_code, 51);
    EXPECT_EQ(in.file->state, 0);
  }
}

}  // namespace
}  // namespace test_btrieve_lifecycle
