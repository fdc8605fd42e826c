// The history file's location, placement keys and process kind
// (history_file.h).
#include "gui/profile/history_file.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>

#include "platform/environment.h"
#include "platform/fileio.h"
#include "platform/registry.h"
#include "platform/sysinfo.h"

namespace {

constexpr size_t kRegValueMax = 4096;

// Reads a user-store string value; "" when missing or not readable.
std::string read_user_value(const char* name) {
  char buf[kRegValueMax];
  size_t len = 0;
  if (reg_read_string(REG_USER, kUserProductKey, name, buf, sizeof buf, &len) != REG_OK) return {};
  return std::string(buf, len);
}

bool write_user_value(const char* name, const std::string& value) {
  return reg_write_string(REG_USER, kUserProductKey, name, value.c_str()) == REG_OK;
}

// Creates one folder level; true when it did not exist before and now does.
bool create_folder(const std::string& path) { return file_make_folder(path.c_str(), 0777) == 0; }

// Makes a new empty file "Dmh<hex>.tmp" in folder, exclusively; its name
// without the folder in *name.
bool create_unique_file(const std::string& folder, std::string* name) {
  const uint64_t now = clock_monotonic_ns();
  unsigned seed = static_cast<unsigned>(now ^ (now >> 32));
  for (unsigned attempt = 0; attempt < 65536; ++attempt) {
    char candidate[32];
    std::snprintf(candidate, sizeof candidate, "Dmh%X.tmp", (seed + attempt) & 0xFFFFu);
    std::string path = folder + "/" + candidate;
    int fd = file_open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
      file_close(fd);
      *name = candidate;
      return true;
    }
    if (errno != EEXIST) return false;
  }
  return false;
}

}  // namespace

std::string local_app_data_folder() {
  const char* xdg = env_value("XDG_DATA_HOME");
  if (xdg && *xdg == '/') return xdg;
  const char* home = env_value("HOME");
  return std::string(home ? home : "") + "/.local/share";
}

bool locate_history_file(std::string* history_path) {
  std::string folder = read_user_value(kHistoryDirValue);
  if (folder.empty()) {
    std::string base = local_app_data_folder();
    // The data folder itself may be missing on a fresh account.
    for (size_t at = base.find('/', 1); at != std::string::npos; at = base.find('/', at + 1)) {
      create_folder(base.substr(0, at));
    }
    create_folder(base);
    folder = base + "/Dravomat";
    create_folder(folder);
    folder += "/history";
    if (!write_user_value(kHistoryDirValue, folder)) return false;
  }
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  if (create_folder(folder)) {
    if (!write_user_value(kHistoryDirValue, folder)) return false;
  } else {
    std::string name = read_user_value(kHistoryFileValue);
    if (!name.empty()) {
      *history_path = folder + "/" + name;
      return true;
    }
  }
  std::string name;
  if (!create_unique_file(folder, &name)) return false;
  if (!write_user_value(kHistoryFileValue, name)) return false;
  *history_path = folder + "/" + name;
  return true;
}

WindowPlacement read_window_placement(const std::string& file) {
  WindowPlacement p;
  std::string position = profile_get(file, kSectionDravomat, "Position", "");
  size_t comma = position.find(',');
  p.left = position.substr(0, comma);
  p.top = comma == std::string::npos ? std::string() : position.substr(comma + 1);
  if (p.left.size() > kPlacementPartMax) p.left.clear();
  if (p.top.size() > kPlacementPartMax) p.top.clear();
  p.status = profile_get(file, kSectionDravomat, "WindowStatus", "", kWindowStatusMax);
  return p;
}

void write_window_placement(ProfileWriter& w, const WindowPlacement& p) {
  w.put(kSectionDravomat, "Position", p.top.empty() ? p.left : p.left + "," + p.top);
  w.put(kSectionDravomat, "WindowStatus", p.status);
}

int placement_value(const std::string& part) { return leading_number(part); }

int read_process_kind(const ProfileState& p) {
  // Only a regular file of a sane size counts: a FIFO named as the file
  // must not hold the window up waiting for a writer.
  int fd = file_open_regular(p.path.c_str(), FILE_CONFIG_MAX_BYTES);
  if (fd < 0) return 0;
  file_close(fd);
  std::string proc = profile_get(p, "Proc", "");
  for (int kind = 1; kind <= 3; ++kind) {
    if (same_word(proc, process_name(kind))) return kind;
  }
  return 0;
}

const char* process_name(int kind) {
  switch (kind) {
    case 1: return "Sort";
    case 2: return "Merge";
    case 3: return "Copy";
    default: return "";
  }
}
