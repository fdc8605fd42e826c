// Fuzz target: dravoex's command line, from the words after the program
// name to the parameter records (argument files, blank markers, grouping,
// -define substitution, the keyword groups with their operand converters
// and conditions, the consistency rules and the defaults), as the command
// runs it before it would call the engine.
//
// Input: the words, one per line. A word that names a file stays inside
// the target's private folder, where an argument file "args" is waiting.
//
// Links: dvx_dravoex
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "commands/dravoex/dravoex_main.h"
#include "commands/dravoex/ex_start.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::private_environment();
  fuzz::write_file(fuzz::file("args"), std::string("-sort -record recfm=f,reclen=8\n"));
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096) return 0;
  std::vector<std::string> words = fuzz::words_of(data, size, 64);
  std::string program = "dravoex";
  std::vector<char*> argv = fuzz::argv_of(program, words);
  const int argc = static_cast<int>(argv.size()) - 1;

  ExCommandContext* ctx = nullptr;
  if (ex_command_start(&ctx) == 0) {
    const int result = prepare_ex_request(ctx, argc, argv.data());
    FUZZ_CHECK(result == kExPrepareRun || result == 0 || result == 1);
  }
  ex_command_release(ctx);
  return 0;
}
