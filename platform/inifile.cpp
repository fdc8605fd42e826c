// Private-profile (INI) files: the storage and history files of the
// windowed front end and the procedure-definition files of the command.
//
// The rules are those such files have always been read with: section and
// key names match without regard to case; only the first section of a name
// counts, and within it the first key of a name; blanks (spaces and tabs)
// around names and values are dropped; a value is otherwise taken exactly as
// it stands, quotes included; a line without '=' (or one starting with ';')
// is not a key. A writer changes the one line it means and keeps every other
// line, byte for byte, with the file's own line ends.
#include "platform/inifile.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "platform/file_replace.h"
#include "platform/fileio.h"
#include "platform/line_file.h"

namespace {

enum LineKind { LINE_OTHER, LINE_SECTION, LINE_KEY };

// One line of a profile file as the reader sees it.
struct IniLine {
  LineKind kind;      // section header, key line or anything else
  std::string raw;    // the line as in the file, without its line end
  std::string name;   // section or key name, blanks dropped
  std::string value;  // value of a key line, blanks dropped
  std::string eol;    // the line's own line end: "\r\n" or "\n"; for a last line
                      // without LF, "\r" (a CR taken off its end) or ""
};

// A whole profile file.
struct IniFile {
  std::vector<IniLine> lines;  // in file order
  std::string eol;             // line end of the file's first line ("\r\n" or "\n"), used for new lines
  bool bom;                    // the file starts with a UTF-8 byte-order mark
};

bool same_name(const std::string& a, const char* b, size_t n) {
  if (a.size() != n) return false;
  for (size_t i = 0; i < n; ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}

bool same_name(const std::string& a, const char* b) { return same_name(a, b, std::strlen(b)); }

// Two names read from the file compare whole, a NUL byte in one included:
// the lists of names never give one name twice nor hide a different one.
bool same_name(const std::string& a, const std::string& b) { return same_name(a, b.data(), b.size()); }

IniLine classify(const std::string& raw) {
  IniLine line{LINE_OTHER, raw, "", "", ""};
  size_t b = 0;
  while (b < raw.size() && is_blank(raw[b])) ++b;
  if (b < raw.size() && raw[b] == '[') {
    size_t close = raw.find(']', b + 1);
    if (close == std::string::npos) close = raw.size();
    line.kind = LINE_SECTION;
    line.name = trim_blanks(raw.substr(b + 1, close - b - 1));
    return line;
  }
  if (b < raw.size() && raw[b] == ';') return line;
  size_t eq = raw.find('=');
  if (eq == std::string::npos) return line;
  std::string key = trim_blanks(raw.substr(0, eq));
  if (key.empty()) return line;
  line.kind = LINE_KEY;
  line.name = key;
  line.value = trim_blanks(raw.substr(eq + 1));
  return line;
}

IniFile parse(const std::string& text) {
  IniFile file{{}, "\n", false};
  // A byte-order mark written by some editors is not part of the first line.
  file.bom = text.compare(0, 3, "\xEF\xBB\xBF") == 0;
  file.lines = split_lines<IniLine>(text, file.bom ? 3 : 0, classify);
  // New lines take the line end of the first line, when it has one.
  if (!file.lines.empty() && (file.lines[0].eol == "\r\n" || file.lines[0].eol == "\n")) {
    file.eol = file.lines[0].eol;
  }
  return file;
}

bool load(const char* path, IniFile* file) {
  std::string text;
  if (!path || !*path || file_read_contents(path, &text) != 0) return false;
  *file = parse(text);
  return true;
}

// Index of the header of the first section of that name, or -1.
long find_section(const IniFile& file, const char* section) {
  for (size_t i = 0; i < file.lines.size(); ++i) {
    if (file.lines[i].kind == LINE_SECTION && same_name(file.lines[i].name, section)) {
      return static_cast<long>(i);
    }
  }
  return -1;
}

// One past the last line of the section whose header is at index head.
size_t section_end(const IniFile& file, size_t head) {
  size_t i = head + 1;
  while (i < file.lines.size() && file.lines[i].kind != LINE_SECTION) ++i;
  return i;
}

// The first matching key line of the first matching section, or nullptr.
const IniLine* find_key(const IniFile& file, const char* section, const char* key) {
  long head = find_section(file, section);
  if (head < 0) return nullptr;
  size_t end = section_end(file, static_cast<size_t>(head));
  for (size_t i = static_cast<size_t>(head) + 1; i < end; ++i) {
    if (file.lines[i].kind == LINE_KEY && same_name(file.lines[i].name, key)) return &file.lines[i];
  }
  return nullptr;
}

// A line the writer adds, with the file's line end.
IniLine new_line(const IniFile& file, const std::string& raw) {
  IniLine line = classify(raw);
  line.eol = file.eol;
  return line;
}

std::string render(const IniFile& file) {
  return (file.bom ? "\xEF\xBB\xBF" : "") + join_lines(file.lines, file.eol);
}

}  // namespace

bool ini_lookup(const char* path, const char* section, const char* key, std::string* value) {
  if (!section || !key) return false;
  IniFile file;
  if (!load(path, &file)) return false;
  const IniLine* line = find_key(file, section, key);
  if (!line) return false;
  if (value) *value = line->value;
  return true;
}

size_t ini_get_string(const char* path, const char* section, const char* key,
                      const char* def, char* buf, size_t size) {
  std::string value;
  if (!ini_lookup(path, section, key, &value)) value = def ? def : "";
  if (!buf || size == 0) return 0;
  size_t n = value.size() < size - 1 ? value.size() : size - 1;
  std::memcpy(buf, value.data(), n);
  buf[n] = '\0';
  return n;
}

long ini_get_int(const char* path, const char* section, const char* key, long def) {
  std::string value;
  if (!ini_lookup(path, section, key, &value)) return def;
  size_t i = 0;
  bool negative = false;
  if (i < value.size() && (value[i] == '+' || value[i] == '-')) negative = value[i++] == '-';
  if (i >= value.size() || !std::isdigit(static_cast<unsigned char>(value[i]))) return def;
  // Accumulate as a negative number so that LONG_MIN is representable;
  // longer numbers stop at the limit.
  long result = 0;
  for (; i < value.size() && std::isdigit(static_cast<unsigned char>(value[i])); ++i) {
    int digit = value[i] - '0';
    if (result < (LONG_MIN + digit) / 10) {
      result = LONG_MIN;
      break;
    }
    result = result * 10 - digit;
  }
  if (negative) return result;
  return result == LONG_MIN ? LONG_MAX : -result;
}

std::vector<std::string> ini_section_keys(const char* path, const char* section) {
  std::vector<std::string> keys;
  IniFile file;
  if (!section || !load(path, &file)) return keys;
  long head = find_section(file, section);
  if (head < 0) return keys;
  size_t end = section_end(file, static_cast<size_t>(head));
  for (size_t i = static_cast<size_t>(head) + 1; i < end; ++i) {
    const IniLine& line = file.lines[i];
    if (line.kind != LINE_KEY) continue;
    bool seen = false;
    for (const std::string& k : keys) seen = seen || same_name(k, line.name);
    if (!seen) keys.push_back(line.name);
  }
  return keys;
}

bool ini_find_nul_value(const char* path, IniNulValue* found) {
  IniFile file;
  if (!load(path, &file)) return false;
  for (size_t head = 0; head < file.lines.size(); ++head) {
    const IniLine& header = file.lines[head];
    // Only the values a lookup can give: the first section of a name and,
    // in it, the first key of a name.
    if (header.kind != LINE_SECTION || find_section(file, header.name.c_str()) != static_cast<long>(head)) continue;
    if (header.name.find('\0') != std::string::npos) continue;  // no lookup names it
    const size_t end = section_end(file, head);
    for (size_t i = head + 1; i < end; ++i) {
      const IniLine& line = file.lines[i];
      if (line.kind != LINE_KEY || line.value.find('\0') == std::string::npos) continue;
      if (line.name.find('\0') != std::string::npos) continue;
      if (find_key(file, header.name.c_str(), line.name.c_str()) != &line) continue;
      if (found != nullptr) *found = IniNulValue{header.name, line.name, line.value.substr(0, line.value.find('\0'))};
      return true;
    }
  }
  return false;
}

std::vector<std::string> ini_section_names(const char* path) {
  std::vector<std::string> names;
  IniFile file;
  if (!load(path, &file)) return names;
  for (const IniLine& line : file.lines) {
    if (line.kind != LINE_SECTION) continue;
    bool seen = false;
    for (const std::string& n : names) seen = seen || same_name(n, line.name);
    if (!seen) names.push_back(line.name);
  }
  return names;
}

namespace {

// Checks one edit: names and values that a line cannot carry, or that
// would read back as something else, are refused rather than written
// wrongly.
bool edit_is_writable(const char* section, const char* key, const char* value) {
  if (!section) return false;
  if (std::strchr(section, ']') || has_line_break(section)) return false;
  if (key && (!*key || std::strchr(key, '=') || has_line_break(key) || trim_blanks(key) != key ||
              key[0] == '[' || key[0] == ';')) {
    return false;
  }
  return !has_line_break(value);
}

// Applies one edit to a file in memory.
void apply_edit(IniFile& file, const char* section, const char* key, const char* value) {
  long head = find_section(file, section);
  if (!key) {
    // Remove the whole section (its first occurrence, which is the one
    // readers see).
    if (head < 0) return;
    size_t end = section_end(file, static_cast<size_t>(head));
    file.lines.erase(file.lines.begin() + head, file.lines.begin() + static_cast<long>(end));
  } else if (!value) {
    // Remove the key; later lines of the same name in the section would
    // otherwise come to light, so they go as well.
    if (head < 0) return;
    size_t end = section_end(file, static_cast<size_t>(head));
    for (size_t i = end; i-- > static_cast<size_t>(head) + 1;) {
      if (file.lines[i].kind == LINE_KEY && same_name(file.lines[i].name, key)) {
        file.lines.erase(file.lines.begin() + static_cast<long>(i));
      }
    }
  } else {
    IniLine line = new_line(file, std::string(key) + "=" + value);
    if (head < 0) {
      // A new section goes at the end of the file, after a blank line.
      if (!file.lines.empty() && !file.lines.back().raw.empty()) file.lines.push_back(new_line(file, ""));
      file.lines.push_back(new_line(file, "[" + std::string(section) + "]"));
      file.lines.push_back(line);
    } else {
      size_t end = section_end(file, static_cast<size_t>(head));
      size_t found = end;
      for (size_t i = static_cast<size_t>(head) + 1; i < end && found == end; ++i) {
        if (file.lines[i].kind == LINE_KEY && same_name(file.lines[i].name, key)) found = i;
      }
      if (found < end) {
        line.eol = file.lines[found].eol;
        file.lines[found] = line;
      } else {
        const size_t at = entry_insert_point(file.lines, static_cast<size_t>(head), end,
                                             [](const IniLine& l) { return l.kind == LINE_KEY; });
        file.lines.insert(file.lines.begin() + static_cast<long>(at), line);
      }
    }
  }
}

}  // namespace

bool ini_write_string(const char* path, const char* section, const char* key, const char* value) {
  IniEdit edit{section, key, value};
  return ini_write_batch(path, &edit, 1);
}

bool ini_write_batch(const char* path, const IniEdit* edits, size_t count) {
  if (!path || !*path) return false;
  for (size_t i = 0; i < count; ++i) {
    if (!edit_is_writable(edits[i].section, edits[i].key, edits[i].value)) return false;
  }
  IniFile file{{}, "\n", false};
  std::string before;
  bool exists = load(path, &file);
  if (!exists && errno != ENOENT) return false;
  if (exists) before = render(file);
  for (size_t i = 0; i < count; ++i) apply_edit(file, edits[i].section, edits[i].key, edits[i].value);
  std::string text = render(file);
  // A file that no edit changed is left alone (its time stamp included),
  // and removals from a missing file create none.
  if (exists ? text == before : file.lines.empty()) return true;
  return file_replace_contents(path, text.data(), text.size()) == 0;
}
