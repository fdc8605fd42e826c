// The failure texts of the file access plug-ins.
//
// Every plug-in reports a failing step by writing a short text into its
// status block's 32-byte error_text and returning -1; the engine prints the
// text in its own failure message. Texts are fixed English words naming the
// step ("load library", "send message"), a system error code or a library
// status as unsigned decimal digits, or a status in the form of the library
// that gave it. Whatever a plug-in hands in, at most 31 characters reach the
// field and a NUL always follows them, so a long text is cut, never spilled
// into the fields behind it:
//   "Invalid number of indexkeys is specified" -> "Invalid number of indexkeys is "
//
//   plugin_error_text    copies a text, cut to 31 characters.
//   plugin_error_number  writes a number's unsigned decimal digits.
#pragma once

#include <cstdint>

#include "dravonix/dvxplugin.h"

// Longest text the error field holds, without its NUL.
constexpr uint32_t kPluginErrorTextMax = sizeof(PluginStatusBlock::error_text) - 1;

// Clears status->error_text and copies text into it: at most
// kPluginErrorTextMax characters, then NUL. A null text leaves the field
// empty. Always returns PLUGIN_ERROR (-1), so a failing step can end with
// `return plugin_error_text(status, "send message");`.
int32_t plugin_error_text(PluginStatusBlock* status, const char* text);

// Writes the unsigned decimal digits of value into status->error_text (a
// system error code 2 gives "2", a status 4294967295 gives "4294967295").
// Returns PLUGIN_ERROR (-1).
int32_t plugin_error_number(PluginStatusBlock* status, uint32_t value);
