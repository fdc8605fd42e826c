// Shared pieces of the native file access plug-in (dvxntfs): the areas it
// keeps for a file, the error-text helpers and the internal routines that
// several entry points use. Nothing here is exported; the library's only
// exports are the kzrf entry points declared in dravonix/dvxplugin.h.
//
// The plug-in keeps no state of its own between calls: everything lives in
// the engine's records (PluginAttributes, RecordInfo, FileControlBlock,
// PluginStatusBlock) and in areas allocated from the engine's request pool.
#pragma once

#include <cstddef>
#include <cstdint>

#include "dravonix/dvxplugin.h"

// The partial text line a reader keeps between two reads of one input file.
// The bytes follow this header directly (carry_over_bytes); there is room for
// the group's largest record length rounded up to a multiple of four, and
// never less than four (the bytes of a byte-order mark that was not there
// are kept here too).
struct CarryOverArea {
  uint8_t flag;            // always 0
  uint8_t _pad1[3];        // alignment
  uint32_t length;         // bytes held (0 = nothing carried)
};
static_assert(sizeof(CarryOverArea) == 8, "CarryOverArea header size");

inline uint8_t* carry_over_bytes(CarryOverArea* area) {
  return reinterpret_cast<uint8_t*>(area) + sizeof(CarryOverArea);
}

