// The recently used names of the parameter window's combos, kept in the
// history file per process: Inputfile0..4 (combo 4000), Outputfile0..4
// (4001) and, except for Copy, Key0..4 (4002), newest first.
//
//   load_recent_lists   fills the three lists from the history file, five
//                       entries each (a missing key gives an empty entry);
//                       file names lose the "/" of the file-name rule.
//   save_recent_lists   for each combo: its text moves to the top of its
//                       list (an entry equal to it in any letter case is
//                       taken out first), the first five entries are put
//                       to the writer and the first entry is selected. An
//                       empty or blank key text leaves the key list alone.
#pragma once

#include <string>

#include "gui/profile/profile.h"
#include "gui/view/view.h"

constexpr int kRecentCount = 5;

void load_recent_lists(View& param, int process_kind, const std::string& history_path);
void save_recent_lists(View& param, int process_kind, ProfileWriter& history);
