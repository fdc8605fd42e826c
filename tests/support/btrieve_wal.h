// Puts a file of the Btrieve interface library into the state another
// program using SQLite can leave it in: the database in WAL mode, with or
// without changes in its "-wal" file that are not yet checkpointed into
// the database. Through SQLite itself, as such a program would.
#pragma once

#include <sqlite3.h>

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

}  // namespace btrvtest
