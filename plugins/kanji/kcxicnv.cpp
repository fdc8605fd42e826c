// kcxicnv.so: the code-conversion library of kanji keys (stands in for the
// maker's KCXICNV.DLL). Exports exactly:
//
//   iconv_open   opens a conversion to "Vokkana" from "sjisms" (Windows
//                Shift-JIS) or "U90" (EUC-JP); a handle, or (void*)-1 with
//                errno EINVAL for another pair of codes
//   iconv        converts with the usual iconv interface: in and out
//                pointers and counts are moved on; with no input it resets
//                the shift state (and, given an output, first writes the
//                shift-out a double-byte run still owes); (size_t)-1 with
//                errno EILSEQ (bytes that are no character; *in points at
//                them), EINVAL (the input ends inside a character) or E2BIG
//                (no room for the next character); else 0
//   iconv_close  closes a handle: 0, or -1 (EBADF) for a handle it did not
//                give out
//   iconv_error  the errno value of the handle's last failure, or -1 when
//                it has not failed yet or is no handle of this library
//
// The engine reaches these by name in this library only. They share their
// names with glibc's converter, so this file never includes <iconv.h>, and
// the character mapping itself is reached through glibc_iconv.h, which
// binds to glibc by address: this library never calls itself.
//
// Converting: each source character is looked up in the table of its code
// (source_codes.h) and written in Vokkana (vokkana_code.h): single-byte
// characters in single-byte mode, JIS X 0208 characters behind 0x28,
// supplementary ones behind 0x38, each run of double-byte characters left
// with 0x29 when a single-byte character follows or the text is flushed.
// A character is written whole or not at all.
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <new>
#include <strings.h>

#include "plugins/kanji/source_codes.h"
#include "plugins/kanji/vokkana_code.h"

#define KCX_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

constexpr uint32_t kConverterMagic = 0x4B435849;  // "KCXI" while the handle is open
constexpr char kTargetCode[] = "Vokkana";

// One open conversion.
struct Converter {
  uint32_t magic;                   // kConverterMagic while open
  int32_t last_error;               // errno value of the last failure; -1 before the first
  uint8_t mode;                     // vokkana::Mode of the output so far
  const kcx::SourceCode* source;    // table of the source code
};

Converter* converter_of(void* cd) {
  if (cd == nullptr || cd == reinterpret_cast<void*>(static_cast<intptr_t>(-1))) return nullptr;
  auto* c = static_cast<Converter*>(cd);
  return c->magic == kConverterMagic ? c : nullptr;
}

size_t fail(Converter* c, int error) {
  c->last_error = error;
  errno = error;
  return static_cast<size_t>(-1);
}

// Writes the shift-out a double-byte run still owes (if there is room).
size_t flush(Converter* c, char** out, size_t* out_left) {
  if (c->mode != vokkana::MODE_SINGLE) {
    if (*out_left < 1) return fail(c, E2BIG);
    **out = static_cast<char>(vokkana::kShiftOut);
    ++*out;
    --*out_left;
  }
  c->mode = vokkana::MODE_SINGLE;
  return 0;
}

}  // namespace

KCX_EXPORT void* iconv_open(const char* to_code, const char* from_code) {
  const kcx::SourceCode* source = nullptr;
  if (to_code != nullptr && strcasecmp(to_code, kTargetCode) == 0) source = kcx::source_code(from_code);
  if (source == nullptr) {
    errno = EINVAL;
    return reinterpret_cast<void*>(static_cast<intptr_t>(-1));
  }
  auto* c = new (std::nothrow) Converter{kConverterMagic, -1, vokkana::MODE_SINGLE, source};
  if (c == nullptr) {
    errno = ENOMEM;
    return reinterpret_cast<void*>(static_cast<intptr_t>(-1));
  }
  return c;
}

KCX_EXPORT size_t iconv(void* cd, char** in, size_t* in_left, char** out, size_t* out_left) {
  Converter* c = converter_of(cd);
  if (c == nullptr) {
    errno = EBADF;
    return static_cast<size_t>(-1);
  }
  if (in == nullptr || *in == nullptr) {
    if (out != nullptr && *out != nullptr && out_left != nullptr) return flush(c, out, out_left);
    c->mode = vokkana::MODE_SINGLE;
    return 0;
  }
  if (in_left == nullptr || out == nullptr || *out == nullptr || out_left == nullptr) return fail(c, EINVAL);
  while (*in_left > 0) {
    const auto* p = reinterpret_cast<const uint8_t*>(*in);
    vokkana::Unit unit;
    const int used = kcx::source_decode(c->source, p, *in_left, &unit);
    if (used < 0) return fail(c, EILSEQ);
    if (used == 0) return fail(c, EINVAL);
    uint8_t bytes[4];
    uint8_t mode = c->mode;
    const size_t n = vokkana::emit_unit(unit, &mode, bytes);
    if (n > *out_left) return fail(c, E2BIG);
    for (size_t i = 0; i < n; ++i) (*out)[i] = static_cast<char>(bytes[i]);
    *out += n;
    *out_left -= n;
    *in += used;
    *in_left -= static_cast<size_t>(used);
    c->mode = mode;
  }
  return 0;
}

KCX_EXPORT int iconv_close(void* cd) {
  Converter* c = converter_of(cd);
  if (c == nullptr) {
    errno = EBADF;
    return -1;
  }
  c->magic = 0;
  delete c;
  return 0;
}

KCX_EXPORT int iconv_error(void* cd) {
  Converter* c = converter_of(cd);
  return c == nullptr ? -1 : c->last_error;
}
