// The include-layer check over the source tree. Prints, and exits 1 on:
//   every include line that points to a folder the layer table does not
//   allow (or from a folder the table does not know), as "file:line: reason";
//   every arrow of the table itself that does not point to a lower floor
//   (a table that allowed a circle);
//   every pair of the table that no include line uses, so that the table
//   never holds a permission the code does not need.
// Exits 0 when every arrow points down and the table is exact. The table is
// in tests/layers/support_include_layers.cpp.
//
//   check_include_layers <source root>
#include <cstdio>

#include "layers/include_layers.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: check_include_layers <source root>\n");
    return 2;
  }
  const char* table = "tests/layers/support_include_layers.cpp";
  int faults = 0;
  const auto bad = include_layers::find_bad_arrows(argv[1]);
  for (const auto& b : bad) {
    std::fprintf(stderr, "%s:%d: %s\n", b.arrow.from.c_str(), b.arrow.line, b.reason.c_str());
  }
  if (!bad.empty()) {
    std::fprintf(stderr, "%zu include line(s) break the layers (table: %s)\n", bad.size(), table);
    ++faults;
  }
  const auto upward = include_layers::upward_table_arrows();
  for (const auto& arrow : upward) std::fprintf(stderr, "%s: %s does not point to a lower floor\n", table, arrow.c_str());
  if (!upward.empty()) ++faults;
  const auto unused = include_layers::unused_permissions(argv[1]);
  for (const auto& pair : unused) {
    std::fprintf(stderr, "%s: %s is allowed but no include line uses it: drop it\n", table, pair.c_str());
  }
  if (!unused.empty()) ++faults;
  return faults == 0 ? 0 : 1;
}
