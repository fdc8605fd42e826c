// The files of the Btrieve interface library once created: opening (modes,
// owner names, files that are not its own), stepping through the records,
// inserting (lengths, unique keys, the key buffer) and closing.
#include <sqlite3.h>
#include <unistd.h>

#include <fstream>

#include "plugins/btrieve/standin/btrv_harness.h"

namespace test_btrv_files {
namespace {

using namespace btrv_test;

// Builds a record from 1000 + i and fills it up with one letter: record(1) is "1001bbbbbb",
// record(5) is "1005ffffff". The digits come first, so records with different numbers differ
// within their first four bytes. A width below 4 would cut the digits.
std::string record(int i, size_t width = 10) {
  std::string r = std::to_string(1000 + i);
  r.resize(width, static_cast<char>('a' + i % 26));
  return r;
}

// Runs SQL on a database file outside the library (test set-up only).
void sql(const std::string& path, const std::string& statements) {
  sqlite3* db = nullptr;
  // Opening would create a missing file, so the path must name an existing one. A failed assertion
  // leaves only this helper, not the test that called it.
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  char* error = nullptr;
  // An expectation and not an assertion, so the message is freed and the database closed even when
  // the SQL fails.
  EXPECT_EQ(sqlite3_exec(db, statements.c_str(), nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
  sqlite3_free(error);
  sqlite3_close(db);
}

// Reads one value from the meta table and gives an empty string when there is no such row.
// Failures to open are reported with EXPECT because ASSERT cannot be used in a function that
// returns a value.
std::string meta_value(const std::string& path, const std::string& name) {
  sqlite3* db = nullptr;
  EXPECT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db, "SELECT value FROM meta WHERE name = ?1", -1, &st, nullptr);
  sqlite3_bind_text(st, 1, name.c_str(), -1, SQLITE_TRANSIENT);
  std::string value;
  if (sqlite3_step(st) == SQLITE_ROW) {
    // The length comes from SQLite and not from a NUL, so binary values keep their zero bytes. The
    // copy is made before the statement is finalized, which ends the life of the blob's memory.
    value.assign(static_cast<const char*>(sqlite3_column_blob(st, 0)), sqlite3_column_bytes(st, 0));
  }
  sqlite3_finalize(st);
  sqlite3_close(db);
  return value;
}

TEST(BtrvOpen, StatusesOfFilesThatCannotBeOpened) {
  testenv::TempDir dir;
  ASSERT_EQ(make_file(dir.file("good"), keyed(10, 2), {record(1)}), BTRV_OK);
  testenv::write_file(dir.file("text"), "this is not a database file, just some words\n");
  testenv::write_file(dir.file("empty"), "");
  std::filesystem::create_directory(dir.file("folder"));
  // Databases that are not quite the library's own.
  for (const char* name : {"trigger", "extra_table", "other_format", "dropped_index", "no_meta"}) {
    // Each starts as a valid file with one record, so the single change made below is the reason
    // for its refusal.
    ASSERT_EQ(make_file(dir.file(name), keyed(10, 2), {record(1)}), BTRV_OK);
  }
  // The trigger would empty the file on an insert. The table opens this file in normal mode, which
  // allows inserts, so the refusal must come at the open.
  sql(dir.file("trigger"), "CREATE TRIGGER t AFTER INSERT ON records BEGIN DELETE FROM records; END");
  sql(dir.file("extra_table"), "CREATE TABLE spare(x)");
  sql(dir.file("other_format"), "UPDATE meta SET value = 'dvxbtrv 2' WHERE name = 'format'");
  // The meta table stays whole here, so its contents alone cannot tell that the file was changed.
  sql(dir.file("dropped_index"), "DROP INDEX records_key0");
  sql(dir.file("no_meta"), "DROP TABLE meta");
  sqlite3* plain = nullptr;
  // SQLite creates this file itself. It has a table called records but was never made by the
  // library.
  ASSERT_EQ(sqlite3_open(dir.file("plain_db").c_str(), &plain), SQLITE_OK);
  sqlite3_exec(plain, "CREATE TABLE records(data BLOB)", nullptr, nullptr, nullptr);
  sqlite3_close(plain);

  struct Row {
    std::string name;
    int32_t mode;
    int32_t status;
  } rows[] = {
      {"good", BTRV_MODE_INPUT, BTRV_OK},
      {"good", BTRV_MODE_NORMAL, BTRV_OK},
      {"good", BTRV_MODE_READ_ONLY, BTRV_OK},
      {"good", 5, BTRV_INVALID_KEY_NUMBER},
      {"missing", BTRV_MODE_INPUT, BTRV_FILE_NOT_FOUND},
      {"missing_folder/x", BTRV_MODE_INPUT, BTRV_FILE_NOT_FOUND},
      {"text", BTRV_MODE_INPUT, BTRV_NOT_A_BTRIEVE_FILE},
      {"empty", BTRV_MODE_INPUT, BTRV_NOT_A_BTRIEVE_FILE},
      {"folder", BTRV_MODE_INPUT, BTRV_NOT_A_BTRIEVE_FILE},
      {"plain_db", BTRV_MODE_INPUT, BTRV_NOT_A_BTRIEVE_FILE},
      {"trigger", BTRV_MODE_NORMAL, BTRV_NOT_A_BTRIEVE_FILE},
      {"extra_table", BTRV_MODE_INPUT, BTRV_NOT_A_BTRIEVE_FILE},
      {"other_format", BTRV_MODE_INPUT, BTRV_NOT_A_BTRIEVE_FILE},
      {"dropped_index", BTRV_MODE_INPUT, BTRV_NOT_A_BTRIEVE_FILE},
      {"no_meta", BTRV_MODE_INPUT, BTRV_NOT_A_BTRIEVE_FILE},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name + " mode " + std::to_string(r.mode));
    // A new handle for each row: its destructor closes the file, so "good" can be opened again in
    // the next mode. Mode 5 on that same file shows that the mode is checked even when the file is
    // fine.
    Handle h;
    EXPECT_EQ(h.open(dir.file(r.name), r.mode), r.status);
  }
  EXPECT_EQ(testenv::read_file(dir.file("text")), "this is not a database file, just some words\n");
}

TEST(BtrvOpen, ABlockHoldsOneFile) {
  testenv::TempDir dir;
  ASSERT_EQ(make_file(dir.file("f"), keyed(10, 2), {}), BTRV_OK);
  Handle h;
  ASSERT_EQ(h.open(dir.file("f"), BTRV_MODE_INPUT), BTRV_OK);
  // The refusal must leave the first file open, which the successful close below confirms. The
  // handle keeps its open flag, since only a close clears it.
  EXPECT_EQ(h.open(dir.file("f"), BTRV_MODE_INPUT), BTRV_INVALID_OPERATION);
  EXPECT_EQ(h.create(dir.file("g"), create_data(keyed(10, 2))), BTRV_INVALID_OPERATION);
  EXPECT_EQ(h.close(), BTRV_OK);
  EXPECT_EQ(h.close(), BTRV_FILE_NOT_OPEN);
  int32_t status = 0;
  h.step(&status);
  EXPECT_EQ(status, BTRV_FILE_NOT_OPEN);
  EXPECT_EQ(h.insert(record(1)), BTRV_FILE_NOT_OPEN);
  // Without a block the answer is an invalid operation, not a file that is not open. The same goes
  // for code 77 on a valid but closed block, so an unknown operation is told apart from a closed
  // file.
  EXPECT_EQ(BTRV(BTRV_STEP_NEXT, nullptr, nullptr, nullptr, nullptr, 0), BTRV_INVALID_OPERATION);
  EXPECT_EQ(BTRV(77, h.block(), nullptr, nullptr, nullptr, 0), BTRV_INVALID_OPERATION);
}

struct OwnerCase {
  const char* name;
  // Names with a NUL are built with an explicit length, as a plain literal would end at the NUL.
  std::string given;      // owner data as passed (bytes, with any NUL)
  int32_t status;
};

TEST(BtrvOwner, AnOwnedFileNeedsItsName) {
  testenv::TempDir dir;
  const std::string owned = dir.file("owned");
  ASSERT_EQ(make_file(owned, keyed(10, 2, "USR1"), {record(1)}), BTRV_OK);
  const OwnerCase cases[] = {
      {"right name with its NUL", std::string("USR1\0", 5), BTRV_OK},
      {"right name without NUL", "USR1", BTRV_OK},
      {"right name, NUL and garbage", std::string("USR1\0xyz", 8), BTRV_OK},
      {"no name", "", BTRV_OWNER_MISMATCH},
      {"wrong name", std::string("USR2\0", 5), BTRV_OWNER_MISMATCH},
      {"case differs", std::string("usr1\0", 5), BTRV_OWNER_MISMATCH},
      {"longer name", std::string("USR11\0", 6), BTRV_OWNER_MISMATCH},
      {"prefix", std::string("USR\0", 4), BTRV_OWNER_MISMATCH},
      {"name too long to be any owner", std::string(40, 'U'), BTRV_OWNER_MISMATCH},
  };
  for (const OwnerCase& c : cases) {
    SCOPED_TRACE(c.name);
    Handle h;
    // Uses open_raw because Handle::open adds a NUL of its own. The name ends at the first NUL or
    // at the given length, so "USR1\0xyz" counts as USR1 while "USR11\0" does not.
    EXPECT_EQ(h.open_raw(owned, BTRV_MODE_INPUT, c.given), c.status);
  }

  const std::string free_file = dir.file("free");
  ASSERT_EQ(make_file(free_file, keyed(10, 2), {record(1)}), BTRV_OK);
  for (const char* given : {"", "anything"}) {
    SCOPED_TRACE(given);
    Handle h;
    // The empty string becomes a null pointer, so the first round sends no owner data at all and
    // the second a name the file never had.
    EXPECT_EQ(h.open(free_file, BTRV_MODE_INPUT, *given ? given : nullptr), BTRV_OK);
  }
}

// The name is kept as a salted hash: it is nowhere in the file, and the
// same name hashes differently in two files.
TEST(BtrvOwner, TheNameIsNotKept) {
  testenv::TempDir dir;
  const std::string secret = "S3cr3tOwner";
  // Both files have the same definition, owner and record, so the differences checked below come
  // from the salt.
  ASSERT_EQ(make_file(dir.file("a"), keyed(10, 2, secret), {record(1)}), BTRV_OK);
  ASSERT_EQ(make_file(dir.file("b"), keyed(10, 2, secret), {record(1)}), BTRV_OK);
  for (const char* f : {"a", "b"}) {
    const std::string bytes = testenv::read_file(dir.file(f));
    EXPECT_EQ(bytes.find(secret), std::string::npos) << f;
  }
  const std::string salt_a = meta_value(dir.file("a"), "owner_salt");
  const std::string hash_a = meta_value(dir.file("a"), "owner_hash");
  // The sizes also prove that the rows exist, as meta_value gives an empty string for a missing
  // one.
  EXPECT_EQ(salt_a.size(), 16u);
  EXPECT_EQ(hash_a.size(), 32u);
  EXPECT_NE(salt_a, meta_value(dir.file("b"), "owner_salt"));
  EXPECT_NE(hash_a, meta_value(dir.file("b"), "owner_hash"));

  // A salt without its hash is not a file of the library.
  sql(dir.file("b"), "DELETE FROM meta WHERE name = 'owner_hash'");
  Handle h;
  // The right name is given, so the refusal comes from the incomplete meta data and not from an
  // owner mismatch.
  EXPECT_EQ(h.open(dir.file("b"), BTRV_MODE_INPUT, secret.c_str()), BTRV_NOT_A_BTRIEVE_FILE);
}

// The creator opens its new file without the owner name.
TEST(BtrvOwner, TheCreatorNeedsNoName) {
  testenv::TempDir dir;
  // One handle, and so one position block, serves both the create and the open; that is how the
  // library can know the creator. On another block the file would need its name.
  Handle h;
  ASSERT_EQ(h.create(dir.file("f"), create_data(keyed(10, 2, "USR1"))), BTRV_OK);
  EXPECT_EQ(h.open(dir.file("f"), BTRV_MODE_ACCELERATED), BTRV_OK);
  EXPECT_EQ(h.insert(record(1)), BTRV_OK);
  EXPECT_EQ(h.close(), BTRV_OK);
}

TEST(BtrvStep, PhysicalOrderThenTheEndStays) {
  testenv::TempDir dir;
  std::vector<std::string> records;
  // The numbers are out of order on purpose: sorted by key, the records would begin with 1001 and
  // not with 1005.
  for (int i : {5, 3, 9, 1, 7}) records.push_back(record(i));
  ASSERT_EQ(make_file(dir.file("f"), keyed(10, 4), records), BTRV_OK);
  Handle h;
  ASSERT_EQ(h.open(dir.file("f"), BTRV_MODE_INPUT), BTRV_OK);
  int32_t status = 0;
  EXPECT_EQ(h.all(&status), records) << "insertion order, not key order";
  EXPECT_EQ(status, BTRV_END_OF_FILE);
  EXPECT_EQ(h.last_length, 0u);
  h.step(&status);
  EXPECT_EQ(status, BTRV_END_OF_FILE) << "the end does not start over";

  Handle empty;
  ASSERT_EQ(make_file(dir.file("e"), keyed(10, 4), {}), BTRV_OK);
  ASSERT_EQ(empty.open(dir.file("e"), BTRV_MODE_INPUT), BTRV_OK);
  empty.step(&status);
  EXPECT_EQ(status, BTRV_END_OF_FILE);
}

// A record that does not fit the room is not written at all; its length
// is reported and it comes again with room enough.
TEST(BtrvStep, ShortRoomNeverOverruns) {
  testenv::TempDir dir;
  // The fixed part is 4 bytes and the records hold 10 and 4, so a single file gives two different
  // lengths to test the room with.
  Definition d = keyed(4, 2);
  d.file_flags = 1;  // variable
  ASSERT_EQ(make_file(dir.file("f"), d, {"abcdefghij", "xyz!"}), BTRV_OK);
  Handle h;
  ASSERT_EQ(h.open(dir.file("f"), BTRV_MODE_INPUT), BTRV_OK);
  int32_t status = 0;
  // Nine bytes of room for a record of ten. Handle::step puts a '#' just behind the room, and
  // guard_intact tells whether it was overwritten.
  EXPECT_EQ(h.step(&status, 9), "");
  EXPECT_EQ(status, BTRV_DATA_BUFFER_SHORT);
  EXPECT_EQ(h.last_length, 10u);
  EXPECT_TRUE(h.guard_intact);
  EXPECT_EQ(h.step(&status, 10), "abcdefghij");
  EXPECT_TRUE(h.guard_intact);
  // The second record is next now. It is refused here and twice more below, and still comes whole
  // at the end, so a refusal does not move the position.
  EXPECT_EQ(h.step(&status, 0), "");
  EXPECT_EQ(status, BTRV_DATA_BUFFER_SHORT);
  uint32_t length = 100;
  EXPECT_EQ(BTRV(BTRV_STEP_NEXT, h.block(), nullptr, &length, nullptr, 0), BTRV_DATA_BUFFER_SHORT)
      << "no data buffer is no room";
  EXPECT_EQ(BTRV(BTRV_STEP_NEXT, h.block(), nullptr, nullptr, nullptr, 0), BTRV_DATA_BUFFER_SHORT);
  EXPECT_EQ(h.step(&status, 4), "xyz!");
}

struct InsertCase {
  const char* name;
  std::string record;
  int32_t status;
};

TEST(BtrvInsert, LengthsOfFixedAndVariableFiles) {
  testenv::TempDir dir;
  Definition fixed = keyed(6, 2);
  // With duplicates allowed, a repeated key cannot be the cause of a refusal, so the lengths alone
  // decide. The variable definition is copied after this line and shares the flag.
  fixed.keys[0][0].flags = 0x0001;
  Definition variable = fixed;
  variable.file_flags = 1;
  const InsertCase fixed_cases[] = {
      {"exact", "abcdef", BTRV_OK}, {"short", "abcde", BTRV_DATA_BUFFER_SHORT},
      {"long", "abcdefg", BTRV_DATA_BUFFER_SHORT}, {"empty", "", BTRV_DATA_BUFFER_SHORT}};
  const InsertCase variable_cases[] = {
      {"least", "abcdef", BTRV_OK}, {"longer", std::string(5000, 'v'), BTRV_OK},
      {"shorter than the fixed part", "abcde", BTRV_DATA_BUFFER_SHORT}};
  // Inside the tuples the arrays become pointers, which gives both entries the same type although
  // their lengths differ. The count has to travel along because the pointer no longer carries it.
  for (auto [def, cases, count] : {std::tuple{fixed, fixed_cases, std::size(fixed_cases)},
                                   std::tuple{variable, variable_cases, std::size(variable_cases)}}) {
    const std::string path = dir.file(def.file_flags ? "v" : "f");
    Handle h;
    ASSERT_EQ(h.create(path, create_data(def)), BTRV_OK);
    ASSERT_EQ(h.open(path, BTRV_MODE_ACCELERATED), BTRV_OK);
    std::vector<std::string> kept;
    for (size_t i = 0; i < count; ++i) {
      SCOPED_TRACE(cases[i].name);
      EXPECT_EQ(h.insert(cases[i].record), cases[i].status);
      // Only accepted records are kept. Comparing them with what is read back shows that a refused
      // insert left nothing in the file.
      if (cases[i].status == BTRV_OK) kept.push_back(cases[i].record);
    }
    ASSERT_EQ(h.close(), BTRV_OK);
    Handle r;
    ASSERT_EQ(r.open(path, BTRV_MODE_INPUT), BTRV_OK);
    int32_t status = 0;
    EXPECT_EQ(r.all(&status), kept);
  }
  uint32_t length = 3;
  Handle h;
  ASSERT_EQ(h.open(dir.file("v"), BTRV_MODE_NORMAL), BTRV_OK);
  // Handle::insert passes its string's own bytes, so a null buffer needs a direct call. The normal
  // mode admits inserts, which rules out a refusal for lack of access.
  EXPECT_EQ(BTRV(BTRV_INSERT, h.block(), nullptr, &length, nullptr, 0), BTRV_DATA_BUFFER_SHORT);
}

// Unique keys refuse a repeated value (the file keeps the first), keys
// with duplicates allowed do not; key 0's value goes to the key buffer.
TEST(BtrvInsert, UniqueKeysAndTheKeyBuffer) {
  testenv::TempDir dir;
  Definition d = keyed(12, 1);
  d.keys = {{Segment{9, 2}, Segment{1, 3}},  // key 0: bytes 9..10 then 1..3, unique
            {Segment{5, 2, 0x0001}}};        // key 1: bytes 5..6, duplicates allowed
  const std::string path = dir.file("f");
  Handle h;
  ASSERT_EQ(h.create(path, create_data(d)), BTRV_OK);
  ASSERT_EQ(h.open(path, BTRV_MODE_ACCELERATED), BTRV_OK);
  // Longer than the longest key of 255 bytes, so there are always marked bytes behind the key to
  // check.
  uint8_t key[300];
  std::memset(key, '#', sizeof key);
  EXPECT_EQ(h.insert("abcdXXefGHij", key), BTRV_OK);
  // Key 0 takes its segments in the order they are defined: bytes 9..10 are "GH", bytes 1..3 are
  // "abc". The '#' behind them shows that only five bytes were written.
  EXPECT_EQ(std::string(reinterpret_cast<char*>(key), 6), "GHabc#");
  // Only the last two bytes differ, and they belong to no key: key 0 is "GHabc" again.
  EXPECT_EQ(h.insert("abcdXXefGHzz", key), BTRV_DUPLICATE_KEY);
  EXPECT_EQ(h.insert("abcdXXefGIzz", key), BTRV_OK) << "key 1 repeats, which it may";
  EXPECT_EQ(std::string(reinterpret_cast<char*>(key), 6), "GIabc#");
  // Key 1 has the new value "YY" here, so the refusal comes from key 0, and it comes without a key
  // buffer too.
  EXPECT_EQ(h.insert("abcdYYefGHij", nullptr), BTRV_DUPLICATE_KEY);
  ASSERT_EQ(h.close(), BTRV_OK);
  Handle r;
  ASSERT_EQ(r.open(path, BTRV_MODE_INPUT), BTRV_OK);
  int32_t status = 0;
  EXPECT_EQ(r.all(&status), (std::vector<std::string>{"abcdXXefGHij", "abcdXXefGIzz"}));

  // A key of 255 bytes fills exactly 255 bytes of the key buffer.
  Handle wide;
  ASSERT_EQ(wide.create(dir.file("w"), create_data(keyed(300, 255))), BTRV_OK);
  ASSERT_EQ(wide.open(dir.file("w"), BTRV_MODE_ACCELERATED), BTRV_OK);
  // Marked afresh, so nothing left from the earlier inserts can pass for the new key or hide a
  // byte written too far.
  std::memset(key, '#', sizeof key);
  EXPECT_EQ(wide.insert(std::string(300, 'k'), key), BTRV_OK);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(key), 256), std::string(255, 'k') + "#");
}

