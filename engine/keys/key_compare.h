// The one comparison of the sort: two KeyImages as unsigned numbers.
//
// Every record the engine sorts or merges carries a KeyImage in front of
// its SortRecord, written by the key encoders so that plain unsigned
// comparison gives the requested order, whatever the key types, code sets
// and orders. The rule: compare the images as unsigned 32-bit words
// (least significant byte first in each word) from the last word down to
// the first; the first unequal word decides. That is the same as reading
// each image as one unsigned number whose most significant byte is the
// image's last byte. The in-memory sort, run generation, the run index and
// both merges call compare_key_images and nothing else to order records.
//
// Speed: the image length is a multiple of 4 (key_image_length is rounded
// up by the builders), so the images are read from the top as 8-byte
// little-endian words, whose unsigned order is exactly the order of the
// bytes they hold, most significant at the higher address; a length that
// is 4 modulo 8 ends with one 4-byte word at offset 0. No byte swapping is
// needed on a little-endian machine. Loads go through memcpy, so the
// images need no particular alignment.
//
// Example: a = 01 00 00 00 | 00 00 00 02 and b = ff 00 00 00 | 00 00 00 01
// (8 bytes each). The top word decides: a's 0x02000000.. is above b's, so
// a > b although b's first byte is larger.
#pragma once

#include <cstdint>
#include <cstring>

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "key images are read as little-endian words");

// Compares two KeyImages of `length` bytes (a multiple of 4). Result: -1
// when a orders before b, 0 when they are equal, 1 when a orders after b.
inline int compare_key_images(const uint8_t* a, const uint8_t* b, uint32_t length) {
  uint32_t i = length;
  while (i >= 8) {
    i -= 8;
    uint64_t wa;
    uint64_t wb;
    std::memcpy(&wa, a + i, 8);
    std::memcpy(&wb, b + i, 8);
    if (wa != wb) return wa < wb ? -1 : 1;
  }
  if (i >= 4) {
    // length is 4 modulo 8: the lowest word stands alone at offset i - 4 (= 0)
    i -= 4;
    uint32_t wa;
    uint32_t wb;
    std::memcpy(&wa, a + i, 4);
    std::memcpy(&wb, b + i, 4);
    if (wa != wb) return wa < wb ? -1 : 1;
  }
  return 0;
}

// True when a orders strictly before b (the form std::sort and the
// tournament trees want).
inline bool key_image_less(const uint8_t* a, const uint8_t* b, uint32_t length) {
  return compare_key_images(a, b, length) < 0;
}
