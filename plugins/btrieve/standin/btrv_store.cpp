// The files of the Btrieve interface library, each an SQLite database (the
// layout is described at the top of btrv_entry.cpp).
//
//   store_create        a new file under a temporary name in the folder of
//                       its final name: definition, owner hash, tables and
//                       unique indexes, in a transaction left open.
//   store_open          an existing file: its schema must be exactly the
//                       one its definition calls for, and its owner name,
//                       when it has one, must be given.
//   store_open_created  a created file becomes ready for records.
//   store_close         commits; a created file is then renamed to its
//                       final name, never over an existing file.
//   store_discard       drops a file; a created one is removed.
//   store_step          the next record in physical (insertion) order.
//   store_insert        a new record, with the values of its unique keys.
//
// Files of unknown origin are opened defensively: no triggers, no views, no
// schema writes, bounded lengths, and nothing but the two tables and the
// indexes of the file's own definition, so a planted database cannot run
// anything while it is read.
//
// Names reach SQLite only as plain paths (sqlite_name): a build of SQLite
// that reads "file:..." names as URIs would otherwise open another file
// than the one the checks here looked at, with the URI's options (such as
// immutable) on top, and ":memory:" or "" would open no file at all. The
// one exception is made here, not taken from a name: a read-only open of a
// database in WAL mode (header bytes 18 and 19 both 2), which SQLite would
// open only by making "-wal" and "-shm" files beside it (and not at all in
// a folder the reader may not write). Such a file is refused while its
// "-wal" file holds changes not yet checkpointed into it (the database
// alone is then not the whole file); otherwise it is opened through a URI
// built here (immutable_uri: "file://" and the absolute path, every byte
// but letters, digits, "-._~/" percent-encoded, then "?immutable=1"),
// with SQLite's URI flag on that one call, so nothing is made beside it
// and a read leaves the folder as it was.
//
// A database in the rollback-journal mode beside a hot journal (a writer
// died inside a transaction: its "-journal" file holds the pages it
// changed, the database part of the transaction) is refused at a
// read-only open as well. SQLite would roll it back first, which a reader
// must not do (and may not, in a folder it cannot write); and a read
// would otherwise fail as "not a Btrieve file", which it is. A journal is
// hot as SQLite judges it: not empty, its first byte not zero (a kept
// journal's header is zeroed at the commit), and no live writer holding
// the database's reserved lock (whose journal is its own business).
#include <sqlite3.h>

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <tuple>

#include "platform/named_output.h"
#include "plugins/btrieve/btrv_interface.h"
#include "plugins/btrieve/standin/btrv_standin.h"

