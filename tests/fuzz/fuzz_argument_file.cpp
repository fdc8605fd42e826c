// Fuzz target: the argument file of the commands (-a), read by the shared
// reader and then parsed by dravo as its command line "dravo -a file".
// The token rules are checked on the way: cutting the text in place gives
// the number of tokens that counting gave, and every token lies inside the
// text.
//
// Input: the file's bytes. The file the command reads has every '/'
// turned into '_', so that no token names a file outside the target's
// private folder (-P reads the file it names).
//
// Links: dvx_dravo
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "commands/shared/argument_file.h"
#include "dravo_prepare.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::private_environment();
  return 0;
}

namespace {

void check_token_rules(const uint8_t* data, size_t size) {
  // The reader works on a NUL-terminated copy of the file.
  std::vector<char> text(data, data + size);
  text.push_back('\0');
  std::vector<char> counted = text;
  const uint32_t count = split_argument_tokens(counted.data(), nullptr);
  std::vector<char*> tokens(count + 1, nullptr);
  const uint32_t cut = split_argument_tokens(text.data(), tokens.data());
  FUZZ_CHECK(cut == count);
  for (uint32_t i = 0; i < cut; ++i) {
    FUZZ_CHECK(tokens[i] >= text.data() && tokens[i] < text.data() + text.size());
    const size_t length = std::strlen(tokens[i]);
    FUZZ_CHECK(tokens[i] + length < text.data() + text.size());
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 16384) return 0;
  check_token_rules(data, size);

  fuzz::prepare_dravo({"-a", fuzz::write_input_file("args", data, size)});
  return 0;
}
