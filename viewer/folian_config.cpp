// Reading "folian.ini" (see folian_config.h).
//
// Each statement first checks its place: "#FNAME=" and "#LEVEL=" need an
// open folder, "#DNAME=", "#FILE=" and "#REG=" an open document; a
// misplaced one shows its message, then the line, and discards the tree.
// An entry is closed (checked and linked, doc_tree.h) at the next
// "%FOLDER", "%DOCUMENT", "%REGISTRY=" or "%END"; a refused entry shows
// the reason, then the line, and discards the tree.
//
// Limits: a name of 150 characters or more, and a "#FILE=" or "#REG="
// value of 260 or more, count as no value (the statement is ignored); a
// "#FILE=" path that with the program folder would pass 259 characters is
// not taken either, so that document stays without a path and fails when
// it is closed instead of opening a cut-off path. A "#REG=" value is read
// with room for its terminator and taken only when it fits the 259
// characters of a path; otherwise the document is dropped, as for a
// missing value.
#include "viewer/folian_config.h"

#include <cstring>
#include <sys/stat.h>

#include "platform/fileio.h"
#include "platform/registry.h"
#include "viewer/viewer_texts.h"

const char kDefaultTreeKey[] = "SOFTWARE\\Talvera\\Orbalis Documentation";
const char kDefaultFrameKey[] = "SOFTWARE\\Talvera\\Orbalix Documentation";
const char kConfigurationFile[] = "folian.ini";

namespace {

constexpr size_t kPieceLength = 148;     // characters of one read, line end included
constexpr size_t kKeyLimit = 99;         // characters of a "%REGISTRY=" key
constexpr size_t kValueLimit = 259;      // characters of a "#FILE=" or "#REG=" value
constexpr size_t kNameLimit = kNameRoom - 1;
constexpr size_t kPathLimit = kPathRoom - 1;

enum Statement {
  kNoStatement,
  kComment,
  kRegistry,
  kFolder,
  kDocument,
  kFolderName,
  kDocumentName,
  kLevel,
  kFile,
  kRegValue,
  kEnd,
};

struct StatementWord {
  const char* word;
  Statement statement;
};

constexpr StatementWord kWords[] = {
    {";", kComment},          {"%REGISTRY=", kRegistry}, {"%FOLDER", kFolder}, {"%DOCUMENT", kDocument},
    {"#FNAME=", kFolderName}, {"#DNAME=", kDocumentName}, {"#LEVEL=", kLevel}, {"#FILE=", kFile},
    {"#REG=", kRegValue},     {"%END", kEnd},
};

// Successive pieces of the file's text.
class PieceReader {
 public:
  explicit PieceReader(const std::string& text) : text_(text) {}

  // The next piece: up to 148 characters, ending after a line end (LF, or
  // CR LF read as one LF). The piece ends at a NUL, as a C string would.
  // false at the end of the text.
  bool next(std::string* piece) {
    piece->clear();
    if (pos_ >= text_.size()) return false;
    while (piece->size() < kPieceLength && pos_ < text_.size()) {
      char c = text_[pos_];
      if (c == '\r' && pos_ + 1 < text_.size() && text_[pos_ + 1] == '\n') {
        pos_ += 2;
        piece->push_back('\n');
        break;
      }
      piece->push_back(c);
      ++pos_;
      if (c == '\n') break;
    }
    size_t nul = piece->find('\0');
    if (nul != std::string::npos) piece->resize(nul);
    return true;
  }

