// The plan of source_prefix.h: whether, and how, kzr1rton reads a fresh
// record's prefix from its input bytes. Decided once per input block from
// the key table, the put routine and the run's prefix window.
#include "engine/core/rungen/source_prefix.h"

#include <cstring>

#include "dravonix/dvxfield.h"
#include "engine/context/sort_context.h"
#include "engine/core/input/put_record.h"
#include "engine/keys/encode_char.h"
#include "engine/keys/encode_text.h"

namespace {

// The key whose image holds image byte `at`, or null.
const KeyDescriptor* key_at(const KeyTable* table, uint32_t at) {
  for (uint32_t i = 0; i < table->count; ++i) {
    const KeyDescriptor& d = table->entries[i];
    if (d.order != ORDER_ASCENDING && d.order != ORDER_DESCENDING) continue;
    if (d.image_offset <= at && at < d.image_offset + d.length) return &d;
  }
  return nullptr;
}

// The key's image is its field reversed, or reversed and complemented for
// a descending key, as long as the field is all there.
bool plain_reversed(const KeyDescriptor& d, bool text) {
  if (text) return d.encode_text == encode_text_key && d.attributes == 0 && d.form == CHARFORM_PLAIN;
  return d.encode_fixed == encode_reverse || d.encode_fixed == encode_reverse_complement;
}

// The word of image bytes [s, s + 8) of key d (s inside its image), and
// the input bytes it reads (field offset plus bytes), into `reach`.
SourceWord word_at(const KeyDescriptor& d, uint32_t s, uint64_t* reach) {
  const uint32_t t = d.image_offset + d.length - s;  // key bytes at and above s
  const uint32_t load = t >= 8 ? t - 8 : 0;
  const uint64_t end = d.field_offset + (d.length > load + 8 ? d.length : load + 8);
  if (end > *reach) *reach = end;
  SourceWord w;
  w.load_offset = d.field_offset + load;
  w.shift = t >= 8 ? 0 : 8 * (8 - t);
  w.flip = d.order == ORDER_DESCENDING ? ~0ull >> w.shift : 0;
  return w;
}

}  // namespace

SourcePrefix source_prefix_plan(const SortContext* ctx, PutRecordFn put) {
  SourcePrefix plan{};
  const bool text = put == put_record_text_reused;
  if (!text && put != put_record_fixed) return plan;
  if (text && ctx->whole_record_key == 1) return plan;
  const uint32_t above = ctx->prefix_above_length;
  if (ctx->prefix_mask != ~0ull || ctx->prefix_offset < 0 || above > 8) return plan;
  const uint32_t kil = ctx->key_image_length;
  const auto off = static_cast<uint32_t>(ctx->prefix_offset);
  const KeyTable* table = ctx->key_table;
  const KeyDescriptor* d = key_at(table, off);
  if (d == nullptr || !plain_reversed(*d, text)) return plan;
  // Image bytes above the key must be padding: no other image lies there.
  for (uint32_t i = 0; i < table->count; ++i) {
    const KeyDescriptor& e = table->entries[i];
    if (&e != d && e.image_offset >= d->image_offset && e.image_offset < kil) return plan;
  }
  uint64_t reach = 0;
  plan.window = word_at(*d, off, &reach);
  if (above != 0) {
    // The bytes above hold key bytes too (the padding is under 4 bytes).
    if (d->image_offset + d->length <= off + 8) return plan;
    plan.above = word_at(*d, off + 8, &reach);
    plan.above_on = 1;
    uint64_t first = 0;
    std::memcpy(&first, ctx->prefix_above, above);
    plan.above_first = first;
  }
  if (text) {
    plan.need_step = reach + ctx->attributes.separator_length;
  } else {
    if (reach > ctx->record_length) return plan;
    plan.need_step = 0;
  }
  plan.on = 1;
  return plan;
}
