// The door to glibc's character converter, for the code-conversion
// stand-ins.
//
// kcxicnv.so exports entry points named iconv_open, iconv and iconv_close,
// as the product it stands in for does. Inside that library those names are
// its own, so glibc's converter is never reached through them: this door
// looks glibc's three functions up in the C library itself (the shared
// object that holds gnu_get_libc_version, loaded already in every process
// of this system) and calls them through those addresses. Whatever the load
// order or the binding rules of the process, the stand-ins never call
// themselves. No file of the stand-ins includes <iconv.h>.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kcx {

// A converter of glibc, or nullptr.
typedef void* GlibcConverter;

// Opens glibc's conversion from `from` to `to` (glibc's code names).
// nullptr when glibc has no such conversion or cannot be reached.
GlibcConverter glibc_open(const char* to, const char* from);

// Converts the whole of in[0..n) in one go, from the initial state, into
// out (cap bytes). True with *written set when every input byte was
// converted; false on any failure (invalid or incomplete input, no room).
bool glibc_convert_all(GlibcConverter cd, const uint8_t* in, size_t n, uint8_t* out, size_t cap,
                       size_t* written);

// Closes a converter (nullptr is fine).
void glibc_close(GlibcConverter cd);

}  // namespace kcx