namespace btrv {

namespace {

constexpr char kFormat[] = "dvxbtrv 1";
constexpr char kMetaSql[] =
    "CREATE TABLE meta(name TEXT PRIMARY KEY NOT NULL, value BLOB NOT NULL) WITHOUT ROWID";
constexpr char kStepSql[] = "SELECT data FROM records ORDER BY rowid";
constexpr int kCreateCacheKiB = 65536;  // page cache while a created file is filled

// ---- SQLite helpers ----

int32_t status_of(int rc, int32_t otherwise) {
  switch (rc & 0xFF) {
    case SQLITE_FULL: return BTRV_DISK_FULL;
    case SQLITE_BUSY:
    case SQLITE_LOCKED: return BTRV_FILE_LOCKED;
    case SQLITE_CONSTRAINT: return BTRV_DUPLICATE_KEY;
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_AUTH: return BTRV_ACCESS_DENIED;
    default: return otherwise;
  }
}

int exec(sqlite3* db, const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }

// The name SQLite is given for a file: a relative name gets "./" before it,
// so that no name is ever read as a URI ("file:...") or as one of
// SQLite's special names; an absolute name stays as it is.
std::string sqlite_name(const std::string& path) { return !path.empty() && path[0] == '/' ? path : "./" + path; }

// The bytes of a database header read to learn its journal mode.
constexpr size_t kHeaderProbe = 20;
constexpr char kSqliteMagic[] = "SQLite format 3";  // the header's first 16 bytes, NUL included
constexpr uint8_t kWalVersion = 2;                  // header bytes 18 and 19 (write and read version) in WAL mode

// A read-only open of the database `path` (a regular file): *wal tells
// whether it is in WAL mode. BTRV_OK, BTRV_UNCHECKPOINTED when it is and its
// "-wal" file is not empty, or the status of a failed look.
int32_t check_write_ahead_log(const char* path, bool* wal);

// A read-only open of the database `path` not in WAL mode: BTRV_OK, or
// BTRV_UNCOMMITTED when a hot rollback journal stands beside it, or the
// status of a failed look.
int32_t check_rollback_journal(const char* path);

// The URI that opens the database `path` read-only and immutable; empty
// when the current folder cannot be had or the absolute path is too long.
std::string immutable_uri(const std::string& path);

// Settings for every connection: nothing in a file can run code or change
// the connection's own rules.
void harden(sqlite3* db) {
  sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
  sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
  sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr);
  sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_VIEW, 0, nullptr);
  sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0, nullptr);
  sqlite3_limit(db, SQLITE_LIMIT_LENGTH, static_cast<int>(kMaxVariableRecord) + 1);
  sqlite3_limit(db, SQLITE_LIMIT_SQL_LENGTH, 100000);
  sqlite3_limit(db, SQLITE_LIMIT_COLUMN, static_cast<int>(kMaxKeys) + 2);
  sqlite3_limit(db, SQLITE_LIMIT_ATTACHED, 0);
  exec(db, "PRAGMA cell_size_check=ON");
}

// Decimal digits of a number. (std::to_string would bring a shared table
// of the C++ library into this module's exports, and such a symbol keeps a
// module from ever being unloaded.)
std::string decimal(size_t n) {
  char digits[24];
  std::snprintf(digits, sizeof digits, "%zu", n);
  return digits;
}

std::string key_column(size_t k) { return "key" + decimal(k); }

std::string records_sql(const FileSpec& spec) {
  std::string sql = "CREATE TABLE records(data BLOB NOT NULL";
  for (size_t k = 0; k < spec.keys.size(); ++k) {
    if (spec.keys[k].unique) sql += ", " + key_column(k) + " BLOB NOT NULL";
  }
  return sql + ")";
}

std::string index_name(size_t k) { return "records_" + key_column(k); }
std::string index_sql(size_t k) {
  return "CREATE UNIQUE INDEX " + index_name(k) + " ON records(" + key_column(k) + ")";
}

std::string insert_sql(const FileSpec& spec) {
  std::string columns = "data";
  std::string values = "?1";
  int n = 1;
  for (size_t k = 0; k < spec.keys.size(); ++k) {
    if (!spec.keys[k].unique) continue;
    columns += ", " + key_column(k);
    values += ", ?" + decimal(++n);
  }
  return "INSERT INTO records(" + columns + ") VALUES(" + values + ")";
}

// One row of the schema table: type, name, table, statement.
using SchemaRow = std::tuple<std::string, std::string, std::string, std::string>;

std::vector<SchemaRow> expected_schema(const FileSpec& spec) {
  std::vector<SchemaRow> rows = {{"table", "meta", "meta", kMetaSql}, {"table", "records", "records", records_sql(spec)}};
  for (size_t k = 0; k < spec.keys.size(); ++k) {
    if (spec.keys[k].unique) rows.emplace_back("index", index_name(k), "records", index_sql(k));
  }
  std::sort(rows.begin(), rows.end(), [](const SchemaRow& a, const SchemaRow& b) { return std::get<1>(a) < std::get<1>(b); });
  return rows;
}

std::string column_text(sqlite3_stmt* st, int column) {
  const auto* text = sqlite3_column_text(st, column);
  return text != nullptr ? std::string(reinterpret_cast<const char*>(text), sqlite3_column_bytes(st, column))
                         : std::string("\x01null");
}

