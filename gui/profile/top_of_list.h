// Most-recently-used lists of the dialogs (work folders, field separators):
// a chosen entry goes to the top, and an entry equal to it in any letter
// case is taken out first, so the list never holds it twice.
#pragma once

#include <string>
#include <vector>

std::vector<std::string> move_to_top(std::vector<std::string> list, const std::string& entry);
