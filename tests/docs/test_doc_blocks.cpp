// The reader of the documents' examples: what counts as an example, what
// a command prints, which marking faults it reports, and the anchors and
// links it finds.
#include <gtest/gtest.h>

#include "docs/doc_blocks.h"

namespace test_doc_blocks {
namespace {

using docblocks::Step;

TEST(DocBlocks, ReadsCommandsWithWhatTheyPrintAndFilesInDocumentOrder) {
  const std::string md =
      "# Title\n"
      "<!-- example -->\n"
      "```console\n"
      "$ printf 'b\\na\\n' > x.txt\n"
      "$ sort x.txt\n"
      "a\n"
      "\n"
      "b\n"
      "```\n"
      "Text.\n"
      "<!-- example file=hello.c -->\n"
      "```c\n"
      "int main(void) { return 0; }\n"
      "```\n"
      "```sh\n"
      "bash build.sh\n"
      "```\n";
  const docblocks::Document doc = docblocks::read_examples(md);
  // The message is built only when the check fails, so front() is not called on an empty list.
  EXPECT_TRUE(doc.faults.empty()) << doc.faults.front();
  // Stops the test here on a wrong count, since the lines below index the steps. The unmarked sh
  // block adds neither a step nor a fault.
  ASSERT_EQ(doc.steps.size(), 3u);
  EXPECT_EQ(doc.steps[0].kind, Step::kCommand);
  EXPECT_EQ(doc.steps[0].line, 4);
  EXPECT_EQ(doc.steps[0].text, "printf 'b\\na\\n' > x.txt");
  // The next line is already another command, so nothing is expected of this one.
  EXPECT_EQ(doc.steps[0].expected, "");
  EXPECT_EQ(doc.steps[1].text, "sort x.txt");
  // The empty line between a and b is part of the output and must survive.
  EXPECT_EQ(doc.steps[1].expected, "a\n\nb\n");
  EXPECT_EQ(doc.steps[2].kind, Step::kFile);
  EXPECT_EQ(doc.steps[2].file, "hello.c");
  EXPECT_EQ(doc.steps[2].text, "int main(void) { return 0; }\n");
}

TEST(DocBlocks, ReportsEveryBlockThatWouldNeverBeChecked) {
  const struct {
    const char* markdown;
    std::vector<std::string> faults;
  } cases[] = {
      {"```console\n$ ls\n```\n", {"line 1: console block without an example marker"}},
      {"<!-- example -->\nText.\n", {"line 1: example marker without a fenced block after it"}},
      {"<!-- example -->\n\n```console\n$ ls\n```\n",
       {"line 1: example marker without a fenced block after it", "line 3: console block without an example marker"}},
      {"<!-- example -->\n```sh\nls\n```\n", {"line 1: example marker before a block that is not ```console"}},
      {"<!-- example -->\n```console\nout\n$ ls\n```\n", {"line 3: output shown before any command"}},
      {"<!-- example -->\n```console\n$ ls\n", {"line 2: fenced block never closed"}},
  };
  for (const auto& c : cases) {
    // Names the failing case by its Markdown, as all cases share one check.
    SCOPED_TRACE(c.markdown);
    // Comparing the whole lists also catches a fault too many or out of order.
    EXPECT_EQ(docblocks::read_examples(c.markdown).faults, c.faults);
  }
}

TEST(DocBlocks, OutputBeforeTheFirstCommandOfALaterBlockIsAFault) {
  // The output lines of a block never join the last command of the block
  // before it.
  const docblocks::Document doc = docblocks::read_examples(
      "<!-- example -->\n```console\n$ echo a\na\n```\n<!-- example -->\n```console\nb\n$ echo b\nb\n```\n");
  ASSERT_EQ(doc.faults.size(), 1u);
  EXPECT_EQ(doc.faults[0], "line 8: output shown before any command");
  ASSERT_EQ(doc.steps.size(), 2u);
  // Were the stray line joined to the earlier block, this would be "a\nb\n".
  EXPECT_EQ(doc.steps[0].expected, "a\n");
}

TEST(DocBlocks, AnchorsAreGitHubs) {
  const std::vector<std::string> anchors = docblocks::heading_anchors(
      "# The command dravo\n"
      "## Storage files (-P)\n"
      "## Memory, work files and processors\n"
      "```sh\n# not a heading\n```\n"
      "### `drvo.h`: the public part\n"
      "## Notes\n"
      "## Notes\n"
      "#hashtag\n");
  // Neither the # line inside the fence nor "#hashtag" may appear. The double hyphen comes from a
  // blank followed by the heading's own "-", with the parentheses dropped.
  const std::vector<std::string> expected = {"the-command-dravo", "storage-files--p",
                                             "memory-work-files-and-processors", "drvoh-the-public-part",
                                             "notes", "notes-1"};
  EXPECT_EQ(anchors, expected);
}

TEST(DocBlocks, FindsRelativeLinksOutsideCode) {
  const std::vector<docblocks::Link> links = docblocks::relative_links(
      "See [dravo](docs/dravo.md) and [memory](dravo.md#memory), [here](#top).\n"
      "[web](https://example.org/x) `[code](not.md)`\n"
      "```\n[fenced](no.md)\n```\n");
  // Five links are written, but the web link has a scheme, one stands in a code span and one in a
  // fenced block.
  ASSERT_EQ(links.size(), 3u);
  EXPECT_EQ(links[0].path, "docs/dravo.md");
  EXPECT_EQ(links[0].anchor, "");
  EXPECT_EQ(links[1].path, "dravo.md");
  EXPECT_EQ(links[1].anchor, "memory");
  // A bare "#top" has no path: it points into the document that holds it.
  EXPECT_EQ(links[2].path, "");
  EXPECT_EQ(links[2].anchor, "top");
  EXPECT_EQ(links[2].line, 1);
}

}  // namespace
}  // namespace test_doc_blocks
