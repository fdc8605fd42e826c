// How the set-up checks of both interfaces refuse a request, and the
// message and result numbers more than one of them reports.
//
// A check that finds a fault puts one catalogue message at error level
// (msg_put keeps the first nonzero result code in the context) and answers
// -1, which every caller passes up unchanged. The helpers below are that
// pair of steps, so a check reads as `return refuse(...)`:
//
//   refuse        the message alone, or with the one %s text it names;
//   refuse_index  the message with a 0-based index for its %d (the key,
//                 field, entry or item the fault is in);
//   refuse_prim   message 14 (result 56) naming the DRVOPRIM field;
//   refuse_key    message 7 (result 59) for the key with that index.
//
// The message and result numbers below are the ones more than one check
// reports (the classic and the extended checks of one rule report it
// alike, and the tests pin them by number), so each is named once here; a
// number only one file uses stays a constant of that file.
//
// Header only: no routine of its own beyond these inline forwarders.
#pragma once

#include <cstdint>

#include "common/msg.h"
#include "common/msgnum.h"

struct SortContext;

// ---- Result codes ----
constexpr int kRcInput = 55;           // an input file or the input table refused
constexpr int kRcExclusive = 57;       // options that exclude each other
constexpr int kRcNoSupport = 62;       // a function this engine does not support
constexpr int kRcBadFs = 65;           // a classic request's file system refused
constexpr int kRcOutput = 68;          // an output file or the output table refused
constexpr int kRcBadFormat = 204;      // a file of the wrong format
constexpr int kRcNoRecordLength = 222; // no record length for the records
constexpr int kRcBadVariable = 226;    // an environment variable refused
constexpr int kRcTooLarge = 237;       // a file or count beyond the engine's sizes
constexpr int kRcIndex = 243;          // an index description refused

// ---- Messages of the request's records and options ----
// "The mistake is found in DRVOPRIM(%s) specified by the drvoopen function."
constexpr int kMsgBadPrim = 14;
// "Non-support function is specified."
constexpr int kMsgNoSupport = 17;
// "Record length is not specified."
constexpr int kMsgNoRecordLength = 31;
// "Invalid record length is specified."
constexpr int kMsgBadRecordLength = 88;
// "Invalid environment variable (%s) is specified."
constexpr int kMsgBadVariable = 93;
// "Exclusive options, FIFO and summation/suppress are specified."
constexpr int kMsgFifoSum = 101;
// "Exclusive key options, arithmetic comparison of numeric string and
// division comparison of alphanumeric string are specified."
constexpr int kMsgExclusiveKeyOptions = 108;
// "Exclusive options, copy and summation/suppress/reverse are specified."
constexpr int kMsgCopyOptions = 110;
// "Invalid string number is specified."
constexpr int kMsgStringNumber = 111;
// "Invalid method of passing and receiving records is specified."
constexpr int kMsgPassing = 123;
// "Exclusive options, summation and suppress are specified."
constexpr int kMsgSumSuppress = 125;
// "First/last option is specified without summation/suppress function."
constexpr int kMsgFirstLastAlone = 126;
// "Key option is specified for binary file."
constexpr int kMsgKeyOptionBinary = 151;
// "The mistake is found in %s(%s) specified by the drvoopen function."
constexpr int kMsgBadRecord = 153;

// ---- Messages of the files ----
// "Same file(%s) is specified."
constexpr int kMsgSameFile = 28;
// "Invalid format of file (%s)."
constexpr int kMsgBadFormat = 29;
// "File path name(%s) is too long."
constexpr int kMsgTooLong = 78;
// "File(%s) size exceeds the process's file size limit or the maximum file size."
constexpr int kMsgTooLarge = 82;
// "Same file(%s) is specified for output files."
constexpr int kMsgSameOutputs = 129;
// "Invalid output file system is specified."
constexpr int kMsgBadOutputFs = 130;
// "Invalid input file system is specified."
constexpr int kMsgBadInputFs = 140;
// "Exclusive options, standard file system and variable-length record
// format are specified."
constexpr int kMsgNativeVariable = 148;

// ---- Messages of index descriptions ----
// "Invalid index creation method is specified."
constexpr int kMsgBadMethod = 102;
// "Exclusive index options, duplicate key and unique key are specified."
constexpr int kMsgDuplicateUnique = 103;
// "Invalid index length is specified."
constexpr int kMsgIndexLength = 106;
// "Invalid index order is specified."
constexpr int kMsgIndexOrder = 107;
// "Invalid index data type is specified."
constexpr int kMsgIndexType = 147;

// ---- Field faults ----
// "The mistake is found in the key-field(%d) specification."
constexpr int kMsgKeyField = 7;
constexpr int kRcKeyField = 59;
// "The mistake is found in the summation-field(%d) specification."
constexpr int kMsgSumField = 8;
constexpr int kRcSumField = 60;
// "The mistake is found in the reconstruction-field(%d) specification."
constexpr int kMsgReconField = 9;
constexpr int kRcReconField = 64;
// "The mistake is found in the selection-field(%d) specification."
constexpr int kMsgSelectField = 10;
constexpr int kRcSelectField = 63;
// "Key field and summation field positions, or summation fields positions
// are identical."
constexpr int kMsgSumOverlap = 16;
constexpr int kRcSumOverlap = 61;

inline int refuse(SortContext* ctx, int rc, int msg) {
  msg_put(ctx, rc, msg, MSGLEVEL_ERROR);
  return -1;
}

inline int refuse(SortContext* ctx, int rc, int msg, const char* text) {
  msg_put(ctx, rc, msg, MSGLEVEL_ERROR, text);
  return -1;
}

inline int refuse_index(SortContext* ctx, int rc, int msg, uint32_t index) {
  msg_put(ctx, rc, msg, MSGLEVEL_ERROR, static_cast<int>(index));
  return -1;
}

inline int refuse_prim(SortContext* ctx, const char* field) { return refuse(ctx, RC_PARAMETER, kMsgBadPrim, field); }

inline int refuse_key(SortContext* ctx, uint32_t index) { return refuse_index(ctx, kRcKeyField, kMsgKeyField, index); }
