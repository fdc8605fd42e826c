// Loading the engine library for a caller (the load stub's loader).
//
//   drvoload             reads the engine's name from the machine registry
//                        (DLL_Name under SOFTWARE\Talvera\Dravomat; when
//                        none is named, the edition's default of
//                        stub_edition.h), loads
//                        that library and resolves the initialiser, the three
//                        checked record entries and the terminator into the
//                        caller's DRVOFUNC.
//   drvodelt             frees the library a DRVOFUNC holds and clears the
//                        whole table.
//   engine_library_path  turns a DLL_Name value into the file to load.
//   stub_loader_install  replaces the load/resolve/free calls (tests make
//                        one of them fail through it).
//
// The stub prints nothing: it is linked into every front end and into the
// engine itself, before any message set-up exists, and reports only through
// its results (drvoopen turns them into DRVOREC result codes).
//
// Where the library comes from. The registry names it the way the suite
// always has ("dvxsort.dll"); the build writes an absolute path there, an
// installed tree a path relative to its store ("../../lib/dravonix/
// dvxsort.so"). An absolute value is loaded as it stands; a value with a
// folder part is taken from the folder of the store file. A bare name is a
// file name (mapped to "dvxsort.so") looked for in the product folder (a
// relative one again from the store's folder), else beside the module that
// holds this stub: the program that links it, the stub library, or the
// engine library. The system's library search and the current directory
// are never used, so a library planted there cannot run inside the suite.
//
// A failed resolve leaves nothing behind: every slot this load filled is
// cleared again and the library is freed, module slot included, so that no
// later call can free the same handle twice.
#include "engine/api/stub/stub_load.h"

#include <cstring>
#include <string>

#include "engine/api/stub/stub_edition.h"
#include "engine/api/stub/stub_level.h"
#include "platform/dynlib.h"
#include "platform/registry.h"

namespace {

constexpr char kProductKey[] = "SOFTWARE\\Talvera\\Dravomat";
constexpr char kDllNameValue[] = "DLL_Name";
constexpr char kProductDirectoryValue[] = "Product_Directory";
// Room for a registry path value, its terminating NUL included (the
// Windows path limit the registry values were written for).
constexpr size_t kPathValueSize = 260;

constexpr char kInitName[] = "kzr5init";
constexpr char kExInitName[] = "kzr5ex_init";
constexpr char kCheckedPutName[] = "kzr5chkp";
constexpr char kCheckedGetName[] = "kzr5chkg";
constexpr char kCheckedMergeName[] = "kzr5chkm";
constexpr char kTermName[] = "kzr5term";

void* platform_open(const char* path) { return dl_open_path(path); }
void* platform_symbol(void* module, const char* name) { return dl_symbol(module, name); }
int platform_close(void* module) { return dl_close(module); }

const StubLoaderOps kPlatformOps = {platform_open, platform_symbol, platform_close};
const StubLoaderOps* g_ops = &kPlatformOps;

// The folder of the module this code is linked into.
std::string stub_module_folder() {
  static const char anchor = 0;
  return dl_module_folder(&anchor);
}

std::string with_slashes(const char* text) {
  std::string out = text;
  for (char& c : out) {
    if (c == '\\') c = '/';
  }
  return out;
}

// A machine-registry string value of the product key that fits
// kPathValueSize: REG_OK with the text, or the registry status.
int read_path_value(const char* name, std::string* out) {
  char buf[kPathValueSize];
  size_t length = 0;
  int status = reg_read_string(REG_MACHINE, kProductKey, name, buf, sizeof buf, &length);
  out->assign(status == REG_OK ? buf : "", status == REG_OK ? length : 0);
  return status;
}

// Resolves one entry; the caller undoes the whole step when this fails.
template <typename Entry>
bool resolve(void* module, const char* name, Entry* slot) {
  void* entry = g_ops->symbol(module, name);
  *slot = reinterpret_cast<Entry>(entry);
  return entry != nullptr;
}

}  // namespace

const StubLoaderOps* stub_loader_install(const StubLoaderOps* ops) {
  const StubLoaderOps* old = g_ops;
  g_ops = ops != nullptr ? ops : &kPlatformOps;
  return old;
}

const StubLoaderOps* stub_loader_ops() { return g_ops; }

std::string engine_library_path(const char* dll_name) {
  if (dll_name == nullptr || *dll_name == '\0') return std::string();
  std::string name = with_slashes(dll_name);
  if (name[0] == '/') return name;
  // A path with a folder part is relative to the store's own folder.
  if (name.find('/') != std::string::npos) {
    return dl_file_name(reg_resolve_path(REG_MACHINE, name.c_str()).c_str());
  }

  std::string folder;
  int status = read_path_value(kProductDirectoryValue, &folder);
  if (status == REG_TOO_LONG) return std::string();
  if (status != REG_OK || folder.empty()) {
    folder = stub_module_folder();
    if (folder.empty()) return std::string();
  } else {
    folder = reg_resolve_path(REG_MACHINE, folder.c_str());
  }
  return dl_join(folder.c_str(), dl_file_name(name.c_str()).c_str());
}

std::string configured_engine_path() {
  std::string dll_name;
  if (reg_open_key(REG_MACHINE, kProductKey) == REG_OK) {
    int status = read_path_value(kDllNameValue, &dll_name);
    if (status != REG_OK && status != REG_NO_VALUE) return std::string();
  }
  if (dll_name.empty()) {
    // No engine named: the edition's own library, if it has one.
    const char* fallback = stub_default_engine_name();
    if (fallback == nullptr) return std::string();
    dll_name = fallback;
  }
  return engine_library_path(dll_name.c_str());
}

int drvoload(uint32_t word, DRVOFUNC* func) {
  if (check_interface_level(word) != 0) return -2;

  std::string path = configured_engine_path();
  func->module = path.empty() ? nullptr : g_ops->open(path.c_str());
  if (func->module == nullptr) return -1;

  const bool extended = interface_word_is_extended(word);
  bool ok = extended ? resolve(func->module, kExInitName, &func->init)
                     : resolve(func->module, kInitName, &func->init);
  ok = ok && resolve(func->module, kCheckedPutName, &func->put);
  ok = ok && resolve(func->module, kCheckedGetName, &func->get);
  ok = ok && resolve(func->module, kCheckedMergeName, &func->merge);
  ok = ok && resolve(func->module, kTermName, &func->term);
  if (ok) return 0;

  func->init = nullptr;
  func->put = nullptr;
  func->get = nullptr;
  func->merge = nullptr;
  func->term = nullptr;
  if (g_ops->close(func->module) == 0) func->module = nullptr;
  return -1;
}

int drvodelt(uint32_t /*word*/, DRVOFUNC* func) {
  if (func->module != nullptr && g_ops->close(func->module) != 0) return -1;
  std::memset(func, 0, sizeof *func);
  return 0;
}
