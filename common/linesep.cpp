// Line-separator detection for text records (see linesep.h).
//
// judge_line_separator       finds LF, CR or CR LF in the first data of a
//                            byte-text input, or chooses CR LF when the data
//                            has none and a separator can still be appended.
// judge_line_separator_ucs2  the same over UTF-16 characters in the byte
//                            order of the code set.
// shift_field_positions      after a detection, lets the output record length
//                            of a reconstructing request include the
//                            separator.
#include "common/linesep.h"

namespace {

constexpr uint8_t kLF = 0x0A;
constexpr uint8_t kCR = 0x0D;

// Stores n separator bytes and the terminating zero byte.
int store_separator(PluginAttributes* attr, const uint8_t* bytes, uint32_t n) {
  for (uint32_t i = 0; i < n; ++i) attr->separator[i] = bytes[i];
  attr->separator[n] = 0;
  attr->separator_length = n;
  return 0;
}

// Whether data of length bytes leaves room for a separator of extra bytes
// within the group's largest record length.
bool room_for(const uint32_t* capacity, size_t length, uint32_t extra) {
  return capacity != nullptr && static_cast<uint64_t>(*capacity) >= static_cast<uint64_t>(length) + extra;
}

}  // namespace

int judge_line_separator(PluginAttributes* attr, const uint32_t* capacity, const uint8_t* data,
                         size_t length) {
  if (attr == nullptr || attr->separator == nullptr) return -1;
  static const uint8_t lf[] = {kLF};
  static const uint8_t cr[] = {kCR};
  static const uint8_t crlf[] = {kCR, kLF};
  for (size_t i = 0; i < length; ++i) {
    if (data[i] == kLF) return store_separator(attr, lf, 1);
    if (data[i] == kCR) {
      if (i + 1 < length && data[i + 1] == kLF) return store_separator(attr, crlf, 2);
      return store_separator(attr, cr, 1);
    }
  }
  if (!room_for(capacity, length, 2)) return -1;
  return store_separator(attr, crlf, 2);
}

int judge_line_separator_ucs2(PluginAttributes* attr, const uint32_t* capacity,
                              const uint8_t* data, size_t length) {
  if (attr == nullptr || attr->separator == nullptr) return -1;
  const bool little = attr->code_set == CODESET_UCS2_LE;
  // One character as its two bytes in the code set's order.
  auto unit = [little](uint8_t c, uint8_t* out) {
    out[0] = little ? c : 0;
    out[1] = little ? 0 : c;
  };
  auto char_at = [&](size_t i) -> uint16_t {
    return little ? static_cast<uint16_t>(data[i] | (data[i + 1] << 8))
                  : static_cast<uint16_t>((data[i] << 8) | data[i + 1]);
  };
  uint8_t sep[4];
  const size_t whole = length & ~static_cast<size_t>(1);  // bytes of whole characters
  for (size_t i = 0; i < whole; i += 2) {
    const uint16_t c = char_at(i);
    if (c == kLF) {
      unit(kLF, sep);
      return store_separator(attr, sep, 2);
    }
    if (c == kCR) {
      unit(kCR, sep);
      if (i + 2 < whole && char_at(i + 2) == kLF) {
        unit(kLF, sep + 2);
        return store_separator(attr, sep, 4);
      }
      return store_separator(attr, sep, 2);
    }
  }
  if (!room_for(capacity, length, 4)) return -1;
  unit(kCR, sep);
  unit(kLF, sep + 2);
  return store_separator(attr, sep, 4);
}

int shift_field_positions(PluginAttributes* attr) {
  if (attr == nullptr || attr->reconstruct_on == 0 || attr->output_record_length == nullptr) return 0;
  *attr->output_record_length += attr->separator_length;
  return 1;
}
