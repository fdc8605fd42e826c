// What the four COBOL plug-ins do alike with a file: the lookup before the
// request runs, the open request's head and reply, the read and write
// loops, and the close. One FileKind record says how a plug-in differs;
// each plug-in's entry points pass their own.
//
//   stat_lookup      the first steps of kzrfstat: record form, the
//                    FileStatRecord, wildcards, the lookup, folders.
//   begin_open       InitReqMsgBuild and the items 0 = 1, 3, 6 of an open.
//   finish_open      sends the open and takes the file handle from the
//                    reply (and for an indexed file checks its organisation).
//   open_plain       the whole open of a relative or sequential file.
//   stat_plain       the whole lookup of a relative or sequential file.
//   read_records     fills the I/O block with fixed or variable records.
//   write_records    writes the I/O block's records.
//   close_file       the close request.
//
// Reading: one read request per record, the record area being the block's
// next free byte (for variable records the byte after the 4-byte length
// word that the reader writes itself); the reply's item 30 is the length
// read. The end of the file is told by status 0x10 and each organisation
// handles what follows its own way (EndRule).
//
// Closing an output of a request that has already failed, or that was
// cancelled, sends no close:
// the run-time library discards a file that was never closed when the
// session ends, so a failed run leaves no half-written file behind under
// the output's name.
#pragma once

#include <cstdint>

#include "dravonix/dvxplugin.h"
#include "plugins/cobol/cobol_request.h"
#include "plugins/cobol/cobol_session.h"

namespace cobol {

// What follows the end of an input file.
enum EndRule : uint8_t {
  END_INDEXED,     // 0x10 ends the read; the next read's 0x96 gives 0 (index_end_seen)
  END_RELATIVE,    // 0x10 ends the read and is remembered: later reads give 0 without a request
  END_SEQUENTIAL,  // 0x10 ends every read; nothing is remembered
};

// How one COBOL plug-in differs from the others.
struct FileKind {
  CobolPluginKind plugin;          // type code and load texts
  int32_t organisation;            // item 3: 6, 4 or 2
  const char* organisation_text;   // the text of the item 3 step
  EndRule end_rule;                // what follows the end of an input
  bool indexed;                    // writes are request 14 with the write flag; own read-variable texts
  uint8_t open_flag_or;            // ORed into the first open-flag byte (0x06 line sequential)
};

// The first steps of kzrfstat. Returns true when the caller goes on with
// the file (it exists, or it is a missing output; *result is then 0),
// false when *result is the answer (-1, -2 or -3 with the text set).
bool stat_lookup(PluginAttributes* attr, FileControlBlock* file, PluginStatusBlock* status, PluginResult* result);

// The session of a loaded status block, with "library is not opened" when
// there is none.
CobolRuntimeSession* session_or_fail(PluginStatusBlock* status);

// Starts an open request: 0 = 1, 3 = organisation, 6 = the path. 0 or -1.
int32_t begin_open(const FileKind& kind, const Call& call, FileControlBlock* file);

// Sends the open request and reads its reply: the status, the handle
// (item 5, at most 12 bytes) and, for an indexed file, the organisation
// (item 3, first byte 6). Marks the file open. 0 or -1.
int32_t finish_open(const FileKind& kind, const Call& call, FileControlBlock* file);

// kzrfopen of the relative and sequential plug-ins: 0 = 1, 3, 6 = path,
// 22 = three open-flag bytes (input 00 09 08, output 80 60 09; the last
// 48 or 49 for variable records; the kind's open_flag_or in the first),
// 10 = the group's record length; the reply's handle. The record form is
// the request's (the first byte of the attributes). 0 or -1.
PluginResult open_plain(const FileKind& kind, PluginAttributes* attr, FileGroup* group, FileControlBlock* file,
                        PluginStatusBlock* status);

// kzrfstat of the relative and sequential plug-ins: the lookup and
// nothing more (the file's content is not read). 0, -1, -2 or -3.
PluginResult stat_plain(PluginAttributes* attr, FileControlBlock* file, PluginStatusBlock* status);

// kzrfreadf (variable false) and kzrfreadv (true): bytes placed, 0 at the
// end, -1.
PluginResult read_records(const FileKind& kind, RecordInfo* info, FileControlBlock* file,
                          PluginStatusBlock* status, bool variable);

// kzrfwritef and kzrfwritev: bytes taken from the block, -1, or -2 when a
// byte-size limit is set (not supported).
PluginResult write_records(const FileKind& kind, RecordInfo* info, FileControlBlock* file,
                           PluginStatusBlock* status, bool variable);

// kzrfclose: 0 or -1.
PluginResult close_file(const FileKind& kind, FileControlBlock* file, PluginStatusBlock* status);

}  // namespace cobol
