// The output files of a request that writes through plug-ins: taking them
// (open, or standard output), the byte-order-mark decision, handing a
// buffer to every output group, and closing them; and the opening of an
// input file. Shared by the drivers of the sort (sort_control.cpp), the
// copy (copy_control.cpp) and the merge of pre-sorted inputs
// (presorted_drivers.cpp).
#pragma once

#include <cstdint>

#include "dravonix/dvxplugin.h"

struct SortContext;

// A write or close of an output failed and has been reported: where the
// plug-in's answer shows a full device but its text only gives a number
// (the Micro Focus plug-ins: a file they flagged full, or the system error
// number 112; the COBOL ones: the file status 34, "0x34"), a second line
// at level 3 names the cause (message 81). Nothing otherwise (the native
// plug-in's text names it: "DISK_FULL").
void report_full_device_cause(SortContext* ctx, const FileGroup* group, const FileControlBlock* file);

// An open failed and has been reported under `name`: where a COBOL
// plug-in's run-time refused it because the file cannot seek (its detail
// code ESPIPE: a relative or indexed file, which is read and written at
// positions, named as a FIFO, a pipe or a terminal), a second line at
// level 3 says that the file's kind is wrong for it (message 30, "Invalid
// attribute of file (NAME).": it is no regular file).
void report_open_cause(SortContext* ctx, const FileGroup* group, const char* name);

// The file's path, or `standard` ("stdin", "stdout") for a standard stream
// or a file without a path: the name a plug-in failure is reported under.
const char* plugin_file_name(const FileControlBlock* file, const char* standard);

// A call failed while the run was being cancelled: a signal ended its
// wait on a pipe, FIFO, socket or terminal (platform/file_wait.h), or a
// broken pipe brought its SIGPIPE. One window message is pumped first,
// through which a command's signal handling sets the cancel flag. True
// when the run is cancelled: the failure is the cancel's, and no message
// is due.
bool failure_is_cancel(SortContext* ctx);

// A plug-in call failed: `msgno` with result `result`, the name and the
// plug-in's own error text. With keep_detail the plug-in's detail code
// becomes the request's sub-error code. Nothing when the failure is a
// cancel's (failure_is_cancel). An open's failure gets its cause line
// (report_open_cause).
void report_plugin_failure(SortContext* ctx, int result, int msgno, const char* name, const FileGroup* group,
                           bool keep_detail);

// The first read decides whether the outputs get a byte-order mark: when
// the input file had one (FileControlBlock.input_bom_found) every listed
// output file gets the code set's kind, else none do. A file on standard
// output is left as it is when `keep_stdout` (it got its mark when it was
// taken). Does nothing once decided.
void decide_output_bom(SortContext* ctx, const FileControlBlock* file, bool keep_stdout);

// An input file of the sort or the copy, read whole before the next: with
// SortContext.input_from_stdin it is standard input, taken as it is;
// otherwise the group's plug-in opens it. 0, or -1 after message 32
// (result 208, detail code kept).
int open_input_file(SortContext* ctx, FileGroup* group, FileControlBlock* file);

// Standard output becomes the first output group's current file.
void take_stdout_output(SortContext* ctx);

// Text in a Unicode code set on standard output starts with the code set's
// byte-order mark. The bytes of mark written (0 when none is due), or -1
// after reporting message 36 (nothing reported for a cancel's failure).
int64_t write_stdout_mark(SortContext* ctx);

// Opens the current file of every output group through its plug-in. 0, or
// -1 after reporting the first that fails (message 32, detail code kept).
int open_output_files(SortContext* ctx);

// The buffer (`records` records, `bytes` bytes from its data start) to
// every output group's writer in chain order; the record count and output
// group are set again for each (a writer may change the count). 0, or -1
// at the first writer that fails.
int write_to_output_groups(SortContext* ctx, RunBlockDescriptor* block, uint32_t records, uint64_t bytes);

// Closes the group's current file, with group_end set when no listed
// file after it exists; a failure is reported under `name` (message 34).
// 0 or -1.
int close_output_file(SortContext* ctx, FileGroup* group, const char* name);

// The group's listed files after its current one that the output never
// reached: those that exist are emptied by opening and closing them,
// missing ones are not created; the last of them is closed with
// group_end. 0, or -1 after an open failure (message 32) or a close
// failure (message 34).
int empty_unreached_outputs(SortContext* ctx, FileGroup* group);

// Standard output closed; or every group's current file closed, then the
// unreached listed files of every group emptied. 0 or -1.
int close_output_files(SortContext* ctx);
