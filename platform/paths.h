// Path helpers.
#pragma once

#include <string>
#include <sys/types.h>

// Absolute, normalised form of a path: relative paths are taken from the
// current directory; "." and ".." components and repeated '/' are folded
// without touching the file system.
std::string path_absolute(const char* path);

// The file a name really opens, told without opening it, so that two names
// can be compared the way the kernel resolves them (links first, then
// ".."): an existing file by its device and inode; a name that does not
// exist by its folder resolved (realpath, links followed) plus its last
// component; a name whose folder cannot be resolved either by its own text
// made absolute, unfolded (such a name opens nothing).
struct PathIdentity {
  int kind;           // PATH_ID_FILE, PATH_ID_NEW or PATH_ID_UNRESOLVED
  dev_t device;       // PATH_ID_FILE: the file's device
  ino_t inode;        // PATH_ID_FILE: the file's inode
  std::string where;  // PATH_ID_NEW: resolved folder + "/" + name; PATH_ID_UNRESOLVED: the text
};
enum : int { PATH_ID_FILE = 1, PATH_ID_NEW = 2, PATH_ID_UNRESOLVED = 3 };

// One lookup of a name (stat, else realpath of its folder).
PathIdentity path_identity(const char* path);
// Whether two identities are one file (names are case-sensitive).
bool path_identity_same(const PathIdentity& a, const PathIdentity& b);

// 1 when two names denote the same file (path_identity of each), else 0.
int path_same_file(const char* a, const char* b);

// The process's current directory, or "" when it cannot be read.
std::string path_current_directory();

// Folder part of a path ("" when there is none; "/" for a file in the root).
std::string path_folder(const char* path);
