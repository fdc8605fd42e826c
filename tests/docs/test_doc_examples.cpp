// Every example of README.md and docs/*.md runs as shown: the blocks of a
// document run in order, in a fresh folder of their own, with the built
// programs on PATH, a home of their own and none of the DRAVO_, DVDBG_ or
// locale variables of the caller; each command's standard output and
// standard error together must be exactly the lines the document shows
// (a line that ends in CR LF, as every message of the catalogue does,
// counts as the line the text shows), and it must exit with 0 (a block that shows a failure shows its status:
// `; echo "exit $?"`). A C program of a document is compiled against the
// build tree's load stub library through the build tree's dravonix.pc,
// and runs with no LD_LIBRARY_PATH: its compile line must be one that
// gives a program that starts (docs/example_folder.h).
//
// Beside them: no document has a block that would never be checked, every
// relative link leads to a file and heading that exist, and README.md
// stays short.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "docs/doc_blocks.h"
#include "docs/example_folder.h"
#include "support/testenv.h"

namespace test_doc_examples {
namespace {

namespace fs = std::filesystem;

// The documents, relative to the source tree, README.md first.
std::vector<std::string> documents() {
  std::vector<std::string> names = {"README.md"};
  std::vector<std::string> docs;
  for (const auto& entry : fs::directory_iterator(fs::path(DVX_SOURCE_DIR) / "docs")) {
    if (entry.path().extension() == ".md") docs.push_back("docs/" + entry.path().filename().string());
  }
  std::sort(docs.begin(), docs.end());
  names.insert(names.end(), docs.begin(), docs.end());
  return names;
}

std::string read_document(const std::string& name) {
  return testenv::read_file((fs::path(DVX_SOURCE_DIR) / name).string());
}

using docexample::ExampleFolder;
using docexample::without_cr_before_lf;

std::string test_name(const testing::TestParamInfo<std::string>& info) {
  std::string name = info.param;
  for (char& c : name) {
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  }
  return name;
}

class Document : public testing::TestWithParam<std::string> {};

TEST_P(Document, ExamplesPrintWhatTheTextShows) {
  const docblocks::Document doc = docblocks::read_examples(read_document(GetParam()));
  ExampleFolder folder;
  ASSERT_TRUE(folder.ready()) << "no private folder for the examples";
  for (const docblocks::Step& step : doc.steps) {
    const std::string where = GetParam() + ":" + std::to_string(step.line);
    if (step.kind == docblocks::Step::kFile) {
      folder.write(step.file, step.text);
      continue;
    }
    docshell::Ran got = folder.run(step.text);
    got.out = without_cr_before_lf(got.out);
    EXPECT_EQ(got.status, 0) << where << ": $ " << step.text << "\n" << got.out;
    EXPECT_EQ(got.out, step.expected) << where << ": $ " << step.text;
  }
}

TEST_P(Document, HasNoBlockThatWouldNeverBeChecked) {
  const docblocks::Document doc = docblocks::read_examples(read_document(GetParam()));
  for (const std::string& fault : doc.faults) ADD_FAILURE() << GetParam() << ": " << fault;
}

TEST_P(Document, LinksLeadToFilesAndHeadingsThatExist) {
  const fs::path folder = (fs::path(DVX_SOURCE_DIR) / GetParam()).parent_path();
  const std::string text = read_document(GetParam());
  for (const docblocks::Link& link : docblocks::relative_links(text)) {
    const std::string where = GetParam() + ":" + std::to_string(link.line) + ": " + link.path + "#" + link.anchor;
    const fs::path target = link.path.empty() ? fs::path(DVX_SOURCE_DIR) / GetParam() : folder / link.path;
    if (!fs::exists(target)) {
      ADD_FAILURE() << where << ": no such file";
      continue;
    }
    if (link.anchor.empty()) continue;
    const std::vector<std::string> anchors = docblocks::heading_anchors(testenv::read_file(target.string()));
    EXPECT_NE(std::find(anchors.begin(), anchors.end(), link.anchor), anchors.end()) << where << ": no such heading";
  }
}

INSTANTIATE_TEST_SUITE_P(Docs, Document, testing::ValuesIn(documents()), test_name);

TEST(Readme, IsReadInFiveMinutes) {
  const std::string text = read_document("README.md");
  const auto lines = std::count(text.begin(), text.end(), '\n');
  EXPECT_LE(lines, 210) << "README.md is the way in: the reference belongs in docs/";
}

TEST(Readme, ShowsExamplesThatRun) {
  // A README whose examples lost their markers would pass every test above.
  EXPECT_GE(docblocks::read_examples(read_document("README.md")).steps.size(), 10u);
}

}  // namespace
}  // namespace test_doc_examples
