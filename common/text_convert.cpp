// Conversion of command-line text into the code set of the records.
//
//   text_to_utf16   command-line text (UTF-8, NUL-ended or of a given
//                   length) into UTF-16 code units.
//   utf16_to_utf8   UTF-16 code units into UTF-8 bytes.
//
// Text for a UTF-8 code set goes through both, so a well-formed text comes
// out as it went in and an ill-formed byte comes out as U+FFFD (EF BF BD).
#include "common/text_convert.h"

#include <cstring>

namespace {

constexpr uint32_t kReplacement = 0xFFFD;

// Decodes the character at text[i] of the n bytes at text; moves i behind
// it.
uint32_t decode_utf8(const unsigned char* text, size_t n, size_t* i) {
  const unsigned char lead = text[*i];
  int extra;
  uint32_t code;
  uint32_t least;
  if (lead < 0x80) {
    ++*i;
    return lead;
  } else if (lead >= 0xC2 && lead <= 0xDF) {
    extra = 1, code = lead & 0x1F, least = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    extra = 2, code = lead & 0x0F, least = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    extra = 3, code = lead & 0x07, least = 0x10000;
  } else {
    ++*i;
    return kReplacement;
  }
  for (int k = 1; k <= extra; ++k) {
    const size_t at = *i + static_cast<size_t>(k);
    if (at >= n || (text[at] & 0xC0) != 0x80) {
      ++*i;
      return kReplacement;
    }
    code = (code << 6) | (text[at] & 0x3F);
  }
  if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
    ++*i;
    return kReplacement;
  }
  *i += static_cast<size_t>(extra) + 1;
  return code;
}

}  // namespace

std::vector<uint16_t> text_to_utf16(const char* text) {
  return text_to_utf16(reinterpret_cast<const uint8_t*>(text), std::strlen(text));
}

std::vector<uint16_t> text_to_utf16(const uint8_t* bytes, size_t n) {
  std::vector<uint16_t> units;
  size_t i = 0;
  while (i < n) {
    uint32_t code = decode_utf8(bytes, n, &i);
    if (code >= 0x10000) {
      code -= 0x10000;
      units.push_back(static_cast<uint16_t>(0xD800 | (code >> 10)));
      units.push_back(static_cast<uint16_t>(0xDC00 | (code & 0x3FF)));
    } else {
      units.push_back(static_cast<uint16_t>(code));
    }
  }
  return units;
}

std::vector<uint8_t> utf16_to_utf8(const std::vector<uint16_t>& units) {
  std::vector<uint8_t> out;
  for (size_t i = 0; i < units.size(); ++i) {
    uint32_t code = units[i];
    if (code >= 0xD800 && code <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
        units[i + 1] <= 0xDFFF) {
      code = 0x10000 + ((code - 0xD800) << 10) + (units[i + 1] - 0xDC00);
      ++i;
    } else if (code >= 0xD800 && code <= 0xDFFF) {
      code = kReplacement;
    }
    if (code < 0x80) {
      out.push_back(static_cast<uint8_t>(code));
    } else if (code < 0x800) {
      out.push_back(static_cast<uint8_t>(0xC0 | (code >> 6)));
      out.push_back(static_cast<uint8_t>(0x80 | (code & 0x3F)));
    } else if (code < 0x10000) {
      out.push_back(static_cast<uint8_t>(0xE0 | (code >> 12)));
      out.push_back(static_cast<uint8_t>(0x80 | ((code >> 6) & 0x3F)));
      out.push_back(static_cast<uint8_t>(0x80 | (code & 0x3F)));
    } else {
      out.push_back(static_cast<uint8_t>(0xF0 | (code >> 18)));
      out.push_back(static_cast<uint8_t>(0x80 | ((code >> 12) & 0x3F)));
      out.push_back(static_cast<uint8_t>(0x80 | ((code >> 6) & 0x3F)));
      out.push_back(static_cast<uint8_t>(0x80 | (code & 0x3F)));
    }
  }
  return out;
}
