// Selection of fixed and variable records.
//
// Routines (one body, four entry points; each evaluates a SelectionTable
// for one record per call, chosen once per run by the run set-up):
//   kzr0self      fixed records on the input side: drop = record length
//   kzr0self_out  fixed records on the output side: drop = output record length
//   kzr0selv      variable records on the input side (4-byte length word L,
//                 then the data padded to 4): drop = (L + 7) & ~3
//   kzr0selv_out  variable records on the output side (unpadded, the
//                 length word at any alignment): drop = L + 4
// The variable forms first refuse a record shorter than the table's
// required_length (message 72, -1); operand positions count from the data.
// choose_selectors picks the pair of selectors of a run (these, or the
// text ones of select_text.cpp) once, at the set-up.
//
// One condition (an entry) is evaluated so:
//   - a record-number condition compares the record's number with the
//     entry's 64-bit number;
//   - otherwise operand 1 is a field of the record and operand 2 a second
//     field or the engine's copy of a constant (of operand 1's type);
//   - operands of unequal length are brought to the longer one by the
//     rule of their type's normal form (common/field_types.h), into the upper half of the operand's buffer: pad
//     characters ('0', 0xF0 under EBCDIC) in front of zoned digits (behind
//     the sign of "als"; "alo" splits its first byte into a sign byte and a
//     digit), zero bytes in front of packed and unsigned big-endian data,
//     sign-extension in front of "fbi" and behind the little-endian signed
//     binaries, zero bytes behind the unsigned little-endian ones.
//     Character types are never widened, "bit" compares one byte under the
//     entry's mask (a constant's byte as it stands), the two-digit years
//     one image byte;
//   - each operand is encoded into the lower half of its buffer by the
//     selection encoder of its type (select_encode.h) at the compare
//     length (character types at their own lengths);
//   - character operands are compared on their common leading part: the
//     top (smaller image length) bytes of each image area are moved down
//     to the buffer's start;
//   - the images are compared as key images (unsigned 32-bit words from
//     the top, over the compare length rounded up to 4) and the operator
//     decides.
//
// Example: a "zdl" field '1' '2' '3' against the constant '0' '0' '1' '2'
// '3' with operator 209: the field becomes '0' '0' '1' '2' '3' (0xF0 pads
// under EBCDIC), both images are 30 12 00 00 00 F0, the condition holds.
#include <cstring>

#include "common/field_types.h"
#include "dravonix/dvxfield.h"
#include "engine/context/request_codes.h"
#include "engine/context/sort_context.h"
#include "engine/keys/select_encode.h"
#include "engine/records/select.h"
#include "engine/records/select_common.h"

