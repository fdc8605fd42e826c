// Library loading by the suite's logical names.
//
//   lib_load              loads a library by logical name: the suite's own
//                         plug-in libraries from the product folder, the
//                         COBOL file system's run-time through the
//                         pseudo-name "COBOL File System", anything else
//                         from the folder of the module doing the loading.
//   lib_load_product_cobol_runtime
//                         the COBOL run-time from the Quellan product
//                         folder (else beside the loading module), the
//                         record preview's way, without probing versions.
//   kzr0sdelt             releases a library (a null handle is fine).
//   kzr0saddr             resolves an entry point of a loaded library.
//   locate_cobol_runtime  probes every place a COBOL file system run-time
//                         may be installed and picks the newest.
//   cobol_runtime_version loads one run-time library and asks its version.
//
// Nothing is ever loaded by bare name through the system's library search or
// from the current directory: a library planted there would run inside the
// suite. Where a folder is not configured, the folder of the module that
// holds this code (the engine, a plug-in or a command) takes the place of
// the search path; a configured folder that is not absolute is taken from
// the folder of the store file that names it (reg_resolve_path), never
// from the current directory. Nothing here prints: callers report a
// failed load.
#include "common/libload.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/dynlib.h"
#include "platform/registry.h"

namespace {

constexpr char kCobolPseudoName[] = "COBOL File System";

// The suite's own libraries: these names (exactly, case and all) are looked
// for in the product folder. "dvxbtrv.dll" appears twice, as it always has;
// the second entry changes nothing.
const char* const kSuiteLibraries[] = {
    "dvxbtrieve.dll", "dvxbtrv.dll",     "dvxcblidx.dll",   "dvxcblrl.dll",
    "dvxcblrt.dll",   "dvxmfcblidx.dll", "dvxmfcblrl.dll",  "dvxmfcblrt.dll",
    "dvxntfs.dll",    "dvxbtrv.dll",     "dvxvql.dll",      "dvxcblrtl.dll",
};

constexpr char kSuiteKey[] = "SOFTWARE\\Talvera\\Dravomat";
constexpr char kQuellanKey[] = "SOFTWARE\\Talvera\\Quellan";
constexpr char kCobolKey[] = "SOFTWARE\\Talvera\\COBOL";
constexpr char kOrbalisKey[] = "SOFTWARE\\Talvera\\Orbalis DN";
constexpr char kProductDirectory[] = "Product_Directory";
constexpr char kRtsProductDirectory[] = "RTS_Product_Directory";
constexpr char kCobolRuntime[] = "klxfrm.dll";
constexpr char kCobolRuntimeSearch[] = "KLXFRM.dll";
constexpr char kOrbalisRuntime[] = "KMXFRM.dll";
constexpr char kVersionEntry[] = "COBFS_GET_VER";

// A library path built from a configured folder must fit this many bytes,
// its terminating NUL included.
constexpr size_t kPathBufferSize = 256;
// Room for a path while the COBOL run-times are probed, NUL included.
constexpr size_t kProbeBufferSize = 1024;
// Longest subkey name of a run-time version that is read.
constexpr size_t kVersionNameMax = 256;

// The folder of the module this code is linked into.
std::string loading_module_folder() {
  static const char anchor = 0;
  return dl_module_folder(&anchor);
}

// Loads the file from the folder of the loading module; nullptr when that
// folder is unknown.
void* load_beside_module(const std::string& file) {
  std::string folder = loading_module_folder();
  if (folder.empty()) return nullptr;
  return dl_open_path(dl_join(folder.c_str(), file.c_str()).c_str());
}

// A folder value of the machine root as the path it stands for (a relative
// one from the store file's folder, reg_resolve_path), or "" when the key
// or the value is missing or empty, has the other type or does not fit
// max_bytes (NUL included).
std::string machine_folder(const char* key, const char* name, size_t max_bytes) {
  std::vector<char> buf(max_bytes);
  size_t length = 0;
  if (reg_read_string(REG_MACHINE, key, name, buf.data(), buf.size(), &length) != REG_OK) {
    return std::string();
  }
  return reg_resolve_path(REG_MACHINE, std::string(buf.data(), length).c_str());
}

// Folder + separator + file into the fixed path buffer; false when it would
// not fit. '\' in the folder counts as '/'.
bool build_configured_path(const std::string& folder, const std::string& file, char* out) {
  std::string path = dl_join(folder.c_str(), file.c_str());
  if (path.size() + 1 > kPathBufferSize) return false;
  std::memcpy(out, path.c_str(), path.size() + 1);
  return true;
}

// Loads a library that lives in the folder named by the value
// Product_Directory of key (machine root; a relative folder is taken from
// the store file's folder). Without that value, or when it is empty, the
// folder of the loading module is used. A path that does not fit the path
// buffer loads nothing.
void* load_from_product_folder(const char* key, const char* logical_name) {
  std::string file = dl_file_name(logical_name);
  char path[kPathBufferSize];
  std::vector<char> value(kPathBufferSize);
  size_t length = 0;
  int status = reg_read_string(REG_MACHINE, key, kProductDirectory, value.data(), value.size(), &length);
  if (status == REG_TOO_LONG) return nullptr;  // a folder that long cannot fit the path either
  if (status == REG_OK && length > 0) {
    const std::string folder = reg_resolve_path(REG_MACHINE, std::string(value.data(), length).c_str());
    if (!build_configured_path(folder, file, path)) return nullptr;
    return dl_open_path(path);
  }
  return load_beside_module(file);
}

bool is_suite_library(const char* name) {
  for (const char* suite : kSuiteLibraries) {
    if (std::strcmp(name, suite) == 0) return true;
  }
  return false;
}

bool has_folder_part(const char* name) { return std::strpbrk(name, "/\\") != nullptr; }

// The version of a run-time subkey name in tenths: the digits before the
// first '.', plus the one digit after it ("2.1" -> 21, "10" -> 100).
long subkey_version_tenths(const std::string& name) {
  long whole = 0;
  size_t i = 0;
  for (; i < name.size() && name[i] >= '0' && name[i] <= '9'; ++i) {
    if (whole < 100000000) whole = whole * 10 + (name[i] - '0');
  }
  long tenth = 0;
  if (i < name.size() && name[i] == '.' && i + 1 < name.size() && name[i + 1] >= '0' &&
      name[i + 1] <= '9') {
    tenth = name[i + 1] - '0';
  }
  return whole * 10 + tenth;
}

// The best run-time found so far.
struct RuntimeChoice {
  int version;                // version it reports; -1 while none is chosen
  long folder_version;        // version subkey (tenths) it came from; 0 for the others
  std::string path;           // its path
};

// Probes one candidate: it replaces the choice with a higher version, or,
// for candidates of version subkeys (folder_version not 0), with an equal
// version from a higher subkey version. The fixed places pass 0 and come
// first, so among them only a higher version counts.
void consider(RuntimeChoice* best, const std::string& path, long folder_version) {
  if (path.size() + 1 > kProbeBufferSize) return;
  int version = cobol_runtime_version(path.c_str());
  if (version == -1) return;
  if (version > best->version || (version == best->version && folder_version > best->folder_version)) {
    best->version = version;
    best->path = path;
    best->folder_version = folder_version;
  }
}

}  // namespace

