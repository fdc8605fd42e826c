// Reading the viewer's configuration file: the statements and their
// places, the ten misplacement messages, the closing checks, the piece
// length of a read, values from the machine store, the key names the file
// gives, and a missing file.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "platform/registry.h"
#include "support/testenv.h"
#include "viewer/folian_config.h"
#include "viewer/viewer_texts.h"

namespace test_folian_config {
namespace {

using namespace viewer_text;
using Messages = std::vector<std::string>;

// The folder ends with a slash because a document's path is this text with the value put straight
// behind it.
const std::string kFolder = "/opt/dravonix/bin/";

// A machine store of keys and their values; records what was opened.
class FakeMachine : public MachineValues {
 public:
  // The request is recorded and the key becomes the current one even if it does not exist, so
  // later reads find nothing instead of values from the key before.
  bool open_key(const std::string& key) override {
    opened.push_back(key);
    current_ = key;
    return values.count(key) > 0;
  }
  // Fails for an unknown key, an unknown name or a value longer than the limit, and leaves the
  // caller's text untouched in these cases. A value of exactly the limit is still handed over.
  bool read(const std::string& name, size_t limit, std::string* text) override {
    auto key = values.find(current_);
    if (key == values.end()) return false;
    auto v = key->second.find(name);
    if (v == key->second.end() || v->second.size() > limit) return false;
    *text = v->second;
    return true;
  }
  std::map<std::string, std::map<std::string, std::string>> values;
  std::vector<std::string> opened;

