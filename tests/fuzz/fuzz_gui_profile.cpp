// Fuzz target: the windowed front end's readers of the history file and of
// storage files, on a file of any content: the window placement, the
// process kind, the options (with the field-separator check), the
// definition of each process and the recent lists. Then the definition is
// saved into a fresh file and loaded again, and the property a save
// promises is checked: what the parameter window and the work area held
// reads back the same (the file-name lists in their normalised form).
//
// Input: the file's bytes.
//
// Links: dvxgui dvx_platform
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "../support/gui_fakes.h"
#include "fuzz_support.h"
#include "gui/ids/param_ids.h"
#include "gui/profile/history_file.h"
#include "gui/profile/options.h"
#include "gui/profile/recent_lists.h"
#include "gui/storage/storage_file.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::private_environment();
  return 0;
}

namespace {

struct Loaded {
  std::unique_ptr<GuiWorkArea> area = std::make_unique<GuiWorkArea>();
  FakeView param;
  FakeView menu;
  StatusPanes panes;
  ScriptedMessages messages;
};

void load(Loaded& l, const std::string& path, int kind) {
  std::vector<std::string> in, out;
  for (const FileFormatEntry& e : kInputFormats) in.push_back(e.name);
  for (const FileFormatEntry& e : kOutputFormats) out.push_back(e.name);
  l.param.set_list(kIdInputFormat, in);
  l.param.set_list(kIdOutputFormat, out);
  load_options(path, *l.area, l.menu, l.panes, true, l.messages);
  load_storage_file(StorageLoad{path, kind, l.param, *l.area, l.panes, true, l.messages, default_block_loaders()});
}

bool same_items(const std::optional<SpecText>& a, const std::optional<SpecText>& b) {
  if (!a || !b) return !a && !b;
  return a->items == b->items;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = fuzz::file("history.ini");
  fuzz::write_file(path, data, size);

  WindowPlacement place = read_window_placement(path);
  FUZZ_CHECK(place.left.size() <= kPlacementPartMax && place.top.size() <= kPlacementPartMax);
  FUZZ_CHECK(place.status.size() <= kWindowStatusMax);
  placement_value(place.left);
  placement_value(place.top);
  const int kind = read_process_kind(ProfileState{kSectionDravomat, path});
  FUZZ_CHECK(kind >= 0 && kind <= 3);

  for (int k = 1; k <= 3; ++k) {
    Loaded first;
    load(first, path, k);
    if (first.area->record_definition) {
      FUZZ_CHECK(first.area->record_definition->separator_literal.size() <= kSeparatorLiteralCapacity);
    }
    FakeView lists;
    load_recent_lists(lists, k, path);

    // Save what was loaded and load it again.
    const std::string copy = fuzz::file("copy.ini");
    std::remove(copy.c_str());
    first.menu.set_checked(1405, true);
    ProfileWriter w(copy);
    if (save_storage_file(StorageSave{w, k, &first.param, first.menu, *first.area, first.messages}) != 1) continue;
    save_options(w, *first.area);
    if (!w.commit()) continue;  // a value a line cannot hold
    Loaded second;
    load(second, copy, k);
    // The file-name lists come back normalised: the same names, in a form
    // that normalising again keeps.
    for (int id : {kIdInputFiles, kIdOutputFile}) {
      FUZZ_CHECK(normalised_name_list(first.param.text(id)) == second.param.text(id));
      FUZZ_CHECK(normalised_name_list(second.param.text(id)) == second.param.text(id));
    }
    for (int id : {kIdKeys, kIdRecordLength}) {
      FUZZ_CHECK(first.param.text(id) == second.param.text(id));
    }
    FUZZ_CHECK(first.param.text(kIdInputFormat) == second.param.text(kIdInputFormat) ||
               first.param.selected(kIdInputFormat).empty());
    const Definition& a = first.area->current;
    const Definition& b = second.area->current;
    FUZZ_CHECK(same_items(a.selection_text, b.selection_text));
    FUZZ_CHECK(same_items(a.recon_text, b.recon_text));
    FUZZ_CHECK(same_items(a.sum_text, b.sum_text));
    FUZZ_CHECK(a.select_cond_text == b.select_cond_text);
  }
  return 0;
}
