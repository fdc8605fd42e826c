// Naming the input record that is longer than the record length.
//
// Message 88 ("Invalid record length is specified.") takes no arguments:
// a put routine or a text selector that finds a record too long for the
// request's record length (-z) reports it, but knows neither the file nor
// the record. The loops that feed records from an input file to those
// routines call report_long_record after a failure; when the failure was
// that one (result 111) and the record came from a file, message 35 follows
// with the file and the record's number in it:
//
//   Invalid record length is specified.
//   Error occurred during the file (in.txt) reading.(record 3)
//
// The number is the file's record counter (FileControlBlock.record_counter:
// the records the run has taken from the file, those skipped by -R not
// among them) plus the records the calling loop took but has not counted
// yet, the failing one included. Where the loop numbers every record before
// it is looked at (input-side selection) that is 0.
#pragma once

#include <cstdint>

#include "dravonix/dvxplugin.h"

struct SortContext;

// Message 35 naming `file` ("stdin" for standard input) and the record
// number record_counter + uncounted, when the request's result is 111 (a
// record longer than the record length), `file` is not null and the
// records come from files (not from the caller); otherwise nothing.
void report_long_record(SortContext* ctx, const FileControlBlock* file, uint64_t uncounted);
