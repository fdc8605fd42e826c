// dvxbtrv.so: the Btrieve interface library of this suite, a small library
// of our own that keeps Btrieve files in SQLite databases and speaks the
// calls the Btrieve plug-in (dvxbtrieve) makes through its one entry point
// BTRV (plugins/btrieve/btrv_interface.h). This file holds the entry point
// and the position blocks; btrv_definition.cpp reads create data,
// btrv_store.cpp keeps the files, btrv_owner.cpp hashes owner names.
//
// Operations (every other operation number gives status 1):
//   0  open      key buffer: the path (NUL-terminated). Data: the owner
//                name, data length its bytes (a NUL ends it early); none
//                or length 0 for no name. Key number: 0 or -1 read and
//                insert, -2 or -66 read only; others give 6. A file without
//                an owner opens with or without a name; a file with one
//                needs it (51). Right after a create on the same position
//                block, an open of the created path (key number -1 or 0)
//                opens the new file, which its creator may do without the
//                owner name; an open of any other path first drops the
//                created file.
//   14 create    key buffer: the path. Data: the create data below, data
//                length their bytes. An existing file (or a dangling link)
//                is never replaced (59), whatever the key number; a missing
//                folder gives 12. The file is written under a temporary
//                name in the same folder, ".<name>.<8 letters>.tmp", and
//                gets its own name only when it is closed, with a rename
//                that refuses to replace a file that has appeared since
//                (59). A crash or a run that ends without the close leaves
//                only the temporary name, never a file that looks complete;
//                when this library is unloaded (or the process ends
//                normally) it removes the temporary files of creations that
//                were never closed.
//   1  close     data and data length may be null. Commits what was
//                inserted (18 on a full disk: the file is then dropped).
//   24 step next the next record in physical (insertion) order into the
//                data buffer; on entry the data length is its room, on
//                return the record's length. 9 at the end (and again after
//                it). A record longer than the room gives 22 with its length
//                in the data length, writes nothing, and comes again at the
//                next call. The key buffer may be null.
//   2  insert    data: the record, data length its bytes: exactly the
//                record length in a fixed-length file; from the record
//                length up to 16 MiB in a variable-length file; other
//                lengths give 22. 5 when a unique key's value exists
//                already. On success key 0's value (its segments one after
//                the other, at most 255 bytes) is written to the key
//                buffer when one is given and the file has keys. 46 in a
//                file opened read-only.
// Close, step next and insert do not read the key number. A position block
// that holds no file gives 3 to close, step and insert; one that holds an
// open file gives 1 to open and create.
//
// Position block (128 bytes, the caller's): bytes 0..7 the marker
// "dvxbtrv\0", bytes 8..15 the number of the open file in this library's
// table of files (host byte order); the other bytes are not touched. A block
// without the marker, or with a number that is not in the table, holds no
// file. The close clears bytes 0..15.
//
// Create data (little-endian; a layout of our own after the public one):
//   file header, 16 bytes:
//     +0  u16 record length, 1..65535: in a fixed-length file the length of
//             every record, in a variable-length file the least length (the
//             fixed part that holds the keys)
//     +2  u16 page size: 512, 1024, 2048, 4096, 8192, 16384 or 32768
//     +4  u16 number of keys, 0..119
//     +6  u16 file flags: 0x0001 variable-length records; no other bit
//     +8  8 reserved bytes, 0
//   then for each key its segments, 16 bytes each (at most 119 in all):
//     +0  u16 position of the segment's first byte in the record, from 1
//     +2  u16 length, at least 1; a key's segments together at most 255
//     +4  u16 flags: 0x0001 duplicates allowed, 0x0010 another segment of
//             this key follows, 0x0040 descending; no other bit; all the
//             segments of a key agree on 0x0001 and 0x0040
//     +6  10 reserved bytes, 0
//     every segment must lie within the record length
//   then, optionally, the owner area:
//     +0  u8 length n of the owner name, 0..24 (0: no owner)
//     +1  n bytes of the name, without NUL
//   and nothing else.
// Refusals: 24 page size; 26 too many keys or the segments cut short (also
// data shorter than 16 bytes); 27 a segment outside the record, unknown key
// flags, reserved bytes not 0, segments of a key that disagree; 28 record
// length 0, unknown file flags, bytes after the owner area; 29 a segment of
// length 0 or a key longer than 255 bytes; 51 an owner name too long or
// with a NUL.
//
// File (an SQLite 3 database whose page size is the definition's):
//   CREATE TABLE meta(name TEXT PRIMARY KEY NOT NULL, value BLOB NOT NULL) WITHOUT ROWID
//     format      "dvxbtrv 1"
//     definition  the file header and key segments of the create
//                 data (without owner area)
//     owner_salt  16 random bytes (only in a file with an owner)
//     owner_hash  PBKDF2-HMAC-SHA256 of the owner name under the salt,
//                 10,000 rounds, 32 bytes (only with an owner). The owner
//                 name itself is stored nowhere, and this library never
//                 shows it.
//   CREATE TABLE records(data BLOB NOT NULL, keyN BLOB NOT NULL, ...)
//     one row per record in insertion order (the rowid); one column keyN
//     per key N that allows no duplicates, holding the key's value, with
//     CREATE UNIQUE INDEX records_keyN ON records(keyN)
// An open accepts a database only when its schema is exactly these
// statements for the definition it holds, its meta table holds nothing
// else, and the salt and hash come together; anything else is "not a
// Btrieve file" (30). Files are opened with SQLite's defensive settings
// (no triggers, no views, no schema writes, no extensions, lengths bounded).
// A read-only open makes nothing beside the file, also for a database that
// another program has put into WAL mode: it is read as it stands (SQLite's
// immutable open), and refused (88) while its "-wal" file is not empty,
// since changes not yet checkpointed into it are part of the file. A file
// beside a hot rollback journal ("-journal": a writer died inside a
// transaction, and the database holds part of it) is refused (89): only a
// writer may roll it back, and a read-only open must not.
//
// Other statuses: 2 a read or write failed; 11 no path or a path too long;
// 12 the file or its folder does not exist; 18 the device is full; 25 the
// temporary file could not be made or written; 46 the file may not be
// opened, or an insert into a read-only open; 85 another process holds the
// file; 88 a read-only open of a file whose write-ahead log ("-wal") holds
// changes not yet checkpointed; 89 a read-only open of a file beside a hot
// rollback journal.
#include <cstring>
#include <mutex>
#include <unordered_map>