// The schema table, ordered by name; false when it cannot be read.
bool read_schema(sqlite3* db, std::vector<SchemaRow>* rows) {
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db, "SELECT type, name, tbl_name, sql FROM sqlite_schema ORDER BY name", -1, &st, nullptr) !=
      SQLITE_OK)
    return false;
  int rc;
  while ((rc = sqlite3_step(st)) == SQLITE_ROW && rows->size() <= 2 * kMaxKeys) {
    rows->emplace_back(column_text(st, 0), column_text(st, 1), column_text(st, 2), column_text(st, 3));
  }
  sqlite3_finalize(st);
  return rc == SQLITE_DONE;
}

// What a file's meta table holds.
struct Meta {
  bool format_ok = false;
  std::vector<uint8_t> definition;
  std::vector<uint8_t> salt;
  std::vector<uint8_t> hash;
};

bool read_meta(sqlite3* db, Meta* meta) {
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db, "SELECT name, value FROM meta", -1, &st, nullptr) != SQLITE_OK) return false;
  bool ok = true;
  int rc;
  while (ok && (rc = sqlite3_step(st)) == SQLITE_ROW) {
    const std::string name = column_text(st, 0);
    const auto* bytes = static_cast<const uint8_t*>(sqlite3_column_blob(st, 1));
    const std::vector<uint8_t> value(bytes, bytes + (bytes != nullptr ? sqlite3_column_bytes(st, 1) : 0));
    if (name == "format") {
      meta->format_ok = value.size() == std::strlen(kFormat) && std::memcmp(value.data(), kFormat, value.size()) == 0;
    } else if (name == "definition") {
      meta->definition = value;
    } else if (name == "owner_salt" && value.size() == kSaltSize) {
      meta->salt = value;
    } else if (name == "owner_hash" && value.size() == kOwnerHashSize) {
      meta->hash = value;
    } else {
      ok = false;
    }
  }
  if (ok) ok = rc == SQLITE_DONE;
  sqlite3_finalize(st);
  return ok && meta->format_ok && !meta->definition.empty() && meta->salt.empty() == meta->hash.empty();
}

