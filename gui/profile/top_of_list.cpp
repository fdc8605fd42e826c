// Moving a chosen entry to the top of a most-recently-used list
// (top_of_list.h).
#include "gui/profile/top_of_list.h"

#include "gui/profile/profile.h"

std::vector<std::string> move_to_top(std::vector<std::string> list, const std::string& entry) {
  for (auto it = list.begin(); it != list.end(); ++it) {
    if (same_word(*it, entry)) {
      list.erase(it);
      break;
    }
  }
  list.insert(list.begin(), entry);
  return list;
}
