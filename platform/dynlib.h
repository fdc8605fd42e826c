// Run-time loading of shared objects.
//
// Libraries are named in configuration and tables by their logical names,
// as "dvxntfs.dll" or "DVXBTRV.DLL". On this platform such a name stands for
// the file "<stem in lower case>.so". A name that contains '/' (after '\'
// has been read as '/') is a path and is used as it stands.
#pragma once

#include <string>

// Maps a logical library name to its file name: "DVXNTFS.DLL" -> "dvxntfs.so",
// "dvxsort" -> "dvxsort.so", "x.so" -> "x.so". A name ending in ".dll" (any
// case) or without any '.' becomes its stem in lower case plus ".so"; a name
// with another extension ("x.so", "libx.so.1") is a file name already and
// stays as it is. A path (contains '/' or '\') keeps its folder part; only
// '\' becomes '/' and the last component is mapped.
std::string dl_file_name(const char* logical_name);

// Joins a folder and a file name: '\' in the folder counts as '/', and one
// '/' is added when the folder does not end with one. An empty folder gives
// the file name alone.
std::string dl_join(const char* folder, const char* file);

// Folder (without trailing '/') of the shared object or program that
// contains the given address (dladdr); empty when it cannot be told.
std::string dl_module_folder(const void* address_in_module);

// Loads the shared object at path with RTLD_NOW | RTLD_LOCAL. Returns its
// handle or nullptr. The path must contain a '/': a bare name is refused
// (nullptr) so that nothing is ever looked up through the search path or the
// current directory.
void* dl_open_path(const char* path);

// Releases a handle; 0 on success, -1 on failure. nullptr is accepted (0).
int dl_close(void* handle);

// Resolves an entry point by name; nullptr when missing.
void* dl_symbol(void* handle, const char* name);

// Text of the last loader failure (dlerror), or "" when none.
std::string dl_last_error();
