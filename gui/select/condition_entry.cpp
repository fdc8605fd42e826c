// One condition from the selection dialog's fields (condition_entry.h):
// the Position and Length edits read, the checks in the dialog's order
// (lengths by the field type rows of common/field_types.h, the record
// length, the type pairs that may be compared), and the condition text
// that the list and the storage file keep.
#include "gui/select/condition_entry.h"

#include "common/hex_digit.h"
#include "gui/edits/file_names.h"
#include "gui/select/select_ids.h"
#include "gui/select/selection_names.h"
#include "gui/text/message_ids.h"

namespace {

constexpr size_t kMostEditCharacters = 31;
// Positions count from zero, so the last start is one below the greatest end: position 31999 with
// length 1 ends at 32000 and passes, with length 2 it fails.
constexpr uint64_t kLastPosition = 31999;
constexpr uint64_t kMostEnd = 32000;
// Two digits make one byte, so this allows 256 bytes, the same number as the character limit
// below.
constexpr size_t kMostHexDigits = 512;
constexpr size_t kMostValueCharacters = 256;

// A refusal carries the message, the control it concerns and the message's parameters, and leaves
// the condition text unset.
ConditionCheck fail(int message, int control, MessageParams params = {}) {
  ConditionCheck c;
  c.message = message;
  c.control = control;
  c.params = std::move(params);
  return c;
}

MessageParams position_and_length() {
  return {MessageParam::str(kStrPosition), MessageParam::str(kStrLength)};
}

// The value's check and its operand text (9.1 to 9.4 of the entry).
bool value_operand(const ConditionEntry& e, const FieldType& type, std::string* operand) {
  const std::string& v = e.value;
  if (v.empty()) return false;
  // The limit counts what was typed, so a doubled quote uses two of the 256 characters.
  if (v.size() > (e.value_code == kValueHex ? kMostHexDigits : kMostValueCharacters)) return false;
  switch (e.value_code) {
    case kValueCharacter:
      // A quote inside the value must be typed twice, because the operand is itself enclosed in
      // quotes and the value is copied unchanged. it''s passes and becomes 'it''s'; it's fails at
      // the quote followed by s, and a lone quote at the end fails too.
      for (size_t i = 0; i < v.size(); ++i) {
        if (v[i] != '\'') continue;
        if (i + 1 == v.size() || v[i + 1] != '\'') return false;
        ++i;
      }
      *operand = "'" + v + "'";
      return true;
    case kValueHex:
      if (v.size() % 2 != 0) return false;
      for (char c : v) {
        if (hex_digit_value(c) < 0) return false;
      }
      *operand = "x" + v;
      return true;
    // Every code other than character and hex is read as a decimal integer with an optional sign,
    // which stays in the operand: +12 gives d+12.
    default: {
      size_t i = 0;
      if (v[0] == '+' || v[0] == '-') {
        // A minus for an unsigned binary field would silently be dropped.
        if (v[0] == '-' && type.code == FT_UFB) return false;
        i = 1;
      }
      if (i == v.size()) return false;   // a sign without digits
      for (; i < v.size(); ++i) {
        if (v[i] < '0' || v[i] > '9') return false;
      }
      *operand = "d" + v;
      return true;
    }
  }
}

}  // namespace

bool read_field_number(const std::string& edit, std::string* digits) {
  return read_edit_number(edit, kMostEditCharacters, false, digits);
}

