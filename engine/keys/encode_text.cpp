// Text key encoders: keys of text records with their key options.
//
// Routines (each turns one field of a text line into its image part):
//   encode_text_key     "asc" and "sji" keys of form 0, byte by byte; also
//                       the whole line in place when no key is given
//   encode_text_ebc     "ebc" keys: as encode_text_key, the text part then
//                       translated into EBCDIC order
//   encode_text_utf8    "ut8" keys of form 0: multi-byte characters whole
//   encode_text_uc2le   "uc2" keys (UTF-16 little endian), unit by unit
//   encode_text_uc2be   UTF-16 big-endian keys (type 214)
//   encode_text_col     "col" keys: collating-table ranks, padded
//   encode_text_sjis    "asc"/"sji" of form 2: options, then Shift-JIS cells
//   encode_text_utf8_chars  "ut8" of form 2: options, then UTF-8 cells
//   encode_text_utf8_collate "ut8" of form 1: the prepared text through the
//                       library's collation transform (strxfrm)
//
// How a text key with options becomes its image (K key bytes, n present):
//  1. Whole line in place (field and image are the same bytes): the line is
//     reversed over K rounded up to 4; options do not apply.
//  2. With 0x80 the field is split at its first digit run (with a '+' or
//     '-' right in front of it): the text before goes to the upper K bytes,
//     the number to the lower K bytes; the rest of the field is ignored.
//  3. The text part: leading blanks dropped (0x01), then copied reversed to
//     the top of its K bytes keeping only letters, digits and blanks (0x02)
//     or dropping controls (0x04), lower case folded (0x08), 0x00 below.
//  4. The number step (the number part, and with 0x10 the text part):
//     trailing non-digits dropped, the rest right-aligned over '0' fillers,
//     non-digits in front of the first digit become '0'; a '-' there makes
//     the value negative: all bytes but the top one complemented and the
//     top one 0x00, so negatives order below positives and among
//     themselves. Example, K = 5: "12" gives the image 32 31 30 30 30
//     (lowest address first); "-12" gives CD CE CF CF 00.
//  5. Descending complements the whole part.
//
// The same steps serve byte text, UTF-8 (a multi-byte character is one
// unit that dictionary order drops and the other options leave alone) and
// UTF-16 (2-byte units stored with their low byte at the lower address, so
// that a unit compares by its value; a unit with a nonzero high byte is
// treated like a multi-byte character). The scripts and the options' walk
// are those of encode_text_scripts.h, which the selection encoders of text
// share; everything is chosen at compile time.
#include "engine/keys/encode_text.h"

#include <cstring>

#include "common/msg.h"
#include "common/msgnum.h"
#include "engine/context/sort_context.h"
#include "engine/keys/encode_char.h"
#include "engine/keys/encode_text_scripts.h"
#include "engine/keys/encode_util.h"

