// The rules that let test files share a compiler run (the unity build of
// cmake/TestBatches.cmake), and the check of a tree against them.
//
// Several test files compiled as one see each other's file-scope names: a
// helper of one file could hide, overload or collide with a helper of the
// next, a using-directive would reach every later file, and a macro would
// rewrite them. So every batched test file tests/.../test_<name>.cpp keeps
// all its file-scope code in `namespace test_<name> { ... }` (an anonymous
// namespace, using-directives and TEST macros inside it), and #undefs the
// macros it defines before it ends. Preprocessor lines (the includes) stand
// outside. A file that must define something at global scope is kept out
// of the batches by its folder (DVX_TEST_APART, DVX_TEST_UNBATCHED) and is
// not judged.
//
//   file_scope_faults    the faults of one file's text
//   batched_test_files   the test files of a tree that the rules apply to
//   find_batch_faults    every fault of those files
//
// One more rule holds for every test file, batched or not: each
// INSTANTIATE_TEST_SUITE_P gives a name generator, so its cases are named
// by what they are ("Files/DravoMerge.AgreesWithGnuSortMerge/OneInput"),
// never by their index or the bytes of their parameter, which are
// unreadable in a failure report and change from build to build.
//
//   case_name_faults       the unnamed instantiations of one file's text
//   find_case_name_faults  those of every test file of a tree
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace batch_rules {

// A finding: where and why a file could change another file of its batch.
struct Fault {
  std::string file;    // relative to the tree root ("tests/engine/core/test_merge_runs.cpp"); "" for a text alone
  int line;            // 1-based line of the offending code
  std::string reason;  // "a using-directive at file scope: it reaches every later file of a batch"
};

// The faults of a test file's text whose namespace must be `stem`
// ("test_merge_runs"), in line order; file is left empty. Comments,
// string and character literals (raw ones too) do not count as code.
std::vector<Fault> file_scope_faults(const std::string& text, const std::string& stem);

// Every tests/**/test_*.cpp below root, relative to it and in path order,
// except the files named in `alone` (relative to root: compiled outside
// the batches).
std::vector<std::string> batched_test_files(const std::filesystem::path& root, const std::vector<std::string>& alone);

// The faults of every file batched_test_files gives, in path order. Empty
// when every batch is safe.
std::vector<Fault> find_batch_faults(const std::filesystem::path& root, const std::vector<std::string>& alone);

// Every INSTANTIATE_TEST_SUITE_P of a test file's text that has no name
// generator (fewer than four macro arguments), at its line; file is left
// empty. Comments and literals do not count.
std::vector<Fault> case_name_faults(const std::string& text);

// The faults of case_name_faults in every tests/**/test_*.cpp below root,
// in path order.
std::vector<Fault> find_case_name_faults(const std::filesystem::path& root);

}  // namespace batch_rules