 private:
  const std::string& text_;
  size_t pos_ = 0;
};

bool is_blank(char c) { return c == ' ' || c == '\t'; }
bool is_line_end(char c) { return c == '\n' || c == '\r'; }

Statement classify(const std::string& piece, size_t* word_length) {
  for (const StatementWord& w : kWords) {
    size_t n = std::strlen(w.word);
    if (piece.compare(0, n, w.word) == 0) {
      *word_length = n;
      return w.statement;
    }
  }
  return kNoStatement;
}

// The value behind the statement word: blanks and tabs before it skipped,
// trailing blanks, tabs and line end removed.
std::string value_of(const std::string& piece, size_t word_length) {
  size_t b = word_length;
  while (b < piece.size() && is_blank(piece[b])) ++b;
  size_t e = piece.size();
  while (e > b && (is_blank(piece[e - 1]) || is_line_end(piece[e - 1]))) --e;
  return piece.substr(b, e - b);
}

// The piece as a message box shows it: without its line end.
std::string line_of(const std::string& piece) {
  size_t e = piece.size();
  while (e > 0 && is_line_end(piece[e - 1])) --e;
  return piece.substr(0, e);
}

// A configured path with "\" as "/"; an address ("scheme://") as it is.
std::string local_path(const std::string& path) {
  if (path.find("://") != std::string::npos) return path;
  std::string out = path;
  for (char& c : out) {
    if (c == '\\') c = '/';
  }
  return out;
}

// One reading of the file.
class FolianReader {
 public:
  FolianReader(const std::string& program_folder, MachineValues& machine, DocTree* tree)
      : folder_(program_folder), machine_(machine), tree_(tree) {}

  FolianResult read(const std::string& text) {
    PieceReader pieces(text);
    std::string piece;
    while (pieces.next(&piece)) {
      size_t word = 0;
      Statement statement = classify(piece, &word);
      if (!step(statement, piece, word)) return finish(false);
      if (statement == kEnd) return finish(true);
    }
    result_.messages.push_back(viewer_text::kNoEnd);
    return finish(false);
  }

 private:
  // One statement; false when the reading fails (its messages are set).
  bool step(Statement statement, const std::string& piece, size_t word) {
    switch (statement) {
      case kNoStatement:
      case kComment:
        return true;
      case kRegistry: {
        if (!close_entry(piece)) return false;
        std::string v = value_of(piece, word);
        key_ = v.size() > kKeyLimit ? std::string() : v;
        return true;
      }
      case kFolder:
      case kDocument:
        if (!close_entry(piece)) return false;
        current_ = tree_->make(statement == kFolder ? kKindFolder : kKindOther);
        return true;
      case kEnd:
        return close_entry(piece);
      case kFolderName:
      case kLevel:
        if (!placed(true, piece, statement)) return false;
        break;
      case kDocumentName:
      case kFile:
      case kRegValue:
        if (!placed(false, piece, statement)) return false;
        break;
    }
    std::string v = value_of(piece, word);
    if (v.empty()) return true;
    switch (statement) {
      case kFolderName:
      case kDocumentName:
        if (v.size() <= kNameLimit) current_->name = v;
        return true;
      case kLevel:
        if (v[0] >= '0' + kLowestLevel && v[0] <= '0' + kDeepestLevel) current_->level = v[0] - '0';
        return true;
      case kFile:
        if (v.size() <= kValueLimit && folder_.size() + v.size() <= kPathLimit) current_->path = local_path(folder_ + v);
        return true;
      case kRegValue:
        return v.size() > kValueLimit ? true : registry_path(v);
      default:
        return true;
    }
  }

  // Checks that the open entry suits a "#" statement; shows the
  // misplacement otherwise.
  bool placed(bool wants_folder, const std::string& piece, Statement statement) {
    const char* message = nullptr;
    if (current_ == nullptr) {
      message = statement == kFolderName     ? viewer_text::kFnameBeforeFolder
                : statement == kLevel        ? viewer_text::kLevelBeforeFolder
                : statement == kDocumentName ? viewer_text::kDnameBeforeDocument
                : statement == kFile         ? viewer_text::kFileBeforeDocument
                                             : viewer_text::kRegBeforeDocument;
    } else if ((current_->kind == kKindFolder) != wants_folder) {
      message = statement == kFolderName     ? viewer_text::kFnameInDocument
                : statement == kLevel        ? viewer_text::kLevelInDocument
                : statement == kDocumentName ? viewer_text::kDnameInFolder
                : statement == kFile         ? viewer_text::kFileInFolder
                                             : viewer_text::kRegInFolder;
    }
    if (message == nullptr) return true;
    result_.messages.push_back(message);
    result_.messages.push_back(line_of(piece));
    return false;
  }

