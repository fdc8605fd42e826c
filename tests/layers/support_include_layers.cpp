// The include-layer check: the table of floors and allowed arrows, and the
// tree scan.
//
//   kFloors          the checked folders in floors, bottom first; a unit
//                    ending in "/*" makes every subfolder a unit of its own
//   kAllowed         the units each unit may include besides itself
//   kBuiltOfFloors   folders whose subfolders are floors of their own
//   layer_unit       a path's unit: the longest unit that is a prefix of it
//   arrow_allowed    looks the pair up in kAllowed
//   include_arrows   reads a file's #include "..." and <...> lines and
//                    resolves them in the tree
//   find_bad_arrows  walks the checked folders and judges every arrow
//   unused_permissions  the pairs of kAllowed no include line uses
//   table_floor      a unit's floor in kFloors
//   upward_table_arrows  the table's own arrows that do not point down
//
// A new folder (a plug-in, a tool, a concern of the front end) is checked
// only once it has a row here: until then each of its files is reported, so
// an arrow never goes unchecked because nobody listed the folder.
#include "layers/include_layers.h"

#include <algorithm>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <set>
#include <system_error>
#include <utility>

namespace include_layers {

namespace {

namespace fs = std::filesystem;

// The floors, bottom first, each a row of units given as path prefixes
// relative to the root. A unit may include only units on lower floors, so
// the units of one row include nothing of each other. The load stub
// (engine/api/stub) is the engine's lowest floor of all: the front ends link
// it, so it must not lean on the rest of the engine.
const std::initializer_list<const char*> kFloors[] = {
    {"platform"},
    {"include"},
    {"common"},
    {"engine/context"},
    {"engine/keys"},
    {"engine/records"},
    // The sort core in floors of its own: the helpers, the memory plan, the
    // plug-in calls and buffer hand-overs, then the phases (a record put
    // into the sort, the work files; the output; the run generation and the
    // merge of runs; the merge of pre-sorted inputs and the copy), and the
    // core's own files on top, which drive the phases of a sort.
    {"engine/core/helpers"},
    {"engine/core/storage"},
    {"engine/core/plugin_io"},
    {"engine/core/input", "engine/core/workfiles"},
    {"engine/core/output"},
    {"engine/core/rungen", "engine/core/merge"},
    {"engine/core/presorted", "engine/core/copy"},
    {"engine/core"},
    // The engine's entries in floors of their own: the load stub the front
    // ends link, what the set-up of both interfaces shares, the record
    // passing, the request's run and end, and the two set-ups on top (the
    // extended one reuses steps of the classic one).
    {"engine/api/stub"},
    {"engine/api/setup"},
    {"engine/api/passing"},
    {"engine/api/run"},
    {"engine/api/classic"},
    {"engine/api/extended"},
    {"engine/activex"},
    {"plugins/*"},
    {"commands/*"},
    // What the windowed programs share of their look (Qt only).
    {"widgets"},
    // The windowed front end: its base (texts, services, the view, the work
    // area, then the ids and edit rules every window shares), the concerns
    // on it in rows, the Qt windows over all of them, and main() on top.
    {"gui/text", "gui/view", "gui/workarea"},
    {"gui/services"},
    {"gui/ids", "gui/edits"},
    {"gui/cobolindex", "gui/cobolpreview", "gui/keys", "gui/profile", "gui/recon", "gui/sum"},
    {"gui/environment", "gui/preview", "gui/record"},
    {"gui/select"},
    {"gui/run", "gui/storage"},
    {"gui/shell"},
    {"gui/param"},
    {"gui/qt"},
    {"gui/app"},
    {"tools", "viewer", "samples"},
};

// What each unit may include besides itself: exactly the arrows the tree
// uses (unused_permissions reports a pair no include line needs any more,
// so that the table never allows more than the code asks for). Every arrow
// points to a lower floor.
struct AllowedRow {
  const char* from;
  std::initializer_list<const char*> to;
};

const AllowedRow kAllowed[] = {
    {"platform", {}},
    {"include", {}},
    {"common", {"include", "platform"}},
    {"engine/context", {"common", "include"}},
    {"engine/keys", {"engine/context", "common", "include", "platform"}},
    {"engine/records", {"engine/keys", "engine/context", "common", "include"}},
    {"engine/core/helpers", {"engine/context", "common", "include", "platform"}},
    {"engine/core/storage", {"engine/core/helpers", "engine/context", "common", "platform"}},
    {"engine/core/plugin_io", {"engine/context", "common", "include", "platform"}},
    {"engine/core/input",
     {"engine/core/plugin_io", "engine/core/helpers", "engine/keys", "engine/context", "common", "include"}},
    {"engine/core/workfiles",
     {"engine/core/storage", "engine/core/helpers", "engine/keys", "engine/context", "common", "include", "platform"}},
    {"engine/core/output",
     {"engine/core/workfiles", "engine/core/plugin_io", "engine/core/storage", "engine/core/helpers", "engine/keys",
      "engine/context", "common", "include", "platform"}},
    {"engine/core/rungen",
     {"engine/core/workfiles", "engine/core/input", "engine/core/storage", "engine/core/helpers", "engine/keys",
      "engine/context", "common", "include", "platform"}},
    {"engine/core/merge",
     {"engine/core/output", "engine/core/workfiles", "engine/core/storage", "engine/core/helpers", "engine/keys",
      "engine/context", "common", "include"}},
    {"engine/core/presorted",
     {"engine/core/output", "engine/core/input", "engine/core/plugin_io", "engine/core/storage", "engine/core/helpers",
      "engine/records", "engine/keys", "engine/context", "common", "include", "platform"}},
    {"engine/core/copy",
     {"engine/core/output", "engine/core/input", "engine/core/plugin_io", "engine/core/storage", "engine/core/helpers",
      "engine/records", "engine/context", "common", "platform"}},
    {"engine/core",
     {"engine/core/merge", "engine/core/rungen", "engine/core/output", "engine/core/workfiles", "engine/core/input",
      "engine/core/plugin_io", "engine/core/storage", "engine/core/helpers", "engine/records", "engine/context",
      "common", "include", "platform"}},
    {"engine/api/stub", {"include", "platform"}},
    {"engine/api/setup", {"engine/context", "common", "include", "platform"}},
    {"engine/api/passing",
     {"engine/core", "engine/core/presorted", "engine/core/input", "engine/core/plugin_io", "engine/context", "common",
      "include"}},
    {"engine/api/run",
     {"engine/api/setup", "engine/core", "engine/core/copy", "engine/core/presorted", "engine/core/merge",
      "engine/core/output", "engine/core/workfiles", "engine/core/storage", "engine/core/helpers", "engine/keys",
      "engine/context", "common", "include", "platform"}},
    {"engine/api/classic",
     {"engine/api/run", "engine/api/setup", "engine/api/stub", "engine/core/output", "engine/core/helpers",
      "engine/keys", "engine/context", "common", "include", "platform"}},
    {"engine/api/extended",
     {"engine/api/classic", "engine/api/run", "engine/api/setup", "engine/api/stub", "engine/core/output",
      "engine/core/helpers", "engine/keys", "engine/context", "common", "include", "platform"}},
    {"engine/activex", {"engine/api/setup", "engine/api/stub", "engine/context", "platform"}},
    {"plugins/*", {"common", "include", "platform"}},
    {"commands/shared", {"engine/api/stub", "common", "include", "platform"}},
    {"commands/*", {"commands/shared", "common", "include", "platform"}},
    {"widgets", {}},
    {"gui/text", {"platform"}},
    {"gui/view", {}},
    {"gui/workarea", {"common", "include"}},
    {"gui/services", {"gui/text", "platform"}},
    {"gui/ids", {"gui/text"}},
    {"gui/edits", {"gui/services", "gui/text", "common"}},
    {"gui/cobolindex", {"gui/workarea", "gui/view", "gui/services", "gui/text", "include"}},
    {"gui/cobolpreview", {"common", "platform"}},
    {"gui/keys", {"gui/ids", "gui/workarea", "gui/view", "gui/services", "gui/text", "common", "include"}},
    {"gui/profile", {"gui/edits", "gui/ids", "gui/workarea", "gui/view", "gui/services", "gui/text", "platform"}},
    {"gui/recon", {"gui/edits", "gui/workarea", "gui/view", "gui/services", "gui/text", "common", "include"}},
    {"gui/sum", {"gui/edits", "gui/workarea", "gui/view", "gui/services", "gui/text", "common", "include"}},
    {"gui/environment", {"gui/profile", "gui/workarea", "gui/view", "gui/services", "gui/text"}},
    {"gui/preview", {"gui/cobolpreview", "gui/edits", "gui/ids", "gui/workarea", "gui/view", "platform"}},
    {"gui/record", {"gui/profile", "gui/edits", "gui/ids", "gui/workarea", "gui/view", "gui/services", "gui/text"}},
    {"gui/select",
     {"gui/preview", "gui/edits", "gui/workarea", "gui/view", "gui/services", "gui/text", "common", "include"}},
    {"gui/run",
     {"gui/select", "gui/sum", "gui/recon", "gui/edits", "gui/workarea", "gui/services", "gui/text", "engine/api/stub",
      "include", "platform"}},
    {"gui/storage",
     {"gui/select", "gui/sum", "gui/recon", "gui/profile", "gui/cobolindex", "gui/edits", "gui/ids", "gui/workarea",
      "gui/view", "gui/services", "gui/text"}},
    {"gui/shell",
     {"gui/storage", "gui/profile", "gui/ids", "gui/edits", "gui/workarea", "gui/view", "gui/services", "gui/text",
      "platform"}},
    {"gui/param",
     {"gui/shell", "gui/profile", "gui/keys", "gui/edits", "gui/ids", "gui/workarea", "gui/view", "gui/services",
      "gui/text", "include", "platform"}},
    {"gui/qt",
     {"gui/param", "gui/shell", "gui/run", "gui/select", "gui/record", "gui/preview", "gui/environment", "gui/sum",
      "gui/recon", "gui/profile", "gui/keys", "gui/cobolindex", "gui/ids", "gui/workarea", "gui/view", "gui/services",
      "gui/text", "platform"}},
    {"gui/app", {"gui/qt", "gui/shell", "gui/run", "widgets"}},
    // The documentation viewer, the option tool and the samples need
    // nothing of the suite: only the platform, and the public records.
    {"tools", {"platform", "widgets"}},
    {"viewer", {"platform"}},
    {"samples", {"include", "widgets"}},
};

// Folders built of floors: their own files are the unit of the folder
// itself, and each subfolder is a unit with a row of its own. A file in a
// subfolder that has no row yet is reported instead of being counted to the
// folder's own files, which may include every floor below them.
constexpr const char* kBuiltOfFloors[] = {"engine/core"};

// The folders find_bad_arrows walks.
constexpr const char* kCheckedRoots[] = {"platform", "common", "include", "engine",  "plugins", "commands",
                                          "widgets",  "gui",    "tools",   "viewer", "samples"};

bool is_source(const fs::path& p) {
  const std::string ext = p.extension().string();
  return ext == ".h" || ext == ".hpp" || ext == ".c" || ext == ".cpp" || ext == ".cc" || ext == ".inc";
}

// Whether path starts with the folder prefix (a whole path part).
bool has_prefix(const std::string& path, const std::string& prefix) {
  if (path.compare(0, prefix.size(), prefix) != 0) return false;
  return path.size() > prefix.size() && path[prefix.size()] == '/';
}

// Whether a "/*" family name covers a unit ("plugins/*" covers "plugins/native").
bool family_covers(const std::string& family, const std::string& unit) {
  if (family.size() < 3 || !family.ends_with("/*")) return false;
  const std::string parent = family.substr(0, family.size() - 1);  // "plugins/"
  return unit.size() > parent.size() && unit.starts_with(parent) && unit.find('/', parent.size()) == std::string::npos;
}

// The table row of a unit: a "/*" row answers for each of its subfolders,
// while a row naming the unit itself comes first.
const AllowedRow* row_of(const std::string& unit) {
  for (const AllowedRow& row : kAllowed) {
    if (unit == row.from) return &row;
  }
  for (const AllowedRow& row : kAllowed) {
    if (family_covers(row.from, unit)) return &row;
  }
  return nullptr;
}

// Every C and C++ source below the checked folders of root, relative to
// root, in path order.
std::vector<std::string> tree_sources(const fs::path& root) {
  std::vector<std::string> files;
  std::error_code ec;
  for (const char* top : kCheckedRoots) {
    if (!fs::is_directory(root / top, ec)) continue;
    for (auto it = fs::recursive_directory_iterator(root / top, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
      if (it->is_regular_file(ec) && is_source(it->path())) {
        files.push_back(it->path().lexically_relative(root).generic_string());
      }
    }
  }
  std::sort(files.begin(), files.end());
  return files;
}

}  // namespace

std::string layer_unit(const std::string& relative_path) {
  std::string best;
  for (const auto& row : kFloors) {
    for (const char* unit : row) {
      std::string prefix = unit;
      if (prefix.ends_with("/*")) {
        const std::string parent = prefix.substr(0, prefix.size() - 2);
        if (!has_prefix(relative_path, parent)) continue;
        const size_t start = parent.size() + 1;
        const size_t slash = relative_path.find('/', start);
        if (slash == std::string::npos) continue;  // a file straight in the parent folder
        prefix = relative_path.substr(0, slash);
      } else if (!has_prefix(relative_path, prefix)) {
        continue;
      }
      if (prefix.size() > best.size()) best = prefix;
    }
  }
  for (const char* folder : kBuiltOfFloors) {
    if (best == folder && relative_path.find('/', best.size() + 1) != std::string::npos) return "";
  }
  return best;
}

bool arrow_allowed(const std::string& from, const std::string& to) {
  const AllowedRow* row = row_of(from);
  if (row == nullptr) return false;
  if (from == to) return true;
  return std::any_of(row->to.begin(), row->to.end(), [&](const char* allowed) { return to == allowed; });
}

namespace {

// The name an include line names: `line` is blanks, "#", blanks,
// "include", blanks and then "name" (quoted true) or <name>. False for any
// other line. (A hand scan: std::regex made this file the slowest of the
// tests to compile.)
bool include_name(const std::string& line, std::string* name, bool* quoted) {
  size_t at = 0;
  auto skip_blanks = [&] {
    while (at < line.size() && (line[at] == ' ' || line[at] == '\t')) ++at;
  };
  skip_blanks();
  if (at >= line.size() || line[at] != '#') return false;
  ++at;
  skip_blanks();
  if (line.compare(at, 7, "include") != 0) return false;
  at += 7;
  skip_blanks();
  if (at >= line.size() || (line[at] != '"' && line[at] != '<')) return false;
  *quoted = line[at] == '"';
  const size_t close = line.find(*quoted ? '"' : '>', at + 1);
  if (close == std::string::npos || close == at + 1) return false;
  *name = line.substr(at + 1, close - at - 1);
  return true;
}

}  // namespace

std::vector<Arrow> include_arrows(const fs::path& root, const std::string& relative_path) {
  // #include "name" or #include <name>; the quoted form is looked for beside
  // the including file first, and both then in the folders the build names
  // with -I (the root and root/include). An angle include that names no
  // file of the tree (<vector>, <QWidget>) is a system or toolkit header.
  std::vector<Arrow> arrows;
  std::ifstream in(root / relative_path);
  std::string text;
  int line = 0;
  const fs::path folder = (root / relative_path).parent_path();
  while (std::getline(in, text)) {
    ++line;
    std::string name;
    bool quoted = false;
    if (!include_name(text, &name, &quoted)) continue;
    std::vector<fs::path> bases;
    if (quoted) bases.push_back(folder);
    bases.push_back(root);
    bases.push_back(root / "include");
    std::error_code ec;
    for (const fs::path& base : bases) {
      const fs::path candidate = (base / name).lexically_normal();
      if (!fs::is_regular_file(candidate, ec)) continue;
      std::string rel = candidate.lexically_relative(root).generic_string();
      if (rel.starts_with("..")) rel.clear();
      arrows.push_back(Arrow{relative_path, line, rel});
      break;
    }
  }
  return arrows;
}

std::vector<BadArrow> find_bad_arrows(const fs::path& root) {
  std::vector<BadArrow> bad;
  for (const std::string& file : tree_sources(root)) {
    const std::string from = layer_unit(file);
    if (row_of(from) == nullptr) {
      bad.push_back(BadArrow{Arrow{file, 0, ""}, "the folder of " + file + " has no row in the layer table"});
      continue;
    }
    for (const Arrow& arrow : include_arrows(root, file)) {
      if (arrow.to.empty()) continue;
      const std::string to = layer_unit(arrow.to);
      if (to.empty()) {
        bad.push_back(BadArrow{arrow, from + " includes " + arrow.to + ", which lies outside the layers"});
      } else if (!arrow_allowed(from, to)) {
        bad.push_back(BadArrow{arrow, from + " -> " + to + " is not an allowed arrow"});
      }
    }
  }
  return bad;
}

std::vector<std::string> unused_permissions(const fs::path& root) {
  // The pairs the tree's include lines use, by table row: a family row
  // ("plugins/*") counts what any of its members uses.
  std::set<std::pair<const AllowedRow*, std::string>> used;
  for (const std::string& file : tree_sources(root)) {
    const std::string from = layer_unit(file);
    const AllowedRow* row = row_of(from);
    if (row == nullptr) continue;
    for (const Arrow& arrow : include_arrows(root, file)) {
      const std::string to = arrow.to.empty() ? "" : layer_unit(arrow.to);
      if (!to.empty() && to != from) used.emplace(row, to);
    }
  }
  std::vector<std::string> unused;
  for (const AllowedRow& row : kAllowed) {
    for (const char* to : row.to) {
      if (!used.contains({&row, to})) unused.push_back(std::string(row.from) + " -> " + to);
    }
  }
  return unused;
}

int table_floor(const std::string& name) {
  int floor = 0;
  for (const auto& row : kFloors) {
    for (const char* unit : row) {
      if (name == unit) return 2 * floor;
      if (family_covers(unit, name)) {
        // A member with a row of its own (commands/shared) is what the
        // family's other members stand on.
        const bool own_row = std::any_of(std::begin(kAllowed), std::end(kAllowed),
                                         [&](const AllowedRow& allowed) { return name == allowed.from; });
        return 2 * floor - (own_row ? 1 : 0);
      }
    }
    ++floor;
  }
  return -1;
}

std::vector<std::string> upward_table_arrows() {
  std::vector<std::string> up;
  for (const AllowedRow& row : kAllowed) {
    const int from = table_floor(row.from);
    for (const char* to : row.to) {
      if (from < 0 || table_floor(to) < 0 || table_floor(to) >= from) up.push_back(std::string(row.from) + " -> " + to);
    }
  }
  return up;
}

}  // namespace include_layers
