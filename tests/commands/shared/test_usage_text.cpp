// The usage texts: their published line structure, byte for byte where it
// matters (line ends, indents), and that printing writes them unchanged to
// the standard error stream.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "commands/shared/usage_text.h"
#include "common/capture_fd.h"

namespace {

std::vector<std::string> lines_of(const std::string& text, const std::string& end) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t at; (at = text.find(end, start)) != std::string::npos; start = at + end.size()) {
    lines.push_back(text.substr(start, at - start));
  }
  EXPECT_EQ(start, text.size()) << "text ends with a line end";
  return lines;
}

size_t indent(const std::string& line) { return line.find_first_not_of(' '); }

TEST(UsageText, DravoHas27LinesEndingInCrLf) {
  const std::string text = kDravoUsageText;
  std::vector<std::string> lines = lines_of(text, "\r\n");
  ASSERT_EQ(lines.size(), 27u);
  EXPECT_EQ(lines[0], "Usage: dravo { [ -s ] | -m | -c }");
  EXPECT_EQ(lines[5], std::string(15, ' ') + "-z recsize");
  EXPECT_EQ(lines[9], std::string(13, ' ') + "[ -T { flt | fix } [, { n | w | N } b d i j ] ]");
  EXPECT_EQ(lines[19], std::string(13, ' ') + "[ -F ofs, ifs [ /ownername ] [ ,ifs [ /ownername ]...] ]");
  EXPECT_EQ(lines[26], std::string(13, ' ') + "[ infile [ infile... ] ]");
  for (size_t i = 1; i < lines.size(); ++i) {
    if (i != 5) {
      EXPECT_EQ(indent(lines[i]), 13u) << i;
    }
  }
  for (const std::string& line : lines) {
    EXPECT_EQ(line.find_first_of("\t\r\n%"), std::string::npos) << line;
    EXPECT_NE(line.back(), ' ') << line;
  }
  // The hidden options and code sets are not mentioned.
  EXPECT_EQ(text.find("-k "), std::string::npos);
  EXPECT_EQ(text.find("-D "), std::string::npos);
  EXPECT_EQ(text.find(" ar "), std::string::npos);
}

TEST(UsageText, DravoexHas40LinesEndingInLf) {
  const std::string text = kDravoexUsageText;
  EXPECT_EQ(text.find('\r'), std::string::npos);
  std::vector<std::string> lines = lines_of(text, "\n");
  ASSERT_EQ(lines.size(), 40u);
  EXPECT_EQ(lines[0], "Usage: dravoex");
  EXPECT_EQ(lines[3], " { [ -sort");
  EXPECT_EQ(lines[12], std::string(12, ' ') + "reclen=rec-len");
  EXPECT_EQ(lines[39], std::string(10, ' ') + "[ colseq=col-def [, col-def ... ] ] ]");
  for (const std::string& line : lines) {
    EXPECT_EQ(line.find_first_of("\t%"), std::string::npos) << line;
    EXPECT_NE(line.back(), ' ') << line;
  }
}

TEST(UsageText, PrintingWritesTheTextToStandardError) {
  testenv::CaptureFd err(2);
  testenv::CaptureFd out(1);
  print_dravo_usage();
  print_dravoex_usage();
  EXPECT_EQ(err.text(), std::string(kDravoUsageText) + kDravoexUsageText);
  EXPECT_EQ(out.text(), "");
}

}  // namespace
