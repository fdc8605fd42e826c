// The viewer's saved state (see saved_state.h). Each read or write goes
// through a fresh RegistryValue on the user root, as the viewer's state
// belongs to the user. A read that fails gives the default; a write that
// fails is skipped without a word.
//
// Example: folders 0 and 9 expanded give the bytes 80 40 00 00 00 00 00 00
// (folder 0 is the high bit of byte 0, folder 9 the second bit of byte 1).
#include "viewer/saved_state.h"

#include <cstring>

#include "viewer/registry_value.h"

namespace {

// Reads a dword value; false when the key or value is missing or the
// value is no dword.
bool read_dword(const std::string& key, const char* name, uint32_t* out) {
  RegistryValue value;
  value.root = REG_USER;
  value.name = key;
  bool ok = value.open_for_read() == 0 && value.read(name) == 0 && value.read_type == REG_TYPE_DWORD &&
            value.data_size == 4;
  if (ok) std::memcpy(out, value.data, 4);
  value.close();
  return ok;
}

}  // namespace

TreeMask compute_tree_mask(const DocTree& tree, const std::function<bool(const DocEntry&)>& expanded) {
  TreeMask mask{};
  size_t i = 0;
  for (const DocEntry* e : tree.preorder()) {
    if (e->first_child == nullptr) continue;
    if (i >= kMaskedFolders) break;
    if (expanded(*e)) mask[i / 8] |= static_cast<uint8_t>(0x80u >> (i % 8));
    ++i;
  }
  return mask;
}

std::vector<DocEntry*> folders_to_expand(const DocTree& tree, const TreeMask& mask) {
  std::vector<DocEntry*> out;
  size_t i = 0;
  for (DocEntry* e : tree.preorder()) {
    if (e->first_child == nullptr) continue;
    if (i >= kMaskedFolders) break;
    if (mask[i / 8] & (0x80u >> (i % 8))) out.push_back(e);
    ++i;
  }
  return out;
}

TreeState read_tree_state(const std::string& key) {
  TreeState state;
  uint32_t separate = 0;
  if (read_dword(key, "pdf_separate", &separate)) state.pdf_separate = static_cast<int>(separate);

  RegistryValue value;
  value.root = REG_USER;
  value.name = key;
  if (value.open_for_read() == 0 && value.read("tree_mask") == 0) {
    // The first eight bytes, whatever the stored type and size.
    std::memcpy(state.tree_mask.data(), value.data, value.data_size < 8 ? value.data_size : 8);
  }
  value.close();
  return state;
}

void write_tree_state(const std::string& key, const TreeState& state) {
  {
    RegistryValue value;
    value.root = REG_USER;
    value.name = key;
    if (value.open_for_write() == 0) {
      value.name = "tree_mask";
      value.write_type = REG_TYPE_BINARY;
      value.data_size = 8;
      std::memcpy(value.data, state.tree_mask.data(), 8);
      value.write();
      value.close();
    }
  }
  RegistryValue value;
  value.root = REG_USER;
  value.name = key;
  if (value.open_for_write() == 0) {
    value.name = "pdf_separate";
    value.write_type = REG_TYPE_DWORD;
    value.data_size = 4;
    uint32_t v = static_cast<uint32_t>(state.pdf_separate);
    std::memcpy(value.data, &v, 4);
    value.write();
    value.close();
  }
}

PaneWidths read_pane_widths(const std::string& key) {
  uint32_t v[4];
  const char* names[4] = {"tree_cur", "tree_min", "view_cur", "view_min"};
  for (int i = 0; i < 4; ++i) {
    if (!read_dword(key, names[i], &v[i])) return PaneWidths();
  }
  PaneWidths widths;
  widths.tree_cur = static_cast<int>(v[0]);
  widths.tree_min = static_cast<int>(v[1]);
  widths.view_cur = static_cast<int>(v[2]);
  widths.view_min = static_cast<int>(v[3]);
  return widths;
}

void write_pane_widths(const std::string& key, const PaneWidths& widths) {
  RegistryValue value;
  value.root = REG_USER;
  value.name = key;
  if (value.open_for_write() != 0) return;
  const struct {
    const char* name;
    int width;
  } items[] = {{"tree_cur", widths.tree_cur},
               {"tree_min", widths.tree_min},
               {"view_cur", widths.view_cur},
               {"view_min", widths.view_min}};
  for (const auto& item : items) {
    value.name = item.name;
    value.write_type = REG_TYPE_DWORD;
    value.data_size = 4;
    uint32_t v = static_cast<uint32_t>(item.width);
    std::memcpy(value.data, &v, 4);
    if (value.write() != 0) break;
  }
  value.close();
}