namespace {

using selrec::logic_error;

constexpr uint8_t kAllBits = 0xFF;  // a "bit" constant's byte is compared as it stands

// Writes src (len bytes) widened by d bytes to dst, by the rule of the
// operand's normal form (common/field_types.h).
void widen(FieldForm form, uint8_t* dst, const uint8_t* src, uint32_t len, uint32_t d, uint8_t pad, uint8_t cs) {
  switch (form) {
    case FORM_ZONED_SIGN_LAST:
    case FORM_SIGN_TRAILING:
    case FORM_ZONED_UNSIGNED:
      std::memset(dst, pad, d);
      std::memcpy(dst + d, src, len);
      return;
    case FORM_SIGN_LEADING:  // the sign character stays first
      if (len == 0) break;
      dst[0] = src[0];
      std::memset(dst + 1, pad, d);
      std::memcpy(dst + 1 + d, src + 1, len - 1);
      return;
    case FORM_ZONED_SIGN_FIRST: {  // the first byte becomes a sign byte and a digit byte
      if (len == 0) break;
      const uint8_t first = src[0];
      uint8_t sign;
      uint8_t digit;
      if (cs == CODESET_ASCII_OVERPUNCH) {
        sign = (first == '{' || first <= 0x49) ? '{' : '}';
        if (first >= '0' && first <= '9') {
          digit = first;  // an unpunched digit is positive and stays as it is
        } else if (first <= 0x49) {
          digit = static_cast<uint8_t>(static_cast<uint8_t>(first - 0x40) | 0x30);
        } else if (first <= 0x52) {
          digit = static_cast<uint8_t>(static_cast<uint8_t>(first - 0x49) | 0x30);
        } else {
          digit = '0';
        }
      } else {
        sign = first & 0xF0;
        digit = static_cast<uint8_t>(pad | (first & 0x0F));
      }
      dst[0] = sign;
      std::memset(dst + 1, pad, d - 1);
      dst[d] = digit;
      std::memcpy(dst + d + 1, src + 1, len - 1);
      return;
    }
    case FORM_DIGITS_SIGN:
    case FORM_DIGITS:
    case FORM_PACKED:
    case FORM_PACKED_F:
    case FORM_PACKED_UNSIGNED:
    case FORM_BINARY_BE_UNSIGNED:
      std::memset(dst, 0, d);
      std::memcpy(dst + d, src, len);
      return;
    case FORM_BINARY_BE:
      std::memset(dst, len != 0 && (src[0] & 0x80) != 0 ? 0xFF : 0x00, d);
      std::memcpy(dst + d, src, len);
      return;
    case FORM_BINARY_LE:
      std::memcpy(dst, src, len);
      std::memset(dst + len, len != 0 && (src[len - 1] & 0x80) != 0 ? 0xFF : 0x00, d);
      return;
    case FORM_BINARY_LE_UNSIGNED:
      std::memcpy(dst, src, len);
      std::memset(dst + len, 0, d);
      return;
    default:
      break;
  }
  // No rule (an empty signed operand): pad characters in front.
  std::memset(dst, pad, d);
  std::memcpy(dst + d, src, len);
}

FieldForm form_of(const FieldType* type) { return type != nullptr ? type->form : FORM_NONE; }

// One condition on the record data. 1 holds, 0 does not, -1 failed.
int evaluate(SortContext* ctx, const uint8_t* data, const SelectionEntry& e, uint8_t pad, uint64_t number,
             const char* who) {
  if (e.operand2_kind == SELKIND_RECORD_NUMBER) return selrec::record_number_holds(e, number) ? 1 : 0;

  const bool constant = e.operand2_kind == SELKIND_CONSTANT;
  const uint8_t t1 = e.operand1_type;
  const uint8_t t2 = constant ? t1 : e.operand2_kind;
  const EncodeFixedFn encode1 = select_encoder_fixed(ctx, t1, e.form);
  const EncodeFixedFn encode2 = constant ? encode1 : select_encoder_fixed(ctx, t2, e.form);
  if (encode1 == nullptr || encode2 == nullptr) return logic_error(ctx, who, selrec::kLineUnknownType);

  const uint8_t* src1 = data + e.operand1_position;
  const uint8_t* src2 = constant ? e.operand2.constant : data + e.operand2.position;
  const uint32_t len1 = e.operand1_length;
  const uint32_t len2 = e.operand2_length;
  uint8_t* const image1 = ctx->select_key_buffer;
  uint8_t* const image2 = ctx->select_key_buffer2;
  const uint32_t half = ctx->selection_buffer_length;
  KeyExtra extra1{nullptr};
  KeyExtra extra2{nullptr};
  uint32_t length1;  // lengths given to the encoders
  uint32_t length2;
  const FieldType* row1 = field_type_row(t1);
  const FieldType* row2 = constant ? row1 : field_type_row(t2);
  const bool character = field_has(row1, FTF_CHARACTERS);
  // Character operands: the area their images lie at the top of, as a
  // multiple of their lengths.
  const uint32_t factor = character ? select_image_factor(ctx, t1, e.form, false) : 1;

  if (t2 == FT_BIT) {
    extra1.mask = &e.bit_mask;
    extra2.mask = constant ? &kAllBits : &e.bit_mask;
    length1 = length2 = 1;
  } else if (field_has(row2, FTF_ONE_BYTE_IMAGE)) {
    length1 = length2 = 1;  // the years: the encoders read the year from the first bytes
  } else {
    if (character) {
      if (static_cast<uint64_t>(len1) * factor > half || static_cast<uint64_t>(len2) * factor > half)
        return logic_error(ctx, who, selrec::kLineImageRoom);
      length1 = len1;
      length2 = len2;
    } else {
      const uint32_t compare = len1 > len2 ? len1 : len2;
      if (compare > half) return logic_error(ctx, who, selrec::kLineImageRoom);
      const uint8_t cs = ctx->attributes.code_set;
      if (len1 < compare) {
        widen(form_of(row1), image1 + half, src1, len1, compare - len1, pad, cs);
        src1 = image1 + half;
      } else if (len2 < compare) {
        widen(form_of(row2), image2 + half, src2, len2, compare - len2, pad, cs);
        src2 = image2 + half;
      }
      length1 = length2 = compare;
    }
    if (t1 == FT_COL) extra1.collating_table = extra2.collating_table = e.collating_table;
  }

  const int32_t r1 = encode1(ctx, image1, src1, length1, ORDER_ASCENDING, extra1);
  if (r1 < 0) return -1;
  const int32_t r2 = encode2(ctx, image2, src2, length2, ORDER_ASCENDING, extra2);
  if (r2 < 0) return -1;

  uint32_t compare = static_cast<uint32_t>(r2);
  if (character) {
    // The common leading part: the top bytes of each image area.
    compare = static_cast<uint32_t>(r1 < r2 ? r1 : r2);
    selrec::take_top(image1, len1 * factor, compare);
    selrec::take_top(image2, len2 * factor, compare);
  }
  return selrec::apply_operator(e.op, selrec::compare_images(image1, r1, image2, r2, compare)) ? 1 : 0;
}

template <bool kVariable, bool kOutput>
int64_t select_record(SortContext* ctx, const uint8_t* record, const SelectionTable* table, uint64_t number,
                      const char* who) {
  const uint8_t* data = record;
  int64_t drop;
  if constexpr (kVariable) {
    const uint32_t length = selrec::load_u32(record);  // at any alignment
    if (table->required_length != 0 && length < table->required_length) return selrec::field_missing(ctx);
    data = record + 4;
    drop = kOutput ? static_cast<int64_t>(length) + 4 : (static_cast<int64_t>(length) + 7) & ~int64_t{3};
  } else {
    drop = kOutput ? ctx->output_record_length : ctx->record_length;
  }
  const uint8_t pad = ctx->attributes.code_set == CODESET_EBCDIC ? 0xF0 : '0';
  return selrec::walk(ctx, table, drop, who,
                      [&](const SelectionEntry& e) { return evaluate(ctx, data, e, pad, number, who); });
}

}  // namespace

