// Fuzz target: the procedure-definition file (dravo -P), a stored request
// of the windowed front end in its private-profile format, read into the
// parameter records as "dravo -P file" does (sections, keys, the key list,
// record operations and selection conditions).
//
// Input: the file's bytes. The file the command reads has every '/'
// turned into '_', so that no name in it reaches outside the target's
// private folder.
//
// Links: dvx_dravo
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "dravo_prepare.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::private_environment();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 16384) return 0;
  fuzz::prepare_dravo({"-P", fuzz::write_input_file("request.dpf", data, size)});
  return 0;
}
