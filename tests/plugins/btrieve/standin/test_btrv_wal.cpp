// Files of the Btrieve interface library that another program has put into
// SQLite's WAL mode, opened read-only as the plug-in opens its inputs:
//   - a read makes nothing beside the file ("-wal", "-shm"), while the file
//     is open and after, also with an empty "-wal" file standing there;
//   - a "-wal" file holding changes not yet checkpointed refuses the open
//     (88) and is left as it was;
//   - the name reaches SQLite through a URI the library builds: names with
//     bytes a URI gives a meaning to ('%', '?', '#', blanks, bytes above
//     127) open the file of that very name, given relative or absolute;
//   - a file in the rollback-journal mode beside a hot journal (its writer
//     died inside a transaction) refuses a read-only open (89) and is left
//     as it was, which a read-write open then rolls back; while the writer
//     still works inside its transaction the file is only locked (85).
#include <sys/stat.h>
#include <unistd.h>

#include "plugins/btrieve/standin/btrv_harness.h"
#include "support/btrieve_wal.h"

namespace test_btrv_wal {
namespace {

using namespace btrv_test;

// Fixed records of 10 bytes, key 0 at bytes 1..2 with duplicates allowed
// (so the records table has no key columns a raw insert would have to fill).
Definition open_keys() {
  Definition d = keyed(10, 2);
  d.keys[0][0].flags = 0x0001;
  return d;
}

std::string record(int i) {
  std::string r = std::to_string(1000 + i);
  r.resize(10, static_cast<char>('a' + i % 26));
  return r;
}

// A WAL-mode file with the given records.
void make_wal_file(const std::string& path, const std::vector<std::string>& records) {
  ASSERT_EQ(make_file(path, open_keys(), records), BTRV_OK);
  ASSERT_TRUE(btrvtest::to_wal(path));
}

uint64_t size_of(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? static_cast<uint64_t>(st.st_size) : 0;
}

TEST(BtrvWal, AReadMakesNothingBesideTheFile) {
  for (const bool empty_log : {false, true}) {
    SCOPED_TRACE(empty_log ? "an empty -wal file beside it" : "no -wal file");
    testenv::TempDir dir;
    const std::string path = dir.file("in.btr");
    make_wal_file(path, {record(1), record(2), record(3)});
    if (empty_log) testenv::write_file(path + "-wal", "");
    const std::vector<std::string> before = names_in(dir.path());
    {
      Handle h;
      ASSERT_EQ(h.open(path, BTRV_MODE_INPUT), BTRV_OK);
      int32_t status = 0;
      EXPECT_EQ(h.all(&status), (std::vector<std::string>{record(1), record(2), record(3)}));
      EXPECT_EQ(status, BTRV_END_OF_FILE);
      EXPECT_EQ(names_in(dir.path()), before) << "while it is open";
      EXPECT_EQ(h.close(), BTRV_OK);
    }
    EXPECT_EQ(names_in(dir.path()), before);
    // A read-write open is SQLite's own business: it works as before.
    Handle w;
    ASSERT_EQ(w.open(path, BTRV_MODE_NORMAL), BTRV_OK);
    EXPECT_EQ(w.insert(record(4)), BTRV_OK);
    EXPECT_EQ(w.close(), BTRV_OK);
    Handle again;
    ASSERT_EQ(again.open(path, BTRV_MODE_INPUT), BTRV_OK);
    int32_t status = 0;
    EXPECT_EQ(again.all(&status).size(), 4u);
  }
}

TEST(BtrvWal, ChangesNotYetCheckpointedRefuseTheOpen) {
  testenv::TempDir dir;
  const std::string path = dir.file("in.btr");
  make_wal_file(path, {record(1)});
  ASSERT_TRUE(btrvtest::add_uncheckpointed_record(path, record(2)));
  const uint64_t log_size = size_of(path + "-wal");
  ASSERT_GT(log_size, 0u);
  const std::vector<std::string> before = names_in(dir.path());
  for (const int32_t mode : {BTRV_MODE_INPUT, BTRV_MODE_READ_ONLY}) {
    SCOPED_TRACE(mode);
    Handle h;
    EXPECT_EQ(h.open(path, mode), BTRV_UNCHECKPOINTED);
  }
  EXPECT_EQ(names_in(dir.path()), before);
  EXPECT_EQ(size_of(path + "-wal"), log_size);
}

TEST(BtrvWal, TheUriNamesTheFileGiven) {
  testenv::TempDir dir;
  // Each name has a decoy: the file a wrong encoding would open instead.
  struct Row {
    const char* name;
    const char* decoy;
  } rows[] = {
      {"x%41.btr", "xA.btr"},                // "%41" left as it is would read as "A"
      {"q?mode=memory&x=.btr", "q"},         // '?' would start the options
      {"h#frag.btr", "h"},                   // '#' would start a fragment
      {"two words.btr", "two"},
      {"caf\xc3\xa9.btr", "caf"},
  };
  int n = 0;
  for (const Row& row : rows) {
    make_wal_file(dir.file(row.name), {record(++n)});
    make_wal_file(dir.file(row.decoy), {record(100 + n)});
  }
  char old[4096];
  ASSERT_NE(::getcwd(old, sizeof old), nullptr);
  ASSERT_EQ(::chdir(dir.path().c_str()), 0);
  n = 0;
  for (const Row& row : rows) {
    ++n;
    for (const std::string& name : {std::string(row.name), dir.file(row.name)}) {
      SCOPED_TRACE(name);
      Handle h;
      ASSERT_EQ(h.open(name, BTRV_MODE_INPUT), BTRV_OK);
      int32_t status = 0;
      EXPECT_EQ(h.all(&status), std::vector<std::string>{record(n)}) << "another file was read";
    }
  }
  ASSERT_EQ(::chdir(old), 0);
}

TEST(BtrvWal, AHotRollbackJournalRefusesAReadOnlyOpen) {
  testenv::TempDir dir;
  const std::string path = dir.file("in.btr");
  ASSERT_EQ(make_file(path, open_keys(), {record(1), record(2)}), BTRV_OK);
  ASSERT_TRUE(btrvtest::leave_hot_journal(path, record(9), 3000));
  const uint64_t journal_size = size_of(path + "-journal");
  ASSERT_GT(journal_size, 0u);
  const std::vector<std::string> before = names_in(dir.path());
  for (const int32_t mode : {BTRV_MODE_INPUT, BTRV_MODE_READ_ONLY}) {
    SCOPED_TRACE(mode);
    Handle h;
    EXPECT_EQ(h.open(path, mode), BTRV_UNCOMMITTED);
  }
  EXPECT_EQ(names_in(dir.path()), before);
  EXPECT_EQ(size_of(path + "-journal"), journal_size);
  // A writer's open rolls the transaction back (SQLite's own business):
  // the file is then what it was before it.
  {
    Handle w;
    ASSERT_EQ(w.open(path, BTRV_MODE_NORMAL), BTRV_OK);
    EXPECT_EQ(w.close(), BTRV_OK);
  }
  Handle h;
  ASSERT_EQ(h.open(path, BTRV_MODE_INPUT), BTRV_OK);
  int32_t status = 0;
  EXPECT_EQ(h.all(&status), (std::vector<std::string>{record(1), record(2)}));
}

TEST(BtrvWal, ALiveWritersJournalOnlyLocksTheFile) {
  testenv::TempDir dir;
  const std::string path = dir.file("in.btr");
  ASSERT_EQ(make_file(path, open_keys(), {record(1)}), BTRV_OK);
  int32_t seen = -1;
  ASSERT_TRUE(btrvtest::writer_inside_a_transaction(path, record(9), 3000, [&] {
    Handle h;
    seen = h.open(path, BTRV_MODE_INPUT);
  }));
  EXPECT_EQ(seen, BTRV_FILE_LOCKED);
}

}  // namespace
}  // namespace test_btrv_wal
