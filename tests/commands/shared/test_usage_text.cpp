// The usage texts, byte for byte: the published lines (indent and text)
// with their line ends, CR LF for dravo and LF for dravoex, and that
// printing writes them unchanged to the standard error stream.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "commands/shared/usage_text.h"
#include "common/capture_fd.h"

namespace test_usage_text {
namespace {

// The usage constants are compared with a second copy of the texts, kept here as rows of indent
// and text. text_of() joins the rows into one string with the line end of the command, and the
// first two tests match that string against the constants. The third test inspects the rows
// themselves, so its findings hold for the constants only as long as those two matches do. The
// last test prints both constants and compares the captured streams. A change to a usage text
// therefore needs the same change in its rows, and a new or dropped line also a new row count.
struct Line {
  int indent;         // blanks in front of the text
  const char* text;   // the rest of the line
};

// Every row gets the line end, the last one too, so a constant must finish with one. For example,
// {13, "[ -h ]"} with CR LF becomes 13 blanks, 6 characters and 2 line-end bytes, 21 in all. An
// indent must not be negative, as the cast would turn it into a huge length.
std::string text_of(const std::vector<Line>& lines, const std::string& line_end) {
  std::string out;
  for (const Line& line : lines) out += std::string(static_cast<size_t>(line.indent), ' ') + line.text + line_end;
  return out;
}

// An indent of 13 puts a row under the first character after "Usage: dravo ". The -z row has no
// bracket in front, so its 15 lines the option up with those that follow "[ ".
const std::vector<Line> kDravoLines = {
      {0, "Usage: dravo { [ -s ] | -m | -c }"},
      {13, "[ -h ]"},
      {13, "[ -v ]"},
      {13, "[ -l msglevel ]"},
      {13, "[ -G msgfile ]"},
      {15, "-z recsize"},
      {13, "[ -Z recform]"},
      {13, "{ [ -key-def [ ,key-def... ] ] | [ -r ] }"},
      {13, "[ -M kanji-def [ ,kanji-def...] ]"},
      {13, "[ -T { flt | fix } [, { n | w | N } b d i j ] ]"},
      {13, "[ -t chars ]"},
      {13, "[ -L { cl | cr | lf } ]"},
      {13, "[ -q { au | ac | eb | u2 | u8 } ]"},
      {13, "[ -Q altmode ]"},
      {13, "[ -R skiprec-no [ ,skiprec-no...] ]"},
      {13, "[ -p sel-def [ ,sel-def...] ]"},
      {13, "[ -e recon-def [ ,recon-def...] ]"},
      {13, "{ [ -f ] | [ -u ] | [ -g sum-def [ ,sum-def... ] ] }"},
      {13, "{ -w | -o outfile[ -o outfile...] }"},
      {13, "[ -F ofs, ifs [ /ownername ] [ ,ifs [ /ownername ]...] ]"},
      {13, "[ -I flg ]"},
      {13, "[ -X index-def [ ,index-def...] ]"},
      {13, "[ -a Arg-file ]"},
      {13, "[ -P ProcDef-file ]"},
      {13, "[ -y memsize ]"},
      {13, "[ -x col-def [ ,col-def...] ]"},
      {13, "[ infile [ infile... ] ]"},
};

// The indents differ so that the option names line up: "[ -record" at 3, "-input" at 5 and "{ [
// -sort" at 1 all put the hyphen behind 5 blanks.
const std::vector<Line> kDravoexLines = {
      {0, "Usage: dravoex"},
      {3, "[ -a arg-file ]"},
      {3, "[ -define KEYWORD=keyword-def ]"},
      {1, "{ [ -sort"},
      {10, "[ key=key-def [, key-def ... ] [ vok=vok-def [, vok-def ... ] ] ] ] |"},
      {5, "-merge"},
      {10, "[ key=key-def [, key-def ... ] [ vok=vok-def [, vok-def ... ] ] ] |"},
      {5, "-copy }"},
      {3, "[ -record"},
      {10, "[ recform=rec-form ]"},
      {10, "[ fldsep=field-separate ] ]"},
      {5, "-input"},
      {12, "reclen=rec-len"},
      {10, "[ file=file-name [, file-name ... ] [ filesys=file-sys ] ]"},
      {10, "[ overwrite ]"},
      {10, "[ eof= { effect | ignore } ]"},
      {10, "[ { include=cond-exp | omit=cond-exp } ]"},
      {10, "[ reconst=recon-def [, rcon-def ... ] ]"},
      {3, "[ -summary"},
      {10, "{ field=sum-def [, sum-def ... ] | suppress }"},
      {10, "[ { first | last } ] ]"},
      {3, "[ -output"},
      {10, "[ file=file-name [, file-name ... ] [ filesys=file-sys] ]"},
      {10, "[ idxkey=idx-key [, idx-key ... ] ]"},
      {10, "[ idxflag=idx-flag ]"},
      {10, "[ { include=cond-exp | omit=cond-exp | case= { cond-exp | other } } ]"},
      {10, "[ reconst=recon-def [, recon-def ... ] ]"},
      {10, "[ maxrecnum=max-recnum ]"},
      {10, "[ maxfilesize=max-filesize ]"},
      {10, "[ linedlmt=line-delimiter ]"},
      {10, "[ removeeof ] ]"},
      {3, "[ -option"},
      {10, "[ fifo ]"},
      {10, "[ icode=in-code ]"},
      {10, "[ iconv=in-conv ]"},
      {10, "[ msgfile=msg-file ]"},
      {10, "[ msglevel=msg-level ]"},
      {10, "[ memsize=mem-size ]"},
      {10, "[ tmpdir=tmp-dir [, tmp-dir ... ]"},
      {10, "[ colseq=col-def [, col-def ... ] ] ]"},
};

TEST(UsageText, DravoIsThePublishedTextWithCrLf) {
  // An assertion, so a lost or added row stops the test here with a plain count instead of a long
  // text difference.
  ASSERT_EQ(kDravoLines.size(), 27u);
  EXPECT_EQ(std::string(kDravoUsageText), text_of(kDravoLines, "\r\n"));
  // The hidden options and code sets are not mentioned.
  const std::string text = kDravoUsageText;
  // The blank after the letter matters: "-k" alone would be found in "-key-def".
  EXPECT_EQ(text.find("-k "), std::string::npos);
  EXPECT_EQ(text.find("-D "), std::string::npos);
  EXPECT_EQ(text.find(" ar "), std::string::npos);
  EXPECT_EQ(text.find(" af "), std::string::npos);
}

TEST(UsageText, DravoexIsThePublishedTextWithLf) {
  ASSERT_EQ(kDravoexLines.size(), 40u);
  EXPECT_EQ(std::string(kDravoexUsageText), text_of(kDravoexLines, "\n"));
}

// The rows are searched rather than the constants, because the constants contain the very line
// ends that are forbidden inside a row. A percent sign would matter if a text were ever used as a
// printf format.
TEST(UsageText, TheTextsHoldNoFormattingDirectiveTabOrTrailingBlank) {
  for (const std::vector<Line>* lines : {&kDravoLines, &kDravoexLines}) {
    for (const Line& line : *lines) {
      const std::string text = line.text;
      EXPECT_EQ(text.find_first_of("\t\r\n%"), std::string::npos) << text;
      // back() needs at least one character, so a row with empty text must not be added to either
      // table.
      EXPECT_NE(text.back(), ' ') << text;
    }
  }
}

TEST(UsageText, PrintingWritesTheTextToStandardError) {
  // Both streams are captured before the first print, so that text sent to standard output by
  // mistake is noticed as well.
  testenv::CaptureFd err(2);
  testenv::CaptureFd out(1);
  print_dravo_usage();
  print_dravoex_usage();
  // The order follows the two calls, dravo first, with nothing allowed before, between or after
  // the texts.
  EXPECT_EQ(err.text(), std::string(kDravoUsageText) + kDravoexUsageText);
  EXPECT_EQ(out.text(), "");
}

}  // namespace
}  // namespace test_usage_text
