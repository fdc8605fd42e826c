// Fuzz target: dravo's command line, from the words after the program name
// to the parameter records (pass 1 with its argument files, pass 2, the
// late parsers -e/-p/-M, the option checks and the defaults), as the
// command runs it before it would call the engine.
//
// Input: the words, one per line. A word that names a file (-a, -P, -o,
// inputs) stays inside the target's private folder, where an argument file
// "args" holding "-s -z 8" is waiting.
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
  fuzz::write_file(fuzz::file("args"), std::string("-s -z 8\n"));
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096) return 0;
  fuzz::prepare_dravo(fuzz::words_of(data, size, 64));
  return 0;
}
