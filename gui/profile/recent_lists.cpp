// Recent-name lists of the parameter window (recent_lists.h).
#include "gui/profile/recent_lists.h"

#include <vector>

#include "gui/ids/param_ids.h"
#include "gui/profile/history_file.h"

namespace {

// Moves recent names between the combos and the numbered keys of the process's section. Loading
// appends what it reads to the items a combo already has; saving puts the combo's text first and
// hands the writer the leading entries. Both walk the same table, so key names and the "/" rule
// agree in the two directions.
struct RecentList {
  int control;      // the combo
  const char* key;  // key name before the digit
  bool file_names;  // values follow the "/" rule
};

const RecentList kLists[3] = {
    {kIdInputFiles, "Inputfile", true}, {kIdOutputFile, "Outputfile", true}, {kIdKeys, "Key", false}};

bool blank_only(const std::string& s) { return s.find_first_not_of(" \t") == std::string::npos; }

// Relies on the key list being the last row of kLists: process 3 stops before it, so its keys are
// neither read nor put.
int list_count(int process_kind) { return process_kind == 3 ? 2 : 3; }

}  // namespace

void load_recent_lists(View& param, int process_kind, const std::string& history_path) {
  const std::string section = process_name(process_kind);
  for (int l = 0; l < list_count(process_kind); ++l) {
    const RecentList& list = kLists[l];
    std::vector<std::string> items = param.list_items(list.control);
    for (int i = 0; i < kRecentCount; ++i) {
      std::string key = list.key + std::to_string(i);
      std::string value = profile_get(history_path, section, key.c_str(), "", kProfileLongValueMax);
      items.push_back(list.file_names ? from_profile_file_name(value) : value);
    }
    param.set_list(list.control, items);
  }
}

void save_recent_lists(View& param, int process_kind, ProfileWriter& history) {
  const std::string section = process_name(process_kind);
  for (int l = 0; l < list_count(process_kind); ++l) {
    const RecentList& list = kLists[l];
    const std::string text = param.text(list.control);
    // Only the key list is guarded; an empty file name goes on and becomes entry 0.
    if (!list.file_names && blank_only(text)) continue;
    std::vector<std::string> items = param.list_items(list.control);
    for (size_t i = 0; i < items.size(); ++i) {
      // The new spelling replaces the old one: "a.txt", "B.TXT" with the text "b.txt" becomes
      // "b.txt", "a.txt".
      if (same_word(items[i], text)) {
        items.erase(items.begin() + static_cast<long>(i));
        break;
      }
    }
    items.insert(items.begin(), text);
    for (size_t i = 0; i < items.size() && i < static_cast<size_t>(kRecentCount); ++i) {
      history.put(section, list.key + std::to_string(i),
                  list.file_names ? to_profile_file_name(items[i]) : items[i]);
    }
    param.set_list(list.control, items);
    param.select(list.control, {0});
  }
}
