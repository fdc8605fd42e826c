// The one way the test programs make a private folder: a fresh
// "PREFIX-XXXXXX" below the first of a list of bases that takes one.
// Header only, standard library and POSIX only, so the GoogleTest
// programs, the private environment and the fuzz targets share it.
#pragma once

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>
#include <stdlib.h>

namespace freshfolder {

// A fresh folder below the first base in `bases` where one can be made,
// as a full path; "" when none took one, each base's reason appended to
// *why ("base: reason", "; " between them). A base that is not a full
// path is passed over: a folder below it would be made, and later
// removed, wherever the program happened to start.
inline std::string make(const std::vector<std::string>& bases, const char* prefix, std::string* why) {
  for (const std::string& base : bases) {
    if (base.empty() || base[0] != '/') continue;
    std::string templ = base + "/" + prefix + "-XXXXXX";
    std::vector<char> buf(templ.begin(), templ.end());
    buf.push_back('\0');
    if (::mkdtemp(buf.data()) != nullptr) return std::string(buf.data());
    *why += (why->empty() ? "" : "; ") + base + ": " + std::strerror(errno);
  }
  return std::string();
}

// The caller's TMPDIR when it is a full path, else /tmp.
inline std::string tmpdir_or_tmp() {
  const char* t = std::getenv("TMPDIR");
  return t != nullptr && t[0] == '/' ? std::string(t) : std::string("/tmp");
}

// The caller's TMPDIR when it is a full path, then /tmp.
inline std::vector<std::string> tmpdir_then_tmp() {
  std::vector<std::string> bases{tmpdir_or_tmp()};
  if (bases.front() != "/tmp") bases.emplace_back("/tmp");
  return bases;
}

}  // namespace freshfolder
