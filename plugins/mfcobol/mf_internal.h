// Shared pieces of the three Micro Focus file access plug-ins: dvxmfcblidx
// (indexed data files, read only), dvxmfcblrt (record-sequential files) and
// dvxmfcblrl (relative files). They read and write the files themselves,
// with the platform's file door and no outside library.
//
// The three libraries are built from the same sources, the kzrf entry
// points among them (mf_exports.cpp); each has one small file
// (mf_exports_*.cpp) that says which of the routines declared here its
// entry points bind to. Nothing here is exported.
//
// The file formats (all numbers big-endian):
//
//   file header (128 bytes at offset 0; variable record-sequential files,
//   variable relative files and indexed data files):
//     0-3   magic 30 7E 00 00 (2-byte record headers) or 30 00 00 7C
//           (4-byte record headers); itself a record header of type 3
//           whose length is the rest of the 128 bytes
//     36-37 00 3E   39 file kind (01 sequential, 03 relative)   48 01
//     54-57 maximum record length (32 bits; the writers of other
//           products keep lengths below 65536 in bytes 56-57 with 54-55
//           zero, which is the same field)
//     60 00   61 01   every other byte 00
//   The record header size follows from the maximum record length: 4 bytes
//   from 4095 on, else 2, whatever the magic says.
//
//   record header (2 or 4 bytes in front of each record): the high 4 bits
//   of the first byte are the record type (4 and 7 data, 5 and 8 records
//   this system cannot serve, others deleted or system records), the other
//   12 or 28 bits the data length.
//
//   slots:
//     sequential (header-and-record files): record header, data, padding
//       to a multiple of 4 (spaces when written); with 2-byte headers a
//       slot is at least 8 bytes. A 3-byte record: 40 03 + data + 20 20 20.
//     relative fixed: the record (record length bytes) and a 2-byte marker.
//     relative variable: record header, data, zero bytes up to the record
//       length, marker; always header + record length + 2 bytes.
//     The marker is 0D 0A for a record that is present, 0D 00 for an
//     empty slot.
//     record-sequential fixed files are the records back to back, no header.
//
// Per file the plug-ins keep, in the FileControlBlock: mf_header_size (2 or
// 4), mf_offset (the file position of the next slot, 64-bit; 0 before the
// first read or write) and stream_ended (a sequential fixed input has met
// its end). Per request they share, through the one PluginStatusBlock of
// the three libraries, the engine's MfWorkArea (file headers are read and
// built there) and an I/O area of their own (MfIoArea) from the request
// pool, through which many slots go to or come from the file in one system
// call.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/plugin_error.h"
#include "dravonix/dvxplugin.h"

