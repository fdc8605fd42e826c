// The plug-in calls every phase shares (plugin_calls.cpp): an input file
// opened, and the name and message of a plug-in call that failed. Used by
// the drivers of the sort (sort_control.cpp), the copy (copy_control.cpp)
// and the merge of pre-sorted inputs (presorted_drivers.cpp), by the
// output files and the file division, and by the long-record report.
#pragma once

#include "dravonix/dvxplugin.h"

struct SortContext;

// An input file of the sort or the copy, read whole before the next: with
// SortContext.input_from_stdin it is standard input, taken as it is;
// otherwise the group's plug-in opens it. 0, or -1 after message 32
// (result 208, detail code kept).
int open_input_file(SortContext* ctx, FileGroup* group, FileControlBlock* file);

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
