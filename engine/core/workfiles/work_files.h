// Work files of a sort that does not fit into memory (work_files.cpp):
// where work files are made, the ring of files, their removal. The blocks
// that travel to and from them are work_blocks.h. The top comments of
// work_files.cpp and work_blocks.cpp say how the pieces fit together. Every
// routine that fails has reported why (message), unless its comment says
// otherwise.
#pragma once

#include "engine/context/request_codes.h"

#include <cstdint>

#include "dravonix/dvxplugin.h"
#include "engine/context/work_file.h"

struct SortContext;

// make_work_file answers.
enum MakeWorkFileResult : int {
  MAKE_WORK_FILE_FAILED = -1,  // message issued
  MAKE_WORK_FILE_MADE = 0,     // a work file was created and joined the ring
  MAKE_WORK_FILE_RETRY = 1,    // this location could not be used; the next one is selected
  MAKE_WORK_FILE_ENOUGH = 2,   // no further work file now, but enough exist (initial creation only)
};

// The flags of the work-file locations a full disk was met in
// (SortContext.work_location_full), all clear, when the set-up made none.
// 0 / -1.
int prepare_location_flags(SortContext* ctx);
// The first work files (one per caller's name or work folder, else one);
// work_files_in_use and work_files_ready become 1. 0 / -1. The start of the
// work as a whole is prepare_work (run_index_raw.h).
int make_first_work_files(SortContext* ctx);
// One more work file at the next location: MakeWorkFileResult.
int make_work_file(SortContext* ctx);
// The largest size the entry's file may reach, bytes.
uint64_t work_file_size_limit(SortContext* ctx, WorkFileEntry* entry);
// Creates anew the caller-named file of `entry` (mode 0600) and stores its
// descriptor: 0, or -1 after message 32.
int open_work_file(SortContext* ctx, WorkFileEntry* entry);

// The next usable work file after SortContext.work_file_current, which it
// becomes; null after message 43 ("kzr0gfl1" 100) when none is usable.
WorkFileEntry* kzr0gfl1(SortContext* ctx);

// Closes every work file: 0, or -1 when a close failed in a request that
// had no result code yet (message 34).
int close_work_file(SortContext* ctx);
// The end of the work files: statistics (messages 1070, 1061, 1062, 1091),
// close, removal of the files the engine made (kept with DVDBG_TMPKEEP).
// 0 / -1 (the result of the closing).
int remove_work_files(SortContext* ctx);
