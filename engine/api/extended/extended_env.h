// The environment option steps of an extended request and its
// FileSystemTable (extended_env.cpp).
//
// The extended set-up reads the same catalogue as the classic one
// (env_options.h), but in separate steps placed around the reading of its
// parameter records: the table and the COBOL file-system mode come before
// the records are read (a COBOL sequential group's slot depends on it),
// the other options after them, the check level first of all, and the
// default work folders only once the records have said whether the caller
// named work files.
#pragma once

#include <cstdint>

#include "dravonix/drvo.h"

struct SortContext;

// Builds all 25 slots of the FileSystemTable: the named slots as the classic
// table names them, the others (0-3, 5-7, 17) without names. 0, or -1 after
// the pool reported a memory failure.
int build_extended_file_system_table(SortContext* ctx);

// Writes the context's address and pool limit back into a DRVOPRIM_EX
// without a memory area, then fixes the check level: DVDBG_CHKLEVEL, else
// DRAVO_CHKLEVEL, else the caller's chklevel, else 1. 0, or -1 after
// message 93 (always naming "DRAVO_CHKLEVEL", result 226) or message 14
// ("chklevel", result 56); the result code is also stored in rec.
int set_check_level(SortContext* ctx, uint32_t word, DRVOFUNC* func, DRVOPRIM_EX* prim, DRVOREC* rec,
                    const DRVOFILE_EX* file);

// COBFSYS_MODE and DRAVO_ZPFSERVER (the server string also goes into the
// status blocks of slots 22 to 24). 0, or -1 after a reported failure.
int read_cobol_fs_mode(SortContext* ctx);

// TMPKEEP, TMPOPENMAX, TOPYY, COMPRESS, ERRCODE, CMPMARK, TMPDIR (sort
// only), USERATTR, SUMOVERCONT, UNICODEBOM, MINUSZERO and VQL_EMPTY, each
// stored as it is read; both text encodings are set to 3. 0, or -1 after a
// reported failure.
int read_environment_options(SortContext* ctx, const DRVOPRIM_EX* prim, const DRVOFILE_EX* file);

// Sort only: without a folder list or work-file names so far, the folders
// of TEMP, TMP, TMPDIR or the system folder; then one zeroed "full" flag
// per work location. 0, or -1 after a reported failure (result 226 or 50
// also stored in rec).
int default_temp_dirs(SortContext* ctx, DRVOREC* rec);
