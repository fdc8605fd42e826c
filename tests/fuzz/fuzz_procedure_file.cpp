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

#include "commands/dravo/argument_pass.h"
#include "commands/dravo/command_start.h"
#include "commands/dravo/dravo_main.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::private_environment();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 16384) return 0;
  const std::string path = fuzz::file("request.dpf");
  std::vector<uint8_t> contents(data, data + size);
  for (uint8_t& c : contents) {
    if (c == '/') c = '_';
  }
  fuzz::write_file(path, contents.data(), contents.size());
  std::vector<std::string> words = {"-P", path};
  std::string program = "dravo";
  std::vector<char*> argv = fuzz::argv_of(program, words);
  CommandContext* ctx = nullptr;
  if (command_start(&ctx) == 0) {
    const int result = prepare_request(ctx, 3, argv.data(), read_argument_file);
    FUZZ_CHECK(result == kPrepareRun || result == 0 || result == 1);
  }
  command_release(ctx);
  return 0;
}
