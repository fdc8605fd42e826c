// The registry store: the suite's machine and user configuration as one
// text file per root.
//
//   ; comment            # comment
//   [SOFTWARE\Talvera\Dravomat]
//   Product_Directory=sz:/opt/dravonix/lib
//   Trace=dword:1
//   tree_mask=hex:80,40,00,00,00,00,00,00
//   @=sz:the key's default value
//
// A key exists when a section names it or names a key below it (so
// "[A\B\C]" alone makes A, A\B and A\B\C exist, and C a subkey of A\B). Key
// paths and value names match without regard to case; when a key has more
// than one section, or a value more than one line, the first in the file
// counts. A value line without a type prefix is read as a string, so that a
// hand-edited "Name=/opt/x" works; a dword that is not a number, and binary
// data ("hex:" and bytes in two hexadecimal digits, separated by commas)
// that cannot be read, are ignored. The value name "@" is the key's default
// (unnamed) value, which callers name with "" (so no value can be named "@"
// itself).
//
// A path value that does not begin with '/' is relative to the folder of
// the store file (reg_resolve_path): an installed tree's store names its
// libraries as "../../lib/dravonix", so the tree works wherever it is put.
//
// Every call reads the file afresh. A write changes the one line it means
// (or adds a line or a section at the end), keeps every other line as it
// was, and replaces the file atomically.
#include "platform/registry.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>
#include <pwd.h>

#include "platform/dynlib.h"
#include "platform/file_replace.h"
#include "platform/fileio.h"
#include "platform/line_file.h"
#include "platform/paths.h"
#include "platform/registry_types.h"

