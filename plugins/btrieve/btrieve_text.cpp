// Failure texts of the Btrieve plug-in: a fixed English text naming the
// failing step, or a Btrieve status as unsigned decimal digits (most
// significant first, no sign, no leading zeros) with the status kept in the
// status block's detail_code, which the engine copies into the request's
// sub-error code. At most 31 characters reach the 32-byte field, and a NUL
// always follows them.
#include <cstring>

#include "plugins/btrieve/btrieve_internal.h"

namespace btrieve {

int32_t error_text(PluginStatusBlock* status, const char* text) {
  constexpr size_t kRoom = sizeof status->error_text;
  std::memset(status->error_text, 0, kRoom);
  if (text != nullptr) std::memcpy(status->error_text, text, strnlen(text, kRoom - 1));
  return PLUGIN_ERROR;
}

int32_t error_number(PluginStatusBlock* status, uint32_t value) {
  char digits[16];
  char* p = digits + sizeof digits;
  *--p = '\0';
  do {
    *--p = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  return error_text(status, p);
}

int32_t error_status(PluginStatusBlock* status, int32_t btrieve_status) {
  status->detail_code = btrieve_status;
  return error_number(status, static_cast<uint32_t>(btrieve_status));
}

}  // namespace btrieve
