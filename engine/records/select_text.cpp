// Selection of text records.
//
// Routines (each evaluates a SelectionTable for one line per call and
// serves the input and the output side alike):
//   kzr0seft  fields at byte positions of the line: the line ends at the
//             first record separator; a line shorter than the table's
//             required_length is refused (message 72, -1), one without its
//             separator within the record length too (message 88, result
//             111, as the put routines refuse it); drop = the line's length
//             with its separator
//   kzr0sevt  numbered fields: the line is split (split_line slot) into
//             the fields 0 to highest_field; a line with fewer fields is
//             refused (message 72, -1); an operand is the field's bytes,
//             at most the operand length of them; drop = what split_line
//             answers, the line with its separator
//
// A condition compares as on fixed records (select_records.cpp), with these
// differences: there is no widening by type; both operands are encoded by
// operand 1's type with the text encoders (select_encoder_text), which
// apply the entry's option bits as text key options; each operand is
// encoded at its own length, or with option 0x10 (numeric comparison) both
// at the longer one, and then compared over the longer image; otherwise
// they are compared over the smaller meaningful length, the top bytes of
// each image area. Numeric field types have no text encoder (message 43).
// "yyc" operands must be exactly 2 bytes (4 under the UTF-16 code sets) and
// compare one image byte; any other length ends the call with -1 and no
// message.
//
// Example: the line 'AB,12' + CR LF and the condition "bytes 3-4 (asc)
// equal '12'": kept (0); against '13' it is dropped, and the answer is 7.
#include <cstring>

#include "dravonix/dvxfield.h"
#include "engine/context/line_search.h"
#include "engine/context/sort_context.h"
#include "engine/keys/select_encode.h"
#include "engine/records/select.h"
#include "engine/records/select_common.h"

namespace {

using selrec::logic_error;

// The length of the line at `line`, its separator not counted; -1 when no
// separator starts within the longest record of either side (the line is
// longer than the request allows). UTF-16 text is searched at whole units.
int64_t line_length(const SortContext* ctx, const uint8_t* line) {
  const uint32_t limit = ctx->record_length > ctx->output_record_length ? ctx->record_length
                                                                          : ctx->output_record_length;
  const uint8_t* hit = line_search::find(line, line + limit, ctx->attributes.separator,
                                         ctx->attributes.separator_length, ctx->text_unit_size);
  return hit == nullptr ? -1 : hit - line;
}

// One condition on two located operands. 1 holds, 0 does not, -1 failed.
int evaluate(SortContext* ctx, const SelectionEntry& e, const uint8_t* src1, uint32_t len1, const uint8_t* src2,
             uint32_t len2, const char* who) {
  const uint8_t t1 = e.operand1_type;
  uint8_t* const image1 = ctx->select_key_buffer;
  uint8_t* const image2 = ctx->select_key_buffer2;
  int32_t r1;
  int32_t r2;
  uint32_t compare;

  if (t1 == FT_YYC) {
    const uint8_t cs = ctx->attributes.code_set;
    const uint32_t wanted = (cs == CODESET_UCS2_LE || cs == CODESET_UCS2_BE) ? 4 : 2;
    if (len1 != wanted || len2 != wanted) return -1;
    const EncodeFixedFn encode = select_encoder_fixed(ctx, FT_YYC, e.form);
    r1 = encode(ctx, image1, src1, wanted, ORDER_ASCENDING, KeyExtra{nullptr});
    if (r1 < 0) return -1;
    r2 = encode(ctx, image2, src2, wanted, ORDER_ASCENDING, KeyExtra{nullptr});
    if (r2 < 0) return -1;
    compare = 1;
  } else {
    const EncodeTextFn encode = select_encoder_text(ctx, t1, e.form);
    if (encode == nullptr) return logic_error(ctx, who, selrec::kLineUnknownType);
    const bool longer = (e.attributes & KEYATTR_ARITHMETIC) != 0;
    const uint32_t k1 = longer && len2 > len1 ? len2 : len1;
    const uint32_t k2 = longer && len1 > len2 ? len1 : len2;
    const uint32_t factor = select_image_factor(ctx, t1, e.form, true);
    const uint64_t room = 2 * static_cast<uint64_t>(ctx->selection_buffer_length);
    if (static_cast<uint64_t>(k1) * factor > room || static_cast<uint64_t>(k2) * factor > room)
      return logic_error(ctx, who, selrec::kLineImageRoom);
    KeyExtra extra{nullptr};
    if (t1 == FT_COL) extra.collating_table = e.collating_table;
    r1 = encode(ctx, image1, src1, k1, len1, ORDER_ASCENDING, e.attributes, extra);
    if (r1 < 0) return -1;
    r2 = encode(ctx, image2, src2, k2, len2, ORDER_ASCENDING, e.attributes, extra);
    if (r2 < 0) return -1;
    if (longer) {
      compare = static_cast<uint32_t>(r1 > r2 ? r1 : r2);
    } else {
      compare = static_cast<uint32_t>(r1 < r2 ? r1 : r2);
      selrec::take_top(image1, len1 * factor, compare);
      selrec::take_top(image2, len2 * factor, compare);
    }
  }
  return selrec::apply_operator(e.op, selrec::compare_images(image1, r1, image2, r2, compare)) ? 1 : 0;
}

}  // namespace

