// Loading and unloading the engine library into a caller's DRVOFUNC.
//
// The load stub keeps no state of its own: everything lives in the caller's
// function table. drvoopen and drvoclse (dravonix/drvo.h) are built on the
// two routines here.
#pragma once

#include <cstdint>
#include <string>

#include "dravonix/drvo.h"

// Loads the engine named by the machine registry value DLL_Name of
// SOFTWARE\Talvera\Dravomat and resolves its entries into func:
//   0   loaded; init, put, get, merge, term and module are set;
//  -1   not loaded (registry, file or a missing entry); the entry slots are 0
//       and no library stays loaded;
//  -2   the interface word is refused; func is not touched.
int drvoload(uint32_t word, DRVOFUNC* func);

// Unloads the library in func->module (when there is one) and clears all of
// func: 0; -1 when freeing the library failed, func then left unchanged.
// The word is not examined.
int drvodelt(uint32_t word, DRVOFUNC* func);

// Where a DLL_Name value leads: the path of the file to load, or "" when it
// leads nowhere. An absolute name ('\' read as '/') is used as it stands.
// Any other name is mapped to its file name ("DVXSORT.DLL" -> "dvxsort.so").
// A name with a folder part ("../../lib/dravonix/dvxsort.so") is taken from
// the folder of the machine store file (reg_resolve_path); a bare name from
// the folder in the registry value Product_Directory (a relative one again
// from the store's folder), or, when that is missing or empty, from the
// folder of the module that holds the stub. A Product_Directory that does
// not fit 260 bytes leads nowhere: nothing is ever looked up in the current
// directory or through the system's library search.
std::string engine_library_path(const char* dll_name);

// The file drvoload loads: the machine registry's DLL_Name, or the
// edition's own library when none is named, through engine_library_path;
// "" when that leads nowhere or the value cannot be read. Programs that set
// the engine's message pump hold this file first, so that the stub's load
// reaches the copy whose pump they set.
std::string configured_engine_path();

// The calls through which the stub loads, resolves and frees libraries.
// Tests install their own to make a step fail; nullptr restores the
// platform's. Returns the table that was in use.
struct StubLoaderOps {
  void* (*open)(const char* path);                 // handle, or nullptr
  void* (*symbol)(void* module, const char* name); // entry, or nullptr
  int (*close)(void* module);                      // 0, or -1 when freeing failed
};
const StubLoaderOps* stub_loader_install(const StubLoaderOps* ops);
const StubLoaderOps* stub_loader_ops();