int put_meta(sqlite3* db, const char* name, const void* value, size_t length) {
  sqlite3_stmt* st = nullptr;
  int rc = sqlite3_prepare_v2(db, "INSERT INTO meta(name, value) VALUES(?1, ?2)", -1, &st, nullptr);
  if (rc != SQLITE_OK) return rc;
  sqlite3_bind_text(st, 1, name, -1, SQLITE_STATIC);
  sqlite3_bind_blob(st, 2, value, static_cast<int>(length), SQLITE_STATIC);
  rc = sqlite3_step(st);
  sqlite3_finalize(st);
  return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

int32_t prepare_statements(OpenFile* file) {
  if (sqlite3_prepare_v2(file->db, kStepSql, -1, &file->step, nullptr) != SQLITE_OK) return BTRV_NOT_A_BTRIEVE_FILE;
  if (!file->read_only &&
      sqlite3_prepare_v2(file->db, insert_sql(file->spec).c_str(), -1, &file->insert, nullptr) != SQLITE_OK)
    return BTRV_NOT_A_BTRIEVE_FILE;
  return BTRV_OK;
}

void close_connection(OpenFile* file) {
  sqlite3_finalize(file->step);
  sqlite3_finalize(file->insert);
  file->step = nullptr;
  file->insert = nullptr;
  sqlite3_close_v2(file->db);
  file->db = nullptr;
}

// ---- names and folders ----

int32_t check_path(const char* path) {
  if (path == nullptr || *path == '\0') return BTRV_INVALID_FILE_NAME;
  if (strnlen(path, PATH_MAX) >= PATH_MAX) return BTRV_INVALID_FILE_NAME;
  return BTRV_OK;
}

int32_t status_of_errno(int err, int32_t otherwise) {
  switch (err) {
    case ENOENT:
    case ENOTDIR: return BTRV_FILE_NOT_FOUND;
    case ENAMETOOLONG: return BTRV_INVALID_FILE_NAME;
    case EACCES:
    case EPERM:
    case EROFS: return BTRV_ACCESS_DENIED;
    case ENOSPC:
    case EDQUOT: return BTRV_DISK_FULL;
    default: return otherwise;
  }
}

int32_t check_write_ahead_log(const char* path, bool* wal) {
  *wal = false;
  const int fd = ::open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return status_of_errno(errno, BTRV_IO_ERROR);
  uint8_t header[kHeaderProbe];
  const ssize_t n = ::pread(fd, header, sizeof header, 0);
  ::close(fd);
  // Anything else is for SQLite's own open to judge.
  if (n != static_cast<ssize_t>(sizeof header) || std::memcmp(header, kSqliteMagic, sizeof kSqliteMagic) != 0)
    return BTRV_OK;
  if (header[18] != kWalVersion || header[19] != kWalVersion) return BTRV_OK;
  *wal = true;
  const std::string log = std::string(path) + "-wal";
  struct stat st;
  if (::stat(log.c_str(), &st) != 0) return errno == ENOENT ? BTRV_OK : status_of_errno(errno, BTRV_IO_ERROR);
  return st.st_size > 0 ? BTRV_UNCHECKPOINTED : BTRV_OK;
}

// SQLite's lock bytes (its unix file locking): a writer inside a
// transaction holds a write lock on the reserved byte.
constexpr off_t kPendingByte = 0x40000000;
constexpr off_t kReservedByte = kPendingByte + 1;

// Whether another process holds the reserved lock of the database `path`.
bool writer_holds_reserved_lock(const char* path) {
  const int fd = ::open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return false;
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  lock.l_start = kReservedByte;
  lock.l_len = 1;
  const bool held = ::fcntl(fd, F_GETLK, &lock) == 0 && lock.l_type != F_UNLCK;
  ::close(fd);
  return held;
}

int32_t check_rollback_journal(const char* path) {
  const std::string journal = std::string(path) + "-journal";
  const int fd = ::open(journal.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return errno == ENOENT ? BTRV_OK : status_of_errno(errno, BTRV_IO_ERROR);
  uint8_t first = 0;
  const ssize_t n = ::pread(fd, &first, 1, 0);
  ::close(fd);
  if (n != 1 || first == 0) return BTRV_OK;
  return writer_holds_reserved_lock(path) ? BTRV_OK : BTRV_UNCOMMITTED;
}

std::string immutable_uri(const std::string& path) {
  std::string absolute = path;
  if (path[0] != '/') {
    char* here = ::getcwd(nullptr, 0);
    if (here == nullptr) return std::string();
    absolute = std::string(here) + (here[1] != '\0' ? "/" : "") + path;
    std::free(here);
  }
  if (absolute.size() >= PATH_MAX) return std::string();
  static const char kHex[] = "0123456789ABCDEF";
  std::string uri = "file://";
  for (const char ch : absolute) {
    const auto c = static_cast<unsigned char>(ch);
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                       c == '.' || c == '_' || c == '~' || c == '/';
    if (plain) {
      uri += ch;
    } else {
      uri += '%';
      uri += kHex[c >> 4];
      uri += kHex[c & 0x0F];
    }
  }
  return uri + "?immutable=1";
}

void split_path(const std::string& path, std::string* folder, std::string* base) {
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) {
    *folder = ".";
    *base = path;
  } else {
    *folder = slash == 0 ? "/" : path.substr(0, slash);
    *base = path.substr(slash + 1);
  }
}

// A new, empty file beside `path`: ".<name>.<random>.tmp" (or
// ".dvxbtrv.<random>.tmp" when the name is long), made with the usual
// permissions (platform/named_output.h). 0 with its name, or a status.
int32_t make_temporary(const std::string& path, std::string* temp) {
  if (named_output_make(path.c_str(), "dvxbtrv", temp) == 0) return BTRV_OK;
  return errno == EEXIST ? BTRV_FILE_EXISTS : status_of_errno(errno, BTRV_CREATE_IO);
}

// Gives the temporary file its final name unless that name exists by now
// (the temporary goes then); the folder is synced so the new name lasts.
int32_t publish(const std::string& temp, const std::string& path) {
  if (named_output_publish(temp, path.c_str()) == 0) return BTRV_OK;
  return errno == EEXIST ? BTRV_FILE_EXISTS : status_of_errno(errno, BTRV_CREATE_IO);
}

// The value of key k of a record (its segments one after the other).
const uint8_t* key_value(OpenFile* file, size_t k, const uint8_t* record, size_t offset) {
  uint8_t* out = file->key_value.data() + offset;
  size_t at = 0;
  for (const Segment& s : file->spec.keys[k].segments) {
    std::memcpy(out + at, record + s.offset, s.length);
    at += s.length;
  }
  return out;
}

void size_key_scratch(OpenFile* file) {
  size_t total = 0;
  for (const Key& key : file->spec.keys) total += key.length;
  file->key_value.assign(total + 1, 0);
}

}  // namespace

