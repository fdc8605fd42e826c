// File status checks (kzr5fchk), and the status reports the extended
// checks share with them. Whether two names denote one file is
// engine/core/helpers/file_identity.h.
#pragma once

#include <cstddef>

#include "dravonix/dvxplugin.h"

struct SortContext;

// System errors a plug-in's kzrfstat leaves in FileControlBlock.os_error
// (the numbering of platform/oserror.h) that the status checks tell apart.
enum : int32_t {
  OSERR_FILE_NOT_FOUND = 2,  // the file does not exist
  OSERR_PATH_NOT_FOUND = 3,  // a folder on the way does not exist or is no folder
  OSERR_FOLDER = 5,          // the name is a folder (access denied)
  OSERR_NAME_TOO_LONG = 206, // the name is too long
};

// Message 173 (result 202) for the file at path, with the text the group's
// plug-in left in its status block.
void report_attribute_error(SortContext* ctx, const FileGroup* group, const char* path);

// The message that names why kzrfstat failed on file, by its os_error: 27
// (result 215) missing, 79 (234) a path prefix that is not a folder, 78
// (233) too long, else report_attribute_error.
void report_stat_error(SortContext* ctx, const FileGroup* group, const FileControlBlock* file);

// An output that names a folder gets the default file name "dravoout"
// inside it, written over a final separator rather than doubling it; the
// new path is in the request pool. false when the pool is exhausted.
bool name_default_output(SortContext* ctx, FileControlBlock* file);

// Asks every input and output file for its status through its plug-in,
// turns a folder output into "<folder>/dravoout" where the output-division
// flag allows it, and probes the message file. 0, or -1 after a reported
// failure (or a plug-in's memory failure).
int kzr5fchk(SortContext* ctx);
