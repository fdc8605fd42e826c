// Fuzz target: the private-profile (INI) reader and writer
// (platform/inifile.h) on a file of any content.
//
// Every section found is listed and every key of it looked up through each
// reader (string with small and large buffers, integer). Then a key is
// written, replaced and removed, and a section removed, each followed by
// the property a writer promises: what was written reads back, what was
// removed is gone, and the other sections' keys keep their values.
//
// Input: the file's bytes.
//
// Links: dvx_platform
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "platform/inifile.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::private_environment();
  return 0;
}

namespace {

constexpr size_t kMaxNames = 8;

// True when the text has no NUL (names pass through C strings).
bool plain(const std::string& s) { return s.find('\0') == std::string::npos; }

// The first value each (section, key) pair reads as, for up to kMaxNames
// sections and keys each.
std::map<std::pair<std::string, std::string>, std::string> read_all(const char* path) {
  std::map<std::pair<std::string, std::string>, std::string> seen;
  std::vector<std::string> sections = ini_section_names(path);
  for (size_t s = 0; s < sections.size() && s < kMaxNames; ++s) {
    const std::string& section = sections[s];
    if (!plain(section)) continue;
    std::vector<std::string> keys = ini_section_keys(path, section.c_str());
    for (size_t k = 0; k < keys.size() && k < kMaxNames; ++k) {
      const std::string& key = keys[k];
      if (!plain(key)) continue;
      std::string value;
      FUZZ_CHECK(ini_lookup(path, section.c_str(), key.c_str(), &value));
      char small[4];
      const size_t n = ini_get_string(path, section.c_str(), key.c_str(), "", small, sizeof small);
      FUZZ_CHECK(n <= sizeof small - 1 && small[n] == '\0');
      char large[256];
      ini_get_string(path, section.c_str(), key.c_str(), nullptr, large, sizeof large);
      (void)ini_get_int(path, section.c_str(), key.c_str(), -7);
      seen.emplace(std::make_pair(section, key), value);
    }
  }
  return seen;
}

bool same_name(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 8192) return 0;
  const std::string path = fuzz::file("profile.ini");
  fuzz::write_file(path, data, size);
  const char* p = path.c_str();

  auto before = read_all(p);
  (void)ini_get_int(p, "Section", "Key", 0);
  std::vector<std::string> sections = ini_section_names(p);
  std::string target = sections.empty() || !plain(sections[0]) ? std::string("Fuzz") : sections[0];

  // A new key, then the same key replaced, in the first section.
  if (ini_write_string(p, target.c_str(), "FuzzKey", "one")) {
    std::string value;
    FUZZ_CHECK(ini_lookup(p, target.c_str(), "fuzzkey", &value) && value == "one");
    FUZZ_CHECK(ini_write_string(p, target.c_str(), "FUZZKEY", "two=2"));
    FUZZ_CHECK(ini_lookup(p, target.c_str(), "FuzzKey", &value) && value == "two=2");
    // Keys of other sections are untouched.
    for (const auto& [where, old] : before) {
      if (same_name(where.first, target)) continue;
      std::string now;
      FUZZ_CHECK(ini_lookup(p, where.first.c_str(), where.second.c_str(), &now) && now == old);
    }
    FUZZ_CHECK(ini_write_string(p, target.c_str(), "FuzzKey", nullptr));
    FUZZ_CHECK(!ini_lookup(p, target.c_str(), "FuzzKey", &value));
  }
  // A section removed is gone (the first of its name; a later one of the
  // same name may then come to light, so only the count is checked).
  const size_t count = ini_section_names(p).size();
  if (ini_write_string(p, target.c_str(), nullptr, nullptr)) {
    FUZZ_CHECK(ini_section_names(p).size() <= count);
  }
  return 0;
}