namespace {

using keyenc::ByteText;
using keyenc::SjisText;
using keyenc::Uc2BeText;
using keyenc::Uc2LeText;
using keyenc::Utf8Text;

inline bool is_digit(uint32_t v) { return v >= '0' && v <= '9'; }
inline uint32_t round4(uint32_t v) { return (v + 3u) & ~3u; }

// ---- Steps ---------------------------------------------------------------

// Step 3: the text part src[0..len) into part[0..K): processed text reversed
// at the top, 0x00 below. Returns the bytes of processed text (m).
template <typename T>
uint32_t encode_text_part(uint8_t* part, uint32_t k, const uint8_t* src, uint32_t len, uint8_t attributes) {
  constexpr uint32_t u = T::kUnit;
  if (len == 0) {
    std::memset(part, 0, k);
    return 0;
  }
  if ((attributes & 0x0F) == 0) {
    // No option: the plain reversed copy of units.
    if constexpr (u == 1) {
      keyenc::reverse_copy(part + k - len, src, len);
    } else {
      for (uint32_t i = 0; i + u <= len; i += u) T::store(part + k - u - i, T::load(src + i));
    }
    // A field as long as the key (the common case) leaves nothing to pad:
    // no call then (the library's store of no bytes cost a one-processor
    // sort of 100-byte lines by a 10-byte key a tenth of its time).
    if (k > len) std::memset(part, 0, k - len);
    return len;
  }
  // The kept characters from the top down: a multi-byte character's bytes
  // reversed with it, a unit stored low byte first.
  struct Reversed {
    uint8_t* dst;  // moves down as characters are placed
    void character(const uint8_t* bytes, uint32_t n) {
      for (uint32_t b = 0; b < n; ++b) *--dst = bytes[b];
    }
    void unit(uint32_t v) {
      dst -= T::kUnit;
      T::store(dst, v);
    }
  } out{part + k};
  keyenc::walk_options<T>(src, len, attributes, out);
  const uint32_t m = static_cast<uint32_t>(part + k - out.dst);
  if (k > m) std::memset(part, 0, k - m);
  return m;
}

// Step 4: the number step on part[0..K), whose m bytes at part[lo..lo+m)
// hold the characters reversed (the first at the top).
template <typename T>
void number_step(uint8_t* part, uint32_t k, uint32_t lo, uint32_t m) {
  constexpr uint32_t u = T::kUnit;
  if (m == 0) {
    std::memset(part, 0, k);
    return;
  }
  const uint32_t hi = lo + m;
  uint32_t j = lo;  // the lowest unit is the text's last character
  while (j + u <= hi && !is_digit(T::load_image(part + j))) j += u;
  if (j + u > hi) {
    for (uint32_t i = 0; i + u <= k; i += u) T::store(part + i, '0');
    return;
  }
  const uint32_t kept = hi - j;  // right-align the rest over '0' fillers
  std::memmove(part, part + j, kept);
  for (uint32_t i = kept; i + u <= k; i += u) T::store(part + i, '0');
  // From the most significant character down to the first digit.
  bool negative = false;
  int64_t i = static_cast<int64_t>(kept) - u;
  while (i >= 0) {
    const uint32_t v = T::load_image(part + i);
    if (is_digit(v)) break;
    T::store(part + i, '0');
    i -= u;
    if (v == '+' || v == '-') {
      negative = v == '-';
      while (i >= 0 && !is_digit(T::load_image(part + i))) {
        T::store(part + i, '0');
        i -= u;
      }
      break;
    }
  }
  if (negative) {
    const uint32_t top = (k / u - 1) * u;
    for (uint32_t x = 0; x < top; x += u) part[x] = static_cast<uint8_t>(~part[x]);
    for (uint32_t b = 0; b < u; ++b) part[top + b] = 0x00;
  }
}

// Image units are always stored low byte first; reading them back.
template <typename T>
struct ImageUnits : T {
  static uint32_t load_image(const uint8_t* p) {
    if constexpr (T::kUnit == 1) {
      return *p;
    } else {
      return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8);
    }
  }
};

enum class TextKind { Plain, Ebcdic };

