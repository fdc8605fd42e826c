// Selection operand encoders of characters and text.
//
// Routines (each writes the image of one operand and answers how much of
// it counts; called once per operand per condition):
//   encode_sjis_sel, encode_utf8_chars_sel
//       character-wise operands of fixed and variable records: the sort
//       key image (encode_sjis_chars, encode_utf8_chars), answering 2 or 3
//       times the number of characters
//   encode_text_key_sel, encode_text_utf8_sel, encode_text_uc2le_sel,
//   encode_text_uc2be_sel
//       text operands with the condition's key options: the image of the
//       sort key twin (ascending), answering the meaningful length
//   encode_text_sjis_sel, encode_text_utf8_chars_sel
//       character-wise text operands: options, then characters
//   encode_text_utf8_collate_sel
//       the collation form: the twin's image and the transform's length
//   encode_text_col_sel
//       a collating table's ranks padded to the key length
//
// The meaningful length is what the text selectors compare on when the
// two operands differ in length: the top bytes of each image that hold the
// operand. Without the options 0x10 and 0x80 it is the number of text
// bytes the options leave. It is counted here by walking the operand with
// the same decisions the text key encoders make (leading blanks and tabs
// skipped with 0x01; with 0x02 only letters, digits and blanks kept; with
// 0x04 controls dropped; a multi-byte character kept whole unless 0x02
// drops it), rather than read back from the image, where a kept 0x00
// character would look like padding.
//
// Example: "  ab" with option 0x01 and K = 4 gives the image 00 00 62 61
// and the meaningful length 2; "ab" without options gives 62 61 and 2, so
// the two compare equal.
#include <cstring>

#include "engine/api/sort_context.h"
#include "engine/core/encode_char.h"
#include "engine/core/select_encode.h"

namespace {

constexpr uint8_t kBlank = 0x20;
constexpr uint8_t kTab = 0x09;

// ---- How the text key encoders see characters ----------------------------

struct ByteScript {
  static constexpr uint32_t kUnit = 1;
  static uint32_t load(const uint8_t* p) { return *p; }
  static uint32_t char_bytes(const uint8_t*) { return 1; }
  static uint8_t klass(uint32_t v) { return key_char_class[v]; }
};
// UTF-8: lead bytes with the three top bits set start 3 bytes, with only
// the two top bits set 2 bytes; any other byte is a character of its own.
struct Utf8Script : ByteScript {
  static uint32_t char_bytes(const uint8_t* p) {
    if ((*p & 0xE0) == 0xE0) return 3;
    if ((*p & 0xC0) == 0xC0) return 2;
    return 1;
  }
};
// Shift-JIS (the character-wise form): a lead byte takes its follower.
struct SjisScript : ByteScript {
  static uint32_t char_bytes(const uint8_t* p) {
    const uint8_t c = *p;
    return ((c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC)) ? 2 : 1;
  }
  static uint8_t klass(uint32_t v) { return key_char_class_sjis[v]; }
};
// UTF-16: 2-byte units; a unit above 0xFF is of class 3.
struct Uc2LeScript {
  static constexpr uint32_t kUnit = 2;
  static uint32_t load(const uint8_t* p) { return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8); }
  static uint32_t char_bytes(const uint8_t*) { return 2; }
  static uint8_t klass(uint32_t v) { return v > 0xFF ? 3 : key_char_class[v]; }
};
struct Uc2BeScript : Uc2LeScript {
  static uint32_t load(const uint8_t* p) { return (static_cast<uint32_t>(p[0]) << 8) | static_cast<uint32_t>(p[1]); }
};

struct Kept {
  uint32_t bytes;       // text bytes the options leave
  uint32_t characters;  // characters among them
};

// The text the options 0x01-0x08 leave of field[0..n).
template <typename S>
Kept kept_text(const uint8_t* field, uint32_t n, uint8_t attributes) {
  constexpr uint32_t u = S::kUnit;
  Kept kept{0, 0};
  uint32_t p = 0;
  if ((attributes & 0x01) != 0) {
    while (p + u <= n) {
      const uint32_t v = S::load(field + p);
      if (v != kBlank && v != kTab) break;
      p += u;
    }
  }
  const bool filtering = (attributes & 0x0F) != 0;
  const bool dictionary = (attributes & 0x02) != 0;
  const bool no_controls = (attributes & 0x04) != 0;
  while (p + u <= n) {
    uint32_t bytes = S::char_bytes(field + p);
    if (bytes > u) {
      if (bytes > n - p) bytes = n - p;  // cut by the end: the bytes it has
      if (!dictionary) {
        kept.bytes += bytes;
        kept.characters += 1;
      }
      p += bytes;
      continue;
    }
    const uint32_t v = S::load(field + p);
    p += u;
    if (filtering) {
      const uint8_t c = S::klass(v);
      if (dictionary && c != 1 && c != 2) continue;
      if (no_controls && c == 0) continue;
    }
    kept.bytes += u;
    kept.characters += 1;
  }
  return kept;
}

// The meaningful length of a text-key image of K bytes made from n bytes.
template <typename S>
int32_t meaningful_length(const uint8_t* field, uint32_t k, uint32_t n, uint8_t attributes) {
  if ((attributes & 0x80) != 0) return static_cast<int32_t>(2 * k);
  if ((attributes & 0x10) != 0) return static_cast<int32_t>(k);
  if (n > k) n = k;
  n -= n % S::kUnit;
  if ((attributes & 0x0F) == 0) return static_cast<int32_t>(n);
  return static_cast<int32_t>(kept_text<S>(field, n, attributes).bytes);
}

