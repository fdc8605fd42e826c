// Shared pieces of the Btrieve file access plug-in (dvxbtrieve): its texts
// (written through the plug-ins' common error-text routine), the status
// report and the call of the interface library's entry.
// Nothing here is exported; the library's only exports are the kzrf entry
// points declared in dravonix/dvxplugin.h.
//
// The plug-in keeps no state of its own: the address of BTRV lives in an
// area of the request pool hung on the status block (private_area), a
// file's position block in its FileControlBlock, an output group's key
// buffer in its RecordInfo.
#pragma once

#include <cstdint>

#include "common/plugin_error.h"
#include "dravonix/dvxplugin.h"
#include "plugins/btrieve/btrv_interface.h"

namespace btrieve {

// Texts of this plug-in (each shorter than 32 bytes with its NUL).
constexpr const char* kTextLoadLibrary = "load library";
constexpr const char* kTextGetAddress = "get function address";
constexpr const char* kTextNotLoaded = "filesystem is not loaded";
constexpr const char* kTextInvalidOpenMode = "Invalid openmode";
constexpr const char* kTextLengthMismatch = "miss match record-length";
constexpr const char* kTextNoRecordForm = "none specify recform";
constexpr const char* kTextNoCreateData = "no create data";
// The two statuses told in words: their numbers would not say that the
// file is sound but that its writer must finish with it first: check-
// point its log, or roll back the transaction it died in (the next writer
// to open it does that).
constexpr const char* kTextUncheckpointed = "changes not yet checkpointed";
constexpr const char* kTextUncommitted = "changes not yet committed";

// The key buffer of an output: a size below 1 means this many bytes.
constexpr int16_t kDefaultKeyBuffer = 4096;
// The interface library writes up to 255 key bytes without knowing the
// buffer's size: never hand it fewer than this.
constexpr uint32_t kLeastKeyBuffer = 256;

// Largest result a read or write may report (PluginResult is 32-bit).
constexpr uint64_t kMaxTransfer = 0x7FFFFFFF;

// A nonzero Btrieve status: kept as detail_code, which the engine copies
// into the request's sub-error code, and written as unsigned decimal digits
// into error_text (BTRV_UNCHECKPOINTED: kTextUncheckpointed,
// BTRV_UNCOMMITTED: kTextUncommitted). Returns -1.
inline int32_t error_status(PluginStatusBlock* status, int32_t btrieve_status) {
  status->detail_code = btrieve_status;
  if (btrieve_status == BTRV_UNCHECKPOINTED) return plugin_error_text(status, kTextUncheckpointed);
  if (btrieve_status == BTRV_UNCOMMITTED) return plugin_error_text(status, kTextUncommitted);
  return plugin_error_number(status, static_cast<uint32_t>(btrieve_status));
}

// The entry BTRV that the first load resolved; nullptr before.
inline BtrvProc btrv_entry(const PluginStatusBlock* status) {
  return status->private_area != nullptr ? *static_cast<BtrvProc*>(status->private_area) : nullptr;
}

// One call of BTRV on the file's position block. A status block whose
// entry was never resolved gives status 20 (the record manager is not
// there), so a call out of order fails with a number instead of a crash.
inline int32_t btrv_call(PluginStatusBlock* status, int32_t operation, FileControlBlock* file, void* data,
                         uint32_t* length, void* key_buffer, int32_t key_number) {
  BtrvProc entry = btrv_entry(status);
  if (entry == nullptr) return BTRV_MANAGER_INACTIVE;
  return entry(operation, file->position_block, data, length, key_buffer, key_number);
}

}  // namespace btrieve