 private:
  std::string current_;
};

std::string show(const DocEntry* first) {
  std::string out;
  for (const DocEntry* e = first; e != nullptr; e = e->next_sibling) {
    if (!out.empty()) out += ",";
    out += e->name;
    if (e->kind == kKindFolder) out += "[" + show(e->first_child) + "]";
  }
  return out;
}

// Holds plain copies of what the tests compare, since the tree that parse() fills ends with that
// call.
struct Parsed {
  FolianResult result;
  std::string tree;
  std::vector<std::string> paths;  // documents' paths in pre-order
};

Parsed parse(const std::string& text, MachineValues& machine, const std::string& folder = kFolder) {
  DocTree tree;
  Parsed p;
  p.result = parse_folian(text, folder, machine, &tree);
  p.tree = show(tree.root());
  for (const DocEntry* e : tree.preorder()) {
    if (e->kind != kKindFolder) p.paths.push_back(e->path);
  }
  return p;
}

// This machine has no keys, so a text with "#REG=" in a document cannot open its key here; such
// tests pass a machine of their own.
Parsed parse(const std::string& text) {
  FakeMachine machine;
  return parse(text, machine);
}

const char kFolderA[] = "%FOLDER\n#FNAME=A\n#LEVEL=1\n";

TEST(FolianConfig, FolderHoldingAPdfDocument) {
  DocTree tree;
  FakeMachine machine;
  FolianResult r = parse_folian("%FOLDER\n#FNAME=A\n#LEVEL=1\n%DOCUMENT\n#DNAME=x\n#FILE=doc\\x.pdf\n%END\n", kFolder,
                                machine, &tree);
  ASSERT_TRUE(r.tree_ok);
  EXPECT_TRUE(r.messages.empty());
  EXPECT_EQ(show(tree.root()), "A[x]");
  const DocEntry* x = tree.root()->first_child;
  EXPECT_EQ(x->kind, kKindPdf);
  EXPECT_EQ(x->path, "/opt/dravonix/bin/doc/x.pdf");
  EXPECT_EQ(tree.root()->level, 1);
  EXPECT_EQ(r.key, kDefaultTreeKey);
  // The text has no "#REG=" statement, and without one the machine store is not touched.
  EXPECT_TRUE(machine.opened.empty());
}

TEST(FolianConfig, WholeFilesAndTheirOutcomes) {
  const std::string doc_d = "%DOCUMENT\n#DNAME=d\n#FILE=d.htm\n";
  // The two long comment lines mark where a read ends, after 148 characters. A semicolon and 147
  // x's fill one piece, so "%END" begins the next and counts. With 146 x's the "%" still belongs
  // to the comment piece and the rest, "END", is no statement, so a second "%END" has to end the
  // file.
  struct Case {
    const char* name;
    std::string text;
    bool ok;
    const char* tree;
    Messages messages;
  } cases[] = {
      {"comments and the end only", "; a comment\n;%FOLDER\n%END\n", true, "", {}},
      {"level 3 after an empty level-1 folder", std::string(kFolderA) + "%FOLDER\n#FNAME=C\n#LEVEL=3\n%END\n", false,
       "", {kFolderStructure, "%END"}},
      {"a level of 7 leaves the level unset", "%FOLDER\n#FNAME=A\n#LEVEL=7\n%END\n", false, "",
       {kFolderIncomplete, "%END"}},
      {"a level's first character counts", "%FOLDER\n#FNAME=A\n#LEVEL=  2x\n" + doc_d + "%END\n", true, "A[d]", {}},
      {"no end statement", std::string(kFolderA) + doc_d, false, "", {kNoEnd}},
      {"lower case and indented statements are ignored",
       "%folder\n #FNAME=x\n" + std::string(kFolderA) + doc_d + "  %END\n%end\n%END\n", true, "A[d]", {}},
      {"statement words are prefixes", "%FOLDER of manuals\n#FNAME=A\n#LEVEL=1\n" + doc_d + "%END of file\n", true,
       "A[d]", {}},
      {"values lose blanks, tabs and the line end",
       "%FOLDER\r\n#FNAME= \t Two words \t\r\n#LEVEL=1\r\n%DOCUMENT\r\n#DNAME=d\r\n#FILE=d.htm  \r\n%END\r\n", true,
       "Two words[d]", {}},
      {"a document without a path fails at the next statement",
       std::string(kFolderA) + "%DOCUMENT\n#DNAME=d\n#FILE=\n%FOLDER\n", false, "",
       {kDocumentIncomplete, "%FOLDER"}},
      {"a registry statement closes the open entry",
       std::string(kFolderA) + "%REGISTRY=SOFTWARE\\X\n#FNAME=B\n%END\n", false, "", {kFnameBeforeFolder, "#FNAME=B"}},
      {"a continued long line is a line of its own",
       std::string(kFolderA) + doc_d + ";" + std::string(147, 'x') + "%END\n", true, "A[d]", {}},
      {"a line that just fits one piece", std::string(kFolderA) + doc_d + ";" + std::string(146, 'x') + "%END\n%END\n",
       true, "A[d]", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The level "  2x" is read as 2, and A still becomes the root, because the first entry does so
    // at whatever level.
    Parsed p = parse(c.text);
    EXPECT_EQ(p.result.tree_ok, c.ok);
    EXPECT_EQ(p.tree, c.tree);
    // An error in a statement gives two messages, the text and the line at which it was noticed,
    // which for an incomplete entry is the statement that closes it. A missing end statement has
    // no such line and gives one message.
    EXPECT_EQ(p.result.messages, c.messages);
  }
}

TEST(FolianConfig, MisplacedStatements) {
  struct Case {
    const char* text;
    const char* message;
    const char* line;
  } cases[] = {
      {"#FNAME=A\n", kFnameBeforeFolder, "#FNAME=A"},
      {"%DOCUMENT\n#FNAME=A\n", kFnameInDocument, "#FNAME=A"},
      {"#DNAME=d\n", kDnameBeforeDocument, "#DNAME=d"},
      {"%FOLDER\n#DNAME=d\n", kDnameInFolder, "#DNAME=d"},
      {"#LEVEL=1\n", kLevelBeforeFolder, "#LEVEL=1"},
      {"%DOCUMENT\n#LEVEL=1\n", kLevelInDocument, "#LEVEL=1"},
      {"#FILE=x.htm\n", kFileBeforeDocument, "#FILE=x.htm"},
      {"%FOLDER\n#FILE=x.htm\n", kFileInFolder, "#FILE=x.htm"},
      {"#REG=manual\n", kRegBeforeDocument, "#REG=manual"},
      {"%FOLDER\n#REG=manual\n", kRegInFolder, "#REG=manual"},
      // The place is checked even when the statement has no value.
      {"%FOLDER\n#FILE=\n", kFileInFolder, "#FILE="},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // A good entry first; "%REGISTRY=" closes it and leaves none open.
    Parsed p = parse(std::string(kFolderA) + "%DOCUMENT\n#DNAME=d\n#FILE=d.htm\n%REGISTRY=\n" + c.text + "%END\n");
    EXPECT_FALSE(p.result.tree_ok);
    // The tree is empty although a complete folder and document came before the error: a failed
    // read keeps nothing of what it had linked.
    EXPECT_EQ(p.tree, "");
    // Reading stops at the first error. Otherwise the cases that leave a folder or document open
    // without its name would add a second message at "%END".
    EXPECT_EQ(p.result.messages, (Messages{c.message, c.line}));
  }
}

TEST(FolianConfig, PathsTooLongForTheirField) {
  // The program folder and the value together pass 259 characters: the
  // path is not taken, so the document fails when it is closed.
  const std::string deep = "/" + std::string(244, 'f') + "/";
  // The folder is 246 characters long and "doc\manual.htm" 14, which makes 260. One f fewer below
  // gives 245 and 14, exactly 259.
  FakeMachine machine;
  Parsed p = parse(std::string(kFolderA) + "%DOCUMENT\n#DNAME=d\n#FILE=doc\\manual.htm\n%END\n", machine, deep);
  EXPECT_EQ(p.result.messages, (Messages{kDocumentIncomplete, "%END"}));
  // 259 characters in all still fit.
  const std::string fits = "/" + std::string(243, 'f') + "/";
  p = parse(std::string(kFolderA) + "%DOCUMENT\n#DNAME=d\n#FILE=doc\\manual.htm\n%END\n", machine, fits);
  ASSERT_TRUE(p.result.tree_ok);
  // The path also shows the backslash of the value turned into a slash.
  EXPECT_EQ(p.paths, std::vector<std::string>{fits + "doc/manual.htm"});
  EXPECT_EQ(p.paths[0].size(), 259u);
}

TEST(FolianConfig, RegistryValuesAsPaths) {
  FakeMachine machine;
  // The two values differ in how they are treated: the file path gets slashes for its backslashes,
  // while the web address keeps its backslash.
  machine.values["SOFTWARE\\Talvera\\Manuals"] = {{"guide", "C:\\Dravonix\\guide.pdf"},
                                                  {"web", "http://example.com/a\\b"}};
  Parsed p = parse(std::string(kFolderA) +
                       "%REGISTRY=SOFTWARE\\Talvera\\Manuals\n"
                       "%FOLDER\n#FNAME=B\n#LEVEL=1\n"
                       "%DOCUMENT\n#DNAME=guide\n#REG=guide\n"
                       "%DOCUMENT\n#DNAME=gone\n#REG=missing\n#DNAME=ignored\n"
                       "%DOCUMENT\n#DNAME=web\n#REG=web\n"
                       "%REGISTRY=SOFTWARE\\Talvera\\Other\n"
                       "%DOCUMENT\n#DNAME=again\n#REG=guide\n"
                       "%END\n",
                   machine);
  // A missing value drops its document without a word; a statement after
  // it, before the next entry, finds no entry open.
  EXPECT_FALSE(p.result.tree_ok);
  // The dropped document is not an error in itself; the failure comes from the second "#DNAME=",
  // which finds no open entry. The documents after it are not reached.
  EXPECT_EQ(p.result.messages, (Messages{kDnameBeforeDocument, "#DNAME=ignored"}));

  // The machine is used for both reads, so the first one's request is forgotten before the opened
  // keys are compared.
  machine.opened.clear();

  p = parse(std::string(kFolderA) +
                "%REGISTRY=SOFTWARE\\Talvera\\Manuals\n"
                "%FOLDER\n#FNAME=B\n#LEVEL=1\n"
                "%DOCUMENT\n#DNAME=guide\n#REG=guide\n"
                "%DOCUMENT\n#DNAME=gone\n#REG=missing\n"
                "%DOCUMENT\n#DNAME=web\n#REG=web\n"
                "%REGISTRY=SOFTWARE\\Talvera\\Other\n"
                "%DOCUMENT\n#DNAME=again\n#REG=guide\n"
                "%END\n",
            machine);
  ASSERT_TRUE(p.result.tree_ok) << testing::PrintToString(p.result.messages);
  // The document named "gone" is missing without a message. The folder A, which holds nothing, is
  // still there, so reading does not clean the tree.
  EXPECT_EQ(p.tree, "A[],B[guide,web,again]");
  EXPECT_EQ(p.paths, (std::vector<std::string>{"C:/Dravonix/guide.pdf", "http://example.com/a\\b",
                                               "C:/Dravonix/guide.pdf"}));
  // The key opens once, at the first "#REG="; the state key is the last
  // "%REGISTRY=".
  EXPECT_EQ(machine.opened, std::vector<std::string>{"SOFTWARE\\Talvera\\Manuals"});
  // The last document still gets its value from the Manuals key although the Other key was named
  // before it. The fake machine has no Other key, so opening it anew would have failed.
  EXPECT_EQ(p.result.key, "SOFTWARE\\Talvera\\Other");
}

TEST(FolianConfig, RegistryKeyThatCannotBeOpened) {
  FakeMachine machine;
  Parsed p = parse(std::string(kFolderA) + "%DOCUMENT\n#DNAME=d\n#REG=manual\n%END\n", machine);
  EXPECT_FALSE(p.result.tree_ok);
  EXPECT_EQ(p.tree, "");
  // Without a "%REGISTRY=" statement the default key is the one tried. The second message names
  // that key, not the line of the statement.
  EXPECT_EQ(p.result.messages, (Messages{kRegistryNotOpened, kDefaultTreeKey}));
}

TEST(FolianConfig, KeyNamesOfTheTreeAndTheFrame) {
  // One character more than a key name may have; substr(1) below takes one off and gives the
  // longest that is accepted, 99. A name that is too long also cancels the one before it, so the
  // default returns instead of SOFTWARE\A.
  const std::string long_key(100, 'k');
  struct Case {
    const char* name;
    std::string text;
    std::string tree_key;
    std::string frame_key;
  } cases[] = {
      {"none", "%END\n", kDefaultTreeKey, kDefaultFrameKey},
      {"the last one before the end",
       "%REGISTRY=SOFTWARE\\A\n%REGISTRY=  SOFTWARE\\B \n%END\n%REGISTRY=SOFTWARE\\C\n", "SOFTWARE\\B",
       "SOFTWARE\\B"},
      {"over 99 characters counts as none", "%REGISTRY=SOFTWARE\\A\n%REGISTRY=" + long_key + "\n%END\n",
       kDefaultTreeKey, kDefaultFrameKey},
      {"99 characters", "%REGISTRY=" + long_key.substr(1) + "\n%END\n", long_key.substr(1), long_key.substr(1)},
      {"comments and indented lines do not count", ";%REGISTRY=SOFTWARE\\A\n %REGISTRY=SOFTWARE\\B\n%END\n",
       kDefaultTreeKey, kDefaultFrameKey},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The tree and the frame find their key in separate calls but follow the same rules here; they
    // differ in the default they fall back to.
    EXPECT_EQ(parse(c.text).result.key, c.tree_key);
    EXPECT_EQ(frame_key_name(c.text), c.frame_key);
  }
  // The frame reads up to the file's end when there is no end statement.
  EXPECT_EQ(frame_key_name("%REGISTRY=SOFTWARE\\A\n"), "SOFTWARE\\A");
}

TEST(FolianConfig, FilesInTheProgramFolder) {
  testenv::TempDir dir;
  const std::string folder = dir.path() + "/";
  FakeMachine machine;
  DocTree tree;
  FolianResult r = load_folian(folder, machine, &tree);
  EXPECT_FALSE(r.tree_ok);
  // There is no line to quote for a missing file, so the message stands alone.
  EXPECT_EQ(r.messages, Messages{kNoConfiguration});
  EXPECT_EQ(load_frame_key_name(folder), kDefaultFrameKey);

  testenv::write_file(folder + "folian.ini", std::string(kFolderA) +
                                                 "%DOCUMENT\n#DNAME=d\n#FILE=d.htm\n%REGISTRY=SOFTWARE\\F\n%END\n");
  // The same tree object is used again after the failed load, which must have left nothing in it.
  r = load_folian(folder, machine, &tree);
  EXPECT_TRUE(r.tree_ok);
  EXPECT_EQ(show(tree.root()), "A[d]");
  EXPECT_EQ(tree.root()->first_child->path, folder + "d.htm");
  EXPECT_EQ(load_frame_key_name(folder), "SOFTWARE\\F");
}

// The build tree keeps the pages beside the program; an installed tree in
// share/dravonix/docs beside bin/. The program's own folder wins.
TEST(FolianConfig, TheDocumentationFolderOfABuildAndOfAnInstalledTree) {
  testenv::TempDir dir;
  const std::string bin = dir.file("bin") + "/";
  const std::string pages = dir.file("share/dravonix/docs") + "/";
  std::filesystem::create_directories(bin);
  std::filesystem::create_directories(pages);
  EXPECT_EQ(documentation_folder(bin), bin);  // neither: the program's folder reports the missing file

  testenv::write_file(pages + "folian.ini", std::string(kFolderA) + "%DOCUMENT\n#DNAME=d\n#FILE=doc/d.htm\n%END\n");
  const std::string installed = documentation_folder(bin);
  // The answer is the program folder with a relative part added, not a shortened path, and it ends
  // with a slash so that file names can be put behind it.
  EXPECT_EQ(installed, bin + "../share/dravonix/docs/");
  FakeMachine machine;
  DocTree tree;
  FolianResult r = load_folian(installed, machine, &tree);
  EXPECT_TRUE(r.tree_ok);
  // The document's path contains "..", so both sides are brought to one form before they are
  // compared. weakly_canonical also accepts a path whose last parts do not exist, and doc/d.htm is
  // never created here.
  EXPECT_EQ(std::filesystem::weakly_canonical(tree.root()->first_child->path),
            std::filesystem::weakly_canonical(pages + "doc/d.htm"));

  // An empty file is enough: the presence of folian.ini chooses the folder, not its contents.
  testenv::write_file(bin + "folian.ini", "");
  EXPECT_EQ(documentation_folder(bin), bin);
}

// A configuration file that is a FIFO is no configuration: it is refused
// at once (the message of a missing file), never waited on. Should the
// reader wait, the writer opened here after a few seconds ends the wait
// and the time it took fails the test.
TEST(FolianConfig, AFifoIsRefusedAtOnce) {
  testenv::TempDir dir;
  const std::string folder = dir.path() + "/";
  ASSERT_EQ(::mkfifo((folder + "folian.ini").c_str(), 0600), 0);
  std::atomic<bool> done{false};
  std::thread release([&] {
    // The thread sleeps 50 ms in each round and does nothing more for the first 80, so about four
    // seconds pass before it opens the FIFO. It looks at the flag in every round and gives up
    // after 100, so it cannot run for ever.
    for (int i = 0; i < 100 && !done; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      if (i < 80) continue;
      // With O_NONBLOCK, opening a FIFO for writing fails at once if nobody reads it, so this
      // thread cannot get stuck itself. If a reader is waiting, the open succeeds and the close
      // gives that reader the end of the file.
      const int fd = ::open((folder + "folian.ini").c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
      if (fd >= 0) ::close(fd);
    }
  });
  FakeMachine machine;
  DocTree tree;
  const auto start = std::chrono::steady_clock::now();
  FolianResult r = load_folian(folder, machine, &tree);
  // The frame's key is read from the same file in a call of its own, so it is included in the
  // measured time.
  EXPECT_EQ(load_frame_key_name(folder), kDefaultFrameKey);
  const auto took = std::chrono::steady_clock::now() - start;
  // The flag must be set before the join, or the test would wait out all the rounds of the thread.
  done = true;
  release.join();
  // Two seconds lie well below the four after which the writer first appears, so a reader that had
  // to be released by it cannot pass.
  EXPECT_LT(took, std::chrono::seconds(2));
  EXPECT_FALSE(r.tree_ok);
  EXPECT_EQ(r.messages, Messages{kNoConfiguration});
}

// The machine store itself: a value is read with room for its terminator
// and taken only when it fits a path.
TEST(FolianConfig, RegistryPathsFromTheMachineStore) {
  testenv::TempDir dir;
  testenv::ScopedEnv hklm("DRAVONIX_HKLM", dir.file("machine.ini").c_str());
  // The slash and 258 letters make 259 characters, the longest path that is taken; the other value
  // has 260.
  const std::string fits = "/" + std::string(258, 'a');
  const std::string too_long = "/" + std::string(259, 'a');
  // The values stand under the key that is opened when the configuration names none, as the text
  // parsed below has no "%REGISTRY=" line.
  testenv::write_file(dir.file("machine.ini"), "[SOFTWARE\\Talvera\\Orbalis Documentation]\nfits=sz:" + fits +
                                                   "\ntoo_long=sz:" + too_long + "\n");
  RegistryMachineValues machine;
  Parsed p = parse(std::string(kFolderA) +
                       "%DOCUMENT\n#DNAME=fits\n#REG=fits\n"
                       "%DOCUMENT\n#DNAME=long\n#REG=too_long\n"
                       "%END\n",
                   machine);
  ASSERT_TRUE(p.result.tree_ok);
  // A value that is too long is treated like a missing one: its document is dropped without a
  // message and the read still succeeds.
  EXPECT_EQ(p.tree, "A[fits]");
  EXPECT_EQ(p.paths, std::vector<std::string>{fits});
}

}  // namespace
}  // namespace test_folian_config
