// File-name lists and edit helpers (file_names.h): splitting and joining
// the name lists of the input and output combos (double quotes around a
// name with a blank), the numeric edit checks of the parameter window and
// of the record operation dialogs, and the field-separator literal decoded
// into its bytes.
#include "gui/edits/file_names.h"

#include "common/hex_digit.h"
#include "gui/services/messages.h"
#include "gui/text/message_ids.h"

namespace {

bool is_separator(char c) { return c == ' ' || c == ',' || c == '\t'; }

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Reads one name starting at text[i] (not a separator); returns the index
// after it.
size_t read_name(const std::string& text, size_t i, std::string* name) {
  if (text[i] == '"') {
    size_t end = text.find('"', i + 1);
    if (end == std::string::npos) {
      *name = text.substr(i + 1);
      return text.size();
    }
    *name = text.substr(i + 1, end - i - 1);
    return end + 1;
  }
  size_t j = i;
  while (j < text.size() && !is_separator(text[j])) ++j;
  *name = text.substr(i, j - i);
  return j;
}

}  // namespace

std::vector<std::string> split_file_names(const std::string& text) {
  std::vector<std::string> names;
  size_t i = 0;
  while (i < text.size()) {
    if (is_separator(text[i])) {
      ++i;
      continue;
    }
    std::string name;
    i = read_name(text, i, &name);
    names.push_back(std::move(name));
  }
  return names;
}

size_t count_file_names(const std::string& text) { return split_file_names(text).size(); }

size_t first_name_length(const std::string& text) {
  size_t i = 0;
  while (i < text.size() && is_separator(text[i])) ++i;
  if (i == text.size()) return 0;
  std::string name;
  read_name(text, i, &name);
  return name.size();
}

bool contains_blank(const std::string& text, size_t n) {
  for (size_t i = 0; i < n && i < text.size(); ++i) {
    if (text[i] == ' ') return true;
  }
  return false;
}

std::string quote_name(const std::string& name) {
  return contains_blank(name, name.size()) ? "\"" + name + "\"" : name;
}

std::string append_file_name(const std::string& text, const std::string& name) {
  return text.empty() ? quote_name(name) : text + " " + quote_name(name);
}

uint64_t digits_value_capped(const std::string& digits) {
  uint64_t v = 0;
  for (char c : digits) {
    v = v * 10 + static_cast<uint64_t>(c - '0');
    if (v > 0xFFFFFFFFu) return 0xFFFFFFFFu + 1;
  }
  return v;
}

bool read_edit_number(const std::string& edit, size_t most, bool keep_zeros, std::string* digits) {
  if (edit.size() > most) return false;
  size_t i = 0;
  if (!edit.empty() && (edit[0] == '0' || edit[0] == ' ')) {
    const size_t first = edit.find_first_not_of("0 ");
    if (first == std::string::npos) {
      std::string zeros;
      for (char c : edit) {
        if (c == '0') zeros += c;
      }
      if (zeros.empty()) return false;   // blanks only
      *digits = keep_zeros ? zeros : "0";
      return true;
    }
    i = first;
  }
  while (i < edit.size() && edit[i] == ' ') ++i;
  const size_t start = i;
  while (i < edit.size() && edit[i] >= '0' && edit[i] <= '9') ++i;
  if (i == start) return false;
  *digits = edit.substr(start, i - start);
  while (i < edit.size() && edit[i] == ' ') ++i;
  return i == edit.size();
}

int check_numeric_edit(Messages& messages, std::string* digits, const std::string& text, int kind, size_t limit) {
  int name = 0;
  switch (kind) {
    case kNumRecordLength: name = kStrRecordLength; break;
    case kNumLength: name = kStrLength; break;
    case kNumPosition: name = kStrPosition; break;
    case kNumMemorySize: name = kStrMemorySize; break;
    case kNumPageNumber: name = kStrPageNumber; break;
    default: break;
  }
  auto refuse = [&] {
    if (name) {
      messages.show(kMsgSpecError, {MessageParam::str(name)});
    } else {
      messages.show(kMsgLogicalError);
    }
    return -1;
  };
  digits->clear();
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  const size_t first = i;
  if (i == text.size() || !is_digit(text[i])) return refuse();
  // A text reaching the limit (counted from its first non-blank) cannot be
  // held by the caller's field.
  if (limit > 0 && text.size() - first >= limit) {
    messages.show(kMsgLogicalError);
    return -1;
  }
  for (; i < text.size(); ++i) {
    char c = text[i];
    if (is_digit(c)) {
      *digits += c;
      continue;
    }
    if (c == ' ') {
      for (size_t j = i; j < text.size(); ++j) {
        if (text[j] != ' ') return refuse();
      }
      break;
    }
    return refuse();
  }
  return static_cast<int>(digits->size());
}

bool parse_separator_literal(const std::string& literal, std::string* bytes) {
  std::string out;
  if (!literal.empty() && literal.front() == '\'') {
    for (size_t i = 1, steps = 0; i < literal.size() && literal[i] != '\'' && steps < 16; ++i, ++steps) {
      char c = literal[i];
      if (c == '\\') {
        // Only \' and \\ are escapes; any other backslash ends the copy.
        if (i + 1 >= literal.size() || (literal[i + 1] != '\'' && literal[i + 1] != '\\')) break;
        c = literal[++i];
      }
      if (c == '\0') break;
      out += c;
    }
  } else if (!literal.empty() && (literal[0] == 'x' || literal[0] == 'X')) {
    // Pairs of digits; a digit that is no hex digit reads as all ones, as
    // the stored literal was checked when it was entered. Never past the end.
    for (size_t i = 1; i < literal.size() && out.size() < 16; i += 2) {
      int hi = hex_digit_value(literal[i]);
      int lo = i + 1 < literal.size() ? hex_digit_value(literal[i + 1]) : -1;
      int v = hi < 0 || lo < 0 ? 0xFF : hi * 16 + lo;
      if (v == 0) break;
      out += static_cast<char>(v);
    }
  } else {
    return false;
  }
  *bytes = out;
  return true;
}

std::vector<FileFilter> parse_file_filters(const std::string& text) {
  std::vector<FileFilter> filters;
  if (text.empty()) return filters;
  const char sep = text.back();
  std::vector<std::string> parts(1);
  for (size_t i = 0; i + 1 < text.size(); ++i) {
    if (text[i] == sep) {
      parts.emplace_back();
    } else {
      parts.back() += text[i];
    }
  }
  for (size_t i = 0; i + 1 < parts.size(); i += 2) {
    std::string patterns;
    std::string one;
    auto flush = [&] {
      if (one.empty()) return;
      if (!patterns.empty()) patterns += ' ';
      patterns += one == "*.*" ? "*" : one;
      one.clear();
    };
    for (char c : parts[i + 1]) {
      if (c == ';') {
        flush();
      } else {
        one += c;
      }
    }
    flush();
    filters.push_back(FileFilter{parts[i], patterns});
  }
  return filters;
}