int32_t store_create(const char* path, const uint8_t* create_data, size_t length, OpenFile** out) {
  *out = nullptr;
  if (int32_t status = check_path(path); status != BTRV_OK) return status;
  auto file = std::make_unique<OpenFile>();
  std::string owner;
  int32_t status = parse_definition(create_data, length, &file->spec, &owner);
  if (status != BTRV_OK) return status;

  struct stat st;
  if (::lstat(path, &st) == 0) return BTRV_FILE_EXISTS;
  if (errno != ENOENT) return status_of_errno(errno, BTRV_CREATE_IO);
  std::string folder, base;
  split_path(path, &folder, &base);
  if (::stat(folder.c_str(), &st) != 0) return status_of_errno(errno, BTRV_CREATE_IO);
  if (!S_ISDIR(st.st_mode)) return BTRV_FILE_NOT_FOUND;
  if (base.empty()) return BTRV_INVALID_FILE_NAME;

  file->path = path;
  status = make_temporary(file->path, &file->temp_path);
  if (status != BTRV_OK) return status;

  uint8_t salt[kSaltSize];
  uint8_t hash[kOwnerHashSize];
  if (!owner.empty()) {
    if (!owner_salt(salt)) {
      named_output_discard(file->temp_path);
      return BTRV_CREATE_IO;
    }
    owner_hash(owner.data(), owner.size(), salt, hash);
    std::fill(owner.begin(), owner.end(), '\0');
  }

  int rc = sqlite3_open_v2(sqlite_name(file->temp_path).c_str(), &file->db, SQLITE_OPEN_READWRITE, nullptr);
  if (rc == SQLITE_OK) {
    harden(file->db);
    const std::string pragmas = "PRAGMA page_size=" + decimal(file->spec.page_size) +
                                "; PRAGMA journal_mode=MEMORY; PRAGMA cache_size=-" + decimal(kCreateCacheKiB);
    rc = exec(file->db, pragmas.c_str());
  }
  if (rc == SQLITE_OK) rc = exec(file->db, "BEGIN");
  if (rc == SQLITE_OK) {
    file->in_transaction = true;
    rc = exec(file->db, kMetaSql);
  }
  if (rc == SQLITE_OK) rc = exec(file->db, records_sql(file->spec).c_str());
  for (size_t k = 0; rc == SQLITE_OK && k < file->spec.keys.size(); ++k) {
    if (file->spec.keys[k].unique) rc = exec(file->db, index_sql(k).c_str());
  }
  if (rc == SQLITE_OK) rc = put_meta(file->db, "format", kFormat, std::strlen(kFormat));
  if (rc == SQLITE_OK) {
    const std::vector<uint8_t> definition = definition_bytes(create_data, file->spec);
    rc = put_meta(file->db, "definition", definition.data(), definition.size());
  }
  if (rc == SQLITE_OK && !owner.empty()) {
    rc = put_meta(file->db, "owner_salt", salt, sizeof salt);
    if (rc == SQLITE_OK) rc = put_meta(file->db, "owner_hash", hash, sizeof hash);
  }
  if (rc != SQLITE_OK) {
    store_discard(file.release());
    return status_of(rc, BTRV_CREATE_IO) == BTRV_DISK_FULL ? BTRV_DISK_FULL : BTRV_CREATE_IO;
  }
  size_key_scratch(file.get());
  *out = file.release();
  return BTRV_OK;
}

