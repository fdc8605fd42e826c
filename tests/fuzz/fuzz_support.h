// Shared pieces of the fuzz targets (one target per fuzz_*.cpp file).
//
// Each target defines LLVMFuzzerTestOneInput and, when it needs a set-up
// once per process, LLVMFuzzerInitialize. The same file builds two ways:
//   - with DVX_FUZZ=ON (clang): linked with libFuzzer, a fuzzing program;
//   - otherwise: linked with replay_main.cpp, a program that runs every
//     checked-in corpus file once, so the regression cases of earlier
//     finds run with the unit tests (and under the sanitizers).
//
// A target must not reach the machine's real configuration nor read files
// the input names: the helpers here give it a private folder (on a memory
// file system when there is one, since some targets write a file per
// input) with a registry store of its own, and turn the bytes of an input
// into file names that stay inside that folder.
#pragma once

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>
#include <unistd.h>

#include "tests/support/fresh_folder.h"

namespace fuzz {

// Stops the fuzzer with a crash report when a property of the code under
// test does not hold (a plain assert would vanish in a release build).
#define FUZZ_CHECK(cond)                                                          \
  do {                                                                            \
    if (!(cond)) {                                                                \
      std::fprintf(stderr, "%s:%d: property failed: %s\n", __FILE__, __LINE__, #cond); \
      std::abort();                                                               \
    }                                                                             \
  } while (0)

// The process's private folder, made on first use and removed at exit:
// below /dev/shm where that can be written, else below TMPDIR (a full
// path), else below /tmp. When none of them takes one the target stops at
// once, saying why: with a relative or empty folder its files would be
// made, and removed, in whatever folder it was started from.
inline const std::string& folder() {
  static const std::string path = [] {
    std::vector<std::string> bases = freshfolder::tmpdir_then_tmp();
    if (::access("/dev/shm", W_OK) == 0) bases.insert(bases.begin(), "/dev/shm");
    std::string why;
    if (std::string made = freshfolder::make(bases, "dvxfuzz", &why); !made.empty()) return made;
    std::fprintf(stderr, "fuzz: no private folder could be made (%s): the target does not run\n", why.c_str());
    std::exit(1);
  }();
  static struct Remover {
    ~Remover() {
      std::error_code ec;
      std::filesystem::remove_all(path, ec);
    }
  } remover;
  return path;
}

inline std::string file(const std::string& name) { return folder() + "/" + name; }

inline void write_file(const std::string& path, const uint8_t* data, size_t size) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

inline void write_file(const std::string& path, const std::string& text) {
  write_file(path, reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

// Writes the input as the file `name` in the private folder, with every
// '/' turned into '_' so that no name in it reaches outside that folder
// (an argument or procedure file names further files); answers its path.
inline std::string write_input_file(const std::string& name, const uint8_t* data, size_t size) {
  std::vector<uint8_t> contents(data, data + size);
  for (uint8_t& c : contents) {
    if (c == '/') c = '_';
  }
  const std::string path = file(name);
  write_file(path, contents.data(), contents.size());
  return path;
}

// A private environment for the suite's code: registry stores of its own
// (the machine store names an installed version, as the commands require),
// English messages, no message or option variables, the private folder as
// the current directory. (TMPDIR stays as it is: libFuzzer keeps its own
// files there, for instance while it merges corpora.)
inline void private_environment() {
  const std::string hklm = file("hklm.ini");
  write_file(hklm, std::string("[SOFTWARE\\Talvera\\Dravomat]\nVer=sz:V05.0L10\n"));
  ::setenv("DRAVONIX_HKLM", hklm.c_str(), 1);
  ::setenv("DRAVONIX_HKCU", file("hkcu.ini").c_str(), 1);
  ::setenv("LANG", "C", 1);
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "DVDBG_MSGLEVEL", "DRAVO_MSGLEVEL", "DVDBG_MSGOUT",
                           "DRAVO_MSGOUT", "DVDBG_MSGFILE", "DRAVO_MSGFILE", "DVDBG_UCS2TYPE",
                           "DRAVO_UCS2TYPE", "DRAVO_EVENTLOG", "DVDBG_EVENTLOG", "DVX_FAULT_INJECT"}) {
    ::unsetenv(name);
  }
  if (::chdir(folder().c_str()) != 0) std::abort();
}

// The words of a command line: the input split at line ends (so that the
// corpus files read as one word per line), at most max_words of them. A
// '/' becomes '_', so that no word names a file outside the private
// folder (an option such as -a or -P reads the file it names).
inline std::vector<std::string> words_of(const uint8_t* data, size_t size, size_t max_words) {
  std::vector<std::string> words;
  std::string word;
  for (size_t i = 0; i < size; ++i) {
    char c = static_cast<char>(data[i]);
    if (c == '\n') {
      words.push_back(word);
      word.clear();
      if (words.size() == max_words) return words;
      continue;
    }
    word += c == '/' ? '_' : c;
  }
  if (!word.empty()) words.push_back(word);
  return words;
}

// argv of a program called `program` with the given words (pointers into
// words, which must outlive it), ending in nullptr.
inline std::vector<char*> argv_of(std::string& program, std::vector<std::string>& words) {
  std::vector<char*> argv;
  argv.push_back(program.data());
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  return argv;
}

// Reads the input's leading control bytes one at a time; 0 once used up.
class Controls {
 public:
  Controls(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  uint8_t byte() { return at_ < size_ ? data_[at_++] : 0; }
  uint32_t word16() { uint32_t low = byte(); return low | (static_cast<uint32_t>(byte()) << 8); }
  // The bytes not taken as controls.
  const uint8_t* rest() const { return data_ + (at_ < size_ ? at_ : size_); }
  size_t rest_size() const { return at_ < size_ ? size_ - at_ : 0; }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
};

}  // namespace fuzz
