// The output files of a request that writes through plug-ins: taking them
// (open, or standard output), the byte-order-mark decision, handing a
// buffer to every output group, and closing them. Shared by the drivers of
// the sort (sort_control.cpp), the copy (copy_control.cpp) and the merge of
// pre-sorted inputs (presorted_drivers.cpp). The opening of an input file
// and the reports of a failed plug-in call are plugin_io/plugin_calls.h.
#pragma once

#include <cstdint>

#include "dravonix/dvxplugin.h"

struct SortContext;

// The first read decides whether the outputs get a byte-order mark: when
// the input file had one (FileControlBlock.input_bom_found) every listed
// output file gets the code set's kind, else none do. A file on standard
// output is left as it is when `keep_stdout` (it got its mark when it was
// taken). Does nothing once decided.
void decide_output_bom(SortContext* ctx, const FileControlBlock* file, bool keep_stdout);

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
