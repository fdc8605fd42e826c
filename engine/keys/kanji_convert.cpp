// Conversion of a kanji key's field into the attribute library's code.
//
//   kanji_convert  brings one field into the library's code in
//                  SortContext.kanji_convert_buffer: a "vok" field behind a
//                  shift-in byte, any other through its field type's
//                  conversion (reset first); used by the reading part
//                  (kzr0fatr) and the attribute part (kzr0katr) of every
//                  kanji key of every record
//
// The buffer holds twice the longest kanji key or reading field, room for
// any field with its shift codes. A conversion that stops on bytes that
// are no character keeps what it converted before them: the key then
// orders by the characters in front. Only a failure the library cannot
// explain, or a full buffer with input left, ends the record's put.
// (The stand-in conversion library keeps the errno numbering, so "no room"
// is E2BIG.)
#include <cerrno>
#include <cstdint>
#include <cstring>

#include "common/msg.h"
#include "common/msgnum.h"
#include "dravonix/dvxfield.h"
#include "engine/context/sort_context.h"
#include "engine/keys/kanji_keys.h"

namespace {

constexpr int kBufferFull = 113;    // line number of message 43 for a full conversion buffer
constexpr int kNotOpen = 130;       // line number of message 43 for a conversion that is not open
constexpr size_t kFailed = static_cast<size_t>(-1);

}  // namespace

int64_t kanji_convert(SortContext* ctx, const KanjiConversion* conversion, const uint8_t* text, uint32_t length,
                      const char* trace, int hard_error) {
  if (conversion != nullptr && conversion->type == FT_VOK) {
    ctx->kanji_convert_buffer[0] = KANJI_SHIFT_IN;
    std::memcpy(ctx->kanji_convert_buffer + 1, text, length);
    return static_cast<int64_t>(length) + 1;
  }
  const KanjiLibraryEntries& e = ctx->kanji_entries;
  if (conversion == nullptr || conversion->open != 'O' || e.conv == nullptr) {
    msg_put(ctx, RC_LOGIC_ERROR, MSG_LOGIC_ERROR, MSGLEVEL_ERROR, trace, kNotOpen);
    return -1;
  }
  void* handle = conversion->handle;
  if (e.conv(handle, nullptr, nullptr, nullptr, nullptr) == kFailed) {
    int error = e.conv_error(handle);
    if (error == -1) error = 0;
    msg_put(ctx, RC_KANJI_CONVERSION, MSG_KANJI_CONVERSION, MSGLEVEL_ERROR, "iconv", error);
    return -1;
  }
  char* in = const_cast<char*>(reinterpret_cast<const char*>(text));
  size_t in_left = length;
  char* out = reinterpret_cast<char*>(ctx->kanji_convert_buffer);
  size_t out_left = ctx->kanji_convert_size;
  int error = 0;
  if (e.conv(handle, &in, &in_left, &out, &out_left) == kFailed) {
    error = e.conv_error(handle);
    if (error == -1) {
      msg_put(ctx, RC_KANJI_CONVERSION, MSG_KANJI_CONVERSION, MSGLEVEL_ERROR, "iconv", hard_error);
      return -1;
    }
  }
  // No room for the rest: the buffer is full, or the next character did
  // not fit in what is left of it.
  if (in_left > 0 && (out_left == 0 || error == E2BIG)) {
    msg_put(ctx, RC_LOGIC_ERROR, MSG_LOGIC_ERROR, MSGLEVEL_ERROR, trace, kBufferFull);
    return -1;
  }
  return static_cast<int64_t>(ctx->kanji_convert_size - out_left);
}
