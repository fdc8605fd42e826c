// Path helpers.
#pragma once

#include <string>

// Absolute, normalised form of a path: relative paths are taken from the
// current directory; "." and ".." components and repeated '/' are folded
// without touching the file system.
std::string path_absolute(const char* path);

// 1 when two names denote the same file: device and inode when both exist,
// otherwise the normalised absolute paths compared exactly (names are
// case-sensitive).
int path_same_file(const char* a, const char* b);

// The process's current directory, or "" when it cannot be read.
std::string path_current_directory();

// Folder part of a path ("" when there is none; "/" for a file in the root).
std::string path_folder(const char* path);
