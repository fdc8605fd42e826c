// The attribute part of a kanji key.
//
//   kzr0katr  orders the key field's characters by the attributes the
//             attribute library gives them: for each character, the
//             attributes the DVKANJI lists, in list order, written
//             downwards from the top of the attribute part (the first
//             character and its first attribute the most significant)
//
// The field is brought into the library's code (Shift-JIS and 203 fields
// are converted; a "vok" field is double-byte text already and goes behind
// a shift-in byte). The characters are the first double-byte run of that
// text: from the first shift-in (or from the start, when skipping leading
// blanks ends in double-byte mode) to the next shift-out or the end. A
// repeat mark (0xA1 0xB9) after a character stands for that character.
// The attribute library returns one 22-byte record per character it knows,
// in character order; a character it does not know gets fillers that order
// after every real value of the 6-byte readings (blanks) and of the class
// (0x08 0x00), before every real radical and stroke count (zeros). The
// part always covers as many characters as the field has bytes, fillers
// after the last character.
//
// Attribute widths and where they lie in a record (bytes, most significant
// first): 1 radical 2 (6..7), 2 strokes 2 (4..5), 4 on reading 6 (10..15),
// 8 kun reading 6 (16..21), 16 the character 2 (2..3), 32 class 2 (8..9).
//
// Worked example: attribute codes 2 then 1, a 4-byte field holding the
// kanji "山" (strokes 3, radical 46 = 0x2E) and a kanji the library does
// not know: the part is 4 characters x 4 bytes; from the top byte down
// 00 03 00 2E | 00 00 00 00 | 00 00 00 00 | 00 00 00 00.
#include "common/msg.h"
#include "common/msgnum.h"
#include "engine/context/sort_context.h"
#include "engine/keys/kanji_keys.h"

namespace {

constexpr uint8_t kBlank = 0x40;
constexpr uint8_t kRepeatMark1 = 0xA1;  // the repeat mark 0xA1 0xB9
constexpr uint8_t kRepeatMark2 = 0xB9;
constexpr uint8_t kSkipBlanks = 0x01;   // text key option: skip leading blanks
constexpr int kBadAttributeCode = 131;  // line number of message 43 for an attribute code outside the six

// Where one attribute lies in a record, and what stands for it when a
// character has no record.
struct AttributeSlot {
  uint8_t offset;      // first byte in the 22-byte record
  uint8_t width;       // bytes
  uint8_t filler[6];   // bytes without a record, most significant first
};

constexpr AttributeSlot kRadical{6, 2, {0x00, 0x00}};
constexpr AttributeSlot kStrokes{4, 2, {0x00, 0x00}};
constexpr AttributeSlot kOnReading{10, 6, {kBlank, kBlank, kBlank, kBlank, kBlank, kBlank}};
constexpr AttributeSlot kKunReading{16, 6, {kBlank, kBlank, kBlank, kBlank, kBlank, kBlank}};
constexpr AttributeSlot kCharacter{2, 2, {kBlank, kBlank}};
constexpr AttributeSlot kClass{8, 2, {0x08, 0x00}};

const AttributeSlot* slot_of(uint8_t code) {
  switch (code) {
    case 1: return &kRadical;
    case 2: return &kStrokes;
    case 4: return &kOnReading;
    case 8: return &kKunReading;
    case 16: return &kCharacter;
    case 32: return &kClass;
    default: return nullptr;
  }
}

bool shift_in(uint8_t b) { return b == KANJI_SHIFT_IN || b == KANJI_SHIFT_IN_SUPPLEMENT; }

// Steps 2 and 3: the first double-byte run of the text, [*start, *end).
void find_run(const uint8_t* t, uint64_t n, bool skip_blanks, uint64_t* start, uint64_t* end) {
  uint64_t p = 0;
  bool double_mode = false;
  if (skip_blanks) {
    while (p < n) {
      if (shift_in(t[p])) {
        double_mode = true;
        ++p;
      } else if (t[p] == KANJI_SHIFT_OUT) {
        double_mode = false;
        ++p;
      } else if (!double_mode && t[p] == kBlank) {
        ++p;
      } else if (double_mode && p + 1 < n && t[p] == kBlank && t[p + 1] == kBlank) {
        p += 2;
      } else {
        break;
      }
    }
  }
  if (!double_mode) {
    while (p < n && !shift_in(t[p])) ++p;
    if (p < n) ++p;  // behind the shift-in
  }
  *start = p;
  while (p < n && t[p] != KANJI_SHIFT_OUT) ++p;
  *end = p;
}

}  // namespace

int32_t kzr0katr(SortContext* ctx, uint8_t* image, const uint8_t* field, uint32_t length, const DVKANJI* kanji,
                 const KanjiConversion* conversion, uint8_t flags) {
  uint8_t* text = ctx->kanji_convert_buffer;
  const int64_t n = kanji_convert(ctx, conversion, field, length, "kzr0katr", -1);
  if (n < 0) return -1;

  uint64_t start = 0;
  uint64_t end = 0;
  find_run(text, static_cast<uint64_t>(n), (flags & kSkipBlanks) != 0, &start, &end);
  uint8_t* chars = text + start;
  uint64_t count = end > start ? (end - start) / 2 : 0;
  if (count > length) count = length;  // never more characters than the part has room for
  for (uint64_t i = 1; i < count; ++i) {
    if (chars[2 * i] == kRepeatMark1 && chars[2 * i + 1] == kRepeatMark2) {
      chars[2 * i] = chars[2 * i - 2];
      chars[2 * i + 1] = chars[2 * i - 1];
    }
  }

  int records = 0;
  if (count > 0) {
    const KanjiLibraryEntries& e = ctx->kanji_entries;
    records = e.get_attributes(ctx->kanji_attr_handle, ctx->kanji_attributes, static_cast<int>(count), chars);
    if (records < 0) {
      const int32_t error = kanji_attr_error(ctx);
      ctx->header.sub_error_code = error;
      msg_put(ctx, RC_KANJI_ATTRIBUTE, MSG_KANJI_CONVERSION, MSGLEVEL_ERROR, "kzwjgtat", static_cast<int>(error));
      return -1;
    }
    if (static_cast<uint64_t>(records) > count) records = static_cast<int>(count);
  }

  // Step 5: character by character, downwards from the top of the part.
  uint8_t* w = image + ctx->kanji_attr_part;
  const KanjiAttributeRecord* next = ctx->kanji_attributes;
  const KanjiAttributeRecord* records_end = next + records;
  for (uint32_t i = 0; i < length; ++i) {
    const uint8_t* record = nullptr;
    if (i < count && next < records_end && next->character[0] == chars[2 * i] &&
        next->character[1] == chars[2 * i + 1]) {
      record = reinterpret_cast<const uint8_t*>(next++);
    }
    for (int a = 0; a < 4 && kanji->attribute_codes[a] != 0; ++a) {
      const AttributeSlot* s = slot_of(kanji->attribute_codes[a]);
      if (s == nullptr) {
        msg_put(ctx, RC_LOGIC_ERROR, MSG_LOGIC_ERROR, MSGLEVEL_ERROR, "kzr0katr", kBadAttributeCode);
        return -1;
      }
      const uint8_t* bytes = record != nullptr ? record + s->offset : s->filler;
      for (uint8_t b = 0; b < s->width; ++b) *--w = bytes[b];
    }
  }
  return static_cast<int32_t>(image + ctx->kanji_attr_part - w);
}
