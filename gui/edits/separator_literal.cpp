// Checks of the field-separator literal (separator_literal.h): the quoted
// and the hexadecimal form, each answering the first fault with its own
// message. The record definition dialog and the option loader call the
// same check, so a literal a storage file holds is judged as the dialog
// judged it.
#include "gui/edits/separator_literal.h"

#include "common/hex_digit.h"
#include "gui/text/message_ids.h"

namespace {

bool pair_is(const std::string& t, size_t i, char second) {
  return i + 1 < t.size() && t[i] == '0' && (t[i + 1] == second || t[i + 1] == second - 'a' + 'A');
}

int check_quoted(const std::string& t) {
  size_t i = 1;
  size_t count = 0;
  bool lone_backslash = false;
  bool closed = false;
  while (i < t.size()) {
    if (t[i] == '\\' && i + 1 < t.size() && (t[i + 1] == '\'' || t[i + 1] == '\\')) {
      i += 2;
      ++count;
    } else if (t[i] == '\'') {
      closed = true;
      break;
    } else {
      if (t[i] == '\\') lone_backslash = true;
      ++i;
      ++count;
    }
  }
  if (!closed) return kMsgMissingQuote;
  if (i == 1) return kMsgNoSeparator;
  if (count > kSeparatorMaxChars) return kMsgSeparatorLength;
  if (i + 1 < t.size()) return kMsgAfterQuote;
  if (lone_backslash) return kMsgAfterQuote;
  return 0;
}

int check_hex(const std::string& t, int record_separator_index) {
  size_t i = 1;
  while (i < t.size() && hex_digit_value(t[i]) >= 0) ++i;
  const size_t digits = i - 1;
  if (i < t.size()) return kMsgHexDigits;
  if (digits == 0) return kMsgNoSeparator;
  if (digits % 2 != 0) return kMsgHexPairs;
  if (digits > kSeparatorMaxHexDigits) return kMsgSeparatorLength;
  for (size_t p = 1; p + 1 < t.size(); p += 2) {
    bool found = false;
    switch (record_separator_index) {
      case 0: found = pair_is(t, p, 'd') && pair_is(t, p + 2, 'a'); break;
      case 1: found = pair_is(t, p, 'd'); break;
      case 2: found = pair_is(t, p, 'a'); break;
      default: break;
    }
    if (found) return kMsgSeparatorHasRecordEnd;
  }
  return 0;
}

}  // namespace

int check_field_separator(const std::string& t, int record_separator_index) {
  if (!t.empty() && t[0] == '\'') return check_quoted(t);
  if (!t.empty() && (t[0] == 'x' || t[0] == 'X')) return check_hex(t, record_separator_index);
  return kMsgSeparatorForm;
}
