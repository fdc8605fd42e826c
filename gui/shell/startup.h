// Program start of dravowin, before the main window exists.
//
//   version_accepted(ver)   a non-empty installed version that does not
//                           compare below "V02.0L10", letters in any case.
//   check_installed_version(messages)
//                           reads Ver of SOFTWARE\Talvera\Dravomat in the
//                           machine store (up to 520 bytes); when the key
//                           or value is missing, empty or too old, shows
//                           message 514 at severity 5 and returns false.
//   command_line_storage(argc, argv, messages)
//                           the storage file named on the command line
//                           (argv[1]); "" when none, and "" after message
//                           513 ("Save file name is too long.") for a name
//                           of more than 519 characters.
#pragma once

#include <string>

#include "gui/services/messages.h"

constexpr const char kMachineProductKey[] = "SOFTWARE\\Talvera\\Dravomat";
constexpr const char kLowestVersion[] = "V02.0L10";
constexpr size_t kStorageNameMax = 519;

bool version_accepted(const std::string& ver);
bool check_installed_version(Messages& messages);
std::string command_line_storage(int argc, const char* const* argv, Messages& messages);