int64_t kzr0self(SortContext* ctx, const uint8_t* record, const SelectionTable* table, uint32_t,
                 uint64_t record_number) {
  return select_record<false, false>(ctx, record, table, record_number, "kzr0self");
}

int64_t kzr0self_out(SortContext* ctx, const uint8_t* record, const SelectionTable* table, uint32_t,
                     uint64_t record_number) {
  return select_record<false, true>(ctx, record, table, record_number, "kzr0self_out");
}

int64_t kzr0selv(SortContext* ctx, const uint8_t* record, const SelectionTable* table, uint32_t,
                 uint64_t record_number) {
  return select_record<true, false>(ctx, record, table, record_number, "kzr0selv");
}

int64_t kzr0selv_out(SortContext* ctx, const uint8_t* record, const SelectionTable* table, uint32_t,
                     uint64_t record_number) {
  return select_record<true, true>(ctx, record, table, record_number, "kzr0selv_out");
}

void choose_selectors(SortContext* ctx) {
  const uint8_t form = ctx->attributes.record_form;
  if (form == RECORD_FORM_TEXT) {
    ctx->select_input = ctx->text_field_mode == FIELDMODE_SPLIT ? kzr0sevt : kzr0seft;
    ctx->select_output = ctx->select_input;
  } else if (form == RECORD_FORM_VARIABLE) {
    ctx->select_input = kzr0selv;
    ctx->select_output = kzr0selv_out;
  } else {
    ctx->select_input = kzr0self;
    ctx->select_output = kzr0self_out;
  }
}
