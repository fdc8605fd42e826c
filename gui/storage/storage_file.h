// Moving one definition between the parameter window and work area and the
// process section (Sort, Merge or Copy) of a storage file or the history
// file.
//
//   load_storage_file
//       fills a freshly made parameter window and the work area's current
//       definition from the file: InputFiles, OutputFile (without the "/"
//       of the file-name rule), Keys (not Copy), the two formats (message
//       423 with the field's name for an unknown name, the list then left
//       without a selection and the rest still loaded), RecordLength,
//       SelectCond, Select, Reconstruct, Sum (not Copy) and QuellanIdx with
//       its compress flags. Each specification text is split into items
//       (split_quoted, split_blanks) and handed to its loader; the
//       parameter status panes show which exist. An index the index loader
//       refuses ends the load.
//   save_storage_file
//       after the writability check (message 204 and 0 when the file is
//       write-protected or access is denied): SaveAtEnd, Iconic, Resume
//       from the menu; with a process: Proc, then in the process section
//       the parameter window's texts, the file-name lists normalised
//       (message 448 without a parameter window), the index keys and the
//       record operations. 1 when the
//       definition was put, 0 otherwise. The caller commits the writer.
//   split_quoted, split_blanks, join_items
//       the item forms of a specification value.
//   normalised_name_list
//       a file-name list of the parameter window (blanks, commas or tabs
//       between names) as the names joined by one blank, a name holding a
//       blank, a comma or a tab in double quotes (name_list.cpp). InputFiles
//       and OutputFile are saved so, which means the same names to the
//       command's reader of storage files (blanks only between names).
//
// Format names of the file, in FileFormatTable order: input "Text",
// "Binary", "QuellanSeqFix", "QuellanSeqVar", "QuellanIdxFix",
// "QuellanIdxVar", "QuellanRelFix", "QuellanRelVar"; output "Text",
// "Binary", "QuellanSeq", "QuellanIdx", "QuellanRel"; "QuellanFix" and
// "QuellanVar" are read as the COBOL sequential entries. Names are compared
// with case. A format list that shows no table entry is saved as an empty
// name. Values are read and written whole, however long.
#pragma once

#include <string>
#include <vector>

#include "gui/ids/status_panes.h"
#include "gui/profile/history_file.h"
#include "gui/profile/profile.h"
#include "gui/services/messages.h"
#include "gui/storage/block_loaders.h"
#include "gui/view/view.h"
#include "gui/workarea/work_area.h"

struct StorageLoad {
  std::string path;             // the file
  int process_kind;             // 1 Sort, 2 Merge, 3 Copy: the section read
  View& param;                  // the parameter window's controls
  GuiWorkArea& area;
  StatusPanes& panes;
  bool status_bar_shown;        // the panes are set only while the bar is shown
  Messages& messages;
  const BlockLoaders& loaders;
};

void load_storage_file(const StorageLoad& s);

struct StorageSave {
  ProfileWriter& writer;        // the file's writer (its path is checked)
  int process_kind;             // 0 none
  View* param;                  // the parameter window, nullptr when none
  View& main_menu;              // the check items 1403, 1404, 1405
  GuiWorkArea& area;
  Messages& messages;
};

int save_storage_file(const StorageSave& s);

std::vector<std::string> split_quoted(const std::string& value);
std::vector<std::string> split_blanks(const std::string& value);
std::string join_items(const std::vector<std::string>& items, size_t count);
std::string normalised_name_list(const std::string& text);

extern const char* const kInputFormatNames[kInputFormatCount];
extern const char* const kOutputFormatNames[kOutputFormatCount];
