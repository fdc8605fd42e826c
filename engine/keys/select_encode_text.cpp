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

#include "engine/context/sort_context.h"
#include "engine/keys/encode_char.h"
#include "engine/keys/encode_text.h"
#include "engine/keys/encode_text_scripts.h"
#include "engine/keys/select_encode.h"

namespace {

// How the text key encoders see characters (encode_text_scripts.h).
using keyenc::ByteText;
using keyenc::SjisText;
using keyenc::Uc2BeText;
using keyenc::Uc2LeText;
using keyenc::Utf8Text;

struct Kept {
  uint32_t bytes;       // text bytes the options leave
  uint32_t characters;  // characters among them
};

// The text the options 0x01-0x08 leave of field[0..n).
template <typename S>
Kept kept_text(const uint8_t* field, uint32_t n, uint8_t attributes) {
  struct Count {
    Kept kept;
    void character(const uint8_t*, uint32_t bytes) {
      kept.bytes += bytes;
      kept.characters += 1;
    }
    void unit(uint32_t) {
      kept.bytes += S::kUnit;
      kept.characters += 1;
    }
  } count{{0, 0}};
  keyenc::walk_options<S>(field, n, attributes, count);
  return count.kept;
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
  return static_cast<int32_t>(2 * characters<SjisText>(field, length));
}

int32_t encode_utf8_chars_sel(SortContext* ctx, uint8_t* image, const uint8_t* field, uint32_t length, uint8_t,
                              KeyExtra extra) {
  if (encode_utf8_chars(ctx, image, field, length, 0x10, extra) < 0) return -1;
  return static_cast<int32_t>(3 * characters<Utf8Text>(field, length));
}

int32_t encode_text_key_sel(SortContext* ctx, uint8_t* image, const uint8_t* field, uint32_t key_length,
                            uint32_t available, uint8_t, uint8_t attributes, KeyExtra extra) {
  if (encode_text_key(ctx, image, field, key_length, available, 0x10, attributes, extra) < 0) return -1;
  return meaningful_length<ByteText>(field, key_length, available, attributes);
}

int32_t encode_text_utf8_sel(SortContext* ctx, uint8_t* image, const uint8_t* field, uint32_t key_length,
                             uint32_t available, uint8_t, uint8_t attributes, KeyExtra extra) {
  if (encode_text_utf8(ctx, image, field, key_length, available, 0x10, attributes, extra) < 0) return -1;
  return meaningful_length<Utf8Text>(field, key_length, available, attributes);
}

int32_t encode_text_uc2le_sel(SortContext* ctx, uint8_t* image, const uint8_t* field, uint32_t key_length,
                              uint32_t available, uint8_t, uint8_t attributes, KeyExtra extra) {
  if (encode_text_uc2le(ctx, image, field, key_length, available, 0x10, attributes, extra) < 0) return -1;
  return meaningful_length<Uc2LeText>(field, key_length, available, attributes);
}

int32_t encode_text_uc2be_sel(SortContext* ctx, uint8_t* image, const uint8_t* field, uint32_t key_length,
                              uint32_t available, uint8_t, uint8_t attributes, KeyExtra extra) {
  if (encode_text_uc2be(ctx, image, field, key_length, available, 0x10, attributes, extra) < 0) return -1;
  return meaningful_length<Uc2BeText>(field, key_length, available, attributes);
}

int32_t encode_text_sjis_sel(SortContext* ctx, uint8_t* image, const uint8_t* field, uint32_t key_length,
                             uint32_t available, uint8_t, uint8_t attributes, KeyExtra extra) {
  if (encode_text_sjis(ctx, image, field, key_length, available, 0x10, attributes, extra) < 0) return -1;
  const uint32_t n = available < key_length ? available : key_length;
  const uint32_t chars = (attributes & 0x0F) != 0 ? kept_text<SjisText>(field, n, attributes).characters
                                                  : characters<SjisText>(field, n);
  return static_cast<int32_t>(2 * chars);
}

int32_t encode_text_utf8_chars_sel(SortContext* ctx, uint8_t* image, const uint8_t* field, uint32_t key_length,
                                   uint32_t available, uint8_t, uint8_t attributes, KeyExtra extra) {
  if (encode_text_utf8_chars(ctx, image, field, key_length, available, 0x10, attributes, extra) < 0) return -1;
  const uint32_t n = available < key_length ? available : key_length;
  const uint32_t chars = (attributes & 0x0F) != 0 ? kept_text<Utf8Text>(field, n, attributes).characters
                                                  : characters<Utf8Text>(field, n);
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