namespace mf {

// ---- texts (at most 31 characters reach the status block) ----
constexpr const char* kTextNotLoaded = "filesystem is not loaded";
constexpr const char* kTextNoRecordForm = "none specify recform";
constexpr const char* kTextLengthMismatch = "miss match record-length";
constexpr const char* kTextBadFile = "Invalid attribute of file";
constexpr const char* kTextNotSupported = "Non-support function is specified.";
constexpr const char* kTextNoRoom = "Not enough working area";
constexpr const char* kTextMemory = "memory alloc";
constexpr const char* kTextNoBlock = "no I/O block";

// Failures go into the status block through common/plugin_error.h: a text
// cut to 31 characters (plugin_error_text; a null text for the failures
// that carry none), a system error number in decimal (plugin_error_number),
// or the failed call's errno as such a number:
int32_t fail_errno(PluginStatusBlock* status, int err, const char* path = nullptr);

// ---- system error numbers the plug-ins act on ----
enum : uint32_t {
  ERR_NOT_ENOUGH_MEMORY = 8,  // a read asked for too much: halve it
  ERR_BROKEN_PIPE = 109,      // the writer of a pipe went away: the data ends
  ERR_DISK_FULL = 112,        // no space left on the device
  ERR_INVALID_NAME = 123,     // wildcard in a name
  ERR_CANT_ACCESS = 1920,     // a refused lookup (5 is kept for "a folder")
};

// ---- formats (mf_format.cpp; pure functions) ----
constexpr uint32_t kFileHeaderBytes = 128;
constexpr uint32_t kLongHeadersFrom = 4095;   // record lengths from which record headers are 4 bytes
constexpr uint32_t kMaxLongLength = 0x0FFFFFFF;  // longest data length a 4-byte header holds
enum : uint8_t { KIND_SEQUENTIAL = 0x01, KIND_RELATIVE = 0x03 };
enum : uint8_t { TYPE_DATA = 4, TYPE_DATA_REDUCED = 7, TYPE_UNSUPPORTED = 5, TYPE_UNSUPPORTED_REDUCED = 8 };
constexpr uint8_t kMarkerLead = 0x0D;         // first marker byte of a relative slot
constexpr uint8_t kMarkerPresent = 0x0A;      // second byte: the record is there
constexpr uint8_t kMarkerEmpty = 0x00;        // second byte: the slot is empty

inline uint64_t pad4(uint64_t n) { return (n + 3) & ~uint64_t{3}; }

// Record header size (2 or 4) for a maximum record length.
inline uint32_t record_header_size(uint32_t max_length) { return max_length >= kLongHeadersFrom ? 4 : 2; }

// Builds the 128-byte file header for a file kind and maximum record length.
void build_file_header(uint8_t* out, uint8_t kind, uint32_t max_length);
// Checks a 128-byte file header: 0 and the maximum record length, or -1
// when the magic is neither form.
int parse_file_header(const uint8_t* in, uint32_t* max_length);

// Writes a record header of type and data length (2 or 4 bytes).
void put_record_header(uint8_t* out, uint32_t header_size, uint8_t type, uint32_t length);
// Reads a record header.
void get_record_header(const uint8_t* in, uint32_t header_size, uint8_t* type, uint32_t* length);
inline bool is_data_type(uint8_t type) { return type == TYPE_DATA || type == TYPE_DATA_REDUCED; }
inline bool is_unsupported_type(uint8_t type) { return type == TYPE_UNSUPPORTED || type == TYPE_UNSUPPORTED_REDUCED; }

// Slot sizes in bytes.
uint64_t sequential_slot_size(uint32_t header_size, uint64_t length);
inline uint64_t relative_slot_size(uint32_t header_size, uint32_t record_length) {
  return uint64_t{header_size} + record_length + 2;
}

// Slot builders: write the slot of one record (data, length) at out and
// return its size. header_size and record_length are the file's. One of
// them is chosen per write call, so the record loop never asks which.
using SlotBuilder = uint64_t (*)(uint8_t* out, uint32_t header_size, uint32_t record_length,
                                 const uint8_t* data, uint32_t length);
uint64_t build_bare_slot(uint8_t*, uint32_t, uint32_t, const uint8_t*, uint32_t);             // the record as it is
uint64_t build_sequential_slot(uint8_t*, uint32_t, uint32_t, const uint8_t*, uint32_t);       // header, data, spaces
uint64_t build_relative_fixed_slot(uint8_t*, uint32_t, uint32_t, const uint8_t*, uint32_t);   // record, 0D 0A
uint64_t build_relative_variable_slot(uint8_t*, uint32_t, uint32_t, const uint8_t*, uint32_t);  // header, data, zeros, 0D 0A
// Size of the slot a builder makes for a record of `length` bytes.
uint64_t slot_size_of(SlotBuilder build, uint32_t header_size, uint32_t record_length, uint32_t length);
// The largest slot a builder makes for records of at most record_length.
uint64_t largest_slot(SlotBuilder build, uint32_t header_size, uint32_t record_length);

// ---- the shared I/O area (mf_files.cpp) ----
struct MfIoArea {
  uint8_t* data;       // the bytes (from the request pool)
  uint64_t capacity;   // bytes
};
constexpr uint64_t kIoAreaBytes = 64 * 1024;  // the least an I/O area holds

// Makes sure the status block's I/O area holds at least one slot of a
// record of record_length bytes (and kIoAreaBytes). 0, or -2 (no memory).
int32_t ensure_io_area(PluginStatusBlock* status, uint32_t record_length);
// The I/O area, or nullptr when none was made.
inline MfIoArea* io_area(PluginStatusBlock* status) { return static_cast<MfIoArea*>(status->private_area); }

// ---- entry points shared by the three libraries (mf_files.cpp) ----
PluginResult load(uint8_t type_code, FileGroup* group, uint32_t max_record_length, FileControlBlock* file,
                  PluginStatusBlock* status);
PluginResult release(FileControlBlock* first_file, PluginStatusBlock* status);
PluginResult stat_file(PluginAttributes* attr, FileControlBlock* file, PluginStatusBlock* status);
PluginResult open_file(FileControlBlock* file, PluginStatusBlock* status);
PluginResult close_file(FileControlBlock* file, PluginStatusBlock* status);

// ---- reading (mf_read_*.cpp) ----

// Reads up to n bytes at offset into buf: until n bytes, the end of the
// file or an error; interrupted calls are retried. The bytes read, or -1
// with errno.
int64_t read_at(int fd, uint8_t* buf, uint64_t n, uint64_t offset);

// A window of file bytes in the I/O area, filled with large reads.
struct SlotWindow {
  int fd;              // the file
  uint8_t* buf;        // the I/O area's bytes
  uint64_t capacity;   // bytes of buf
  uint64_t start;      // file offset of buf[0]
  uint64_t length;     // bytes held
  bool reached_end;    // the last fill met the end of the file
};
// Points *at_bytes to the file bytes from offset `at` and returns how many
// are held there, at least `need` unless the file ends first (0 at or
// past the end). A fill reads `want` bytes (at least need, at most the
// capacity). -1 with errno on a failed read.
int64_t window_bytes(SlotWindow* w, uint64_t at, uint64_t need, uint64_t want, const uint8_t** at_bytes);

PluginResult read_indexed_fixed(RecordInfo* info, FileControlBlock* file, PluginStatusBlock* status);
PluginResult read_header_and_records(RecordInfo* info, FileControlBlock* file, PluginStatusBlock* status,
                                     bool empty_file_allowed);
PluginResult read_sequential_fixed(RecordInfo* info, FileControlBlock* file, PluginStatusBlock* status);
PluginResult read_relative_fixed(RecordInfo* info, FileControlBlock* file, PluginStatusBlock* status);
PluginResult read_relative_variable(RecordInfo* info, FileControlBlock* file, PluginStatusBlock* status);

// ---- writing (mf_write_*.cpp) ----
PluginResult write_sequential_fixed(RecordInfo* info, FileControlBlock* file, PluginStatusBlock* status);
PluginResult write_sequential_variable(RecordInfo* info, FileControlBlock* file, PluginStatusBlock* status);
PluginResult write_relative_fixed(RecordInfo* info, FileControlBlock* file, PluginStatusBlock* status);
PluginResult write_relative_variable(RecordInfo* info, FileControlBlock* file, PluginStatusBlock* status);
PluginResult refuse_write(RecordInfo* info, PluginStatusBlock* status);

// Largest result a read or write may report (PluginResult is 32-bit).
constexpr uint64_t kMaxTransfer = 0x7FFFFFFF;

}  // namespace mf
