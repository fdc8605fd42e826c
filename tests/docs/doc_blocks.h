// The examples of the documents (README.md and docs/*.md), read out of
// their Markdown so that a test can run them and compare what they print
// with what the text shows.
//
// An example is a fenced block marked by an HTML comment on the line just
// before its opening fence:
//
//   <!-- example -->               a ```console block: "$ " lines are
//                                  commands, the lines up to the next
//                                  command are what it prints
//   <!-- example file=NAME -->     any fenced block: its text is the file
//                                  NAME, written before the commands after it
//
// The blocks of one document run in order in one folder, so a later block
// may use what an earlier one wrote. A ```console block without the marker
// is a fault of the document (it would never be checked), as is a marker
// that no fence follows.
//
// Links: every relative Markdown link [text](path#anchor) must name a file
// of the tree and, with an anchor, a heading of that file (GitHub's rule
// for heading anchors: lower case, punctuation dropped, blanks to '-').
#pragma once

#include <string>
#include <vector>

namespace docblocks {

// One step of a document's examples, in document order.
struct Step {
  enum Kind { kCommand, kFile } kind;
  int line;              // 1-based line of the "$ " line or of the marker
  std::string text;      // the command line without "$ ", or the file's text
  std::string expected;  // kCommand: what it prints, each line ending in \n
  std::string file;      // kFile: the file name
};

struct Document {
  std::vector<Step> steps;
  std::vector<std::string> faults;  // "line N: ..." for each marking fault
};

// Reads the examples of one Markdown text.
Document read_examples(const std::string& markdown);

// The anchors of the headings of a Markdown text, as GitHub makes them
// (a repeated heading gets -1, -2, ...).
std::vector<std::string> heading_anchors(const std::string& markdown);

// A relative link of a Markdown text: its target path (empty for "#anchor"
// alone) and its anchor (empty when none), with the line it is on. Links
// with a scheme (https:, mailto:) are left out, and so is anything inside
// code spans and fenced blocks.
struct Link {
  int line;
  std::string path;
  std::string anchor;
};
std::vector<Link> relative_links(const std::string& markdown);

}  // namespace docblocks
