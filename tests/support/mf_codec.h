// Micro Focus data files as the tests see them, written apart from the
// plug-ins so that each side checks the other: the hand-made fixture text,
// files built from records, and files taken apart into records.
//
// Fixture text (tests/plugins/mfcobol/fixtures/*.hex): byte values in hex
// ("30 7E"), a value repeated ("00*32"), text in double quotes ("ABC");
// '#' starts a comment that runs to the end of the line.
#pragma once

#include <cctype>
#include <cstdint>
#include <string>
#include <vector>

namespace mfcodec {

inline std::string parse_hex(const std::string& text) {
  std::string out;
  size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    if (c == '#') {
      while (i < text.size() && text[i] != '\n') ++i;
    } else if (c == '"') {
      size_t end = text.find('"', i + 1);
      if (end == std::string::npos) end = text.size();
      out += text.substr(i + 1, end - i - 1);
      i = end + 1;
    } else if (std::isxdigit(static_cast<unsigned char>(c))) {
      const int value = std::stoi(text.substr(i, 2), nullptr, 16);
      i += 2;
      size_t repeat = 1;
      if (i < text.size() && text[i] == '*') {
        size_t used = 0;
        repeat = std::stoul(text.substr(i + 1), &used);
        i += 1 + used;
      }
      out.append(repeat, static_cast<char>(value));
    } else {
      ++i;
    }
  }
  return out;
}

inline uint32_t be(const std::string& s, size_t at, size_t n) {
  uint32_t v = 0;
  for (size_t k = 0; k < n; ++k) v = v << 8 | static_cast<uint8_t>(s[at + k]);
  return v;
}

// The 128-byte header of a variable file (kind 1 sequential, 3 relative).
inline std::string header(uint32_t max_length, uint8_t kind) {
  std::string h(128, '\0');
  const bool long_headers = max_length >= 4095;
  h[0] = 0x30;
  if (long_headers) h[3] = 0x7C;
  else h[1] = 0x7E;
  h[37] = 0x3E;
  h[39] = static_cast<char>(kind);
  h[48] = 0x01;
  for (int k = 0; k < 4; ++k) h[54 + k] = static_cast<char>(max_length >> (24 - 8 * k));
  h[61] = 0x01;
  return h;
}

inline size_t header_size_of(uint32_t max_length) { return max_length >= 4095 ? 4 : 2; }

inline std::string record_header(size_t header_size, uint32_t length) {
  std::string h;
  if (header_size == 2) {
    h += static_cast<char>(0x40 | (length >> 8));
    h += static_cast<char>(length & 0xFF);
  } else {
    for (int k = 0; k < 4; ++k) h += static_cast<char>((k == 0 ? 0x40 : 0) | ((length >> (24 - 8 * k)) & 0xFF));
  }
  return h;
}

// A variable record-sequential file of the records.
inline std::string sequential_variable_file(const std::vector<std::string>& records, uint32_t max_length) {
  const size_t hs = header_size_of(max_length);
  std::string out = header(max_length, 1);
  for (const std::string& r : records) {
    std::string slot = record_header(hs, static_cast<uint32_t>(r.size())) + r;
    while (slot.size() % 4 != 0 || (hs == 2 && slot.size() < 8)) slot += ' ';
    out += slot;
  }
  return out;
}

// The data records of a variable record-sequential file; false in *ok when
// the file is not one (bad header, a slot cut short, padding not spaces).
inline std::vector<std::string> parse_sequential_variable(const std::string& file, bool* ok) {
  std::vector<std::string> out;
  *ok = false;
  if (file.empty()) {
    *ok = true;
    return out;
  }
  if (file.size() < 128 || file[0] != 0x30) return out;
  const size_t hs = header_size_of(be(file, 54, 4));
  size_t at = 128;
  while (at < file.size()) {
    if (at + hs > file.size()) return out;
    const uint32_t word = be(file, at, hs);
    const uint32_t type = word >> (hs * 8 - 4);
    const uint32_t length = word & (hs == 2 ? 0x0FFF : 0x0FFFFFFF);
    size_t slot = (hs + length + 3) & ~size_t{3};
    if (hs == 2 && slot < 8) slot = 8;
    if (at + slot > file.size()) return out;
    for (size_t k = hs + length; k < slot; ++k)
      if (file[at + k] != ' ') return out;
    if (type == 4) out.push_back(file.substr(at + hs, length));
    at += slot;
  }
  *ok = true;
  return out;
}

// The present records of a relative file (variable: behind its header, with
// record headers); false in *ok when the file is not one.
inline std::vector<std::string> parse_relative(const std::string& file, uint32_t record_length, bool variable,
                                               bool* ok) {
  std::vector<std::string> out;
  *ok = false;
  size_t at = 0;
  size_t hs = 0;
  if (variable && !file.empty()) {
    if (file.size() < 128 || file[0] != 0x30 || file[39] != 0x03) return out;
    hs = header_size_of(be(file, 54, 4));
    at = 128;
  }
  const size_t slot = hs + record_length + 2;
  while (at < file.size()) {
    if (at + slot > file.size()) return out;
    if (file[at + slot - 2] != 0x0D || file[at + slot - 1] != 0x0A) return out;
    if (!variable) {
      out.push_back(file.substr(at, record_length));
    } else {
      const uint32_t length = be(file, at, hs) & (hs == 2 ? 0x0FFF : 0x0FFFFFFF);
      if (length > record_length) return out;
      for (size_t k = hs + length; k < hs + record_length; ++k)
        if (file[at + k] != '\0') return out;
      out.push_back(file.substr(at + hs, length));
    }
    at += slot;
  }
  *ok = true;
  return out;
}

}  // namespace mfcodec