TEST(BtrvInsert, ReadOnlyOpensRefuseInserts) {
  testenv::TempDir dir;
  ASSERT_EQ(make_file(dir.file("f"), keyed(10, 4), {record(1)}), BTRV_OK);
  for (int32_t mode : {BTRV_MODE_INPUT, BTRV_MODE_READ_ONLY}) {
    Handle h;
    ASSERT_EQ(h.open(dir.file("f"), mode), BTRV_OK);
    // The record's key is not in the file yet, so the mode is the only reason to refuse it.
    EXPECT_EQ(h.insert(record(2)), BTRV_ACCESS_DENIED);
  }
  // A normal open of an existing file adds records at its end.
  {
    Handle h;
    ASSERT_EQ(h.open(dir.file("f"), BTRV_MODE_NORMAL), BTRV_OK);
    EXPECT_EQ(h.insert(record(2)), BTRV_OK);
    // The same record a second time repeats its unique key. This shows that an existing file
    // opened again still enforces its keys.
    EXPECT_EQ(h.insert(record(2)), BTRV_DUPLICATE_KEY);
  }
  Handle r;
  ASSERT_EQ(r.open(dir.file("f"), BTRV_MODE_INPUT), BTRV_OK);
  int32_t status = 0;
  EXPECT_EQ(r.all(&status), (std::vector<std::string>{record(1), record(2)}));
}