// The first failing check returns at once, so the order of the checks decides which message
// appears. The text grows along the way but is handed out only when all checks have passed.
ConditionCheck check_condition_entry(const ConditionEntry& e) {
  const FieldType& type = selection_type(static_cast<size_t>(e.compared_type));
  const bool bit = type.code == FT_BIT;
  const uint64_t r = e.record_length;

  std::string position, length;
  if (!read_field_number(e.compared_position, &position) || digits_value_capped(position) > kLastPosition) {
    return fail(kMsgFieldPositionError, kIdSelComparedPosition);
  }
  if (!read_field_number(e.compared_length, &length)) return fail(kMsgFieldLengthError, kIdSelComparedLength);
  const uint64_t p = digits_value_capped(position), n = digits_value_capped(length);
  if (n < type.least_length || n > type.most_length) return fail(kMsgFieldLengthError, kIdSelComparedLength);
  if (!bit && p + n > kMostEnd) return fail(kMsgSpecPairError, kIdSelComparedLength, position_and_length());
  // A record length of 0 skips these checks. With 80, position 79 and length 1 pass, length 2 ends
  // at 81 and is refused as a pair, and position 80 is refused by itself. A bit field has only its
  // start checked.
  if (r > 0) {
    if (p >= r) return fail(kMsgPositionError, kIdSelComparedPosition);
    if (!bit && p + n > r) return fail(kMsgSpecPairError, kIdSelComparedLength, position_and_length());
  }

  std::string text = position + "." + length + type.name;
  if (type.code == FT_ASC) {
    // The entries must stand in the row order of kSelectionOptions, which is not the order of the
    // bits: 0x08 comes before 0x04, and the sixth comes from wide_bits.
    const bool on[] = {(e.option_bits & 0x01) != 0, (e.option_bits & 0x02) != 0, (e.option_bits & 0x08) != 0,
                       (e.option_bits & 0x04) != 0, (e.option_bits & 0x40) != 0, (e.wide_bits & 0x02) != 0};
    for (size_t k = 0; k < kSelectionOptionCount; ++k) {
      if (on[k]) text += kSelectionOptions[k].letter;
    }
  }
  // The remainder keeps the index inside the table; a row equal to the count picks row 0.
  text += std::string(".") + kSelectionOperators[static_cast<size_t>(e.operator_row) % kSelectionOperatorCount].name +
          ".";

  if (e.field_pair) {
    std::string position2, length2;
    if (!read_field_number(e.comparing_position, &position2) || digits_value_capped(position2) > kLastPosition) {
      return fail(kMsgFieldPositionError, kIdSelComparingPosition);
    }
    if (!read_field_number(e.comparing_length, &length2)) return fail(kMsgFieldLengthError, kIdSelComparingLength);
    const uint64_t p2 = digits_value_capped(position2), n2 = digits_value_capped(length2);
    if (!bit && p2 + n2 > kMostEnd) return fail(kMsgSpecPairError, kIdSelComparingLength, position_and_length());
    if (n2 == 0) return fail(kMsgFieldLengthError, kIdSelComparingLength);
    if (r > 0) {
      if (p2 >= r) return fail(kMsgFieldPositionError, kIdSelComparingPosition);
      if (!bit && p2 + n2 > r) return fail(kMsgSpecPairError, kIdSelComparingLength, position_and_length());
    }
    const FieldType& type2 = selection_type(static_cast<size_t>(e.comparing_type));
    // Unlike for the first field, the type's length limits come after the record checks, so a
    // field that breaks both gets the message for the record.
    if (n2 < type2.least_length || n2 > type2.most_length) return fail(kMsgFieldLengthError, kIdSelComparingLength);
    if (!selection_pair_allowed(type, type2)) return fail(kMsgTypePairError, kIdSelComparingType);
    text += position2 + "." + length2 + type2.name;
  } else {
    std::string operand;
    if (!value_operand(e, type, &operand)) return fail(kMsgValueError, kIdSelValue);
    const bool numeric = e.value_code == kValueDecimal;
    // Refuses when both sides agree: a decimal value against an FT_ASC field, or a character or
    // hex value against any other type. A malformed value has already been reported above.
    if (numeric == (type.code == FT_ASC)) return fail(kMsgTypeValueCodeError, kIdSelCode);
    text += operand;
  }
  ConditionCheck ok;
  ok.text = text;
  return ok;
}