void* lib_load(const char* name) {
  if (!name || !*name) return nullptr;
  if (std::strcmp(name, kCobolPseudoName) == 0) {
    char path[kProbeBufferSize];
    size_t size = sizeof path;
    if (locate_cobol_runtime(path, &size) == 0) return dl_open_path(path);
    return load_from_product_folder(kQuellanKey, kCobolRuntime);
  }
  if (is_suite_library(name)) return load_from_product_folder(kSuiteKey, name);
  std::string file = dl_file_name(name);
  if (has_folder_part(name)) return dl_open_path(file.c_str());
  return load_beside_module(file);
}

void* lib_load_product_cobol_runtime() { return load_from_product_folder(kQuellanKey, kCobolRuntime); }

int kzr0sdelt(void* module) {
  if (module) dl_close(module);
  return 0;
}

int kzr0saddr(void** entry, void* module, const char* symbol) {
  void* found = module && symbol ? dl_symbol(module, symbol) : nullptr;
  if (entry) *entry = found;
  return found ? 0 : -1;
}

int cobol_runtime_version(const char* path) {
  void* module = dl_open_path(path);
  if (!module) return -1;
  int version = 0;
  if (void* entry = dl_symbol(module, kVersionEntry)) {
    int (*get_version)() = reinterpret_cast<int (*)()>(reinterpret_cast<uintptr_t>(entry));
    version = get_version();
  }
  dl_close(module);
  return version;
}

int locate_cobol_runtime(char* buf, size_t* size_inout) {
  RuntimeChoice best{-1, 0, std::string()};
  std::string module_folder = loading_module_folder();
  std::string klx = dl_file_name(kCobolRuntimeSearch);
  std::string kmx = dl_file_name(kOrbalisRuntime);

  // 1. The run-time beside the loading module.
  if (!module_folder.empty()) consider(&best, dl_join(module_folder.c_str(), klx.c_str()), 0);

  // 2. The COBOL product's own folder.
  std::string rts = machine_folder(kCobolKey, kRtsProductDirectory, kProbeBufferSize);
  if (!rts.empty()) consider(&best, dl_join(rts.c_str(), klx.c_str()), 0);

  // 3. The newer run-time's name beside the loading module.
  if (!module_folder.empty()) consider(&best, dl_join(module_folder.c_str(), kmx.c_str()), 0);

  // 4. One folder per installed version, in the registry's order; the
  // version list ends at the first name that is not a version number.
  std::vector<std::string> versions;
  reg_enum_subkeys(REG_MACHINE, kOrbalisKey, &versions);
  for (const std::string& name : versions) {
    if (name.size() > kVersionNameMax) continue;
    if (name.empty() || name[0] < '0' || name[0] > '9') break;
    long tenths = subkey_version_tenths(name);
    std::string key = std::string(kOrbalisKey) + "\\" + name;
    if (reg_open_key(REG_MACHINE, key.c_str()) != REG_OK) continue;
    std::string folder;
    if (tenths >= 30) {
      // From version 3.0 on the 32-bit run-time sits in "x86" below the
      // run-time folder.
      std::string base = machine_folder(key.c_str(), kRtsProductDirectory, kProbeBufferSize);
      if (!base.empty()) folder = dl_join(base.c_str(), "x86");
    } else {
      folder = machine_folder(key.c_str(), kProductDirectory, kProbeBufferSize);
    }
    if (folder.empty()) continue;
    consider(&best, dl_join(folder.c_str(), kmx.c_str()), tenths);
  }

  if (best.version == -1) return 1;
  if (!buf || !size_inout || *size_inout < best.path.size() + 1) return 2;
  std::memcpy(buf, best.path.c_str(), best.path.size() + 1);
  *size_inout = best.path.size();
  return 0;
}