namespace {

enum StoreLineKind { STORE_OTHER, STORE_SECTION, STORE_VALUE };
enum ValueType { TYPE_SZ, TYPE_DWORD, TYPE_BINARY };

// One line of a store file.
struct StoreLine {
  StoreLineKind kind;  // section header, value line or anything else
  std::string raw;     // the line as in the file, without its line end
  std::string key;     // section: the key path, folded ("A\B", no empty parts)
  std::string name;    // value: its name (blanks around it dropped)
  ValueType type;      // value: string, dword or binary
  std::string text;    // value: the string, exactly as after "sz:"; binary: the bytes
  uint32_t dword;      // value: the number
  std::string eol;     // the line's own line end: "\r\n" or "\n"; for a last line
                       // without LF, "\r" (a CR taken off its end) or ""
};

// A whole store file.
struct Store {
  std::vector<StoreLine> lines;  // in file order
};

constexpr char kStoreFile[] = "dravonix/registry.ini";

// From the folder of an installed engine or plug-in (<libdir>/dravonix) up
// to <prefix>/etc, with '/' on both sides ("/../../etc/"); "" when the
// library folder was configured as an absolute path.
#ifdef DVX_MODULE_TO_ETC
constexpr char kModuleToEtc[] = DVX_MODULE_TO_ETC;
#else
constexpr char kModuleToEtc[] = "";
#endif

bool same_text(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}

bool starts_with_nocase(const std::string& s, const char* head) {
  size_t n = std::strlen(head);
  return s.size() >= n && same_text(s.substr(0, n), head);
}

// Key paths compare part by part; "A\\B\" and "a\b" are one key.
std::string fold_key(const char* key) {
  std::string out;
  std::string k = key ? key : "";
  size_t i = 0;
  while (i <= k.size()) {
    size_t sep = k.find('\\', i);
    if (sep == std::string::npos) sep = k.size();
    std::string part = trim_blanks(k.substr(i, sep - i));
    if (!part.empty()) {
      if (!out.empty()) out += '\\';
      out += part;
    }
    i = sep + 1;
  }
  return out;
}

// The order in which the registry enumerates subkeys: by the upper-case
// forms of the names.
bool subkey_before(const std::string& a, const std::string& b) {
  size_t n = a.size() < b.size() ? a.size() : b.size();
  for (size_t i = 0; i < n; ++i) {
    int ca = std::toupper(static_cast<unsigned char>(a[i]));
    int cb = std::toupper(static_cast<unsigned char>(b[i]));
    if (ca != cb) return ca < cb;
  }
  return a.size() < b.size();
}

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// "80, 4a,00" as bytes; "" is no bytes. false for anything else.
bool parse_hex_bytes(const std::string& text, std::string* bytes) {
  bytes->clear();
  std::string t = trim_blanks(text);
  if (t.empty()) return true;
  size_t i = 0;
  while (true) {
    while (i < t.size() && is_blank(t[i])) ++i;
    if (i + 2 > t.size()) return false;
    int hi = hex_digit(t[i]);
    int lo = hex_digit(t[i + 1]);
    if (hi < 0 || lo < 0) return false;
    bytes->push_back(static_cast<char>(hi * 16 + lo));
    i += 2;
    while (i < t.size() && is_blank(t[i])) ++i;
    if (i == t.size()) return true;
    if (t[i] != ',') return false;
    ++i;
  }
}

std::string hex_text(const void* data, size_t n) {
  static const char kDigits[] = "0123456789abcdef";
  std::string out;
  const auto* p = static_cast<const unsigned char*>(data);
  for (size_t i = 0; i < n; ++i) {
    if (i > 0) out += ',';
    out += kDigits[p[i] >> 4];
    out += kDigits[p[i] & 15];
  }
  return out;
}

// The store's name of a value: "@" for the default (unnamed) value.
std::string store_name(const char* name) { return name == nullptr || *name == '\0' ? std::string("@") : name; }

StoreLine classify(const std::string& raw) {
  StoreLine line{STORE_OTHER, raw, "", "", TYPE_SZ, "", 0, ""};
  size_t b = 0;
  while (b < raw.size() && is_blank(raw[b])) ++b;
  if (b >= raw.size() || raw[b] == ';' || raw[b] == '#') return line;
  if (raw[b] == '[') {
    size_t close = raw.rfind(']');
    if (close == std::string::npos || close < b) close = raw.size();
    line.kind = STORE_SECTION;
    line.key = fold_key(raw.substr(b + 1, close - b - 1).c_str());
    return line;
  }
  size_t eq = raw.find('=');
  if (eq == std::string::npos) return line;
  std::string rest = raw.substr(eq + 1);
  size_t r = 0;
  while (r < rest.size() && is_blank(rest[r])) ++r;
  rest = rest.substr(r);
  if (starts_with_nocase(rest, "hex:")) {
    if (!parse_hex_bytes(rest.substr(4), &line.text)) return line;
    line.type = TYPE_BINARY;
  } else if (starts_with_nocase(rest, "dword:")) {
    std::string digits = trim_blanks(rest.substr(6));
    if (digits.empty() || digits[0] == '-' || digits[0] == '+') return line;
    char* end = nullptr;
    errno = 0;
    unsigned long long v = std::strtoull(digits.c_str(), &end, 0);
    if (errno != 0 || *end != '\0' || v > 0xFFFFFFFFull) return line;
    line.type = TYPE_DWORD;
    line.dword = static_cast<uint32_t>(v);
  } else {
    line.type = TYPE_SZ;
    line.text = starts_with_nocase(rest, "sz:") ? rest.substr(3) : rest;
  }
  line.kind = STORE_VALUE;
  line.name = trim_blanks(raw.substr(0, eq));
  return line;
}

Store parse(const std::string& content) { return Store{split_lines<StoreLine>(content, 0, classify)}; }

// Reads the store of a root; false when there is none or it is unreadable.
bool load(RegRoot root, Store* store) {
  std::string content;
  if (file_read_contents(reg_store_path(root).c_str(), &content) != 0) return false;
  *store = parse(content);
  return true;
}

bool key_exists(const Store& store, const std::string& key) {
  if (key.empty()) return true;  // the root itself
  for (const StoreLine& line : store.lines) {
    if (line.kind != STORE_SECTION) continue;
    if (same_text(line.key, key)) return true;
    if (line.key.size() > key.size() && line.key[key.size()] == '\\' &&
        same_text(line.key.substr(0, key.size()), key)) {
      return true;
    }
  }
  return false;
}

// The first value line of that name in a section of that key, or nullptr.
const StoreLine* find_value(const Store& store, const std::string& key, const char* name) {
  bool in_key = false;
  for (const StoreLine& line : store.lines) {
    if (line.kind == STORE_SECTION) {
      in_key = same_text(line.key, key);
    } else if (in_key && line.kind == STORE_VALUE && same_text(line.name, name)) {
      return &line;
    }
  }
  return nullptr;
}

// Finds a value for a read: REG_OK with *found set, or the failure status.
int lookup(RegRoot root, const char* key, const char* name, Store* store, const StoreLine** found) {
  if (!load(root, store)) return REG_NO_STORE;
  std::string k = fold_key(key);
  if (!key_exists(*store, k)) return REG_NO_KEY;
  *found = find_value(*store, k, store_name(name).c_str());
  return *found ? REG_OK : REG_NO_VALUE;
}

// A line a writer adds, ending in LF.
StoreLine new_line(const std::string& raw) {
  StoreLine line = classify(raw);
  line.eol = "\n";
  return line;
}

std::string render(const Store& store) { return join_lines(store.lines, "\n"); }

// Creates the folders above path that are missing.
bool make_parent_folders(const std::string& path) {
  std::string folder = path_folder(path.c_str());
  if (folder.empty() || folder == "/") return true;
  struct stat st;
  if (file_stat(folder.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
  if (!make_parent_folders(folder)) return false;
  return ::mkdir(folder.c_str(), 0755) == 0 || errno == EEXIST;
}

// Loads the store for a change; a missing store starts empty. false when
// the store exists but cannot be read.
bool load_for_change(RegRoot root, Store* store) {
  std::string content;
  if (file_read_contents(reg_store_path(root).c_str(), &content) != 0) {
    if (errno != ENOENT) return false;
    *store = Store{{}};
    return true;
  }
  *store = parse(content);
  return true;
}

int save(RegRoot root, const Store& store) {
  std::string path = reg_store_path(root);
  if (!make_parent_folders(path)) return REG_WRITE_FAILED;
  std::string content = render(store);
  return file_replace_contents(path.c_str(), content.data(), content.size()) == 0 ? REG_OK
                                                                                  : REG_WRITE_FAILED;
}

// Sets one value line (already formed) into the first section of the key,
// adding the section when the key has none of its own.
int write_value(RegRoot root, const char* key, const char* name, const std::string& typed) {
  std::string k = fold_key(key);
  std::string n = store_name(name);
  if (k.empty() || k.find(']') != std::string::npos || has_line_break(key)) return REG_WRITE_FAILED;
  if (n.find('=') != std::string::npos || has_line_break(name) || trim_blanks(n) != n ||
      (!n.empty() && (n[0] == '[' || n[0] == ';' || n[0] == '#'))) {
    return REG_WRITE_FAILED;
  }
  Store store;
  if (!load_for_change(root, &store)) return REG_WRITE_FAILED;
  StoreLine line = new_line(n + "=" + typed);

  size_t head = store.lines.size();
  for (size_t i = 0; i < store.lines.size(); ++i) {
    if (store.lines[i].kind == STORE_SECTION && same_text(store.lines[i].key, k)) {
      head = i;
      break;
    }
  }
  if (head == store.lines.size()) {
    if (!store.lines.empty() && !trim_blanks(store.lines.back().raw).empty()) store.lines.push_back(new_line(""));
    store.lines.push_back(new_line("[" + k + "]"));
    store.lines.push_back(line);
    return save(root, store);
  }
  size_t end = head + 1;
  while (end < store.lines.size() && store.lines[end].kind != STORE_SECTION) ++end;
  for (size_t i = head + 1; i < end; ++i) {
    if (store.lines[i].kind == STORE_VALUE && same_text(store.lines[i].name, n)) {
      line.eol = store.lines[i].eol;
      store.lines[i] = line;
      return save(root, store);
    }
  }
  const size_t at =
      entry_insert_point(store.lines, head, end, [](const StoreLine& l) { return l.kind == STORE_VALUE; });
  store.lines.insert(store.lines.begin() + static_cast<long>(at), line);
  return save(root, store);
}

std::string home_folder() {
  const char* home = secure_getenv("HOME");
  if (home && *home) return home;
  struct passwd pw;
  struct passwd* found = nullptr;
  char buf[4096];
  if (::getpwuid_r(::getuid(), &pw, buf, sizeof buf, &found) == 0 && found && found->pw_dir) {
    return found->pw_dir;
  }
  return std::string();
}

std::string program_folder() {
  char buf[4096];
  ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return std::string();
  buf[n] = '\0';
  return path_folder(buf);
}

// The store file below `folder` + `up` ("/../etc/..."), folded, when it
// exists; "" otherwise.
std::string existing_store(const std::string& folder, const char* up) {
  if (folder.empty()) return std::string();
  std::string path = path_absolute((folder + up + kStoreFile).c_str());
  struct stat st;
  return file_stat(path.c_str(), &st) == 0 ? path : std::string();
}

}  // namespace

// The variables that choose a store are read with secure_getenv: a
// set-user-ID or set-group-ID program never reads a store the user names.
std::string reg_store_path(RegRoot root) {
  if (root == REG_MACHINE) {
    const char* env = secure_getenv("DRAVONIX_HKLM");
    if (env && *env) return env;
    const std::string program = program_folder();
    std::string found = existing_store(program, "/../etc/");
    if (!found.empty()) return found;
    // Code in a shared object elsewhere (the load stub library in
    // <prefix>/lib, the engine in <prefix>/lib/dravonix, called by a
    // program that has no store of its own) looks up from its own folder.
    static const char anchor = 0;
    const std::string module = dl_module_folder(&anchor);
    if (module != program) {
      found = existing_store(module, "/../etc/");
      if (found.empty()) found = existing_store(module, "/../../etc/");
      // An engine or plug-in below a deeper library folder
      // (lib/x86_64-linux-gnu/dravonix): the way up the build was
      // configured with.
      if (found.empty() && *kModuleToEtc != '\0' && std::strcmp(kModuleToEtc, "/../../etc/") != 0) {
        found = existing_store(module, kModuleToEtc);
      }
      if (!found.empty()) return found;
    }
    return std::string("/etc/") + kStoreFile;
  }
  const char* env = secure_getenv("DRAVONIX_HKCU");
  if (env && *env) return env;
  const char* xdg = secure_getenv("XDG_CONFIG_HOME");
  if (xdg && xdg[0] == '/') return std::string(xdg) + "/" + kStoreFile;
  return home_folder() + "/.config/" + kStoreFile;
}

std::string reg_resolve_path(RegRoot root, const char* value) {
  if (value == nullptr || *value == '\0') return std::string();
  if (value[0] == '/' || value[0] == '\\') return value;
  std::string relative = value;
  for (char& c : relative) {
    if (c == '\\') c = '/';
  }
  const std::string store = path_absolute(reg_store_path(root).c_str());
  return path_absolute((path_folder(store.c_str()) + "/" + relative).c_str());
}

int reg_open_key(RegRoot root, const char* key) {
  Store store;
  if (!load(root, &store)) return REG_NO_STORE;
  return key_exists(store, fold_key(key)) ? REG_OK : REG_NO_KEY;
}

int reg_read_string(RegRoot root, const char* key, const char* name,
                    char* buf, size_t size, size_t* length_out) {
  if (buf && size > 0) buf[0] = '\0';
  Store store;
  const StoreLine* value = nullptr;
  int status = lookup(root, key, name, &store, &value);
  if (status != REG_OK) return status;
  if (value->type != TYPE_SZ) return REG_WRONG_TYPE;
  size_t len = value->text.size();
  if (length_out) *length_out = len;
  if (!buf || len + 1 > size) return REG_TOO_LONG;
  std::memcpy(buf, value->text.data(), len);
  buf[len] = '\0';
  return REG_OK;
}

int reg_read_dword(RegRoot root, const char* key, const char* name, uint32_t* out) {
  Store store;
  const StoreLine* value = nullptr;
  int status = lookup(root, key, name, &store, &value);
  if (status != REG_OK) return status;
  if (value->type != TYPE_DWORD) return REG_WRONG_TYPE;
  if (out) *out = value->dword;
  return REG_OK;
}

int reg_enum_subkeys(RegRoot root, const char* key, std::vector<std::string>* names) {
  if (names) names->clear();
  Store store;
  if (!load(root, &store)) return REG_NO_STORE;
  std::string k = fold_key(key);
  if (!key_exists(store, k)) return REG_NO_KEY;
  std::vector<std::string> found;
  for (const StoreLine& line : store.lines) {
    if (line.kind != STORE_SECTION) continue;
    std::string below;
    if (k.empty()) {
      below = line.key;
    } else if (line.key.size() > k.size() && line.key[k.size()] == '\\' &&
               same_text(line.key.substr(0, k.size()), k)) {
      below = line.key.substr(k.size() + 1);
    } else {
      continue;
    }
    if (below.empty()) continue;
    std::string child = below.substr(0, below.find('\\'));
    bool seen = false;
    for (const std::string& f : found) seen = seen || same_text(f, child);
    if (!seen) found.push_back(child);
  }
  std::stable_sort(found.begin(), found.end(), subkey_before);
  if (names) *names = found;
  return REG_OK;
}

int reg_write_string(RegRoot root, const char* key, const char* name, const char* text) {
  if (has_line_break(text)) return REG_WRITE_FAILED;
  return write_value(root, key, name, std::string("sz:") + (text ? text : ""));
}

int reg_write_dword(RegRoot root, const char* key, const char* name, uint32_t value) {
  return write_value(root, key, name, "dword:" + std::to_string(value));
}

int reg_open_key_for_write(RegRoot root, const char* key) {
  Store store;
  if (!load(root, &store)) return REG_NO_STORE;
  if (!key_exists(store, fold_key(key))) return REG_NO_KEY;
  // The store is replaced by a new file in the folder of the file a link
  // points to, renamed over it.
  std::string path = reg_store_path(root);
  char* real = ::realpath(path.c_str(), nullptr);
  if (real) {
    path = real;
    std::free(real);
  }
  if (::access(path.c_str(), W_OK) != 0 || ::access(path_folder(path.c_str()).c_str(), W_OK) != 0) {
    return REG_WRITE_FAILED;
  }
  return REG_OK;
}

int reg_read_value(RegRoot root, const char* key, const char* name, uint32_t* type, void* buf, size_t size,
                   size_t* length_out) {
  Store store;
  const StoreLine* value = nullptr;
  int status = lookup(root, key, name, &store, &value);
  if (status != REG_OK) return status;
  std::string bytes;
  switch (value->type) {
    case TYPE_SZ:
      bytes = value->text;
      bytes.push_back('\0');
      if (type) *type = REG_TYPE_SZ;
      break;
    case TYPE_DWORD: {
      const uint32_t v = value->dword;
      const unsigned char le[4] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8),
                                   static_cast<unsigned char>(v >> 16), static_cast<unsigned char>(v >> 24)};
      bytes.assign(reinterpret_cast<const char*>(le), 4);
      if (type) *type = REG_TYPE_DWORD;
      break;
    }
    case TYPE_BINARY:
      bytes = value->text;
      if (type) *type = REG_TYPE_BINARY;
      break;
  }
  if (length_out) *length_out = bytes.size();
  if (bytes.size() > size || (buf == nullptr && !bytes.empty())) return REG_TOO_LONG;
  if (!bytes.empty()) std::memcpy(buf, bytes.data(), bytes.size());
  return REG_OK;
}

