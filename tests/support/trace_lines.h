// The lines of the fault table's trace (DVX_FAULT_INJECT's trace rule,
// platform/fault_inject.h): the calls that sync and name files, one a
// line, in the order they came; and where a call stands among them.
#pragma once

#include <string>
#include <vector>

namespace tracetest {

inline std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  for (size_t at = 0; at < text.size();) {
    const size_t end = text.find('\n', at);
    lines.push_back(text.substr(at, end - at));
    if (end == std::string::npos) break;
    at = end + 1;
  }
  return lines;
}

// Where the first line beginning with `prefix` stands (-1: none).
inline int first_at(const std::vector<std::string>& lines, const std::string& prefix) {
  for (size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].compare(0, prefix.size(), prefix) == 0) return static_cast<int>(i);
  }
  return -1;
}

// What follows the word on the lines that begin with `word` ("sync":
// the files synced, in order).
inline std::vector<std::string> after(const std::vector<std::string>& lines, const std::string& word) {
  std::vector<std::string> out;
  for (const std::string& l : lines) {
    if (l.compare(0, word.size() + 1, word + " ") == 0) out.push_back(l.substr(word.size() + 1));
  }
  return out;
}

}  // namespace tracetest
