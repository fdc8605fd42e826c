// Library loading by the suite's logical names.
#pragma once

#include <cstddef>

// Loads a library by logical name ("dvxntfs.dll", "COBOL File System",
// ...). Returns the module handle or nullptr; reports nothing.
//
// Where it looks (the file is the name mapped by dl_file_name, "x.dll" ->
// "x.so"); nothing is ever loaded through the system's library search or
// from the current directory:
//   - the suite's own library names (exactly as written in the table, e.g.
//     "dvxntfs.dll"; "DVXNTFS.DLL" is not one): the folder in the machine
//     registry value Product_Directory of SOFTWARE\Talvera\Dravomat; when
//     the value is missing or empty, the folder of the loading module (the
//     deliverable this library is linked into). A configured folder that is
//     not absolute is taken from the folder of the store file
//     (reg_resolve_path); a folder + '/' + file (+ NUL) longer than 256
//     bytes loads nothing; there is no second attempt elsewhere.
//   - "COBOL File System": the run-time that locate_cobol_runtime picks;
//     without one, klxfrm.so in Product_Directory of
//     SOFTWARE\Talvera\Quellan, by the same rules.
//   - a name with '/' or '\': that path ('\' read as '/', the last
//     component mapped by dl_file_name).
//   - any other name: the folder of the loading module.
void* lib_load(const char* name);

// Loads the COBOL file system's run-time library without probing the
// installed versions: klxfrm.so in the folder of Product_Directory of
// SOFTWARE\Talvera\Quellan (machine root, only read), by the rules of the
// suite's own names above; without that value, or when it is empty, from
// the folder of the loading module. Never through the system's library
// search or from the current directory.
void* lib_load_product_cobol_runtime();

// Releases a library when the handle is not nullptr; always 0.
int kzr0sdelt(void* module);

// Resolves an entry point into *entry; 0 when found, -1 when not (*entry
// then holds nullptr).
int kzr0saddr(void** entry, void* module, const char* symbol);

// Finds the COBOL file system's run-time library with the highest version:
// 0 with the path in buf and its length in *size_inout, 1 when no candidate
// could be loaded, 2 when the buffer is too small (*size_inout must be at
// least the path length + 1). Candidates, in probing order: klxfrm.so
// beside the loading module; klxfrm.so in RTS_Product_Directory of
// SOFTWARE\Talvera\COBOL; kmxfrm.so beside the loading module; then for
// each version subkey of SOFTWARE\Talvera\Orbalis DN in the registry's
// order (stopping at the first name not starting with a digit): kmxfrm.so
// in RTS_Product_Directory + "x86" from version 3.0 on, else in
// Product_Directory. A later candidate replaces the best only with a
// higher version, or, among version subkeys, with an equal version and a
// higher subkey version. Missing or empty folders are passed over; a
// relative one is taken from the folder of the store file.
int locate_cobol_runtime(char* buf, size_t* size_inout);

// Version that the run-time library at path reports: -1 not loadable, 0 no
// COBFS_GET_VER entry, else that entry's result.
int cobol_runtime_version(const char* path);
