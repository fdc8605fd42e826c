// The include-layer check over the source tree: prints every include line
// that points to a folder the layer table does not allow (or from a folder
// the table does not know) as "file:line: reason" and exits 1; exits 0
// when every arrow points down. The table is in
// tests/layers/support_include_layers.cpp.
//
//   check_include_layers <source root>
#include <cstdio>

#include "layers/include_layers.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: check_include_layers <source root>\n");
    return 2;
  }
  const auto bad = include_layers::find_bad_arrows(argv[1]);
  for (const auto& b : bad) {
    std::fprintf(stderr, "%s:%d: %s\n", b.arrow.from.c_str(), b.arrow.line, b.reason.c_str());
  }
  if (!bad.empty()) {
    std::fprintf(stderr, "%zu include line(s) break the layers (table: tests/layers/support_include_layers.cpp)\n",
                 bad.size());
    return 1;
  }
  return 0;
}