int reg_read_binary(RegRoot root, const char* key, const char* name, void* buf, size_t size, size_t* length_out) {
  Store store;
  const StoreLine* value = nullptr;
  int status = lookup(root, key, name, &store, &value);
  if (status != REG_OK) return status;
  if (value->type != TYPE_BINARY) return REG_WRONG_TYPE;
  if (length_out) *length_out = value->text.size();
  if (value->text.size() > size || (buf == nullptr && !value->text.empty())) return REG_TOO_LONG;
  if (!value->text.empty()) std::memcpy(buf, value->text.data(), value->text.size());
  return REG_OK;
}

int reg_write_binary(RegRoot root, const char* key, const char* name, const void* data, size_t n) {
  if (n > 0 && data == nullptr) return REG_WRITE_FAILED;
  return write_value(root, key, name, "hex:" + hex_text(data, n));
}

int reg_create_key(RegRoot root, const char* key) {
  std::string k = fold_key(key);
  if (k.empty() || k.find(']') != std::string::npos || has_line_break(key)) return REG_WRITE_FAILED;
  Store store;
  if (!load_for_change(root, &store)) return REG_WRITE_FAILED;
  if (key_exists(store, k)) return REG_OK;
  if (!store.lines.empty() && !trim_blanks(store.lines.back().raw).empty()) store.lines.push_back(new_line(""));
  store.lines.push_back(new_line("[" + k + "]"));
  return save(root, store);
}

int reg_delete_value(RegRoot root, const char* key, const char* name) {
  Store store;
  if (!load(root, &store)) return errno == ENOENT ? REG_OK : REG_WRITE_FAILED;
  std::string k = fold_key(key);
  std::string n = store_name(name);
  bool in_key = false;
  bool changed = false;
  for (size_t i = 0; i < store.lines.size();) {
    const StoreLine& line = store.lines[i];
    if (line.kind == STORE_SECTION) in_key = same_text(line.key, k);
    if (in_key && line.kind == STORE_VALUE && same_text(line.name, n)) {
      store.lines.erase(store.lines.begin() + static_cast<long>(i));
      changed = true;
      continue;
    }
    ++i;
  }
  return changed ? save(root, store) : REG_OK;
}

int reg_error_number(int status) {
  switch (status) {
    case REG_OK:
      return 0;
    case REG_NO_STORE:
    case REG_NO_KEY:
    case REG_NO_VALUE:
      return 2;  // file not found
    case REG_TOO_LONG:
      return 234;  // more data is available
    case REG_WRONG_TYPE:
      return 13;  // the data is invalid
    default:
      return 1013;  // the configuration registry key could not be written
  }
}
