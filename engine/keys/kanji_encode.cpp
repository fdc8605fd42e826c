// Kanji key encoders and the image length of a kanji key.
//
//   kanji_key_length         image length of a kanji key and the lengths
//                            of its two parts (used by the key-table
//                            builders, then by every encoder just before
//                            it writes)
//   encode_kanji_attr        form 1, fixed and variable records: the
//                            attribute part of the key field
//   encode_kanji_attr_text   form 1, text records; a split field shorter
//                            than the key is padded with zeros first
//   encode_kanji_full        form 2, fixed and variable records: the
//                            reading part from the reading field of the
//                            record, then the attribute part
//   encode_kanji_full_text   form 2, text records: the reading is a byte
//                            range of the line, or with split fields a
//                            field number
//   encode_kanji_form4       form 4 (refused: message 153, result 600)
//   encode_kanji_form4_text
//
// The encoders are chosen once per request by kzr1setf and called through
// the KeyDescriptor for every record; descending keys complement the whole
// image they wrote. A kanji key is never restored: its field travels in a
// copy entry (fixed and variable records) or in the line (text records).
#include <cstring>

#include "common/msg.h"
#include "common/msgnum.h"
#include "dravonix/dvxfield.h"
#include "engine/context/request_codes.h"
#include "engine/context/sort_context.h"
#include "engine/keys/encode_util.h"
#include "engine/keys/kanji_keys.h"

namespace {

constexpr uint8_t kFormAttributes = 1;  // Kkey_form: attribute key
constexpr uint8_t kFormReading = 2;     // Kkey_form: reading key, then attribute key
constexpr uint8_t kFormRefused = 4;     // Kkey_form: not supported

// The key field of a text key: a split field shorter than the key is
// copied into the key copy and padded with zeros.
const uint8_t* text_field(SortContext* ctx, const uint8_t* field, uint32_t key_length, uint32_t available) {
  if (available >= key_length) return field;
  uint8_t* copy = ctx->kanji_key_copy;
  std::memcpy(copy, field, available);
  std::memset(copy + available, 0, key_length - available);
  return copy;
}

int32_t attributes_only(SortContext* ctx, uint8_t* image, const uint8_t* field, uint32_t length, uint8_t order,
                        const DVKANJI* k, uint8_t flags) {
  const int32_t total = kanji_key_length(ctx, length, k);
  if (total < 1) return -1;
  if (kzr0katr(ctx, image, field, length, k, k->key_conversion, flags) == -1) return -1;
  if (order == ORDER_DESCENDING) keyenc::complement(image, static_cast<uint32_t>(total));
  return total;
}

int32_t reading_and_attributes(SortContext* ctx, uint8_t* image, const uint8_t* field, uint32_t length,
                               uint8_t order, const DVKANJI* k, const uint8_t* reading, uint8_t flags) {
  const int32_t total = kanji_key_length(ctx, length, k);
  if (total < 1) return -1;
  if (kzr0fatr(ctx, image, reading, k->reading_length, k->reading_conversion) == -1) return -1;
  if (k->attribute_codes[0] != 0 && kzr0katr(ctx, image, field, length, k, k->key_conversion, flags) == -1)
    return -1;
  if (order == ORDER_DESCENDING) keyenc::complement(image, static_cast<uint32_t>(total));
  return total;
}

int32_t refuse_form(SortContext* ctx) {
  msg_put(ctx, RC_KANJI_DEFINITION, MSG_BAD_RECORD, MSGLEVEL_ERROR, "DVKANJI", "Kkey_form");
  return -1;
}

}  // namespace

int32_t kanji_key_length(SortContext* ctx, uint32_t length, const DVKANJI* kanji) {
  ctx->kanji_attr_part = 0;
  ctx->kanji_reading_part = 0;
  if (kanji == nullptr) return -1;
  uint64_t widths = 0;
  for (int i = 0; i < 4; ++i) {
    const uint8_t code = kanji->attribute_codes[i];
    if (code == 0) break;
    if (code == 1 || code == 2 || code == 16 || code == 32) {
      widths += 2;
    } else if (code == 4 || code == 8) {
      widths += 6;
    } else {
      return -1;
    }
  }
  uint64_t attr = widths * length;
  uint64_t reading = 0;
  switch (kanji->Kkey_form) {
    case kFormAttributes:
      break;
    case kFormReading:
      if (kanji->reading_length == 0 || kanji->reading_type == 0) return -1;
      reading = 4ull * kanji->reading_length;
      break;
    case kFormRefused:
      return -2;
    default:
      return -1;
  }
  const uint64_t total = attr + reading;
  if (total == 0 || total > 0x7FFFFFFFu) return -1;
  ctx->kanji_attr_part = static_cast<uint32_t>(attr);
  ctx->kanji_reading_part = static_cast<uint32_t>(reading);
  return static_cast<int32_t>(total);
}

int32_t encode_kanji_attr(SortContext* ctx, uint8_t* image, const uint8_t* field, uint32_t length, uint8_t order,
                          KeyExtra extra) {
  return attributes_only(ctx, image, field, length, order, extra.kanji, 0);
}

int32_t encode_kanji_attr_text(SortContext* ctx, uint8_t* image, const uint8_t* field, uint32_t key_length,
                               uint32_t available, uint8_t order, uint8_t attributes, KeyExtra extra) {
  return attributes_only(ctx, image, text_field(ctx, field, key_length, available), key_length, order, extra.kanji,
                         attributes);
}

int32_t encode_kanji_full(SortContext* ctx, uint8_t* image, const uint8_t* field, uint32_t length, uint8_t order,
                          KeyExtra extra) {
  const DVKANJI* k = extra.kanji;
  const uint8_t* reading = ctx->current_record + k->reading_position;
  return reading_and_attributes(ctx, image, field, length, order, k, reading, 0);
}

int32_t encode_kanji_full_text(SortContext* ctx, uint8_t* image, const uint8_t* field, uint32_t key_length,
                               uint32_t available, uint8_t order, uint8_t attributes, KeyExtra extra) {
  const DVKANJI* k = extra.kanji;
  const uint8_t* reading = ctx->current_record + k->reading_position;
  if (ctx->text_field_mode == FIELDMODE_SPLIT) {
    // The reading is a field of the line: at most its length is taken,
    // zeros stand for the rest.
    const FieldSpan& span = ctx->key_spans[k->reading_position];
    const uint32_t take = span.length < k->reading_length ? span.length : k->reading_length;
    uint8_t* copy = ctx->kanji_reading_copy;
    std::memset(copy, 0, k->reading_length);
    std::memcpy(copy, ctx->current_record + span.offset, take);
    reading = copy;
  }
  return reading_and_attributes(ctx, image, text_field(ctx, field, key_length, available), key_length, order, k,
                                reading, attributes);
}

int32_t encode_kanji_form4(SortContext* ctx, uint8_t*, const uint8_t*, uint32_t, uint8_t, KeyExtra) {
  return refuse_form(ctx);
}

int32_t encode_kanji_form4_text(SortContext* ctx, uint8_t*, const uint8_t*, uint32_t, uint32_t, uint8_t, uint8_t,
                                KeyExtra) {
  return refuse_form(ctx);
}
