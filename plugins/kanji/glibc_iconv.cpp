// The door to glibc's character converter (see glibc_iconv.h).
//
//   glibc_open         opens one of glibc's conversions
//   glibc_convert_all  converts a short byte string from the initial state
//   glibc_close        closes a conversion
//
// glibc's three functions are found once per process, by address, in the
// C library's own shared object: its folder is the folder of the object
// that holds gnu_get_libc_version, its file name the C library's soname.
// Opening that path again only takes another reference to the library the
// process already runs on; the reference is kept for the life of the
// process.
#include "plugins/kanji/glibc_iconv.h"

#include <gnu/lib-names.h>
#include <gnu/libc-version.h>

#include <cstdint>
#include <string>

#include "platform/dynlib.h"

namespace kcx {

namespace {

typedef void* (*OpenFn)(const char* to, const char* from);
typedef size_t (*ConvertFn)(void* cd, char** in, size_t* in_left, char** out, size_t* out_left);
typedef int (*CloseFn)(void* cd);

// glibc's converter functions, or all null when they cannot be found.
struct GlibcEntries {
  OpenFn open;        // glibc's iconv_open
  ConvertFn convert;  // glibc's iconv
  CloseFn close;      // glibc's iconv_close
};

template <typename Fn>
Fn entry(void* library, const char* name) {
  return reinterpret_cast<Fn>(reinterpret_cast<uintptr_t>(dl_symbol(library, name)));
}

GlibcEntries find_entries() {
  GlibcEntries e{nullptr, nullptr, nullptr};
  const void* anchor = reinterpret_cast<const void*>(reinterpret_cast<uintptr_t>(&gnu_get_libc_version));
  const std::string folder = dl_module_folder(anchor);
  if (folder.empty()) return e;
  void* libc = dl_open_path(dl_join(folder.c_str(), LIBC_SO).c_str());
  if (libc == nullptr) return e;
  e.open = entry<OpenFn>(libc, "iconv_open");
  e.convert = entry<ConvertFn>(libc, "iconv");
  e.close = entry<CloseFn>(libc, "iconv_close");
  if (e.open == nullptr || e.convert == nullptr || e.close == nullptr) e = GlibcEntries{nullptr, nullptr, nullptr};
  return e;
}

const GlibcEntries& entries() {
  static const GlibcEntries found = find_entries();
  return found;
}

constexpr uintptr_t kFailedOpen = ~static_cast<uintptr_t>(0);  // glibc's (iconv_t) -1

}  // namespace

GlibcConverter glibc_open(const char* to, const char* from) {
  const GlibcEntries& e = entries();
  if (e.open == nullptr) return nullptr;
  void* cd = e.open(to, from);
  if (reinterpret_cast<uintptr_t>(cd) == kFailedOpen) return nullptr;
  return cd;
}

bool glibc_convert_all(GlibcConverter cd, const uint8_t* in, size_t n, uint8_t* out, size_t cap,
                       size_t* written) {
  const GlibcEntries& e = entries();
  if (cd == nullptr || e.convert == nullptr) return false;
  e.convert(cd, nullptr, nullptr, nullptr, nullptr);
  char* in_p = const_cast<char*>(reinterpret_cast<const char*>(in));
  size_t in_left = n;
  char* out_p = reinterpret_cast<char*>(out);
  size_t out_left = cap;
  if (e.convert(cd, &in_p, &in_left, &out_p, &out_left) == static_cast<size_t>(-1) || in_left != 0) return false;
  // A stateful target code may still owe its return to the initial state.
  if (e.convert(cd, nullptr, nullptr, &out_p, &out_left) == static_cast<size_t>(-1)) return false;
  *written = cap - out_left;
  return true;
}

void glibc_close(GlibcConverter cd) {
  const GlibcEntries& e = entries();
  if (cd != nullptr && e.close != nullptr) e.close(cd);
}

}  // namespace kcx
