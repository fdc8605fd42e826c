// The table of result codes in docs/library.md is made, not written: from
// the result codes of common/msgnum.h (RC_*, each with the comment that
// says what it means) and of the load stub in include/dravonix/drvo.h
// (DRVO_RC_*), the messages each goes with, and the English catalogue's
// texts of those messages. A message goes with a code where the comment of
// the code names it ("(message 7)", "(messages 22, 88, 96)") or where a
// line of the engine's, the common library's or a plug-in's sources names
// the code and the message together (msg_put(ctx, RC_SAME_FILE,
// MSG_SAME_FILE, ...), refuse(ctx, RC_PARAMETER, MSG_BAD_PASSING)).
//
// The test fails when the document's table (between its two marker
// comments) is not the table made now; DVX_UPDATE_DOCS=1 makes it write
// the table into the document instead.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "common/msgcat.h"
#include "support/testenv.h"

namespace test_result_codes {
namespace {

namespace fs = std::filesystem;

constexpr char kBegin[] = "<!-- result codes: generated, do not edit -->\n";
constexpr char kEnd[] = "<!-- end of result codes -->\n";

struct Code {
  std::vector<std::string> names;     // RC_* and DRVO_RC_* names of the value
  std::vector<std::string> meanings;  // their comments
  std::set<int> messages;             // catalogue numbers
  bool stub = false;                  // a code the load stub itself stores
};

std::string source(const std::string& relative) {
  return testenv::read_file((fs::path(DVX_SOURCE_DIR) / relative).string());
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The message numbers a comment names: "(message 7)", "(messages 22, 88, 96)".
std::set<int> named_messages(const std::string& comment) {
  std::set<int> numbers;
  static const std::regex group(R"(\(messages? ([0-9, ]+)\))");
  for (std::sregex_iterator m(comment.begin(), comment.end(), group), end; m != end; ++m) {
    std::istringstream list((*m)[1].str());
    for (std::string n; std::getline(list, n, ',');) numbers.insert(std::stoi(n));
  }
  return numbers;
}

// NAME = value, // comment   (an enumerator of a header, with its comment)
void read_enumerators(const std::string& text, const std::string& prefix, bool stub, std::map<int, Code>* codes) {
  const std::regex entry("^\\s*(" + prefix + "[A-Z0-9_]+)\\s*=\\s*([0-9]+),?\\s*(?://|/\\*)\\s*(.*?)\\s*(?:\\*/)?$");
  for (const std::string& line : lines_of(text)) {
    std::smatch m;
    if (!std::regex_match(line, m, entry)) continue;
    Code& code = (*codes)[std::stoi(m[2])];
    code.names.push_back(m[1]);
    code.meanings.push_back(m[3]);
    code.stub = code.stub || stub;
    for (int n : named_messages(m[3])) code.messages.insert(n);
  }
}

// MSG_NAME = number of common/msgnum.h
std::map<std::string, int> message_numbers(const std::string& msgnum) {
  std::map<std::string, int> numbers;
  static const std::regex entry(R"(^\s*(MSG_[A-Z0-9_]+)\s*=\s*([0-9]+),)");
  for (const std::string& line : lines_of(msgnum)) {
    std::smatch m;
    if (std::regex_search(line, m, entry)) numbers[m[1]] = std::stoi(m[2]);
  }
  return numbers;
}

// Lines of the sources that name a code and a message together.
void read_pairs(const std::map<std::string, int>& messages, std::map<int, Code>* codes) {
  std::map<std::string, int> value_of;
  for (const auto& [value, code] : *codes) {
    for (const std::string& name : code.names) value_of[name] = value;
  }
  static const std::regex word(R"(\b(RC_[A-Z0-9_]+|MSG_[A-Z0-9_]+)\b)");
  for (const char* folder : {"common", "engine", "plugins"}) {
    for (const auto& entry : fs::recursive_directory_iterator(fs::path(DVX_SOURCE_DIR) / folder)) {
      const std::string ext = entry.path().extension();
      if (ext != ".cpp" && ext != ".h") continue;
      for (const std::string& line : lines_of(testenv::read_file(entry.path().string()))) {
        std::vector<int> rcs, msgs;
        for (std::sregex_iterator m(line.begin(), line.end(), word), end; m != end; ++m) {
          const std::string name = (*m)[1];
          if (auto rc = value_of.find(name); rc != value_of.end()) rcs.push_back(rc->second);
          if (auto msg = messages.find(name); msg != messages.end()) msgs.push_back(msg->second);
        }
        for (int rc : rcs) {
          for (int msg : msgs) (*codes)[rc].messages.insert(msg);
        }
      }
    }
  }
}

std::string cell(std::string text) {
  std::string out;
  for (char c : text) {
    if (c == '|') out += '\\';
    out += c;
  }
  return out;
}

std::string english(int n) {
  const char* text = msg_catalogue_text(msg_catalogue_english, n);
  std::string s = text != nullptr ? text : "";
  while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
  return s;
}

std::string made_table() {
  const std::string msgnum = source("common/msgnum.h");
  std::map<int, Code> codes;
  read_enumerators(source("include/dravonix/drvo.h"), "DRVO_RC_", true, &codes);
  read_enumerators(msgnum, "RC_", false, &codes);
  read_pairs(message_numbers(msgnum), &codes);

  std::string table = "| code | name | what it means | messages |\n|---|---|---|---|\n";
  std::set<int> all_messages;
  for (const auto& [value, code] : codes) {
    std::string names, meanings, numbers;
    for (const std::string& n : code.names) names += (names.empty() ? "" : ", ") + ("`" + n + "`");
    for (const std::string& m : code.meanings) meanings += (meanings.empty() ? "" : "; ") + m;
    for (int n : code.messages) {
      numbers += (numbers.empty() ? "" : ", ") + std::to_string(n);
      all_messages.insert(n);
    }
    if (numbers.empty()) numbers = code.stub && code.names.size() == 1 ? "none: the stub prints nothing" : "-";
    table += "| " + std::to_string(value) + " | " + names + " | " + cell(meanings) + " | " + numbers + " |\n";
  }
  table += "\n| message | English text |\n|---|---|\n";
  for (int n : all_messages) table += "| " + std::to_string(n) + " | \"" + cell(english(n)) + "\" |\n";
  return table;
}

TEST(ResultCodes, DocumentedAsTheEngineReportsThem) {
  const fs::path doc = fs::path(DVX_SOURCE_DIR) / "docs/library.md";
  std::string text = testenv::read_file(doc.string());
  const size_t begin = text.find(kBegin);
  const size_t end = text.find(kEnd);
  ASSERT_NE(begin, std::string::npos) << "docs/library.md lacks " << kBegin;
  ASSERT_NE(end, std::string::npos) << "docs/library.md lacks " << kEnd;
  ASSERT_LT(begin, end);
  const size_t from = begin + std::strlen(kBegin);
  const std::string made = made_table();
  if (std::getenv("DVX_UPDATE_DOCS") != nullptr) {
    text.replace(from, end - from, made);
    testenv::write_file(doc.string(), text);
    return;
  }
  EXPECT_EQ(text.substr(from, end - from), made)
      << "docs/library.md's table of result codes is not the one common/msgnum.h, drvo.h and the catalogue "
         "give: run this test with DVX_UPDATE_DOCS=1 to write it";
}

TEST(ResultCodes, TheTableKnowsTheCodesACallerMeetsMost) {
  // The reader of the headers must not lose what the document promises.
  const std::string made = made_table();
  for (const char* row : {"| 2 | `DRVO_RC_NO_ENGINE` |", "| 56 | `RC_PARAMETER` |",
                          "| 111 | `RC_BAD_RECORD_LENGTH` |", "| 101 | `DRVO_RC_PUT_NO_REQUEST`, `RC_PUT_MISUSE` |",
                          "| 22 | \"Invalid record length is specified in %s function.\" |"}) {
    EXPECT_NE(made.find(row), std::string::npos) << row << "\n" << made;
  }
}

}  // namespace
}  // namespace test_result_codes