int64_t kzr0seft(SortContext* ctx, const uint8_t* record, const SelectionTable* table, uint32_t,
                 uint64_t record_number) {
  const int64_t n = line_length(ctx, record);
  if (n < 0) return selrec::line_too_long(ctx);
  if (table->required_length != 0 && n < table->required_length) return selrec::field_missing(ctx);
  const int64_t drop = n + ctx->attributes.separator_length;
  return selrec::walk(ctx, table, drop, "kzr0seft", [&](const SelectionEntry& e) -> int {
    if (e.operand2_kind == SELKIND_RECORD_NUMBER) return selrec::record_number_holds(e, record_number) ? 1 : 0;
    const bool constant = e.operand2_kind == SELKIND_CONSTANT;
    const uint8_t* src2 = constant ? e.operand2.constant : record + e.operand2.position;
    return evaluate(ctx, e, record + e.operand1_position, e.operand1_length, src2, e.operand2_length, "kzr0seft");
  });
}

int64_t kzr0sevt(SortContext* ctx, const uint8_t* record, const SelectionTable* table, uint32_t highest_field,
                 uint64_t record_number) {
  FieldSpan* spans = ctx->selection_spans;
  const int64_t drop = ctx->split_line(ctx, record, spans, highest_field + 1);
  if (drop < 0) return selrec::field_missing(ctx);
  return selrec::walk(ctx, table, drop, "kzr0sevt", [&](const SelectionEntry& e) -> int {
    if (e.operand2_kind == SELKIND_RECORD_NUMBER) return selrec::record_number_holds(e, record_number) ? 1 : 0;
    if (e.operand1_position > highest_field) return logic_error(ctx, "kzr0sevt", selrec::kLineFieldNumber);
    const FieldSpan& f1 = spans[e.operand1_position];
    const uint32_t len1 = f1.length < e.operand1_length ? f1.length : e.operand1_length;
    const uint8_t* src2;
    uint32_t len2;
    if (e.operand2_kind == SELKIND_CONSTANT) {
      src2 = e.operand2.constant;
      len2 = e.operand2_length;
    } else {
      if (e.operand2.position > highest_field) return logic_error(ctx, "kzr0sevt", selrec::kLineFieldNumber);
      const FieldSpan& f2 = spans[e.operand2.position];
      src2 = record + f2.offset;
      len2 = f2.length < e.operand2_length ? f2.length : e.operand2_length;
    }
    return evaluate(ctx, e, record + f1.offset, len1, src2, len2, "kzr0sevt");
  });
}
