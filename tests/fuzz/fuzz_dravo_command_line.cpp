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

#include "commands/dravo/argument_pass.h"
#include "commands/dravo/command_start.h"
#include "commands/dravo/dravo_main.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::private_environment();
  fuzz::write_file(fuzz::file("args"), std::string("-s -z 8\n"));
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096) return 0;
  std::vector<std::string> words = fuzz::words_of(data, size, 64);
  std::string program = "dravo";
  std::vector<char*> argv = fuzz::argv_of(program, words);
  const int argc = static_cast<int>(argv.size()) - 1;

  CommandContext* ctx = nullptr;
  if (command_start(&ctx) == 0) {
    const int result = prepare_request(ctx, argc, argv.data(), read_argument_file);
    FUZZ_CHECK(result == kPrepareRun || result == 0 || result == 1);
  }
  command_release(ctx);
  return 0;
}