  // Closes the open entry; false (messages set) when it is refused.
  bool close_entry(const std::string& piece) {
    if (current_ == nullptr) return true;
    DocEntry* entry = current_;
    current_ = nullptr;
    const char* message = nullptr;
    switch (tree_->link_into_tree(entry, &message)) {
      case LinkResult::kLinked:
        return true;
      case LinkResult::kDropped:
        tree_->destroy(entry);
        return true;
      case LinkResult::kRefused:
        break;
    }
    tree_->destroy(entry);
    result_.messages.push_back(message);
    result_.messages.push_back(line_of(piece));
    return false;
  }

  // "#REG=": the path from a value of the key, which the first such
  // statement opens.
  bool registry_path(const std::string& name) {
    if (!key_open_) {
      const std::string key = key_in_force();
      if (!machine_.open_key(key)) {
        result_.messages.push_back(viewer_text::kRegistryNotOpened);
        result_.messages.push_back(key);
        return false;
      }
      key_open_ = true;
    }
    std::string data;
    if (!machine_.read(name, kPathLimit, &data) || data.size() > kPathLimit) {
      tree_->destroy(current_);
      current_ = nullptr;
      return true;
    }
    current_->path = local_path(data);
    return true;
  }

  std::string key_in_force() const { return key_.empty() ? kDefaultTreeKey : key_; }

  FolianResult finish(bool ok) {
    if (current_ != nullptr) tree_->destroy(current_);
    current_ = nullptr;
    if (!ok) tree_->clear();
    result_.tree_ok = ok;
    result_.key = key_in_force();
    return result_;
  }

  const std::string folder_;
  MachineValues& machine_;
  DocTree* tree_;
  DocEntry* current_ = nullptr;  // the entry being read
  std::string key_;              // the last "%REGISTRY=" value
  bool key_open_ = false;        // the key was opened by a "#REG="
  FolianResult result_;
};

}  // namespace

bool RegistryMachineValues::open_key(const std::string& key) {
  key_ = key;
  return reg_open_key(REG_MACHINE, key.c_str()) == REG_OK;
}

bool RegistryMachineValues::read(const std::string& name, size_t limit, std::string* text) {
  // Room for a path of the largest size and its terminator, and one more
  // character to tell a value that is too long.
  char buf[kPathRoom + 1];
  size_t length = 0;
  text->clear();
  if (reg_read_string(REG_MACHINE, key_.c_str(), name.c_str(), buf, sizeof buf, &length) != REG_OK) return false;
  if (length > limit) return false;
  text->assign(buf, length);
  return true;
}

FolianResult parse_folian(const std::string& text, const std::string& program_folder, MachineValues& machine,
                          DocTree* tree) {
  return FolianReader(program_folder, machine, tree).read(text);
}

FolianResult load_folian(const std::string& program_folder, MachineValues& machine, DocTree* tree) {
  std::string text;
  if (file_read_contents((program_folder + kConfigurationFile).c_str(), &text) != 0) {
    FolianResult result;
    result.messages.push_back(viewer_text::kNoConfiguration);
    result.key = kDefaultTreeKey;
    return result;
  }
  return parse_folian(text, program_folder, machine, tree);
}

std::string frame_key_name(const std::string& text) {
  PieceReader pieces(text);
  std::string piece;
  std::string key;
  while (pieces.next(&piece)) {
    size_t word = 0;
    Statement statement = classify(piece, &word);
    if (statement == kEnd) break;
    if (statement == kRegistry) {
      std::string v = value_of(piece, word);
      key = v.size() > kKeyLimit ? std::string() : v;
    }
  }
  return key.empty() ? kDefaultFrameKey : key;
}

std::string documentation_folder(const std::string& program_folder) {
  struct stat st;
  if (file_stat((program_folder + kConfigurationFile).c_str(), &st) == 0) return program_folder;
  // An installed tree keeps the pages out of bin/, in share/dravonix/docs.
  const std::string installed = program_folder + "../share/dravonix/docs/";
  if (file_stat((installed + kConfigurationFile).c_str(), &st) == 0) return installed;
  return program_folder;
}

std::string load_frame_key_name(const std::string& program_folder) {
  std::string text;
  if (file_read_contents((program_folder + kConfigurationFile).c_str(), &text) != 0) return kDefaultFrameKey;
  return frame_key_name(text);
}
