// Inside the Btrieve interface library (dvxbtrv.so): the definition of a
// file as its create data give it, and the routines of the library's
// files. The layouts and choices are described at the top of
// btrv_entry.cpp; nothing here is exported.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace btrv {

// Bounds of a definition.
constexpr uint32_t kHeaderSize = 16;          // bytes of the file header
constexpr uint32_t kSegmentSize = 16;         // bytes of one key segment entry
constexpr uint32_t kMaxKeys = 119;            // keys per file
constexpr uint32_t kMaxSegments = 119;        // segments per file, all keys together
constexpr uint32_t kMaxKeyLength = 255;       // bytes of one key (its segments together)
constexpr uint32_t kMaxOwnerLength = 24;      // bytes of an owner name
constexpr uint32_t kMaxVariableRecord = 16u << 20;  // longest record of a variable-length file
constexpr uint32_t kMinPageSize = 512;
constexpr uint32_t kMaxPageSize = 32768;

// File flags.
constexpr uint16_t kFileVariable = 0x0001;    // records may be longer than the record length
// Key segment flags.
constexpr uint16_t kKeyDuplicates = 0x0001;   // the key's values may repeat
constexpr uint16_t kKeySegmented = 0x0010;    // a further segment of the same key follows
constexpr uint16_t kKeyDescending = 0x0040;   // the key runs in descending order
constexpr uint16_t kKeyFlagsKnown = kKeyDuplicates | kKeySegmented | kKeyDescending;

struct Segment {
  uint32_t offset;    // 0-based byte offset in the record
  uint32_t length;    // bytes
  uint16_t flags;     // the segment's flags as given
};

struct Key {
  std::vector<Segment> segments;  // in order
  uint32_t length;                // bytes of the segments together
  bool unique;                    // no duplicates allowed: the file keeps an index on it
  uint32_t end;                   // 1 + the last record byte the key reads
};

// A file's definition.
struct FileSpec {
  uint32_t record_length;   // fixed files: every record; variable files: the least
  uint32_t page_size;       // bytes of the database pages
  uint16_t flags;           // kFileVariable or 0
  std::vector<Key> keys;    // key 0 first
  uint32_t key_end;         // 1 + the last record byte any key reads (0 without keys)
};

// Reads a definition in the create-data layout: the header, the segments
// and, when owner is given, the optional owner area behind them (*owner
// gets the name, empty for none). Without owner the data must end with the
// segments. Returns 0 or the status that refuses it.
int32_t parse_definition(const uint8_t* data, size_t length, FileSpec* spec, std::string* owner);

// The bytes of a definition without owner area (what a file keeps).
std::vector<uint8_t> definition_bytes(const uint8_t* data, const FileSpec& spec);

// One open file (or a created file not yet opened).
struct OpenFile {
  sqlite3* db = nullptr;
  sqlite3_stmt* step = nullptr;    // the records in physical order
  sqlite3_stmt* insert = nullptr;  // a new record with its unique keys
  FileSpec spec;
  bool read_only = false;
  bool opened = false;             // false while a created file awaits its open
  bool in_transaction = false;     // inserts since the open (or the create) are pending
  bool row_pending = false;        // the step statement holds a row not yet handed out
  std::string path;                // the name the caller gave
  std::string temp_path;           // a created file: where it is written until the close
  std::vector<uint8_t> key_value;  // scratch for a key's value
};

// ---- store (btrv_store.cpp) ----

// Creates the file `path` under a temporary name in its folder; its
// definition and owner hash are written, the tables made and a transaction
// left open. 0 with *file set, or a status.
int32_t store_create(const char* path, const uint8_t* create_data, size_t length, OpenFile** file);
// Opens an existing file; owner is the name given (nullptr none).
int32_t store_open(const char* path, const char* owner, size_t owner_length, bool read_only,
                   OpenFile** file);
// Makes a created file ready for its records.
int32_t store_open_created(OpenFile* file);
// Commits, closes and, for a created file, gives it its name. The file is
// gone afterwards whatever the status.
int32_t store_close(OpenFile* file);
// Drops a file without committing: a created file's temporary file is
// removed.
void store_discard(OpenFile* file);
// The next record in physical order into data (room bytes), its length in
// *length. 0, 9 at the end, 22 when it does not fit (nothing written; the
// same record comes again), or another status.
int32_t store_step(OpenFile* file, uint8_t* data, uint32_t room, uint32_t* length);
// Adds a record; key 0's value (at most 255 bytes) goes to key_buffer
// when given. 0 or a status.
int32_t store_insert(OpenFile* file, const uint8_t* data, uint32_t length, uint8_t* key_buffer);

// ---- owner names (btrv_owner.cpp) ----

constexpr size_t kSaltSize = 16;
constexpr size_t kOwnerHashSize = 32;
constexpr uint32_t kOwnerRounds = 10000;

// A fresh random salt; false when the system has no randomness to give.
bool owner_salt(uint8_t salt[kSaltSize]);
// The stretched hash of an owner name under a salt.
void owner_hash(const char* name, size_t length, const uint8_t salt[kSaltSize],
                uint8_t hash[kOwnerHashSize]);
// Compares two hashes in a time that does not depend on where they differ.
bool same_hash(const uint8_t* a, const uint8_t* b, size_t length);

}  // namespace btrv
