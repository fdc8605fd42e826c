// The batch check over the source tree: prints every fault of the batched
// test files as "file:line: reason" and exits 1 when there is one, 0 when
// every test file keeps its code in its own namespace and names the cases
// of its parameterised suites (batch_rules.h).
// The files named after the root are compiled outside the batches and are
// not judged (cmake/TestBatches.cmake gives them).
//
//   check_test_batches <source root> [tests/.../test_x.cpp ...]
#include <cstdio>
#include <string>
#include <vector>

#include "batches/batch_rules.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: check_test_batches <source root> [file compiled alone ...]\n");
    return 2;
  }
  const std::vector<std::string> alone(argv + 2, argv + argc);
  const auto files = batch_rules::batched_test_files(argv[1], alone);
  if (files.empty()) {
    std::fprintf(stderr, "%s: no test files found below tests/\n", argv[1]);
    return 1;
  }
  const auto faults = batch_rules::find_batch_faults(argv[1], alone);
  for (const auto& f : faults) std::fprintf(stderr, "%s:%d: %s\n", f.file.c_str(), f.line, f.reason.c_str());
  if (!faults.empty()) {
    std::fprintf(stderr,
                 "%zu fault(s): these test files could change the meaning of others compiled with them "
                 "(cmake/TestBatches.cmake)\n",
                 faults.size());
  }
  const auto unnamed = batch_rules::find_case_name_faults(argv[1]);
  for (const auto& f : unnamed) std::fprintf(stderr, "%s:%d: %s\n", f.file.c_str(), f.line, f.reason.c_str());
  return faults.empty() && unnamed.empty() ? 0 : 1;
}
