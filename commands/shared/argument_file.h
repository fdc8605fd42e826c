// Argument files of both commands: "-a file" stands for the words the file
// holds, split with the quoting rules of a command line.
#pragma once

#include <cstdint>

// The tokens of one argument file. They are cut out of one block of pool
// kind 5 of the caller's context; the pointer array is in pool kind 5 too.
// Both live until the command frees that pool.
struct ArgumentTokens {
  uint32_t count;   // number of tokens; 0 for a file holding only blanks and line ends
  uint32_t _pad4;   // alignment
  char** tokens;    // count pointers to NUL-terminated tokens; nullptr when count is 0
};

// Reads the argument file file_name into *out (module kzr8arga). context is
// the command's context (it begins with the CommonContextHeader): every
// failure is one catalogue message of level 2 with result code 0 on it
// (a file too large to read: message 5 naming "-a", then the limit at
// level 3).
// Returns 0, or -1 after the failure has been reported (*out is then not to
// be used). A file without tokens is a success here; the callers refuse it.
// A token that begins with "-a" is refused (message 3 naming "-a"):
// argument files do not nest.
int expand_argument_file(void* context, const char* file_name, ArgumentTokens* out);

// The word list with the words [at, at + taken) replaced by the tokens:
// words [0, at), then tokens [0, token_count), then words [at + taken,
// count). The new pointer array is taken from pool kind 5 of context (it
// begins with the CommonContextHeader); nullptr after message 23 when it
// cannot be. The texts themselves are not copied.
char** splice_argument_tokens(void* context, char* const* words, uint32_t count, uint32_t at, uint32_t taken,
                              char* const* tokens, uint32_t token_count);

// The token rules alone, on a NUL-terminated text that they cut up in
// place: returns the number of tokens and, when tokens is not nullptr,
// stores their addresses there (room for the count a first call without
// tokens gave). Exposed for the tests.
uint32_t split_argument_tokens(char* text, char** tokens);