// Steps 2 to 6 (the caller handles the whole line). When `descending_step`
// is false the finished part is left ascending (the collation form
// complements after its transform).
template <typename T0, TextKind kKind = TextKind::Plain>
int32_t text_key(SortContext* ctx, uint8_t* image, const uint8_t* field, uint32_t k, uint32_t n, uint8_t order,
                 uint8_t attributes, bool descending_step) {
  using T = ImageUnits<T0>;
  constexpr uint32_t u = T::kUnit;
  if (n > k) n = k;
  n -= n % u;
  const bool split = (attributes & 0x80) != 0;
  uint32_t text_len = n;
  uint32_t num_start = n;
  uint32_t num_len = 0;
  if (split) {
    uint32_t p = 0;
    bool found = false;
    while (p + u <= n) {
      const uint32_t bytes = T::char_bytes(field + p);
      if (bytes > u) {
        if (bytes > n - p) break;  // a character running past the end: no number
        p += bytes;
        continue;
      }
      if (is_digit(T::load(field + p))) {
        found = true;
        break;
      }
      p += u;
    }
    if (found) {
      uint32_t end = p;
      while (end + u <= n && is_digit(T::load(field + end))) end += u;
      num_start = p;
      if (p >= u) {
        const uint32_t s = T::load(field + p - u);
        if ((s == '+' || s == '-') && T::sign_is_char(field, p)) num_start = p - u;
      }
      text_len = num_start;
      num_len = end - num_start;
    }
  }
  uint8_t* text_part = split ? image + k : image;
  const uint32_t m = encode_text_part<T>(text_part, k, field, text_len, attributes);
  bool text_done = false;  // text part already complemented where needed
  if (attributes & 0x10) {
    number_step<T>(text_part, k, k - m, m);
  } else if constexpr (kKind == TextKind::Ebcdic) {
    // The text part, padding included, into EBCDIC order; the translation
    // also complements for descending order.
    const uint8_t* table = ascii_to_ebcdic_table[ctx->ebcdic_variant < 3 ? ctx->ebcdic_variant : 0].data();
    const uint8_t mask = descending_step ? keyenc::order_mask(order) : 0;
    for (uint32_t i = 0; i < k; ++i) text_part[i] = table[text_part[i]] ^ mask;
    text_done = true;
  }
  if (split) {
    // The number part: sign and digits reversed at the bottom, then step 4.
    for (uint32_t i = 0; i < num_len; i += u) T::store(image + num_len - u - i, T::load(field + num_start + i));
    number_step<T>(image, k, 0, num_len);
  }
  const uint32_t size = split ? 2 * k : k;
  if (descending_step && order == 0x20) {
    if (text_done) {
      if (split) keyenc::complement(image, k);
    } else {
      keyenc::complement(image, size);
    }
  }
  return static_cast<int32_t>(size);
}

template <typename T>
inline int32_t whole_line_in_place(uint8_t* image, uint32_t k, uint8_t order) {
  const uint32_t m = round4(k);
  T::whole_line(image, m);
  if (order == 0x20) keyenc::complement(image, m);
  return static_cast<int32_t>(k);
}

// Options 0x01, 0x02, 0x04, 0x08 applied reading forward, for the
// character-wise forms (T: SjisText, where a lead byte cut by the end is
// kept, or Utf8Text). Returns the bytes left in out.
template <typename T>
uint32_t filter_forward(uint8_t* out, const uint8_t* src, uint32_t n, uint8_t attributes) {
  struct Forward {
    uint8_t* out;  // the kept text
    uint32_t q;    // bytes of it so far
    void character(const uint8_t* bytes, uint32_t count) {
      std::memcpy(out + q, bytes, count);
      q += count;
    }
    void unit(uint32_t v) { out[q++] = static_cast<uint8_t>(v); }
  } kept{out, 0};
  keyenc::walk_options<T>(src, n, attributes, kept);
  return kept.q;
}

}  // namespace

int32_t encode_text_key(SortContext* ctx, uint8_t* image, const uint8_t* field, uint32_t key_length,
                        uint32_t available, uint8_t order, uint8_t attributes, KeyExtra) {
  if (field == image) return whole_line_in_place<ByteText>(image, key_length, order);
  return text_key<ByteText>(ctx, image, field, key_length, available, order, attributes, true);
}

int32_t encode_text_ebc(SortContext* ctx, uint8_t* image, const uint8_t* field, uint32_t key_length,
                        uint32_t available, uint8_t order, uint8_t attributes, KeyExtra) {
  return text_key<ByteText, TextKind::Ebcdic>(ctx, image, field, key_length, available, order, attributes, true);
}

int32_t encode_text_utf8(SortContext* ctx, uint8_t* image, const uint8_t* field, uint32_t key_length,
                         uint32_t available, uint8_t order, uint8_t attributes, KeyExtra) {
  if (field == image) return whole_line_in_place<Utf8Text>(image, key_length, order);
  return text_key<Utf8Text>(ctx, image, field, key_length, available, order, attributes, true);
}

int32_t encode_text_uc2le(SortContext* ctx, uint8_t* image, const uint8_t* field, uint32_t key_length,
                          uint32_t available, uint8_t order, uint8_t attributes, KeyExtra) {
  if (field == image) return whole_line_in_place<Uc2LeText>(image, key_length, order);
  return text_key<Uc2LeText>(ctx, image, field, key_length, available, order, attributes, true);
}

