// The batch rules of test files: a small reader of C++ text and the checks.
//
//   tokens_of           splits a text into preprocessor lines, words and
//                       punctuation, leaving out comments and literals
//   file_scope_faults   every #define needs a later #undef; then walks
//                       the tokens at file scope: only the file's own
//                       namespace blocks may stand there
//   batched_test_files  walks tests/ for test_*.cpp
//   find_batch_faults   reads each batched file and judges it
//   case_name_faults    counts the arguments of each
//                       INSTANTIATE_TEST_SUITE_P as the preprocessor
//                       does (commas outside parentheses)
//   find_case_name_faults  reads every test file and judges it
#include "batches/batch_rules.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>
#include <map>
#include <system_error>

namespace batch_rules {

namespace {

namespace fs = std::filesystem;

// One token: a whole preprocessor line (continuations included), a word
// (identifier or number), or one punctuation character.
struct Token {
  enum Kind { kDirective, kWord, kPunct } kind;
  std::string text;  // the token; a directive as "define NAME ..." without the '#'
  int line;          // 1-based line of its start
};

bool word_char(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// The offset after the literal whose opening quote is at i; `"` and `'`
// alike, with backslash escapes. A literal left open ends at the line end.
size_t skip_quoted(const std::string& s, size_t i) {
  const char quote = s[i++];
  while (i < s.size() && s[i] != quote && s[i] != '\n') i += s[i] == '\\' ? 2 : 1;
  return std::min(i + 1, s.size());
}

// The offset after the raw string whose quote is at i: R"delim( ... )delim".
size_t skip_raw(const std::string& s, size_t i) {
  const size_t open = s.find('(', i);
  if (open == std::string::npos) return s.size();
  const std::string close = ")" + s.substr(i + 1, open - i - 1) + "\"";
  const size_t end = s.find(close, open);
  return end == std::string::npos ? s.size() : end + close.size();
}

std::vector<Token> tokens_of(const std::string& s) {
  std::vector<Token> out;
  int line = 1;
  bool line_start = true;
  size_t i = 0;
  const auto count_lines = [&](size_t from, size_t to) {
    line += static_cast<int>(std::count(s.begin() + static_cast<std::ptrdiff_t>(from),
                                        s.begin() + static_cast<std::ptrdiff_t>(to), '\n'));
  };
  while (i < s.size()) {
    const char c = s[i];
    if (c == '\n') {
      ++line;
      line_start = true;
      ++i;
    } else if (std::isspace(static_cast<unsigned char>(c)) || (c == '\\' && i + 1 < s.size() && s[i + 1] == '\n')) {
      ++i;
    } else if (s.compare(i, 2, "//") == 0) {
      i = std::min(s.find('\n', i), s.size());
    } else if (s.compare(i, 2, "/*") == 0) {
      const size_t end = std::min(s.find("*/", i + 2), s.size() - 2) + 2;
      count_lines(i, end);
      i = end;
    } else if (c == '#' && line_start) {
      // To the end of the line, past continuations; comments dropped.
      std::string text;
      const int first = line;
      size_t j = i + 1;
      while (j < s.size() && s[j] != '\n') {
        if (s[j] == '\\' && j + 1 < s.size() && s[j + 1] == '\n') {
          text += ' ';
          j += 2;
          ++line;
        } else if (s.compare(j, 2, "//") == 0) {
          j = std::min(s.find('\n', j), s.size());
        } else if (s.compare(j, 2, "/*") == 0) {
          const size_t end = std::min(s.find("*/", j + 2), s.size() - 2) + 2;
          count_lines(j, end);
          text += ' ';
          j = end;
        } else {
          text += s[j++];
        }
      }
      const size_t from = text.find_first_not_of(" \t");
      out.push_back({Token::kDirective, from == std::string::npos ? "" : text.substr(from), first});
      i = j;
    } else {
      line_start = false;
      if (c == '"' || c == '\'') {
        const size_t end = skip_quoted(s, i);
        count_lines(i, end);
        i = end;
      } else if (word_char(c)) {
        size_t j = i;
        // A number's digit separator (1'000) belongs to the number.
        const bool number = std::isdigit(static_cast<unsigned char>(c));
        while (j < s.size() && (word_char(s[j]) || (number && s[j] == '\'' && j + 1 < s.size() && word_char(s[j + 1]))))
          ++j;
        const std::string word = s.substr(i, j - i);
        if (j < s.size() && s[j] == '"' && (word == "R" || word == "LR" || word == "uR" || word == "UR" || word == "u8R")) {
          const size_t end = skip_raw(s, j);
          count_lines(i, end);
          i = end;
        } else if (j < s.size() && (s[j] == '"' || s[j] == '\'') &&
                   (word == "L" || word == "u" || word == "U" || word == "u8")) {
          i = skip_quoted(s, j);
        } else {
          out.push_back({Token::kWord, word, line});
          i = j;
        }
      } else {
        out.push_back({Token::kPunct, std::string(1, c), line});
        ++i;
      }
    }
  }
  return out;
}

// The first word of a directive's text after its name: "define X(a) a" -> "X".
std::string directive_name(const std::string& text, const std::string& name) {
  if (text.compare(0, name.size(), name) != 0) return "";
  size_t i = name.size();
  if (i < text.size() && word_char(text[i])) return "";  // "defined", "undefx"
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  size_t j = i;
  while (j < text.size() && word_char(text[j])) ++j;
  return text.substr(i, j - i);
}

}  // namespace

std::vector<Fault> file_scope_faults(const std::string& text, const std::string& stem) {
  std::vector<Fault> faults;
  const std::vector<Token> t = tokens_of(text);
  std::map<std::string, int> open_macros;  // macro -> line of its last #define with no #undef after it
  for (const Token& tok : t) {
    if (tok.kind != Token::kDirective) continue;
    if (const std::string name = directive_name(tok.text, "define"); !name.empty()) open_macros[name] = tok.line;
    if (const std::string name = directive_name(tok.text, "undef"); !name.empty()) open_macros.erase(name);
  }
  bool own_namespace = false;
  int depth = 0;
  size_t i = 0;
  while (i < t.size()) {
    const Token& tok = t[i];
    if (tok.kind == Token::kDirective) {
      ++i;
      continue;
    }
    if (depth > 0) {
      depth += tok.text == "{" ? 1 : tok.text == "}" ? -1 : 0;
      ++i;
      continue;
    }
    // File scope: the file's own namespace opens here, or a fault begins.
    if (tok.text == "namespace" && i + 2 < t.size() && t[i + 1].text == stem && t[i + 2].text == "{") {
      own_namespace = true;
      depth = 1;
      i += 3;
      continue;
    }
    if (tok.text == ";") {
      ++i;
      continue;
    }
    std::string reason = "code at file scope outside namespace " + stem;
    if (tok.text == "using" && i + 1 < t.size() && t[i + 1].text == "namespace") {
      reason = "a using-directive at file scope: it reaches every later file of a batch";
    } else if (tok.text == "namespace" && i + 1 < t.size() && t[i + 1].text == "{") {
      reason = "an anonymous namespace at file scope: every file of a batch shares it";
    } else if (tok.text == "namespace" && i + 2 < t.size() && t[i + 1].kind == Token::kWord && t[i + 2].text == "{") {
      reason = "namespace " + t[i + 1].text + " at file scope: the file's namespace is " + stem;
    }
    faults.push_back({"", tok.line, reason});
    // Past the rest of that declaration: to its ';' or to the '}' that
    // closes its body, whichever ends it at file scope.
    int inner = 0;
    for (; i < t.size(); ++i) {
      if (t[i].kind == Token::kDirective) continue;
      if (t[i].text == "{") ++inner;
      if (t[i].text == "}" && --inner <= 0) {
        ++i;
        break;
      }
      if (t[i].text == ";" && inner == 0) {
        ++i;
        break;
      }
    }
  }
  if (!own_namespace) faults.push_back({"", 1, "no namespace " + stem + ": the file's code must stand in it"});
  for (const auto& [name, line] : open_macros) {
    faults.push_back({"", line, "macro " + name + " is not #undef'd before the file ends: it reaches the next file of a batch"});
  }
  std::stable_sort(faults.begin(), faults.end(), [](const Fault& a, const Fault& b) { return a.line < b.line; });
  return faults;
}

std::vector<std::string> batched_test_files(const fs::path& root, const std::vector<std::string>& alone) {
  std::vector<std::string> files;
  std::error_code ec;
  for (fs::recursive_directory_iterator it(root / "tests", ec), end; !ec && it != end; it.increment(ec)) {
    const fs::path& p = it->path();
    const std::string name = p.filename().string();
    if (!it->is_regular_file(ec) || name.rfind("test_", 0) != 0 || p.extension() != ".cpp") continue;
    const std::string rel = p.lexically_relative(root).generic_string();
    if (std::find(alone.begin(), alone.end(), rel) == alone.end()) files.push_back(rel);
  }
  std::sort(files.begin(), files.end());
  return files;
}

namespace {

std::string file_text(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

std::vector<Fault> find_batch_faults(const fs::path& root, const std::vector<std::string>& alone) {
  std::vector<Fault> all;
  for (const std::string& rel : batched_test_files(root, alone)) {
    for (Fault f : file_scope_faults(file_text(root / rel), fs::path(rel).stem().string())) {
      f.file = rel;
      all.push_back(f);
    }
  }
  return all;
}

std::vector<Fault> case_name_faults(const std::string& text) {
  std::vector<Fault> faults;
  const std::vector<Token> t = tokens_of(text);
  for (size_t i = 0; i + 1 < t.size(); ++i) {
    if (t[i].kind != Token::kWord || t[i].text != "INSTANTIATE_TEST_SUITE_P" || t[i + 1].text != "(") continue;
    // The macro's arguments end at the parenthesis that closes its own; a
    // comma splits them only outside inner parentheses, as the
    // preprocessor reads them (braces and angle brackets do not protect).
    int depth = 0;
    int arguments = 1;
    size_t j = i + 1;
    for (; j < t.size(); ++j) {
      if (t[j].kind == Token::kDirective) continue;
      if (t[j].text == "(") ++depth;
      if (t[j].text == ")" && --depth == 0) break;
      if (t[j].text == "," && depth == 1) ++arguments;
    }
    if (arguments < 4) {
      faults.push_back({"", t[i].line,
                        "INSTANTIATE_TEST_SUITE_P without a name generator: its cases would be named by their "
                        "index or the bytes of their parameter"});
    }
    i = j;
  }
  return faults;
}

std::vector<Fault> find_case_name_faults(const fs::path& root) {
  std::vector<Fault> all;
  for (const std::string& rel : batched_test_files(root, {})) {
    for (Fault f : case_name_faults(file_text(root / rel))) {
      f.file = rel;
      all.push_back(f);
    }
  }
  return all;
}

}  // namespace batch_rules
