// The reader of the documents' examples, anchors and links (doc_blocks.h).
#include "docs/doc_blocks.h"

#include <cctype>
#include <map>
#include <sstream>

namespace docblocks {
namespace {

// Element i is the text's line i + 1, which the line numbers of steps and faults rest on. The
// newline is dropped, and a final one adds no empty element: "a\n\nb\n" gives "a", "" and "b".
std::vector<std::string> split_lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

// A string shorter than the prefix compares unequal, so short and empty lines need no check of
// their own.
bool starts_with(const std::string& s, const std::string& prefix) { return s.compare(0, prefix.size(), prefix) == 0; }

// True for an opening fence with its info word and for a bare closing one, but only at the very
// start of the line.
bool is_fence(const std::string& line) { return starts_with(line, "```"); }

std::string fault(int line, const std::string& what) { return "line " + std::to_string(line) + ": " + what; }

// The marker's file name: "" for a plain example marker, the name for a
// file marker; false when the line is no marker.
bool read_marker(const std::string& line, std::string* file) {
  const std::string plain = "<!-- example -->";
  const std::string with_file = "<!-- example file=";
  const std::string end = " -->";
  if (line == plain) {
    file->clear();
    return true;
  }
  // The size test asks for at least one character of name. An empty name would look like the plain
  // marker, since read_examples tells the two apart by file being empty.
  if (starts_with(line, with_file) && line.size() > with_file.size() + end.size() &&
      line.compare(line.size() - end.size(), end.size(), end) == 0) {
    *file = line.substr(with_file.size(), line.size() - with_file.size() - end.size());
    return true;
  }
  return false;
}

// The lines of a ```console block as commands, each with what it prints.
void read_console(const std::vector<std::string>& body, int first_line, Document* doc) {
  for (size_t i = 0; i < body.size(); ++i) {
    const int line = first_line + static_cast<int>(i);
    if (!starts_with(body[i], "$ ")) {
      // Output belongs to the last step only if that is a command of this same block. A command of
      // an earlier block has a line below first_line.
      if (doc->steps.empty() || doc->steps.back().kind != Step::kCommand || doc->steps.back().line < first_line) {
        doc->faults.push_back(fault(line, "output shown before any command"));
        continue;
      }
      // The newline that split_lines took off is put back, so an empty output line counts as "\n".
      doc->steps.back().expected += body[i] + "\n";
      continue;
    }
    doc->steps.push_back({Step::kCommand, line, body[i].substr(2), "", ""});
  }
}

}  // namespace

Document read_examples(const std::string& markdown) {
  const std::vector<std::string> lines = split_lines(markdown);
  Document doc;
  for (size_t i = 0; i < lines.size(); ++i) {
    std::string file;
    const bool marked = read_marker(lines[i], &file);
    if (!marked && !is_fence(lines[i])) continue;
    const int marker_line = static_cast<int>(i) + 1;
    size_t open = i;
    if (marked) {
      // On a fault only the marker is passed over. The next line is then read afresh, so a console
      // block further down gets its own fault for lacking a marker.
      if (i + 1 >= lines.size() || !is_fence(lines[i + 1])) {
        doc.faults.push_back(fault(marker_line, "example marker without a fenced block after it"));
        continue;
      }
      open = i + 1;
    }
    // Only a bare ``` closes the block; a line such as ```sh inside it stays part of the body.
    size_t close = open + 1;
    while (close < lines.size() && lines[close] != "```") ++close;
    // With no closing fence the rest of the text belongs to this block, so reading ends here;
    // steps found before it are kept.
    if (close >= lines.size()) {
      doc.faults.push_back(fault(static_cast<int>(open) + 1, "fenced block never closed"));
      break;
    }
    const std::string info = lines[open].substr(3);
    const std::vector<std::string> body(lines.begin() + static_cast<long>(open) + 1,
                                        lines.begin() + static_cast<long>(close));
    if (!marked) {
      if (info == "console") doc.faults.push_back(fault(static_cast<int>(open) + 1, "console block without an example marker"));
    } else if (!file.empty()) {
      std::string text;
      for (const std::string& l : body) text += l + "\n";
      doc.steps.push_back({Step::kFile, marker_line, text, "", file});
    } else if (info != "console") {
      doc.faults.push_back(fault(marker_line, "example marker before a block that is not ```console"));
    } else {
      // open counts from 0, so the fence is line open + 1 and the first body line is open + 2.
      read_console(body, static_cast<int>(open) + 2, &doc);
    }
    // Going on from the closing fence keeps it from being taken for the opening of another block,
    // and keeps markers inside a body from being read.
    i = close;
  }
  return doc;
}

namespace {

// GitHub's anchor of a heading's text: lower case, letters, digits, '-'
// and '_' kept (bytes of UTF-8 characters too), blanks to '-', the rest
// (punctuation, backticks) dropped.
std::string anchor_of(const std::string& heading) {
  std::string anchor;
  // The byte must be unsigned: std::isalnum is undefined for negative values, and the test against
  // 0x80 would never hold for a signed char.
  for (unsigned char c : heading) {
    if (c >= 0x80 || std::isalnum(c) || c == '-' || c == '_') {
      anchor += static_cast<char>(c < 0x80 ? std::tolower(c) : c);
    } else if (c == ' ') {
      // Blanks are not merged, so "files (-P)" becomes "files--p": one hyphen for the blank, one
      // kept from the text.
      anchor += '-';
    }
  }
  return anchor;
}

}  // namespace

std::vector<std::string> heading_anchors(const std::string& markdown) {
  std::vector<std::string> anchors;
  std::map<std::string, int> seen;
  bool in_fence = false;
  for (const std::string& line : split_lines(markdown)) {
    if (is_fence(line)) in_fence = !in_fence;
    if (in_fence || !starts_with(line, "#")) continue;
    const size_t text_at = line.find_first_not_of('#');
    // A heading needs a blank after its # signs, so "#hashtag" and a line of # signs alone give no
    // anchor.
    if (text_at == std::string::npos || line[text_at] != ' ') continue;
    std::string anchor = anchor_of(line.substr(text_at + 1));
    // The count is kept under the anchor without its suffix: three headings "Notes" give notes,
    // notes-1 and notes-2.
    const int n = seen[anchor]++;
    if (n > 0) anchor += "-" + std::to_string(n);
    anchors.push_back(anchor);
  }
  return anchors;
}

std::vector<Link> relative_links(const std::string& markdown) {
  std::vector<Link> links;
  bool in_fence = false;
  int number = 0;
  for (const std::string& line : split_lines(markdown)) {
    ++number;
    if (is_fence(line)) in_fence = !in_fence;
    if (in_fence) continue;
    // Starts anew on each line, so an unpaired backtick hides links only up to the end of its own
    // line.
    bool in_code = false;
    for (size_t i = 0; i + 1 < line.size(); ++i) {
      if (line[i] == '`') in_code = !in_code;
      // A link is known by its "](" alone; the text in the brackets is not looked at, so images
      // match too.
      if (in_code || line[i] != ']' || line[i + 1] != '(') continue;
      const size_t end = line.find(')', i + 2);
      // No ")" is left on this line, so no later link on it could end either.
      if (end == std::string::npos) break;
      const std::string target = line.substr(i + 2, end - i - 2);
      i = end;
      if (target.find(':') != std::string::npos) continue;  // https:, mailto:
      const size_t hash = target.find('#');
      // Without a # the substr up to npos takes the whole target as path. "dravo.md#memory" splits
      // at 8, and "#top" at 0, which leaves the path empty.
      Link link{number, target.substr(0, hash), hash == std::string::npos ? "" : target.substr(hash + 1)};
      links.push_back(link);
    }
  }
  return links;
}

}  // namespace docblocks