#include "plugins/btrieve/btrv_interface.h"
#include "plugins/btrieve/standin/btrv_standin.h"

namespace {

using btrv::OpenFile;

constexpr char kMarker[8] = {'d', 'v', 'x', 'b', 't', 'r', 'v', '\0'};

// Every file this library holds, by the number in its position block.
class FileTable {
 public:
  ~FileTable() {
    // Unloaded (or the process ends) with files still held: nothing more
    // will come for them. Created files that were never closed go.
    for (auto& entry : files_) btrv::store_discard(entry.second);
    files_.clear();
  }

  OpenFile* find(const void* block) {
    uint64_t number = 0;
    if (!read_block(block, &number)) return nullptr;
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = files_.find(number);
    return it == files_.end() ? nullptr : it->second;
  }

  void put(void* block, OpenFile* file) {
    uint64_t number;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      number = next_++;
      files_[number] = file;
    }
    auto* bytes = static_cast<uint8_t*>(block);
    std::memcpy(bytes, kMarker, sizeof kMarker);
    std::memcpy(bytes + 8, &number, sizeof number);
  }

  // Takes the file out of the table and clears the block.
  void remove(void* block) {
    uint64_t number = 0;
    if (read_block(block, &number)) {
      std::lock_guard<std::mutex> lock(mutex_);
      files_.erase(number);
    }
    std::memset(block, 0, 16);
  }

 private:
  static bool read_block(const void* block, uint64_t* number) {
    const auto* bytes = static_cast<const uint8_t*>(block);
    if (std::memcmp(bytes, kMarker, sizeof kMarker) != 0) return false;
    std::memcpy(number, bytes + 8, sizeof *number);
    return true;
  }

