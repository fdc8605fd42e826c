// A shared object that carries its own copy of the library loader and
// exports it, so that a test can place the loader in a folder of its
// choosing: the loader looks beside the module that holds it.
#include <cstddef>

#include "common/libload.h"

#define DVX_TEST_EXPORT extern "C" __attribute__((visibility("default")))

DVX_TEST_EXPORT void* probe_lib_load(const char* name) { return lib_load(name); }

DVX_TEST_EXPORT int probe_locate_cobol_runtime(char* buf, size_t* size_inout) {
  return locate_cobol_runtime(buf, size_inout);
}
