// FileDialogs service: the common Open and Save dialogs. The caller (a
// presenter) decides title, start name, filters and flags; the service only
// shows the dialog and hands back the chosen name. Tests script the answer.
#pragma once

#include <string>
#include <vector>

#include "gui/text/string_table.h"

struct FileFilter {
  std::string label;     // "All files (*.*)"
  std::string patterns;  // "*" or "*.doc *.txt" (blank-separated globs)
};

struct FileDialogRequest {
  bool save = false;                // save dialog (overwrite prompt) or open dialog
  std::string title;                // "Open File", "Save File As", ...
  std::string folder;               // start folder; empty: the current one
  std::string name;                 // start file name (no folder part)
  std::vector<FileFilter> filters;  // in the order offered
  int filter_index = 0;             // the filter selected at start, counted from 0
  bool path_must_exist = true;      // the chosen file's folder must exist
  bool file_must_exist = false;     // the chosen file itself must exist (no dialog of the
                                    // front end asks it: a new output name is chosen too)
};

class FileDialogs {
 public:
  virtual ~FileDialogs() = default;
  // true with *chosen set when the user chose a name; false when cancelled.
  virtual bool choose(const FileDialogRequest& request, std::string* chosen) = 0;
};

// The type the file dialog's list gives a folder, in the language (Qt's own
// Japanese texts leave it in English).
const char* folder_type_text(GuiLanguage lang);
