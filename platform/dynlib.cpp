// Run-time loading of shared objects by path only.
//
// Configuration and tables name libraries the way the suite always has
// ("dvxntfs.dll", "DVXBTRV.DLL"); dl_file_name turns such a name into the
// file that stands for it here ("dvxntfs.so"). Loading is by path alone:
// a bare name would send the loader through LD_LIBRARY_PATH, the cache and
// the current directory, and a library planted in any of them would run
// inside the suite. dl_module_folder tells where the code asking for a
// library lives, which is where the suite looks when nothing is configured.
#include "platform/dynlib.h"

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <dlfcn.h>
#include <link.h>
#include <string>
#include <unistd.h>
#include <vector>

#include "platform/paths.h"

namespace {

// Text of the last failure of this thread, kept because dlerror() forgets
// it on the first read. A plain character array: a thread_local object with
// a destructor in a library that is loaded and unloaded at run time (every
// engine and plug-in carries this file) leaves the thread's exit code
// pointing into the unloaded library, and LeakSanitizer's scan of the
// thread's storage at exit then crashes.
constexpr size_t kErrorRoom = 512;
thread_local char t_last_error[kErrorRoom];

void set_last_error(const std::string& text) {
  const size_t n = text.size() < kErrorRoom - 1 ? text.size() : kErrorRoom - 1;
  text.copy(t_last_error, n);
  t_last_error[n] = '\0';
}

void remember_dlerror() {
  const char* text = ::dlerror();
  set_last_error(text ? text : "");
}

bool ends_with_nocase(const std::string& s, const char* tail) {
  size_t n = std::char_traits<char>::length(tail);
  if (s.size() < n) return false;
  for (size_t i = 0; i < n; ++i) {
    if (std::tolower(static_cast<unsigned char>(s[s.size() - n + i])) !=
        std::tolower(static_cast<unsigned char>(tail[i]))) {
      return false;
    }
  }
  return true;
}

std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Maps the last component of a name: "X.dll" (any case) and "X" without any
// extension become "x.so"; a name with another extension ("x.so",
// "libfoo.so.1") is already a file name of this platform and stays.
std::string map_file_component(const std::string& name) {
  if (name.empty()) return name;
  if (ends_with_nocase(name, ".dll")) return lower(name.substr(0, name.size() - 4)) + ".so";
  if (name.find('.') == std::string::npos) return lower(name) + ".so";
  return name;
}

// Search state of dl_module_folder: the address sought and the object
// found to hold it.
struct ModuleSearch {
  uintptr_t address;  // address looked for
  bool found;         // an object holding it was met
  bool is_program;    // that object is the main program
  std::string name;   // its file name as the dynamic loader knows it
};

int visit_object(struct dl_phdr_info* info, size_t, void* data) {
  ModuleSearch* search = static_cast<ModuleSearch*>(data);
  for (int i = 0; i < info->dlpi_phnum; ++i) {
    const ElfW(Phdr)& ph = info->dlpi_phdr[i];
    if (ph.p_type != PT_LOAD) continue;
    uintptr_t start = info->dlpi_addr + ph.p_vaddr;
    if (search->address >= start && search->address < start + ph.p_memsz) {
      search->found = true;
      // The main program is always visited first and has no name of its
      // own in the loader's list.
      search->is_program = info->dlpi_name == nullptr || info->dlpi_name[0] == '\0';
      search->name = search->is_program ? "" : info->dlpi_name;
      return 1;
    }
  }
  return 0;
}

std::string program_path() {
  std::vector<char> buf(4096);
  ssize_t n = ::readlink("/proc/self/exe", buf.data(), buf.size() - 1);
  if (n <= 0) return std::string();
  return std::string(buf.data(), static_cast<size_t>(n));
}

}  // namespace

std::string dl_file_name(const char* logical_name) {
  if (!logical_name) return std::string();
  std::string name = logical_name;
  for (char& c : name) {
    if (c == '\\') c = '/';
  }
  size_t slash = name.rfind('/');
  if (slash == std::string::npos) return map_file_component(name);
  return name.substr(0, slash + 1) + map_file_component(name.substr(slash + 1));
}

std::string dl_join(const char* folder, const char* file) {
  std::string out = folder ? folder : "";
  for (char& c : out) {
    if (c == '\\') c = '/';
  }
  if (!out.empty() && out.back() != '/') out += '/';
  if (file) out += file;
  return out;
}

std::string dl_module_folder(const void* address_in_module) {
  ModuleSearch search{reinterpret_cast<uintptr_t>(address_in_module), false, false, ""};
  ::dl_iterate_phdr(visit_object, &search);
  if (!search.found) return std::string();
  std::string file = search.is_program ? program_path() : search.name;
  if (file.empty()) return std::string();
  if (file[0] != '/') file = path_absolute(file.c_str());
  return path_folder(file.c_str());
}

void* dl_open_path(const char* path) {
  if (!path || !*path) {
    set_last_error("no library path given");
    return nullptr;
  }
  std::string p = path;
  if (p.find('/') == std::string::npos) {
    set_last_error("refused to load a library by bare name: " + p);
    return nullptr;
  }
  ::dlerror();
  void* handle = ::dlopen(path, RTLD_NOW | RTLD_LOCAL);
  if (!handle) remember_dlerror();
  return handle;
}

int dl_close(void* handle) {
  if (!handle) return 0;
  ::dlerror();
  if (::dlclose(handle) != 0) {
    remember_dlerror();
    return -1;
  }
  return 0;
}

void* dl_symbol(void* handle, const char* name) {
  if (!handle || !name) return nullptr;
  ::dlerror();
  void* entry = ::dlsym(handle, name);
  if (!entry) remember_dlerror();
  return entry;
}

std::string dl_last_error() { return std::string(t_last_error); }
