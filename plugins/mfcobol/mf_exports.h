// What each Micro Focus plug-in library binds its kzrf entry points to:
// its type code and its four record routines. One source of the library
// defines kExports (mf_exports_idx.cpp, mf_exports_rt.cpp,
// mf_exports_rl.cpp); the entry points all three share (mf_exports.cpp)
// call through it. It is not exported: only the entry points are the
// library's face.
#pragma once

#include "plugins/mfcobol/mf_internal.h"

namespace mf {

using RecordRoutine = PluginResult (*)(RecordInfo* info, FileControlBlock* file, PluginStatusBlock* status);

struct Exports {
  uint8_t type_code;             // reported at the first load
  RecordRoutine read_fixed;      // kzrfreadf
  RecordRoutine read_variable;   // kzrfreadv
  RecordRoutine write_fixed;     // kzrfwritef
  RecordRoutine write_variable;  // kzrfwritev
};

extern const Exports kExports;

}  // namespace mf
