// Line editing of the two text stores of platform: private-profile files
// (inifile.cpp) and the registry store (registry.cpp). Internal to
// platform/.
//
// Both read a file as lines that keep their own line ends, change the one
// line a write means, and write every other line back byte for byte. What
// they share is here:
//
//   is_blank, trim_blanks  blanks are spaces and tabs, around names and values
//   has_line_break         a text a line cannot carry (CR or LF in it)
//   split_lines            the file's lines, each with its own line end
//   join_lines             the lines back into one text
//   entry_insert_point     where a new entry of a section goes
//
// The rules of each store (comments, names, values, case) stay in its own
// file.
#pragma once

#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

inline bool is_blank(char c) { return c == ' ' || c == '\t'; }

inline std::string trim_blanks(const std::string& s) {
  size_t b = 0;
  size_t e = s.size();
  while (b < e && is_blank(s[b])) ++b;
  while (e > b && is_blank(s[e - 1])) --e;
  return s.substr(b, e - b);
}

inline bool has_line_break(const char* s) { return s && std::strpbrk(s, "\r\n") != nullptr; }

// The lines of text from byte `start` on: make(raw) builds each line from
// its text without the line end, and the line's `eol` member receives its
// own line end: "\r\n" or "\n"; for a last line without LF, "\r" (a CR
// taken off its end) or "". Each line keeping its own end is what lets a
// writer leave every other line byte for byte: a file that mixes CR LF and
// LF, a CR before the CR LF, a last line without LF.
template <typename Line, typename Make>
std::vector<Line> split_lines(const std::string& text, size_t start, Make make) {
  std::vector<Line> lines;
  size_t pos = start;
  while (pos < text.size()) {
    const size_t nl = text.find('\n', pos);
    const size_t end = nl == std::string::npos ? text.size() : nl;
    const bool cr = end > pos && text[end - 1] == '\r';
    lines.push_back(make(text.substr(pos, (cr ? end - 1 : end) - pos)));
    if (nl == std::string::npos) {
      lines.back().eol = cr ? "\r" : "";
      break;
    }
    lines.back().eol = cr ? "\r\n" : "\n";
    pos = nl + 1;
  }
  return lines;
}

// The lines as one text: each with its own line end; a former last line
// that now has lines behind it ends with `added_eol` when it had no line
// end, and with CR LF when it ended in a lone CR.
template <typename Line>
std::string join_lines(const std::vector<Line>& lines, const std::string& added_eol) {
  std::string out;
  for (size_t i = 0; i < lines.size(); ++i) {
    const Line& line = lines[i];
    out += line.raw;
    if (i + 1 == lines.size()) {
      out += line.eol;
    } else if (line.eol.empty()) {
      out += added_eol;
    } else {
      out += line.eol == "\r" ? "\r\n" : line.eol;
    }
  }
  return out;
}

// Where a new entry of the section whose header is at `head` goes: after
// the section's last entry (is_entry), so that blank lines and comments
// ahead of the next section (which begins at `end`) stay with it.
template <typename Line, typename IsEntry>
size_t entry_insert_point(const std::vector<Line>& lines, size_t head, size_t end, IsEntry is_entry) {
  size_t at = end;
  while (at > head + 1 && !is_entry(lines[at - 1])) --at;
  return at;
}
