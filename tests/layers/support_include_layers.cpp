// The include-layer check: the table of allowed arrows and the tree scan.
//
//   kUnits           the checked folders, one row each; a row ending in
//                    "/*" makes every subfolder a unit of its own
//   kAllowed         the folders each unit may include besides itself
//   layer_unit       a path's unit: the longest row that is a prefix of it
//   arrow_allowed    looks the pair up in kAllowed
//   include_arrows   reads a file's #include "..." lines and resolves them
//   find_bad_arrows  walks the checked folders and judges every arrow
//   table_floor      a unit's floor in the order of kUnits
//   upward_table_arrows  the table's own arrows that do not point down
//
// A new folder (a plug-in, a tool) is checked only once it has a row here:
// until then each of its files is reported, so an arrow never goes
// unchecked because nobody listed the folder.
#include "layers/include_layers.h"

#include <algorithm>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <regex>
#include <system_error>

namespace include_layers {

namespace {

namespace fs = std::filesystem;

// The units, as path prefixes relative to the root, bottom floor first. The
// load stub is the part of engine/api whose file names begin with "stub_":
// the front ends link it, so it must not lean on the rest of the engine.
constexpr const char* kUnits[] = {
    "platform",       "include",   "common",         "engine/context", "engine/keys",
    "engine/records", "engine/core", "engine/api/stub_", "engine/api",  "engine/activex",
    "plugins/*",      "commands/*", "gui",            "tools",          "viewer",
    "samples",
};

// What each unit may include besides itself. Every arrow points down.
struct AllowedRow {
  const char* from;
  std::initializer_list<const char*> to;
};

// The floors below the engine, which everything above may use.
#define DVX_BASE "include", "common", "platform"

const AllowedRow kAllowed[] = {
    {"platform", {}},
    {"common", {"include", "platform"}},
    {"include", {}},
    {"engine/context", {DVX_BASE}},
    {"engine/keys", {"engine/context", DVX_BASE}},
    {"engine/records", {"engine/keys", "engine/context", DVX_BASE}},
    {"engine/core", {"engine/records", "engine/keys", "engine/context", DVX_BASE}},
    {"engine/api/stub_", {DVX_BASE}},
    {"engine/api",
     {"engine/api/stub_", "engine/core", "engine/records", "engine/keys", "engine/context", DVX_BASE}},
    {"engine/activex",
     {"engine/api", "engine/api/stub_", "engine/core", "engine/records", "engine/keys", "engine/context",
      DVX_BASE}},
    {"plugins/*", {DVX_BASE}},
    {"commands/shared", {"engine/api/stub_", DVX_BASE}},
    {"commands/*", {"commands/shared", "engine/api/stub_", DVX_BASE}},
    {"gui", {"commands/shared", "engine/api/stub_", DVX_BASE}},
    {"tools", {"engine/api/stub_", DVX_BASE}},
    {"viewer", {"engine/api/stub_", DVX_BASE}},
    {"samples", {"engine/api/stub_", DVX_BASE}},
};

#undef DVX_BASE

// The folders find_bad_arrows walks.
constexpr const char* kCheckedRoots[] = {"platform", "common", "include", "engine", "plugins",
                                          "commands", "gui",    "tools",   "viewer", "samples"};

bool is_source(const fs::path& p) {
  const std::string ext = p.extension().string();
  return ext == ".h" || ext == ".hpp" || ext == ".c" || ext == ".cpp" || ext == ".cc" || ext == ".inc";
}

// Whether path starts with the folder prefix (a whole path part, unless the
// prefix ends with "_", which names files by the start of their name).
bool has_prefix(const std::string& path, const std::string& prefix) {
  if (path.compare(0, prefix.size(), prefix) != 0) return false;
  if (prefix.back() == '_') return path.size() > prefix.size() && path.find('/', prefix.size()) == std::string::npos;
  return path.size() > prefix.size() && path[prefix.size()] == '/';
}

// The table row of a unit: a "/*" row answers for each of its subfolders,
// while a row naming the unit itself comes first.
const AllowedRow* row_of(const std::string& unit) {
  for (const AllowedRow& row : kAllowed) {
    if (unit == row.from) return &row;
  }
  for (const AllowedRow& row : kAllowed) {
    const std::string from = row.from;
    if (from.size() > 2 && from.ends_with("/*") && unit.starts_with(from.substr(0, from.size() - 1)) &&
        unit.find('/', from.size() - 1) == std::string::npos) {
      return &row;
    }
  }
  return nullptr;
}

}  // namespace

std::string layer_unit(const std::string& relative_path) {
  std::string best;
  for (const char* unit : kUnits) {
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
  return best;
}

bool arrow_allowed(const std::string& from, const std::string& to) {
  const AllowedRow* row = row_of(from);
  if (row == nullptr) return false;
  if (from == to) return true;
  return std::any_of(row->to.begin(), row->to.end(), [&](const char* allowed) { return to == allowed; });
}

std::vector<Arrow> include_arrows(const fs::path& root, const std::string& relative_path) {
  static const std::regex kInclude(R"re(^\s*#\s*include\s*"([^"]+)")re");
  std::vector<Arrow> arrows;
  std::ifstream in(root / relative_path);
  std::string text;
  int line = 0;
  const fs::path folder = (root / relative_path).parent_path();
  while (std::getline(in, text)) {
    ++line;
    if (text.find("include") == std::string::npos) continue;
    std::smatch m;
    if (!std::regex_search(text, m, kInclude)) continue;
    const std::string name = m[1].str();
    std::error_code ec;
    for (const fs::path& base : {folder, root, root / "include"}) {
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

  std::vector<BadArrow> bad;
  for (const std::string& file : files) {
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

int table_floor(const std::string& name) {
  for (size_t i = 0; i < std::size(kUnits); ++i) {
    const std::string unit = kUnits[i];
    if (name == unit) return static_cast<int>(2 * i);
    if (unit.ends_with("/*") && name.starts_with(unit.substr(0, unit.size() - 1))) {
      // A member with a row of its own (commands/shared) is what the family's
      // other members stand on.
      const bool own_row = std::any_of(std::begin(kAllowed), std::end(kAllowed),
                                       [&](const AllowedRow& row) { return name == row.from; });
      return static_cast<int>(2 * i) - (own_row ? 1 : 0);
    }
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
