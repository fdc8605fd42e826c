// The options of section Dravomat of the history file or a storage file:
// the EnvironmentBlock, RecordDefinition and KeyOptionBlock of the work
// area, and the three option items of the main menu.
//
//   load_options
//       sets menu items 1405 (SaveAtEnd, default Yes), 1403 (Iconic, No) and
//       1404 (Resume, Yes); replaces the three blocks by the file's values
//       (words compared in any case; a word that is not listed leaves 0);
//       sets the main status panes while the status bar is shown. A
//       malformed FieldSeparator (check_separator_literal) shows message 537
//       and stops: the EnvironmentBlock is replaced already, the
//       RecordDefinition is left empty and the KeyOptionBlock as it was.
//       So do, before anything is set, a file in which some value holds a
//       NUL byte (profile_holds_nul_value), and, before the EnvironmentBlock
//       is replaced, a MemorySize whose number is negative or above
//       2147483647 (a value the command's reader of storage files refuses
//       as well, rather than one cut to another size). Returns false after
//       the message.
//   save_options
//       writes the blocks that exist, in order: MemorySize, DRAVO_TMPDIR;
//       FieldPosition, FieldSeparator ("c" before a leading quote),
//       RecordSeparator; EqualKey, Order, LowerAsUpper, DictionaryOrder,
//       IgnoreFirstBlank, IgnoreCtrlCode, CompareAsArith, AvailWideChar
//       ("Yes" only when set and CompareAsArith is not).
//   check_separator_literal
//       after one leading "c" or "C" is dropped, the checks of the record
//       definition dialog (gui/edits/separator_literal.h) but for the
//       record-separator test: a quoted literal of 1 to 16 characters with
//       no lone backslash, or "x" with 2 to 32 hexadecimal digits, an even
//       number. Returns the literal (the text after the "c") or false.
#pragma once

#include <string>

#include "gui/ids/status_panes.h"
#include "gui/profile/profile.h"
#include "gui/services/messages.h"
#include "gui/view/view.h"
#include "gui/workarea/work_area.h"

bool load_options(const std::string& path, GuiWorkArea& area, View& main_menu, StatusPanes& panes,
                  bool status_bar_shown, Messages& messages);
void save_options(ProfileWriter& w, const GuiWorkArea& area);

bool check_separator_literal(const std::string& value, std::string* literal);

// The main status panes from the blocks (the View command that shows the
// status bar again): pane 0 from the RecordDefinition, panes 1 to 3 from
// the KeyOptionBlock when there is one.
void show_option_panes(const GuiWorkArea& area, StatusPanes& panes);