int32_t encode_text_uc2be(SortContext* ctx, uint8_t* image, const uint8_t* field, uint32_t key_length,
                          uint32_t available, uint8_t order, uint8_t attributes, KeyExtra) {
  if (field == image) return whole_line_in_place<Uc2BeText>(image, key_length, order);
  return text_key<Uc2BeText>(ctx, image, field, key_length, available, order, attributes, true);
}

int32_t encode_text_col(SortContext*, uint8_t* image, const uint8_t* field, uint32_t key_length,
                        uint32_t available, uint8_t order, uint8_t, KeyExtra extra) {
  const uint32_t n = available < key_length ? available : key_length;
  const uint8_t mask = keyenc::order_mask(order);
  const uint8_t* table = extra.collating_table;
  for (uint32_t i = 0; i < n; ++i) image[key_length - 1 - i] = table[field[i]] ^ mask;
  std::memset(image, mask, key_length - n);
  return static_cast<int32_t>(key_length);
}

int32_t encode_text_sjis(SortContext* ctx, uint8_t* image, const uint8_t* field, uint32_t key_length,
                         uint32_t available, uint8_t order, uint8_t attributes, KeyExtra extra) {
  const uint32_t n = available < key_length ? available : key_length;
  const uint8_t* text = field;
  uint32_t p = n;
  if (attributes & 0x0F) {
    p = filter_forward<SjisText>(ctx->key_work_buffer, field, n, attributes);
    text = ctx->key_work_buffer;
  }
  encode_sjis_chars(ctx, image + 2 * key_length - 2 * p, text, p, order, extra);
  std::memset(image, keyenc::order_mask(order), 2 * key_length - 2 * p);
  return static_cast<int32_t>(2 * key_length);
}

int32_t encode_text_utf8_chars(SortContext* ctx, uint8_t* image, const uint8_t* field, uint32_t key_length,
                               uint32_t available, uint8_t order, uint8_t attributes, KeyExtra extra) {
  const uint32_t n = available < key_length ? available : key_length;
  const uint8_t* text = field;
  uint32_t p = n;
  if (attributes & 0x0F) {
    p = filter_forward<Utf8Text>(ctx->key_work_buffer, field, n, attributes);
    text = ctx->key_work_buffer;
  }
  encode_utf8_chars(ctx, image + 3 * key_length - 3 * p, text, p, order, extra);
  std::memset(image, keyenc::order_mask(order), 3 * key_length - 3 * p);
  return static_cast<int32_t>(3 * key_length);
}

int32_t encode_text_utf8_collate(SortContext* ctx, uint8_t* image, const uint8_t* field, uint32_t key_length,
                                 uint32_t available, uint8_t order, uint8_t attributes, KeyExtra) {
  if (field == image) return whole_line_in_place<Utf8Text>(image, key_length, order);
  const uint32_t size = 12 * key_length;
  // Prepare the key as the form-0 encoder does, ascending, in the front of
  // the image part (it has room for the 2K bytes a split key takes); the
  // lower K bytes then hold the processed text, or the number part.
  text_key<Utf8Text>(ctx, image, field, key_length, available, 0x10, attributes, false);
  char* scratch = reinterpret_cast<char*>(ctx->key_work_buffer);
  for (uint32_t i = 0; i < key_length; ++i) scratch[i] = static_cast<char>(image[key_length - 1 - i]);
  scratch[key_length] = '\0';
  std::memset(image, 0, size);
  const size_t produced = std::strxfrm(reinterpret_cast<char*>(image), scratch, size);
  if (produced >= size) {
    msg_put(ctx, RC_BAD_KEY_CODE, MSG_BAD_KEY_CODE, MSGLEVEL_ERROR);
    return -1;
  }
  keyenc::reverse_in_place(image, size);
  if (order == 0x20) keyenc::complement(image, size);
  return static_cast<int32_t>(size);
}
