// The per-user history file: where it is, the window placement keys, and
// the process kind of a file.
//
//   locate_history_file
//       finds or creates the history file. The folder is the user store's
//       HISTORY_DIR (key Software\Talvera\Dravomat); when that is missing or
//       empty it is <local application data>/Dravomat/history ($XDG_DATA_HOME,
//       default ~/.local/share), created and stored. When the folder did not
//       exist it is created, HISTORY_DIR is stored again and a new file is
//       made; otherwise HISTORY_FNAME names the file when set. A new file is
//       "Dmh" + hexadecimal number + ".tmp", created empty and exclusively
//       in the folder, its name stored as HISTORY_FNAME. false when the
//       store cannot be written or no file can be made (the caller shows
//       message 514).
//   read_window_placement, write_window_placement
//       Position ("left,top") and WindowStatus of section Dravomat. A part
//       longer than 11 characters (more than any number the window can
//       have) reads as empty; WindowStatus keeps at most 10 characters.
//   placement_value
//       the decimal value of a Position part: leading blanks, a sign and
//       digits; anything else is 0; clamped to the int range.
//   read_process_kind
//       1 Sort, 2 Merge, 3 Copy when the file can be opened and its Proc in
//       the current section is one of those words (any case); else 0. Only
//       a regular file of a sane size can be opened (file_open_regular): a
//       FIFO or a device gives 0 at once, never a wait.
#pragma once

#include <string>

#include "gui/profile/profile.h"

constexpr const char kUserProductKey[] = "Software\\Talvera\\Dravomat";
constexpr const char kHistoryDirValue[] = "HISTORY_DIR";
constexpr const char kHistoryFileValue[] = "HISTORY_FNAME";

bool locate_history_file(std::string* history_path);

// The local application-data folder: $XDG_DATA_HOME, else $HOME/.local/share.
std::string local_app_data_folder();

struct WindowPlacement {
  std::string left;    // left of the window, decimal text
  std::string top;     // top of the window, decimal text
  std::string status;  // "Iconic", "Normal" or empty
};

constexpr size_t kPlacementPartMax = 11;
constexpr size_t kWindowStatusMax = 10;

WindowPlacement read_window_placement(const std::string& file);
void write_window_placement(ProfileWriter& w, const WindowPlacement& p);
int placement_value(const std::string& part);

int read_process_kind(const ProfileState& p);

// "Sort", "Merge", "Copy" for kinds 1 to 3, "" otherwise.
const char* process_name(int kind);