// Characters of field[0..n) as the character-wise encoders split them.
template <typename S>
uint32_t characters(const uint8_t* field, uint32_t n) {
  uint32_t count = 0;
  for (uint32_t p = 0; p < n; ++count) {
    uint32_t bytes = S::char_bytes(field + p);
    p += bytes > n - p ? n - p : bytes;
  }
  return count;
}

}  // namespace

int32_t encode_sjis_sel(SortContext* ctx, uint8_t* image, const uint8_t* field, uint32_t length, uint8_t,
                        KeyExtra extra) {
  if (encode_sjis_chars(ctx, image, field, length, 0x10, extra) < 0) return -1;
  return static_cast<int32_t>(2 * characters<SjisScript>(field, length));
}

int32_t encode_utf8_chars_sel(SortContext* ctx, uint8_t* image, const uint8_t* field, uint32_t length, uint8_t,
                              KeyExtra extra) {
  if (encode_utf8_chars(ctx, image, field, length, 0x10, extra) < 0) return -1;
  return static_cast<int32_t>(3 * characters<Utf8Script>(field, length));
}

int32_t encode_text_key_sel(SortContext* ctx, uint8_t* image, const uint8_t* field, uint32_t key_length,
                            uint32_t available, uint8_t, uint8_t attributes, KeyExtra extra) {
  if (encode_text_key(ctx, image, field, key_length, available, 0x10, attributes, extra) < 0) return -1;
  return meaningful_length<ByteScript>(field, key_length, available, attributes);
}

int32_t encode_text_utf8_sel(SortContext* ctx, uint8_t* image, const uint8_t* field, uint32_t key_length,
                             uint32_t available, uint8_t, uint8_t attributes, KeyExtra extra) {
  if (encode_text_utf8(ctx, image, field, key_length, available, 0x10, attributes, extra) < 0) return -1;
  return meaningful_length<Utf8Script>(field, key_length, available, attributes);
}

int32_t encode_text_uc2le_sel(SortContext* ctx, uint8_t* image, const uint8_t* field, uint32_t key_length,
                              uint32_t available, uint8_t, uint8_t attributes, KeyExtra extra) {
  if (encode_text_uc2le(ctx, image, field, key_length, available, 0x10, attributes, extra) < 0) return -1;
  return meaningful_length<Uc2LeScript>(field, key_length, available, attributes);
}

int32_t encode_text_uc2be_sel(SortContext* ctx, uint8_t* image, const uint8_t* field, uint32_t key_length,
                              uint32_t available, uint8_t, uint8_t attributes, KeyExtra extra) {
  if (encode_text_uc2be(ctx, image, field, key_length, available, 0x10, attributes, extra) < 0) return -1;
  return meaningful_length<Uc2BeScript>(field, key_length, available, attributes);
}

int32_t encode_text_sjis_sel(SortContext* ctx, uint8_t* image, const uint8_t* field, uint32_t key_length,
                             uint32_t available, uint8_t, uint8_t attributes, KeyExtra extra) {
  if (encode_text_sjis(ctx, image, field, key_length, available, 0x10, attributes, extra) < 0) return -1;
  const uint32_t n = available < key_length ? available : key_length;
  const uint32_t chars = (attributes & 0x0F) != 0 ? kept_text<SjisScript>(field, n, attributes).characters
                                                  : characters<SjisScript>(field, n);
  return static_cast<int32_t>(2 * chars);
}

int32_t encode_text_utf8_chars_sel(SortContext* ctx, uint8_t* image, const uint8_t* field, uint32_t key_length,
                                   uint32_t available, uint8_t, uint8_t attributes, KeyExtra extra) {
  if (encode_text_utf8_chars(ctx, image, field, key_length, available, 0x10, attributes, extra) < 0) return -1;
  const uint32_t n = available < key_length ? available : key_length;
  const uint32_t chars = (attributes & 0x0F) != 0 ? kept_text<Utf8Script>(field, n, attributes).characters
                                                  : characters<Utf8Script>(field, n);
  return static_cast<int32_t>(3 * chars);
}

int32_t encode_text_utf8_collate_sel(SortContext* ctx, uint8_t* image, const uint8_t* field, uint32_t key_length,
                                     uint32_t available, uint8_t, uint8_t attributes, KeyExtra extra) {
  if (encode_text_utf8_collate(ctx, image, field, key_length, available, 0x10, attributes, extra) < 0) return -1;
  // The transform holds no zero byte and lies reversed at the top of the
  // 12K-byte image: its length is the run of nonzero bytes from the top.
  const uint32_t size = 12 * key_length;
  uint32_t length = 0;
  while (length < size && image[size - 1 - length] != 0) ++length;
  return static_cast<int32_t>(length);
}

int32_t encode_text_col_sel(SortContext* ctx, uint8_t* image, const uint8_t* field, uint32_t key_length,
                            uint32_t available, uint8_t order, uint8_t attributes, KeyExtra extra) {
  return encode_text_col(ctx, image, field, key_length, available, order, attributes, extra);
}