int32_t store_open(const char* path, const char* owner, size_t owner_length, bool read_only, OpenFile** out) {
  *out = nullptr;
  if (int32_t status = check_path(path); status != BTRV_OK) return status;
  struct stat st;
  if (::stat(path, &st) != 0) return status_of_errno(errno, BTRV_IO_ERROR);
  if (!S_ISREG(st.st_mode)) return BTRV_NOT_A_BTRIEVE_FILE;

  bool wal = false;
  if (read_only) {
    if (int32_t status = check_write_ahead_log(path, &wal); status != BTRV_OK) return status;
    if (!wal) {
      if (int32_t status = check_rollback_journal(path); status != BTRV_OK) return status;
    }
  }
  std::string name = sqlite_name(path);
  int flags = read_only ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE;
  if (wal) {
    name = immutable_uri(path);
    if (name.empty()) return BTRV_INVALID_FILE_NAME;
    flags |= SQLITE_OPEN_URI;
  }

  auto file = std::make_unique<OpenFile>();
  file->path = path;
  file->read_only = read_only;
  int rc = sqlite3_open_v2(name.c_str(), &file->db, flags, nullptr);
  if (rc != SQLITE_OK) {
    const int32_t status = rc == SQLITE_CANTOPEN ? status_of_errno(sqlite3_system_errno(file->db), BTRV_IO_ERROR)
                                                 : status_of(rc, BTRV_IO_ERROR);
    close_connection(file.get());
    return status;
  }
  harden(file->db);

  int32_t status = BTRV_OK;
  Meta meta;
  std::vector<SchemaRow> schema;
  if (!read_schema(file->db, &schema) || schema.size() < 2) {
    // A writer that holds the file while it changes it (its cache spilled
    // into the file) keeps it from being read: that is no stranger's file.
    const int rc = sqlite3_errcode(file->db) & 0xFF;
    status = rc == SQLITE_BUSY || rc == SQLITE_LOCKED ? BTRV_FILE_LOCKED : BTRV_NOT_A_BTRIEVE_FILE;
  } else if (!read_meta(file->db, &meta) ||
             parse_definition(meta.definition.data(), meta.definition.size(), &file->spec, nullptr) != BTRV_OK ||
             schema != expected_schema(file->spec)) {
    status = BTRV_NOT_A_BTRIEVE_FILE;
  } else if (!meta.hash.empty()) {
    // The owner's name must be given and hash to the file's hash.
    if (owner == nullptr || owner_length == 0 || owner_length > kMaxOwnerLength) {
      status = BTRV_OWNER_MISMATCH;
    } else {
      uint8_t hash[kOwnerHashSize];
      owner_hash(owner, owner_length, meta.salt.data(), hash);
      if (!same_hash(hash, meta.hash.data(), kOwnerHashSize)) status = BTRV_OWNER_MISMATCH;
    }
  }
  if (status == BTRV_OK) status = prepare_statements(file.get());
  if (status != BTRV_OK) {
    close_connection(file.get());
    return status;
  }
  size_key_scratch(file.get());
  file->opened = true;
  *out = file.release();
  return BTRV_OK;
}

