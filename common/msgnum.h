// Result codes and message numbers that many parts of the engine use.
//
// A result code is what the request's DRVOREC carries after a failure (the
// first nonzero one is kept in the context); a message number picks the
// catalogue text. Only numbers that recur across the engine are named
// here; a number used by one routine alone stays a literal next to the
// catalogue text it goes with. The load stub's own codes are DRVO_RC_* in
// drvo.h.
//
// Declarations only: no routine lives here.
#pragma once

// Result codes (DRVOREC +4, SortContext.result_code).
enum ResultCode : int {
  RC_OK = 0,                    // no failure
  RC_NO_WORK_AREA = 50,         // the engine's own sizing found too little memory
  RC_POOL_EXHAUSTED = 52,       // the pool routines ran out
  RC_PARAMETER = 56,            // a DRVOPRIM value or option combination refused
  RC_PUT_MISUSE = 101,          // drvoput used out of order (also DRVO_RC_PUT_NO_REQUEST)
  RC_GET_MISUSE = 102,          // drvoget used out of order (also DRVO_RC_GET_NO_REQUEST)
  RC_MERGE_MISUSE = 103,        // drvomrge used out of order (also DRVO_RC_MERGE_NO_REQUEST)
  RC_NO_RECORD_ADDRESS = 110,   // put or merge without a record address or length (message 21)
  RC_BAD_RECORD_LENGTH = 111,   // a record longer than the record length (messages 22, 88)
  RC_UNSORTED_INPUT = 114,      // merge input not in order
  RC_SUM_OVERFLOW = 115,        // completion code: summation overflow
  RC_SUM_FIELD_MISSING = 116,   // completion code: summation field beyond a short record
  RC_NO_LINE_SEPARATOR = 117,   // a text record without its separator (message 86)
  RC_KEY_FIELD_MISSING = 118,   // split text with fewer fields than the keys need (message 87)
  RC_SUM_INVALID_DIGITS = 119,  // completion code: invalid digits in a summation field
  RC_READ_FAILED = 200,         // a plug-in read failed (message 35)
  RC_WRITE_FAILED = 201,        // a plug-in write failed (messages 36, 81, 134, 157, 158)
  RC_OPEN_FAILED = 208,         // a file did not open (message 32)
  RC_CLOSE_FAILED = 210,        // a file did not close (message 34)
  RC_NO_FILE = 215,             // a file does not exist or has no full path (message 27)
  RC_NOT_FOLDER = 234,          // a path prefix that is not a folder (message 79)
  RC_LOGIC_ERROR = 250,         // internal inconsistency (message 43)
};

// Message numbers (statistics are 1000 + the catalogue number).
enum MessageNumber : int {
  MSG_NO_WORK_AREA = 23,      // "An necessary Dravonix working area cannot be secured."
  MSG_NO_FILE = 27,           // "File(%s) does not exist."
  MSG_FILE_OPEN = 32,         // "Error occurred during file (%s) open.(%s)"
  MSG_FILE_CLOSE = 34,        // "Error occurred during file (%s) close.(%s)"
  MSG_FILE_READ = 35,         // "Error occurred during the file (%s) reading.(%s)"
  MSG_FILE_WRITE = 36,        // "Error occurred during the file (%s) writing.(%s)"
  MSG_LOGIC_ERROR = 43,       // "Logical error occurred at Dravonix.(%s-%d)"
  MSG_NOT_FOLDER = 79,        // "A path prefix component of %s is not a folder."
  MSG_SYSTEM_CALL = 83,       // "Error occurred during system call or library function (%s)(%d)."
  MSG_PHASE_TIME = 1056,      // "ELAPSED TIME of %d phase is %d : %02d."
};

// Message levels of msg_put.
enum MessageLevel : int {
  MSGLEVEL_ERROR = 2,
  MSGLEVEL_SUMMARY = 3,
  MSGLEVEL_FILE_STATS = 4,
  MSGLEVEL_SYSTEM = 5,
  MSGLEVEL_DEBUG = 6,
};
