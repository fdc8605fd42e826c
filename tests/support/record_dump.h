// The form both commands' tests give the parameter records they hand to
// drvoopen: "name=value" pairs, one form for the in-process tests and for
// the stand-in engines, which write them to a file. These are the pieces
// the classic (dravo) and the extended (dravoex) dumps have in common.
#pragma once

#include <cstdint>
#include <cstdio>
#include <map>
#include <string>

#include "dravonix/drvo.h"

namespace recdump {

using RecordDump = std::map<std::string, std::string>;

// A value as "0x" and at least two hex digits.
inline std::string hex2(unsigned value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%02x", value);
  return text;
}

// n bytes as hex digits, two a byte.
inline std::string hex_bytes(const uint8_t* bytes, size_t n) {
  std::string out;
  for (size_t i = 0; i < n; ++i) {
    char b[4];
    std::snprintf(b, sizeof b, "%02x", bytes[i]);
    out += b;
  }
  return out;
}

// The field separator's bytes in hex up to its terminator: a 16-bit zero at
// an even offset for the UCS-2 code sets, else a zero byte (DRVOPRIM or
// DRVOPRIM_EX).
template <typename Prim>
std::string dump_separator(const Prim& prim) {
  if (prim.fldsep == nullptr) return "null";
  const auto* bytes = reinterpret_cast<const uint8_t*>(prim.fldsep);
  const bool wide = prim.cdmode == 240 || prim.cdmode == 242;
  size_t n = 0;
  while (wide ? (bytes[n] != 0 || bytes[n + 1] != 0) : bytes[n] != 0) n += wide ? 2 : 1;
  return hex_bytes(bytes, n);
}

// The weights of a collating table that differ from the identity, as
// "XX>YY" items joined by separator; "identity" when none differs. A table
// that is mostly zero is shown from zero instead: "zero", or "zero:" and
// the items whose weight is not 0.
inline std::string dump_collating(const uint8_t* table, const char* separator) {
  int zeros = 0;
  for (int i = 0; i < 256; ++i) zeros += table[i] == 0 ? 1 : 0;
  const bool from_zero = zeros > 128;
  std::string out;
  for (int i = 0; i < 256; ++i) {
    if (from_zero ? table[i] == 0 : table[i] == i) continue;
    char item[8];
    std::snprintf(item, sizeof item, "%02x>%02x", i, table[i]);
    out += (out.empty() ? "" : separator) + std::string(item);
  }
  if (from_zero) return out.empty() ? "zero" : "zero:" + out;
  return out.empty() ? "identity" : out;
}

// item(0) .. item(count - 1) joined by ','.
template <typename F>
std::string joined(uint32_t count, F item) {
  std::string out;
  for (uint32_t i = 0; i < count; ++i) out += (i ? "," : "") + item(i);
  return out;
}

// A key entry's position.length.type.order.options.options2 (what follows
// it, a collating table or a kanji definition, each dump shows its way).
inline std::string dump_key_head(const KeyEntry& k) {
  return std::to_string(k.position) + "." + std::to_string(k.length) + "." + std::to_string(k.type) + "." +
         hex2(k.order) + "." + hex2(k.options) + "." + hex2(k.options2);
}

// A summation field: position.length.type.format1.format2.
inline std::string dump_summation_field(const SummationField& f) {
  return std::to_string(f.position) + "." + std::to_string(f.length) + "." + std::to_string(f.type) + "." +
         std::to_string(f.format1) + "." + std::to_string(f.format2);
}

// The pairs as lines, in name order.
inline std::string dump_text(const RecordDump& d) {
  std::string out;
  for (const auto& [name, value] : d) out += name + "=" + value + "\n";
  return out;
}

// Lines "name=value" back into pairs (other lines are left out).
inline RecordDump dump_parse(const std::string& text) {
  RecordDump d;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(start, end - start);
    const size_t eq = line.find('=');
    if (eq != std::string::npos) d[line.substr(0, eq)] = line.substr(eq + 1);
    start = end + 1;
  }
  return d;
}

}  // namespace recdump
