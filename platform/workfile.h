// Work files: temporary files of the sort's runs.
//
// A work file is made in a given folder with mode 0600, so that no other
// user can read the records a sort spills, and used through its
// descriptor. Nothing else in the suite names work files.
//
// Normally a work file never has a name: it is made without one (O_TMPFILE)
// and goes with its last descriptor, whatever ends the process, even
// SIGKILL. Its path is then a name that stands for it in messages and
// statistics only ("<folder>/<prefix>XXXXXX<suffix>" with six letters of
// its own; no file of that name exists). On a file system without such
// files it is made by name (mkstemps) and its name removed at once. A work
// file kept for debugging is made by name and keeps it. A new work file
// shows: every maker is a sink of the show guard (show_guard.h).
#pragma once

#include <string>

// Creates a new work file by name in folder (nullptr or "" means
// workfile_default_folder()), named "<prefix>XXXXXX<suffix>" (nullptr
// prefix or suffix count as ""), made exclusively by mkstemps.
// Returns its descriptor (opened read-write) and stores its path, or -1 with
// errno set (the path is then empty).
int workfile_create(const char* folder, const char* prefix, const char* suffix, std::string* path);

// Creates a new work file without a name in folder (as workfile_create),
// and stores in *path the name that stands for it. Where the file system has no files
// without a name, it is made by name and that name is removed at once. Returns its descriptor, or
// -1 with errno (the path is then empty).
int workfile_create_unnamed(const char* folder, const char* prefix, const char* suffix, std::string* path);

// Creates a new work file without a name (as workfile_create_unnamed) in
// the first folder of `folders` that takes one: a list separated by ';'
// whose empty entries are passed over; nullptr, or a list without a
// folder, means workfile_default_folder(). Returns its descriptor, or -1
// with the errno of the first folder tried.
int workfile_create_in_list(const char* folders, const char* prefix);

// Creates a new file without a name in the folder of `path`, a name a
// caller chose for a work file that does not exist yet: the file never
// takes that name. Where the file system has no files without a name, it
// is created under the name, which is removed at once. Returns its
// descriptor, or -1 with errno.
int workfile_create_unnamed_at(const char* path);

// Closes (when fd >= 0) and removes the work file; 0, or -1 with errno when
// the removal failed.
int workfile_remove(int fd, const std::string& path);

// The default work folder when none is configured: $TMPDIR, else /tmp.
std::string workfile_default_folder();
