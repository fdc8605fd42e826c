// Every example of README.md and docs/*.md runs as shown: the blocks of a
// document run in order, in a fresh folder of their own, with the built
// programs on PATH, a home of their own and none of the DRAVO_, DVDBG_ or
// locale variables of the caller; each command's standard output and
// standard error together must be exactly the lines the document shows
// (a line that ends in CR LF, as every message of the catalogue does,
// counts as the line the text shows), and it must exit with 0 (a block that shows a failure shows its status:
// `; echo "exit $?"`). A C program of a document is compiled against the
// build tree's load stub library through a dravonix.pc that points there.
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
#include "docs/shell_run.h"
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

using docshell::quote;

// A folder to run a document's examples in: run/ is where the commands
// run; beside it the script of the command at hand, the home folder and
// the pkg-config folder.
class ExampleFolder {
 public:
  ExampleFolder() {
    fs::create_directories(root_.file("run"));
    fs::create_directories(root_.file("home"));
    fs::create_directories(root_.file("pkgconfig"));
    testenv::write_file(root_.file("pkgconfig/dravonix.pc"),
                        "libdir=" DVX_LIB_DIR "\nincludedir=" DVX_SOURCE_DIR "/include\n\n"
                        "Name: Dravonix\nDescription: the build tree's load stub library\nVersion: 5.0\n"
                        "Libs: -L${libdir} -ldravonix\nCflags: -I${includedir}\n");
  }

  void write(const std::string& name, const std::string& text) const {
    testenv::write_file(root_.file("run/" + name), text);
  }

  // The command's exit status, and its standard output and standard error
  // as they came.
  docshell::Ran run(const std::string& command) const {
    const std::string home = root_.file("home");
    std::string script =
        "for v in $(compgen -e); do case $v in DRAVO_*|DVDBG_*|LC_*|LANG|LANGUAGE|DRAVONIX_*) unset \"$v\";; esac; done\n"
        "export PATH=" + quote(DVX_BIN_DIR) + ":\"$PATH\"\n"
        "export HOME=" + quote(home) + " XDG_CONFIG_HOME=" + quote(home + "/.config") +
        " XDG_DATA_HOME=" + quote(home + "/.local/share") + "\n"
        "export PKG_CONFIG_PATH=" + quote(root_.file("pkgconfig")) + " LD_LIBRARY_PATH=" + quote(DVX_LIB_DIR) + "\n"
        "set -o pipefail\n"
        "cd " + quote(root_.file("run")) + " || exit 99\n" +
        command + "\n";
    testenv::write_file(root_.file("command.sh"), script);
    return docshell::run("bash --noprofile --norc " + quote(root_.file("command.sh")) + " 2>&1 </dev/null");
  }

 private:
  testenv::TempDir root_;
};

std::string without_cr_before_lf(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    out += text[i];
  }
  return out;
}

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
