// Test data in lines: keys that are unique but come in a scrambled order
// (multiplicative hashing of the line number), text lines built on them,
// and text split back into its lines.
#pragma once

#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace testlines {

// The scrambled number of line i: below 100000000 and, for the first
// hundred million lines, different for every line.
inline unsigned scrambled_number(int i, unsigned seed) {
  return static_cast<unsigned>((static_cast<uint64_t>(i) * 2654435761u + seed) % 100000000u);
}

// n text lines of 10 to 90 bytes, each with a unique key of 8 digits at
// its start, in a scrambled order, ending in LF.
inline std::string scrambled_lines(int n, unsigned seed) {
  std::mt19937 rng(seed);
  std::string out;
  for (int i = 0; i < n; ++i) {
    char key[16];
    std::snprintf(key, sizeof key, "%08u", scrambled_number(i, seed));
    std::string line = key;
    const int tail = 2 + static_cast<int>(rng() % 81);
    for (int j = 0; j < tail; ++j) line += static_cast<char>('a' + rng() % 26);
    out += line + "\n";
  }
  return out;
}

// The lines of text, each split after its line end and keeping it (a last
// line without one is a line too).
inline std::vector<std::string> lines_of(const std::string& text, const std::string& line_end = "\n") {
  std::vector<std::string> lines;
  size_t p = 0;
  while (p < text.size()) {
    size_t e = text.find(line_end, p);
    e = e == std::string::npos ? text.size() : e + line_end.size();
    lines.push_back(text.substr(p, e - p));
    p = e;
  }
  return lines;
}

}  // namespace testlines
