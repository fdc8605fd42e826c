// Character class tables of the text key encoders.
//
// No routine lives here; the tables are built at compile time. They drive
// the text key options: dictionary order keeps classes 1 and 2, ignoring
// controls drops class 0, case folding flips bit 0x20 of class 1. The
// EBCDIC translation tables the character encoders use are
// common/ebcdic.h.
#include <array>
#include <cstdint>

#include "engine/keys/encode_char.h"

namespace {

constexpr std::array<uint8_t, 256> make_class_table(bool sjis) {
  std::array<uint8_t, 256> t{};
  for (int b = 0; b < 256; ++b) {
    uint8_t c = 3;
    if (b <= 0x1F || (b >= 0x7F && b <= 0x9F) || b == 0xFF) c = 0;
    if (b >= 0x61 && b <= 0x7A) c = 1;
    if (b == 0x20 || (b >= 0x30 && b <= 0x39) || (b >= 0x41 && b <= 0x5A)) c = 2;
    if (sjis && b >= 0x80 && b <= 0x9F) c = 3;
    t[b] = c;
  }
  return t;
}

constexpr std::array<uint8_t, 256> kClass = make_class_table(false);
constexpr std::array<uint8_t, 256> kClassSjis = make_class_table(true);

}  // namespace

extern const std::array<uint8_t, 256> key_char_class = kClass;
extern const std::array<uint8_t, 256> key_char_class_sjis = kClassSjis;
