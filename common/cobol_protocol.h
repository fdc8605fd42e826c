// The calls and request messages of the COBOL file system's run-time
// library (klxfrm.so), as the COBOL plug-ins, the record preview and our
// stand-in of the library all speak them.
//
// The library exports ten entry points. A caller starts a session
// (InitFileManager), then for every request builds a message of numbered
// items into its message buffer (InitReqMsgBuild and one builder call per
// item), hands it over with FileManager, and reads the reply that
// FileManager leaves in the same buffer (InitMsgScan, then ScanParmType per
// item, the status item 1 first). The builders and the scanner take no
// buffer: they work on the buffer of the last InitReqMsgBuild or
// InitMsgScan. The session ends with a release request and
// TermFileManager.
//
// Every caller's buffer is 2948 bytes, of which 2947 are announced.
#pragma once

#include <cstdint>

// Session handle from InitFileManager; 0 is a failure.
using CobfsSession = uint32_t;

extern "C" {
typedef CobfsSession (*InitFileManagerProc)();
typedef void (*InitReqMsgBuildProc)(uint8_t* buffer, uint32_t size);
// The builders answer 1, or 0 when the item cannot be added.
typedef uint8_t (*BldNumParmProc)(uint32_t item, int32_t value);
typedef uint8_t (*BldStrParmProc)(uint32_t item, uint32_t length, const uint8_t* bytes);
typedef uint8_t (*BldFlagParmProc)(uint32_t item, uint32_t count, const uint8_t* flags);
// 0 when the request was carried out and its reply stands in the buffer.
typedef int32_t (*FileManagerProc)(CobfsSession session, uint8_t* record_area, uint8_t* buffer,
                                   uint32_t size, int32_t reserved);
// InitMsgScan answers 0 when the buffer holds no reply; ScanParmType
// answers 0 when the item is missing, otherwise it sets its length, the
// address of its bytes and its value.
typedef uint8_t (*InitMsgScanProc)(uint8_t* buffer, uint32_t mode, uint32_t size);
typedef uint8_t (*ScanParmTypeProc)(uint32_t item, uint32_t* length, uint8_t** bytes, int32_t* value);
typedef int32_t (*TermFileManagerProc)(CobfsSession session);
typedef int32_t (*CobfsGetVerProc)();
}

namespace cobfs {

constexpr uint32_t kMessageBufferBytes = 2948;  // the buffer every caller allocates
constexpr uint32_t kMessageAnnounced = 2947;    // the size every call passes
constexpr uint32_t kScanMode = 2;               // second argument of InitMsgScan
constexpr uint32_t kHandleMax = 12;             // bytes of a file handle a caller can keep

// Request codes (value of item 0).
enum RequestCode : int32_t {
  REQ_OPEN = 1,             // open a file
  REQ_CLOSE = 3,            // close a file
  REQ_READ = 10,            // read the next record
  REQ_WRITE_INDEXED = 14,   // write a record to an indexed file
  REQ_WRITE = 15,           // write a record to a relative or sequential file
  REQ_OPEN_SESSION = 16,    // start a session
  REQ_RELEASE_SESSION = 17, // end a session
};

// Item codes.
enum ItemCode : uint32_t {
  ITEM_REQUEST = 0,          // number: the request code, always first
  ITEM_STATUS = 1,           // reply: status bytes (the first is the status), value: detail code
  ITEM_ORGANISATION = 3,     // number: 6 indexed, 4 relative, 2 sequential; one byte in a reply
  ITEM_HANDLE = 5,           // string: the file handle an open returns
  ITEM_FILE_NAME = 6,        // string: the file's path, no NUL
  ITEM_MIN_LENGTH = 9,       // number: minimum record length (indexed open)
  ITEM_MAX_LENGTH = 10,      // number: maximum record length (every open)
  ITEM_PREVIEW_OPEN = 16,    // number: 2, the record preview's open
  ITEM_KEYS = 18,            // string: key description, 4 bytes per key item
  ITEM_CODE_SET = 19,        // number: 2 at session start; the file's code set at an indexed input open
  ITEM_COLLATING = 20,       // number: collating sequence (indexed input open)
  ITEM_OPEN_FLAGS = 22,      // number (indexed plug-in), 3 flag bytes (relative, sequential), 4 (preview)
  ITEM_READ_FLAG = 25,       // one flag byte 0x80
  ITEM_WRITE_FLAG = 26,      // one flag byte 0x00 (indexed writes)
  ITEM_RECORD_LENGTH = 30,   // number: record or record-area length; in a read reply the length read
  ITEM_VERSION = 34,         // number: 5
  ITEM_SESSION_FLAG = 35,    // number: 1
  ITEM_RECORD_TYPE = 37,     // number: 2
  ITEM_BLOCK_SIZE = 42,      // number: block size (indexed open)
  ITEM_BLOCK_ALLOCATION = 45, // number: 16 (indexed output open)
  ITEM_DATA_COMPRESSION = 46, // number: 1 none, 2 compressed
  ITEM_KEY_COMPRESSION = 47,  // number: 1 none, 2 compressed
};

// Organisation values (item 3).
enum Organisation : int32_t {
  ORG_SEQUENTIAL = 2,
  ORG_RELATIVE = 4,
  ORG_INDEXED = 6,
};

// Status bytes (first byte of item 1): two-digit file statuses in BCD.
enum Status : uint8_t {
  ST_OK = 0x00,               // success
  ST_END = 0x10,              // end of file
  ST_DUPLICATE = 0x22,        // a unique key's value is there already
  ST_NOT_FOUND = 0x23,        // record not found
  ST_IO_ERROR = 0x30,         // I/O error (detail: errno)
  ST_DISK_FULL = 0x34,        // no space on the device (detail: errno)
  ST_MISSING_FILE = 0x35,     // the input file does not exist
  ST_PERMISSION = 0x37,       // the file may not be opened so
  ST_MISMATCH = 0x39,         // open items that do not match the file
  ST_ALREADY_OPEN = 0x41,     // the file is open already
  ST_NOT_OPEN = 0x42,         // the handle names no open file
  ST_BAD_LENGTH = 0x44,       // record length outside the file's limits
  ST_AFTER_END = 0x96,        // indexed read after the end of file
};

// Bytes of one key description item (item 18).
constexpr uint32_t kKeyEntryBytes = 4;
// Attribute bits of a key description item (its byte 1).
enum KeyEntryAttribute : uint8_t {
  KEY_DUPLICATES = 0x10,    // duplicate key values allowed
  KEY_CONTINUES = 0x20,     // the next item belongs to the same key
  KEY_NATIONAL = 0x40,      // national (UCS-2) key
};

}  // namespace cobfs
