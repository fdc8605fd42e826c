// The calling convention of the Btrieve interface library (dvxbtrv.so):
// its one entry point, the operations and key numbers the Btrieve plug-in
// uses, and the status numbers. The plug-in resolves the entry by name at
// run time; the library's own source (standin/) says how it keeps files.
//
// Every call names an operation and passes, in this order: the 128-byte
// position block of the file (the caller's memory, opaque to the caller),
// the data buffer, the address of the data length (a 32-bit unsigned word:
// on entry the bytes in the buffer or the room it has, on return the bytes
// the call placed there), the key buffer and the key number. The result is
// the status: 0 success, anything else a failure (9 the end of a file).
#pragma once

#include <cstdint>

// The entry point "BTRV".
using BtrvProc = int32_t (*)(int32_t operation, void* position_block, void* data,
                             uint32_t* data_length, void* key_buffer, int32_t key_number);

constexpr const char* kBtrvEntryName = "BTRV";
constexpr uint32_t kBtrvPositionBlockSize = 128;  // bytes of a position block
constexpr uint32_t kBtrvKeyMax = 255;              // longest key value an insert hands back

// Operations.
enum BtrvOperation : int32_t {
  BTRV_OPEN = 0,        // data: owner name or none; key buffer: the path
  BTRV_CLOSE = 1,       // data: none; key buffer: the path (not read)
  BTRV_INSERT = 2,      // data: the record; key buffer: receives key 0's value
  BTRV_CREATE = 14,     // data: the create data; key buffer: the path
  BTRV_STEP_NEXT = 24,  // data: room for the next record in physical order
};

// Key numbers of the open and create calls.
enum BtrvOpenMode : int32_t {
  BTRV_MODE_NORMAL = 0,         // open for reading and inserting
  BTRV_MODE_ACCELERATED = -1,   // the same; the plug-in's open of the file it has just created
  BTRV_MODE_READ_ONLY = -2,     // open for reading only
  BTRV_MODE_INPUT = -66,        // read-only, as the plug-in opens its inputs
};

// Status numbers (the public Btrieve numbering).
enum BtrvStatus : int32_t {
  BTRV_OK = 0,
  BTRV_INVALID_OPERATION = 1,   // unknown operation, or a position block already in use
  BTRV_IO_ERROR = 2,            // the file could not be read or written
  BTRV_FILE_NOT_OPEN = 3,       // the position block holds no open file
  BTRV_DUPLICATE_KEY = 5,       // an insert would repeat the value of a unique key
  BTRV_INVALID_KEY_NUMBER = 6,  // key number or open mode not known
  BTRV_END_OF_FILE = 9,         // no further record
  BTRV_INVALID_FILE_NAME = 11,  // no path, or one that is too long
  BTRV_FILE_NOT_FOUND = 12,     // the file (or its folder) does not exist
  BTRV_DISK_FULL = 18,          // no room left on the device
  BTRV_MANAGER_INACTIVE = 20,   // the entry point is not there (the plug-in's own answer before a load)
  BTRV_DATA_BUFFER_SHORT = 22,  // the record does not fit the room given, or has a wrong length
  BTRV_PAGE_SIZE = 24,          // create: page size not one of the sizes allowed
  BTRV_CREATE_IO = 25,          // create: the new file could not be written
  BTRV_KEY_COUNT = 26,          // create: too many keys, or the key list is cut short
  BTRV_KEY_POSITION = 27,       // create: a key segment outside the record, or unknown key flags
  BTRV_RECORD_LENGTH = 28,      // create: record length out of range, unknown file flags, stray bytes
  BTRV_KEY_LENGTH = 29,         // create: a key segment of length 0, or a key longer than 255 bytes
  BTRV_NOT_A_BTRIEVE_FILE = 30, // open: not a file of this library
  BTRV_ACCESS_DENIED = 46,      // insert into a file opened read-only
  BTRV_OWNER_MISMATCH = 51,     // the owner name is missing or wrong, or an owner name too long
  BTRV_FILE_EXISTS = 59,        // create: the file exists already (never replaced)
  BTRV_FILE_LOCKED = 85,        // another process holds the file
  BTRV_UNCHECKPOINTED = 88,     // read-only open: the file's write-ahead log holds changes not yet checkpointed
  BTRV_UNCOMMITTED = 89,        // read-only open: a writer died inside a transaction, its rollback journal is hot
};