namespace ntfs {

// The operations that map_os_error names (its second argument).
enum Operation : int32_t { OP_OPEN = 0, OP_CLOSE = 1, OP_READ = 2, OP_WRITE = 3 };

// System error numbers (Windows numbering) the plug-in acts on itself.
enum : uint32_t {
  ERR_NOT_ENOUGH_MEMORY = 8,     // the request was too large: halve it
  ERR_BROKEN_PIPE = 109,         // a pipe's writer went away: the data ends
  ERR_DISK_FULL = 112,           // no space left on the device
  ERR_INVALID_NAME = 123,        // wildcard in a name
  ERR_CANT_ACCESS_FILE = 1920,   // a lookup was refused (never reported as 5, which means "a folder")
};

// Texts of this plug-in (each shorter than 32 bytes with its NUL).
constexpr const char* kTextNotLoaded = "filesystem is not loaded";
constexpr const char* kTextMemoryAlloc = "memory alloc";
constexpr const char* kTextInvalidOpenMode = "Invalid openmode";
constexpr const char* kTextNotOpen = "file is not open";
constexpr const char* kTextInvalidOutBom = "invalid out-bom-flag";
constexpr const char* kTextInvalidInBom = "invalid ignore-bom-flag";
constexpr const char* kTextNotFixed = "record-length is not fixed";
constexpr const char* kTextNoDelimiter = "not found line-delimiter";
constexpr const char* kTextTooLong = "record is longer than buffer";
constexpr const char* kTextNoBlock = "no I/O block";
constexpr const char* kTextNoCarryOver = "no carry-over area";

// The bytes of a byte-order mark kind (BOM_UCS2_LE FF FE, BOM_UCS2_BE
// FE FF, BOM_UTF8 EF BB BF), their count in *length; nullptr for any other
// kind.
inline const uint8_t* bom_bytes(uint8_t kind, uint32_t* length) {
  static constexpr uint8_t kLe[2] = {0xFF, 0xFE};
  static constexpr uint8_t kBe[2] = {0xFE, 0xFF};
  static constexpr uint8_t kUtf8[3] = {0xEF, 0xBB, 0xBF};
  switch (kind) {
    case BOM_UCS2_LE: *length = 2; return kLe;
    case BOM_UCS2_BE: *length = 2; return kBe;
    case BOM_UTF8: *length = 3; return kUtf8;
    default: *length = 0; return nullptr;
  }
}

// Copies text into status->error_text: at most 32 bytes, the last forced to
// NUL. Always returns -1, so a failure path can end with `return set_error_text(...)`.
int32_t set_error_text(PluginStatusBlock* status, const char* text);

// Names the system error code for the operation and the file's open mode
// and writes the name into status->error_text; result always -1. Codes
// outside the table name the operation ("FILEOPEN", "FILECLOSE",
// "READFILE", "WRITEFILE"); an operation outside 0..3 writes nothing.
int32_t map_os_error(uint32_t code, int32_t operation, uint32_t open_mode, PluginStatusBlock* status);

// The system error number (Windows numbering) of the errno of the call
// that just failed; path, when given, tells "file not found" (2) from
// "path not found" (3). A broken pipe is 109.
uint32_t os_error_now(int err, const char* path = nullptr);

// Reports the failed call's errno by name for the operation; result -1.
int32_t report_errno(int err, int32_t operation, const FileControlBlock* file,
                     PluginStatusBlock* status);

// ---- block fill (shared by the readers) ----

// The end-of-file mark a standard input is searched for while it is read:
// code units of `unit` bytes (1 byte text, 2 UTF-16) equal to `mark`.
struct EofScan {
  uint32_t unit;           // bytes per code unit, aligned with the block's data start
  uint8_t mark[2];         // the mark's bytes in file order (unit bytes used)
};

// Finds the first code unit equal to the mark at offsets 0, unit, 2*unit...
// whose unit lies wholly inside [from, to); from is rounded down to a unit.
// Returns its offset, or -1.
int64_t find_eof_unit(const uint8_t* data, uint64_t from, uint64_t to, const EofScan& scan);

// Fills data[have .. room) from the file as the readers' block fill says:
// read as much as there is room for, halve the request on error 8, stop at
// the end of the file, at a broken pipe, or (standard input with scan
// given) at the first end-of-file unit among the units a read completed.
// Returns the bytes now in data (have or more), or -1 with the error named.
int64_t fill_block(FileControlBlock* file, PluginStatusBlock* status, uint8_t* data,
                   uint64_t have, uint64_t room, const EofScan* scan);

// ---- writing (shared by the writers and the division) ----

// Bytes of the end-of-file mark that the close will write into this output
// (1, or 2 for UTF-16), or 0 when it will write none.
uint32_t eof_mark_length(const PluginAttributes* attr, const RecordInfo* info);

// Writes all n bytes at the file's current position, retrying interrupted
// and short writes, through the output's own path for a named output
// (common/plugin_output.h: a staged piece of a divided output reserves its
// bytes on its target's file system). Returns 0, or -1 with errno kept and
// the bytes that did reach the file in *written.
int write_fully(FileControlBlock* file, const uint8_t* data, uint64_t n, uint64_t* written);

// A write of the file that just failed with a full disk found the file's
// own volume full: true for every output except a staged one whose work
// folder filled up (a failure of the run, never a division).
bool own_disk_full(const FileControlBlock* file);

// Cuts the last `bytes` bytes written off the end of the file and sets the
// position back to the new end. 0, or -1 with errno.
int cut_back(int fd, uint64_t bytes);

// What one write call is writing: the records chosen from the I/O block.
struct WriteJob {
  PluginAttributes* attr;       // the request's attributes
  RecordInfo* info;             // the output group's record information
  FileControlBlock* file;       // the output file
  PluginStatusBlock* status;    // the status block (error text)
  RunBlockDescriptor* block;    // the file's I/O block
  const uint8_t* data;          // first byte to write (the block's data start)
  uint64_t n;                   // bytes chosen for this call (whole records)
  uint32_t record_length;       // fixed records: the record length; 0 for text
  const uint8_t* delimiter;     // text records: the separator that ends each record
  uint32_t delimiter_length;    // text records: its length in bytes (0 for fixed)
  uint32_t unit;                // text records: bytes per code unit (2 for UTF-16); separators are
                                // looked for only at whole units from a record's start
};

// Text records: the end of the first record that starts at offset `from`
// (the byte after its separator), when that separator lies wholly before
// offset `to`. false when there is none.
bool next_record_end(const WriteJob& job, uint64_t from, uint64_t to, uint64_t* end);

// The longest run of whole records that starts at offset `from` of the job
// (a record boundary), ends within `from + limit` and within job.n. Returns
// its length in bytes and the number of records in *records.
uint64_t whole_records(const WriteJob& job, uint64_t from, uint64_t limit, uint64_t* records);

// The write loop shared by both writers: writes job.n bytes from job.data,
// halving the request on error 8 (to whole records for fixed records) and
// going to the division on a full disk when the group allows it. Returns
// job.n, or the bytes kept by a division, or -1 with the error named.
int64_t write_records(const WriteJob& job);

// Division on a full disk: `written` bytes of this call have reached the
// file when the disk filled. Keeps only whole records (cutting the file
// back), adds the whole records that still fit, marks the file full,
// advances the block past what it kept and lowers its record count.
// Returns the bytes kept by this call, or -1 with the error named.
int64_t divide_on_full_disk(const WriteJob& job, uint64_t written);

// Shared close of kzrfclose (mark_unit 1) and kzrfclose_ucs2 (mark_unit 2).
int32_t close_file(PluginAttributes* attr, FileControlBlock* file, PluginStatusBlock* status,
                   RecordInfo* info, uint32_t mark_unit);

// ---- text reading (shared by kzrfreadv and kzrfreadv_ucs2) ----

// How one text form differs: code units, end-of-file unit, separator judge.
struct TextForm {
  EofScan eof;              // code unit size and the end-of-file unit
  int (*judge)(PluginAttributes* attr, const uint32_t* capacity, const uint8_t* data,
               size_t length);  // judge_line_separator or judge_line_separator_ucs2
};

// The text reader's steps (mark, carry-over, fill, separator, end-of-file
// mark, whole lines) for the given form.
int32_t read_text_lines(PluginAttributes* attr, RecordInfo* info, FileControlBlock* file,
                        PluginStatusBlock* status, const TextForm& form);

// Largest result a read or write may report (PluginResult is 32-bit).
constexpr uint64_t kMaxTransfer = 0x7FFFFFFF;

}  // namespace ntfs
