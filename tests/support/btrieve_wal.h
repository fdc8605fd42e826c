// Puts a file of the Btrieve interface library into the state another
// program using SQLite can leave it in: the database in WAL mode, with or
// without changes in its "-wal" file that are not yet checkpointed into
// the database; or, in the rollback-journal mode, a writer that died (or
// still works) inside a transaction, its "-journal" file beside the
// database. Through SQLite itself, as such a program would.
#pragma once

#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

namespace btrvtest {

// Switches the database to WAL mode (header bytes 18 and 19 become 2) and
// closes it again: SQLite checkpoints and removes "-wal" and "-shm". true
// when it worked.
inline bool to_wal(const std::string& path) {
  sqlite3* db = nullptr;
  bool ok = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK &&
            sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr) == SQLITE_OK;
  sqlite3_close(db);
  return ok;
}

// Adds one record row (the records table of a file without unique keys)
// that stays in the "-wal" file: no automatic checkpoint, none at the
// close. true when it worked.
inline bool add_uncheckpointed_record(const std::string& path, const std::string& record) {
  sqlite3* db = nullptr;
  bool ok = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK &&
            sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr) == SQLITE_OK &&
            sqlite3_exec(db, "PRAGMA wal_autocheckpoint=0", nullptr, nullptr, nullptr) == SQLITE_OK;
  sqlite3_stmt* st = nullptr;
  if (ok) ok = sqlite3_prepare_v2(db, "INSERT INTO records(data) VALUES(?1)", -1, &st, nullptr) == SQLITE_OK;
  if (ok) {
    sqlite3_bind_blob(st, 1, record.data(), static_cast<int>(record.size()), SQLITE_TRANSIENT);
    ok = sqlite3_step(st) == SQLITE_DONE;
  }
  sqlite3_finalize(st);
  sqlite3_close(db);
  return ok;
}

// A writer in a child process: opens the database, starts a transaction
// and adds `count` record rows (the records table of a file without unique
// keys) with a page cache so small that SQLite writes its journal and
// changes the database before the commit; then, with the transaction
// still open, the test's `meanwhile` runs (in the test's process), and
// the writer ends without committing, as a writer killed there would.
// true when the writer got that far.
template <typename Meanwhile>
inline bool writer_inside_a_transaction(const std::string& path, const std::string& record, int count,
                                        Meanwhile meanwhile) {
  int ready[2];
  int done[2];
  if (::pipe(ready) != 0) return false;
  if (::pipe(done) != 0) return false;
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(ready[0]);
    ::close(done[1]);
    sqlite3* db = nullptr;
    bool ok = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK &&
              sqlite3_exec(db, "PRAGMA cache_size=1; BEGIN", nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_stmt* st = nullptr;
    if (ok) ok = sqlite3_prepare_v2(db, "INSERT INTO records(data) VALUES(?1)", -1, &st, nullptr) == SQLITE_OK;
    for (int i = 0; ok && i < count; ++i) {
      sqlite3_bind_blob(st, 1, record.data(), static_cast<int>(record.size()), SQLITE_TRANSIENT);
      ok = sqlite3_step(st) == SQLITE_DONE && sqlite3_reset(st) == SQLITE_OK;
    }
    const char answer = ok ? 'y' : 'n';
    (void)!::write(ready[1], &answer, 1);
    char end = 0;
    (void)!::read(done[0], &end, 1);  // the test is done: the writer dies
    ::_exit(ok ? 0 : 1);
  }
  ::close(ready[1]);
  ::close(done[0]);
  char answer = 'n';
  const bool started = child > 0 && ::read(ready[0], &answer, 1) == 1 && answer == 'y';
  if (started) meanwhile();
  ::close(done[1]);
  ::close(ready[0]);
  int status = 0;
  return child > 0 && ::waitpid(child, &status, 0) == child && started && WIFEXITED(status) &&
         WEXITSTATUS(status) == 0;
}

// A writer that died inside a transaction: the database beside a hot
// journal.
inline bool leave_hot_journal(const std::string& path, const std::string& record, int count) {
  return writer_inside_a_transaction(path, record, count, [] {});
}

}  // namespace btrvtest
