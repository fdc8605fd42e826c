// Version check and command line of dravowin (startup.h).
#include "gui/shell/startup.h"

#include <strings.h>

#include "gui/text/message_ids.h"
#include "platform/registry.h"

// Settles before the main window exists whether the installed version will do and which storage
// file was named, showing a message on failure and returning false or an empty string.
bool version_accepted(const std::string& ver) {
  return !ver.empty() && ::strcasecmp(ver.c_str(), kLowestVersion) >= 0;
}

bool check_installed_version(Messages& messages) {
  char buf[520];
  size_t len = 0;
  int status = reg_read_string(REG_MACHINE, kMachineProductKey, "Ver", buf, sizeof buf, &len);
  // The status is tested first because buf and len mean nothing after a failed read.
  if (status != REG_OK || !version_accepted(std::string(buf, len))) {
    messages.show(kMsgRegistryError, kSevFatal);
    return false;
  }
  return true;
}

std::string command_line_storage(int argc, const char* const* argv, Messages& messages) {
  if (argc < 2 || !argv[1]) return {};
  std::string name = argv[1];
  if (name.size() > kStorageNameMax) {
    messages.show(kMsgNameTooLong, {MessageParam::str(kStrSave)});
    return {};
  }
  return name;
}
