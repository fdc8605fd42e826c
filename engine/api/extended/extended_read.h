// Reading the parameter records of an extended request
// (extended_prim.cpp: the primary, key and option records and the reading
// step as a whole; extended_files.cpp: the input and output file tables,
// their attribute records and the caller's work-file list).
//
// Every reader checks its record field by field in a fixed order and
// reports the first fault with its numbered message and result code; it
// answers 0, or -1 after the report. Everything the readers create lives in
// pool 3 until the request ends.
#pragma once

#include <cstdint>

#include "dravonix/drvo.h"

struct SortContext;
struct FileGroup;

enum : uint32_t {
  EX_FILE_NAME_MAX = 520,  // longest file name the readers take, in bytes
};

// The reading step of the extended initialiser: DRVOPRIM_EX (required: its
// absence is message 150, result 56), DRVOKEY, DRVOOPT_EX, DRVOFILE_EX in
// that order (key, opt and file may be nullptr; without a file record both
// sides pass through the caller). Then every output of several files gets
// its own output-division flag 2, and the whole-record key is decided. On
// failure the result code also goes to rec.
int read_main_structures(SortContext* ctx, DRVOPRIM_EX* prim, const DRVOKEY* key, const DRVOOPT_EX* opt,
                         const DRVOFILE_EX* file, DRVOREC* rec);

// Step readers of read_main_structures, in its order.
int read_prim_ex(SortContext* ctx, const DRVOPRIM_EX* prim);
int read_keys_ex(SortContext* ctx, const DRVOKEY* key);
int read_options_ex(SortContext* ctx, const DRVOOPT_EX* opt, uint32_t reclen);
int read_files_ex(SortContext* ctx, const DRVOFILE_EX* file);

// A pool copy of a file name with `spare` zero bytes behind its terminator:
// 0 with *out set, 1 when the name is longer than EX_FILE_NAME_MAX bytes
// (nothing reported), -1 after a reported memory failure.
int check_file_name(SortContext* ctx, const char* name, uint64_t spare, char** out);
