// The manual pages of man/: each is clean roff (groff -man -ww gives no
// warning), renders with man -l, and has the sections a reader looks for,
// in their order; dravo(1) and dravoex(1) explain every option and keyword
// their usage texts name (the usage text is the command's own, run here),
// and dravo(1) says which of its options the usage text leaves out; the
// console examples of the pages print what they show, and the example of
// libdravonix(3) compiles against the build tree's load stub library and
// sorts as the page says. Where groff or man is not
// installed, the checks that need it are skipped.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "docs/doc_blocks.h"
#include "docs/example_folder.h"
#include "docs/shell_run.h"
#include "support/testenv.h"

namespace test_manual_pages {
namespace {

namespace fs = std::filesystem;

struct Page {
  const char* file;
  bool library;  // section 3: RETURN VALUE where a command has EXIT STATUS
};

const Page kPages[] = {
    {"dravo.1", false},   {"dravoex.1", false}, {"dravowin.1", false},
    {"dravoopt.1", false}, {"paginor.1", false}, {"libdravonix.3", true},
};

std::string page_path(const char* file) { return (fs::path(DVX_SOURCE_DIR) / "man" / file).string(); }

using docshell::quote;
using docshell::Ran;
using docshell::run;

bool have(const char* program) { return run(std::string("command -v ") + program + " >/dev/null 2>&1").status == 0; }

// The page as man shows it, in plain text at 80 columns.
std::string rendered(const char* file) {
  return run("MANWIDTH=80 MAN_KEEP_FORMATTING= MANPAGER=cat man -l " + quote(page_path(file)) + " 2>&1").out;
}

TEST(ManualPages, AreCleanRoff) {
  if (!have("groff")) GTEST_SKIP() << "groff is not installed";
  for (const Page& page : kPages) {
    const Ran r = run("groff -man -ww -z " + quote(page_path(page.file)) + " 2>&1");
    EXPECT_EQ(r.status, 0) << page.file;
    EXPECT_EQ(r.out, "") << page.file;
  }
}

TEST(ManualPages, RenderWithTheirSectionsInOrder) {
  if (!have("man")) GTEST_SKIP() << "man is not installed";
  for (const Page& page : kPages) {
    SCOPED_TRACE(page.file);
    const std::string text = rendered(page.file);
    size_t at = 0;
    for (const char* section : {"NAME", "SYNOPSIS", "DESCRIPTION", "OPTIONS",
                                page.library ? "RETURN VALUE" : "EXIT STATUS", "ENVIRONMENT", "FILES", "EXAMPLES",
                                "SEE ALSO"}) {
      const size_t found = text.find("\n" + std::string(section) + "\n", at);
      ASSERT_NE(found, std::string::npos) << section << " missing or out of order:\n" << text;
      at = found + 1;
    }
  }
}

// The words of a usage text a manual page must explain: options (-s,
// -sort), keywords (reclen=) and flag words (overwrite, fifo), but not the
// placeholders (arg-file, key-def), which hold a '-' inside.
std::set<std::string> usage_words(const std::string& usage) {
  std::set<std::string> words;
  static const std::regex word(R"((?:^|[\s\[{|,])(-[A-Za-z]+|[a-z]+=|[a-z]+)(?=[\s\]}|,]|$))");
  for (std::sregex_iterator m(usage.begin(), usage.end(), word), end; m != end; ++m) words.insert((*m)[1]);
  words.erase("dravo");
  words.erase("dravoex");
  return words;
}

TEST(ManualPages, ExplainEveryWordOfTheUsageTexts) {
  if (!have("man")) GTEST_SKIP() << "man is not installed";
  struct Command {
    const char* program;
    const char* page;
    const char* ask;  // the arguments that print the usage text
  };
  // The commands find the build tree's store beside their own folder.
  testenv::ScopedEnv store("DRAVONIX_HKLM", nullptr);
  for (const Command& c : {Command{"dravo", "dravo.1", "-h"}, Command{"dravoex", "dravoex.1", ""}}) {
    SCOPED_TRACE(c.page);
    const std::string usage =
        run(quote(std::string(DVX_BIN_DIR) + "/" + c.program) + " " + c.ask + " 2>&1 >/dev/null").out;
    ASSERT_NE(usage.find("Usage:"), std::string::npos) << usage;
    const std::set<std::string> words = usage_words(usage);
    EXPECT_GE(words.size(), 20u) << usage;
    const std::string text = rendered(c.page);
    const size_t options = text.find("\nOPTIONS\n");
    const size_t exit = text.find("\nEXIT STATUS\n");
    ASSERT_NE(options, std::string::npos);
    const std::string explained = text.substr(options, exit - options);
    for (const std::string& w : words) {
      // An option is explained where an entry of OPTIONS, or a heading of
      // its subsections (the groups of dravoex), starts with it.
      const bool option = w[0] == '-';
      const std::regex entry(option ? "\n(?: {3}| {7}(?:[^\n]*, )?)" + w + "(?=[ ,\\[|]|\n)"
                                    : "\\b" + w + (w.back() == '=' ? "" : "\\b"));
      EXPECT_TRUE(std::regex_search(explained, entry)) << w << " is not explained in " << c.page;
    }
  }
}

// The text of an example block (.EX to .EE) as a reader types it: the
// roff escapes of its quote, hyphen and backslash undone.
std::string example_text(std::string text) {
  for (const auto& [roff, c] : std::vector<std::pair<std::string, std::string>>{{"\\(aq", "'"}, {"\\-", "-"}, {"\\e", "\\"}}) {
    for (size_t at = text.find(roff); at != std::string::npos; at = text.find(roff, at + c.size())) text.replace(at, roff.size(), c);
  }
  return text;
}

// The option entries of an OPTIONS section as man renders it ("       -k
// chklevel"), each with the subsection it stands in ("   Records").
struct Entry {
  std::string option;
  std::string subsection;
};
std::vector<Entry> option_entries(const std::string& options) {
  std::vector<Entry> entries;
  std::string subsection;
  static const std::regex line(R"((?:^|\n)(?: {3}(\S[^\n]*)| {7}(-[A-Za-z]+)(?=[ ,\[|\n])))");
  for (std::sregex_iterator m(options.begin(), options.end(), line), end; m != end; ++m) {
    if ((*m)[1].matched) subsection = (*m)[1];
    else entries.push_back({(*m)[2], subsection});
  }
  return entries;
}

TEST(ManualPages, OptionsTheUsageTextLeavesOutAreSaidToBeHidden) {
  // An option the command accepts but its usage text does not show stands
  // in the page's subsection that says so, and only there: a reader of
  // the page must not look for it in -h, nor -h grow to show it.
  if (!have("man")) GTEST_SKIP() << "man is not installed";
  const std::string hidden = "Accepted but not shown by -h";
  testenv::ScopedEnv store("DRAVONIX_HKLM", nullptr);
  const std::string usage = run(quote(std::string(DVX_BIN_DIR) + "/dravo") + " -h 2>&1 >/dev/null").out;
  ASSERT_NE(usage.find("Usage:"), std::string::npos) << usage;
  const std::set<std::string> shown = usage_words(usage);
  const std::string text = rendered("dravo.1");
  const size_t options = text.find("\nOPTIONS\n");
  const size_t exit = text.find("\nEXIT STATUS\n");
  ASSERT_NE(options, std::string::npos);
  ASSERT_NE(exit, std::string::npos);
  const std::vector<Entry> entries = option_entries(text.substr(options + 9, exit - options - 9));
  ASSERT_GE(entries.size(), 20u) << text;
  size_t hidden_entries = 0;
  for (const Entry& e : entries) {
    if (e.subsection == hidden) {
      ++hidden_entries;
      EXPECT_EQ(shown.count(e.option), 0u) << e.option << " is said to be hidden, but -h shows it";
    } else {
      EXPECT_EQ(shown.count(e.option), 1u) << e.option << " (" << e.subsection << ") is not in the usage text of -h, "
                                           << "and the page does not say it is left out";
    }
  }
  EXPECT_GE(hidden_entries, 2u) << "dravo.1 has no subsection \"" << hidden << "\" with -k and -D";
}

TEST(ManualPages, TheirConsoleExamplesPrintWhatThePagesShow) {
  // An example of EXAMPLES whose lines begin with "$ " shows what its
  // commands print: it runs as the examples of the documents do.
  size_t examples = 0;
  for (const Page& page : kPages) {
    const std::string roff = testenv::read_file(page_path(page.file));
    const size_t section = roff.find(".SH EXAMPLES");
    ASSERT_NE(section, std::string::npos) << page.file;
    std::string markdown;
    for (size_t from = roff.find(".EX\n", section); from != std::string::npos; from = roff.find(".EX\n", from + 4)) {
      const size_t to = roff.find(".EE\n", from);
      ASSERT_NE(to, std::string::npos) << page.file;
      const std::string block = example_text(roff.substr(from + 4, to - from - 4));
      if (block.compare(0, 2, "$ ") != 0) continue;
      markdown += "<!-- example -->\n```console\n" + block + "```\n\n";
    }
    const docblocks::Document doc = docblocks::read_examples(markdown);
    for (const std::string& fault : doc.faults) ADD_FAILURE() << page.file << ": " << fault;
    docexample::ExampleFolder folder;
    ASSERT_TRUE(folder.ready()) << "no private folder for the examples";
    for (const docblocks::Step& step : doc.steps) {
      ++examples;
      docshell::Ran got = folder.run(step.text);
      got.out = docexample::without_cr_before_lf(got.out);
      EXPECT_EQ(got.status, 0) << page.file << ": $ " << step.text << "\n" << got.out;
      EXPECT_EQ(got.out, step.expected) << page.file << ": $ " << step.text;
    }
  }
  // dravo(1) shows the order of equal keys in a merge this way.
  EXPECT_GE(examples, 4u);
}

TEST(ManualPages, TheLibraryExampleSortsAsThePageSays) {
  if (!have("cc")) GTEST_SKIP() << "no C compiler";
  const std::string page = testenv::read_file(page_path("libdravonix.3"));
  const size_t examples = page.find(".SH EXAMPLES");
  ASSERT_NE(examples, std::string::npos);
  const size_t from = page.find(".EX\n", examples);
  const size_t to = page.find(".EE\n", examples);
  ASSERT_NE(from, std::string::npos);
  ASSERT_NE(to, std::string::npos);
  const std::string code = example_text(page.substr(from + 4, to - from - 4));
  testenv::TempDir dir;
  ASSERT_FALSE(dir.path().empty()) << "no private folder for the example";
  testenv::write_file(dir.file("example.c"),
                      "#include <stdio.h>\n#include <stdlib.h>\n#include <string.h>\n#include <dravonix/drvo.h>\n"
                      "int main(void) {\n" + code + "free(key);\nreturn 0;\n}\n");
  const Ran built = run("cc -std=c11 -pedantic -Wall -Wextra -Werror -I" + quote(std::string(DVX_SOURCE_DIR) + "/include") +
                        " " + quote(dir.file("example.c")) + " -L" + quote(DVX_LIB_DIR) + " -ldravonix -Wl,-rpath," +
                        quote(DVX_LIB_DIR) + " -o " + quote(dir.file("example")) + " 2>&1");
  ASSERT_EQ(built.status, 0) << built.out << code;
  testenv::ScopedEnv store("DRAVONIX_HKLM", nullptr);
  const Ran ran = run(quote(dir.file("example")) + " 2>&1");
  EXPECT_EQ(ran.status, 0);
  EXPECT_EQ(ran.out, "apple 7\nfig   5\npear  3\n");
}

}  // namespace
}  // namespace test_manual_pages
