// The failure texts of the file access plug-ins: copies cut to the 31
// characters of the status block's error field (see plugin_error.h).
#include "common/plugin_error.h"

#include <cstdio>
#include <cstring>

int32_t plugin_error_text(PluginStatusBlock* status, const char* text) {
  std::memset(status->error_text, 0, sizeof status->error_text);
  if (text != nullptr) {
    size_t length = std::strlen(text);
    if (length > kPluginErrorTextMax) length = kPluginErrorTextMax;
    std::memcpy(status->error_text, text, length);
  }
  return PLUGIN_ERROR;
}

int32_t plugin_error_number(PluginStatusBlock* status, uint32_t value) {
  char digits[16];
  std::snprintf(digits, sizeof digits, "%u", value);
  return plugin_error_text(status, digits);
}
