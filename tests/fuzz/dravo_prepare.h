// The part of dravo the dravo fuzz targets drive: its command line, from
// the words after the program name to the parameter records, as the
// command runs it before it would call the engine.
#pragma once

#include <string>
#include <vector>

#include "commands/dravo/argument_pass.h"
#include "commands/dravo/command_start.h"
#include "commands/dravo/dravo_main.h"
#include "fuzz_support.h"

namespace fuzz {

// Starts the command and prepares the request of these words; whatever
// they hold, it must end ready to run, done (help) or refused.
inline void prepare_dravo(std::vector<std::string> words) {
  std::string program = "dravo";
  std::vector<char*> argv = argv_of(program, words);
  const int argc = static_cast<int>(argv.size()) - 1;
  CommandContext* ctx = nullptr;
  if (command_start(&ctx) == 0) {
    const int result = prepare_request(ctx, argc, argv.data(), read_argument_file);
    FUZZ_CHECK(result == kPrepareRun || result == 0 || result == 1);
  }
  command_release(ctx);
}

}  // namespace fuzz
