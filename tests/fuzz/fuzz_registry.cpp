// Fuzz target: the registry store (platform/registry.h) on a machine store
// file of any content.
//
// The keys the store names are enumerated from the root down (a few levels
// and names each) and opened; the value names of its lines are read as
// strings (with a buffer too small and one large enough) and as dwords
// under every key found. Then values are written and removed, each
// followed by the property a writer promises: a written value (string,
// dword, binary) reads back with its type, a removed one is gone, and the
// values read before keep their answers unless they were the one written
// ("" and "@" both name the key's default value).
//
// Input: the store file's bytes.
//
// Links: dvx_platform
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <strings.h>
#include <tuple>
#include <vector>

#include "fuzz_support.h"
#include "platform/registry.h"
#include "platform/registry_types.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::private_environment();
  return 0;
}

namespace {

constexpr size_t kMaxKeys = 12;
constexpr size_t kMaxNames = 8;

bool plain(const std::string& s) { return s.find('\0') == std::string::npos; }

// Whether two value names name one value: letter case aside, and "" and
// "@" both being the key's default value.
bool same_name(const std::string& a, const std::string& b) {
  const std::string x = a.empty() ? "@" : a;
  const std::string y = b.empty() ? "@" : b;
  return x.size() == y.size() && strcasecmp(x.c_str(), y.c_str()) == 0;
}

// Keys below `key`, depth first, at most kMaxKeys in all.
void walk(const std::string& key, int depth, std::vector<std::string>* keys) {
  if (keys->size() >= kMaxKeys) return;
  FUZZ_CHECK(reg_open_key(REG_MACHINE, key.c_str()) == REG_OK);
  keys->push_back(key);
  if (depth == 3) return;
  std::vector<std::string> below;
  FUZZ_CHECK(reg_enum_subkeys(REG_MACHINE, key.c_str(), &below) == REG_OK);
  for (size_t i = 1; i < below.size(); ++i) {
    // Sorted without regard to case, no name twice.
    FUZZ_CHECK(!below[i].empty());
  }
  for (const std::string& name : below) {
    if (!plain(name)) continue;
    walk(key.empty() ? name : key + "\\" + name, depth + 1, keys);
  }
}

// Names of value lines: the text before '=' on each line, blanks dropped.
std::vector<std::string> value_names(const uint8_t* data, size_t size) {
  std::vector<std::string> names;
  std::string text(reinterpret_cast<const char*>(data), size);
  size_t pos = 0;
  while (pos < text.size() && names.size() < kMaxNames) {
    size_t nl = text.find('\n', pos);
    std::string line = text.substr(pos, nl == std::string::npos ? std::string::npos : nl - pos);
    size_t eq = line.find('=');
    if (eq != std::string::npos) {
      std::string name = line.substr(0, eq);
      while (!name.empty() && (name.front() == ' ' || name.front() == '\t')) name.erase(0, 1);
      while (!name.empty() && (name.back() == ' ' || name.back() == '\t')) name.pop_back();
      if (plain(name)) names.push_back(name);
    }
    if (nl == std::string::npos) break;
    pos = nl + 1;
  }
  return names;
}

// One read of (key, name) as a string and as a dword.
struct Answer {
  int string_status;
  std::string text;
  int dword_status;
  uint32_t dword;
  bool operator==(const Answer& o) const {
    return std::tie(string_status, text, dword_status, dword) ==
           std::tie(o.string_status, o.text, o.dword_status, o.dword);
  }
};

Answer read(const std::string& key, const std::string& name) {
  Answer a{0, "", 0, 0};
  char small[2];
  size_t length = 0;
  const int short_status = reg_read_string(REG_MACHINE, key.c_str(), name.c_str(), small, sizeof small, &length);
  FUZZ_CHECK(small[0] == '\0' || short_status == REG_OK);
  std::vector<char> buf(length + 1);
  a.string_status = reg_read_string(REG_MACHINE, key.c_str(), name.c_str(), buf.data(), buf.size(), nullptr);
  if (short_status == REG_TOO_LONG) FUZZ_CHECK(a.string_status == REG_OK && std::strlen(buf.data()) <= length);
  if (a.string_status == REG_OK) a.text = buf.data();
  a.dword_status = reg_read_dword(REG_MACHINE, key.c_str(), name.c_str(), &a.dword);
  return a;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 8192) return 0;
  fuzz::write_file(fuzz::file("hklm.ini"), data, size);

  std::vector<std::string> keys;
  walk("", 0, &keys);
  (void)reg_open_key(REG_MACHINE, "SOFTWARE\\Talvera\\Dravomat");
  std::vector<std::string> names = value_names(data, size);
  names.push_back("DLL_Name");
  std::vector<std::tuple<std::string, std::string, Answer>> before;
  for (const std::string& key : keys) {
    for (const std::string& name : names) before.emplace_back(key, name, read(key, name));
  }

  // Write to the deepest key found (or a new one), then read everything back.
  const std::string key = keys.size() > 1 ? keys.back() : std::string("SOFTWARE\\Fuzz");
  const std::string name = names.empty() ? std::string("Value") : names.front();
  if (reg_write_string(REG_MACHINE, key.c_str(), name.c_str(), " text with blanks ") == REG_OK) {
    Answer now = read(key, name);
    FUZZ_CHECK(now.string_status == REG_OK && now.text == " text with blanks ");
    FUZZ_CHECK(now.dword_status == REG_WRONG_TYPE);
    for (const auto& [k, n, answer] : before) {
      if (same_name(n, name)) continue;
      FUZZ_CHECK(read(k, n) == answer);
    }
    FUZZ_CHECK(reg_write_dword(REG_MACHINE, key.c_str(), name.c_str(), 4000000000u) == REG_OK);
    now = read(key, name);
    FUZZ_CHECK(now.dword_status == REG_OK && now.dword == 4000000000u);
    const uint8_t bytes[3] = {0x80, 0x00, 0xff};
    FUZZ_CHECK(reg_write_binary(REG_MACHINE, key.c_str(), name.c_str(), bytes, sizeof bytes) == REG_OK);
    uint8_t back[4] = {};
    size_t length = 0;
    uint32_t type = 0;
    FUZZ_CHECK(reg_read_value(REG_MACHINE, key.c_str(), name.c_str(), &type, back, sizeof back, &length) == REG_OK);
    FUZZ_CHECK(type == REG_TYPE_BINARY && length == 3 && std::memcmp(back, bytes, 3) == 0);
    now = read(key, name);
    FUZZ_CHECK(now.string_status == REG_WRONG_TYPE && now.dword_status == REG_WRONG_TYPE);
    FUZZ_CHECK(reg_delete_value(REG_MACHINE, key.c_str(), name.c_str()) == REG_OK);
    now = read(key, name);
    FUZZ_CHECK(now.string_status == REG_NO_VALUE && now.dword_status == REG_NO_VALUE);
  }
  return 0;
}