int32_t store_open_created(OpenFile* file) {
  const int32_t status = prepare_statements(file);
  if (status != BTRV_OK) return status;
  file->opened = true;
  return BTRV_OK;
}

int32_t store_close(OpenFile* file) {
  int32_t status = BTRV_OK;
  if (file->in_transaction) {
    sqlite3_finalize(file->step);
    file->step = nullptr;
    const int rc = exec(file->db, "COMMIT");
    if (rc != SQLITE_OK) status = status_of(rc, BTRV_IO_ERROR) == BTRV_DISK_FULL ? BTRV_DISK_FULL : BTRV_IO_ERROR;
    file->in_transaction = false;
  }
  if (status != BTRV_OK) {
    store_discard(file);
    return status;
  }
  close_connection(file);
  if (!file->temp_path.empty()) status = publish(file->temp_path, file->path);
  delete file;
  return status;
}

void store_discard(OpenFile* file) {
  if (file->db != nullptr) {
    if (file->in_transaction) exec(file->db, "ROLLBACK");
    close_connection(file);
  }
  if (!file->temp_path.empty()) named_output_discard(file->temp_path);
  delete file;
}

int32_t store_step(OpenFile* file, uint8_t* data, uint32_t room, uint32_t* length) {
  if (!file->row_pending) {
    if (file->step == nullptr) {
      *length = 0;
      return BTRV_END_OF_FILE;
    }
    const int rc = sqlite3_step(file->step);
    if (rc == SQLITE_DONE) {
      // Stepping a finished statement would start it again from the first
      // record: the end stays the end.
      sqlite3_finalize(file->step);
      file->step = nullptr;
      *length = 0;
      return BTRV_END_OF_FILE;
    }
    if (rc != SQLITE_ROW) return status_of(rc, BTRV_IO_ERROR);
    file->row_pending = true;
  }
  const int bytes = sqlite3_column_bytes(file->step, 0);
  const uint32_t size = bytes > 0 ? static_cast<uint32_t>(bytes) : 0;
  if (size > room || (size > 0 && data == nullptr)) {
    *length = size;
    return BTRV_DATA_BUFFER_SHORT;
  }
  if (size > 0) std::memcpy(data, sqlite3_column_blob(file->step, 0), size);
  *length = size;
  file->row_pending = false;
  return BTRV_OK;
}

int32_t store_insert(OpenFile* file, const uint8_t* data, uint32_t length, uint8_t* key_buffer) {
  if (file->read_only) return BTRV_ACCESS_DENIED;
  const FileSpec& spec = file->spec;
  const bool variable = (spec.flags & kFileVariable) != 0;
  if (variable ? (length < spec.record_length || length > kMaxVariableRecord) : length != spec.record_length)
    return BTRV_DATA_BUFFER_SHORT;
  if (!file->in_transaction) {
    const int rc = exec(file->db, "BEGIN");
    if (rc != SQLITE_OK) return status_of(rc, BTRV_IO_ERROR);
    file->in_transaction = true;
  }
  sqlite3_stmt* st = file->insert;
  sqlite3_bind_blob(st, 1, data, static_cast<int>(length), SQLITE_STATIC);
  int parameter = 1;
  size_t offset = 0;
  for (size_t k = 0; k < spec.keys.size(); ++k) {
    if (!spec.keys[k].unique) continue;
    sqlite3_bind_blob(st, ++parameter, key_value(file, k, data, offset), static_cast<int>(spec.keys[k].length),
                      SQLITE_STATIC);
    offset += spec.keys[k].length;
  }
  const int rc = sqlite3_step(st);
  sqlite3_reset(st);
  if (rc != SQLITE_DONE) return status_of(rc, BTRV_IO_ERROR);
  if (key_buffer != nullptr && !spec.keys.empty()) {
    const uint8_t* value = key_value(file, 0, data, 0);
    std::memcpy(key_buffer, value, std::min<uint32_t>(spec.keys[0].length, kBtrvKeyMax));
  }
  return BTRV_OK;
}

}  // namespace btrv