  std::mutex mutex_;
  std::unordered_map<uint64_t, OpenFile*> files_;
  uint64_t next_ = 1;
};

FileTable g_files;

// The owner name of an open: the data up to its length or its first NUL.
size_t owner_length(const void* data, const uint32_t* length) {
  if (data == nullptr || length == nullptr || *length == 0) return 0;
  return strnlen(static_cast<const char*>(data), *length);
}

int32_t do_open(void* block, void* data, uint32_t* length, const char* path, int32_t key_number) {
  bool read_only;
  switch (key_number) {
    case BTRV_MODE_NORMAL:
    case BTRV_MODE_ACCELERATED: read_only = false; break;
    case BTRV_MODE_READ_ONLY:
    case BTRV_MODE_INPUT: read_only = true; break;
    default: return BTRV_INVALID_KEY_NUMBER;
  }
  if (path == nullptr) return BTRV_INVALID_FILE_NAME;
  OpenFile* held = g_files.find(block);
  if (held != nullptr && held->opened) return BTRV_INVALID_OPERATION;
  if (held != nullptr) {
    if (!read_only && held->path == path) {
      const int32_t status = btrv::store_open_created(held);
      if (status != BTRV_OK) {
        g_files.remove(block);
        btrv::store_discard(held);
      }
      return status;
    }
    g_files.remove(block);
    btrv::store_discard(held);
  }
  OpenFile* file = nullptr;
  const int32_t status =
      btrv::store_open(path, static_cast<const char*>(data), owner_length(data, length), read_only, &file);
  if (status == BTRV_OK) g_files.put(block, file);
  return status;
}

int32_t do_create(void* block, const void* data, const uint32_t* length, const char* path) {
  OpenFile* held = g_files.find(block);
  if (held != nullptr && held->opened) return BTRV_INVALID_OPERATION;
  if (held != nullptr) {
    g_files.remove(block);
    btrv::store_discard(held);
  }
  const uint32_t size = data != nullptr && length != nullptr ? *length : 0;
  OpenFile* file = nullptr;
  const int32_t status = btrv::store_create(path, static_cast<const uint8_t*>(data), size, &file);
  if (status == BTRV_OK) g_files.put(block, file);
  return status;
}

int32_t do_close(void* block) {
  OpenFile* file = g_files.find(block);
  if (file == nullptr) return BTRV_FILE_NOT_OPEN;
  g_files.remove(block);
  if (!file->opened) {
    btrv::store_discard(file);
    return BTRV_OK;
  }
  return btrv::store_close(file);
}

}  // namespace

extern "C" __attribute__((visibility("default"))) int32_t BTRV(int32_t operation, void* position_block, void* data,
                                                               uint32_t* data_length, void* key_buffer,
                                                               int32_t key_number) {
  if (position_block == nullptr) return BTRV_INVALID_OPERATION;
  const char* path = static_cast<const char*>(key_buffer);
  switch (operation) {
    case BTRV_OPEN:
      return do_open(position_block, data, data_length, path, key_number);
    case BTRV_CREATE:
      return do_create(position_block, data, data_length, path);
    case BTRV_CLOSE:
      return do_close(position_block);
    case BTRV_STEP_NEXT: {
      OpenFile* file = g_files.find(position_block);
      if (file == nullptr || !file->opened) return BTRV_FILE_NOT_OPEN;
      if (data_length == nullptr) return BTRV_DATA_BUFFER_SHORT;
      return btrv::store_step(file, static_cast<uint8_t*>(data), data != nullptr ? *data_length : 0, data_length);
    }
    case BTRV_INSERT: {
      OpenFile* file = g_files.find(position_block);
      if (file == nullptr || !file->opened) return BTRV_FILE_NOT_OPEN;
      if (data_length == nullptr || (data == nullptr && *data_length > 0)) return BTRV_DATA_BUFFER_SHORT;
      return btrv::store_insert(file, static_cast<const uint8_t*>(data), *data_length,
                                static_cast<uint8_t*>(key_buffer));
    }
    default:
      return BTRV_INVALID_OPERATION;
  }
}