// Names are plain paths, never SQLite URIs: with a relative name that
// begins with "file:" (and one with URI options behind a '?') the library
// opens and creates the file of that very name in the current folder, not
// "b.btr" nor the options' view of it. Each file holds its own record, so
// the record read tells which file was opened.
TEST(BtrvOpen, NamesThatLookLikeUrisArePlainPaths) {
  testenv::TempDir dir;
  ASSERT_EQ(make_file(dir.file("b.btr"), keyed(10, 2), {record(1)}), BTRV_OK);
  // These are made through the folder's path, so the names do not begin with "file:" at this point
  // and no URI reading could mix them up.
  ASSERT_EQ(make_file(dir.file("file:b.btr"), keyed(10, 2), {record(2)}), BTRV_OK);
  ASSERT_EQ(make_file(dir.file("file:b.btr?immutable=1"), keyed(10, 2), {record(3)}), BTRV_OK);
  ASSERT_EQ(make_file(dir.file("file:b.btr?mode=memory"), keyed(10, 2), {record(4)}), BTRV_OK);
  char old[4096];
  ASSERT_NE(::getcwd(old, sizeof old), nullptr);
  // A name begins with "file:" only when it is relative, so the test has to work inside the
  // folder. The current folder belongs to the whole process, which is why the old one is kept and
  // restored at the end.
  ASSERT_EQ(::chdir(dir.path().c_str()), 0);
  struct Row {
    const char* name;
    int which;
  } rows[] = {{"file:b.btr", 2}, {"file:b.btr?immutable=1", 3}, {"file:b.btr?mode=memory", 4}, {"b.btr", 1}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Handle h;
    ASSERT_EQ(h.open(row.name, BTRV_MODE_NORMAL), BTRV_OK);
    int32_t status = 0;
    // A name read as a URI would lead to b.btr and its record(1). "file:b.btr?immutable=1" must
    // give record(3) instead.
    EXPECT_EQ(h.all(&status), std::vector<std::string>{record(row.which)});
  }
  // A URI whose own name does not exist opens nothing.
  Handle missing;
  // Read as a URI this would open b.btr, which exists, so the status tells the two readings apart.
  EXPECT_EQ(missing.open("file:b.btr?cache=shared", BTRV_MODE_INPUT), BTRV_FILE_NOT_FOUND);
  // A new file gets the name it was given.
  ASSERT_EQ(make_file("file:new.btr", keyed(10, 2), {record(5)}), BTRV_OK);
  EXPECT_TRUE(std::filesystem::exists(dir.file("file:new.btr")));
  // This is the name a URI reading would have created.
  EXPECT_FALSE(std::filesystem::exists(dir.file("new.btr")));
  ASSERT_EQ(::chdir(old), 0);
}

}  // namespace
}  // namespace test_btrv_files
