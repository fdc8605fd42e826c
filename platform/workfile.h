// Work files: temporary files of the sort's runs.
//
// A work file is created exclusively with mode 0600 by mkstemps in a given
// folder, used through its descriptor, and removed by the exact path it was
// created with. Nothing else in the suite names work files.
#pragma once

#include <string>

// Creates a new work file in folder (nullptr or "" means
// workfile_default_folder()), named "<prefix>XXXXXX<suffix>" (nullptr
// prefix or suffix count as "").
// Returns its descriptor (opened read-write) and stores its path, or -1 with
// errno set (the path is then empty).
int workfile_create(const char* folder, const char* prefix, const char* suffix, std::string* path);

// Closes (when fd >= 0) and removes the work file; 0, or -1 with errno when
// the removal failed.
int workfile_remove(int fd, const std::string& path);

// The default work folder when none is configured: $TMPDIR, else /tmp.
std::string workfile_default_folder();
