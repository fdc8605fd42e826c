// The viewer's saved state in the user's registry store: which folders are
// expanded (tree_mask), whether PDF documents open outside the viewer
// (pdf_separate), and the widths of the two panes.
//
//   compute_tree_mask     the mask of a tree: bit 7 - (i mod 8) of byte
//                         i div 8 for the i-th folder with entries in
//                         pre-order, set when it is expanded; folders past
//                         the 64th have no bit.
//   folders_to_expand     the folders whose bit a mask sets.
//   read_tree_state       tree_mask (all zero when missing) and
//                         pdf_separate (0 when missing) under the tree's key.
//   write_tree_state      writes tree_mask (binary, 8 bytes), then
//                         pdf_separate (dword), each only when the key can
//                         be created.
//   read_pane_widths      tree_cur, tree_min, view_cur, view_min under the
//                         frame's key; the defaults unless all four are
//                         there.
//   write_pane_widths     writes the four in that order, stopping at the
//                         first that fails.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "viewer/doc_tree.h"

using TreeMask = std::array<uint8_t, 8>;
constexpr size_t kMaskedFolders = 64;

struct PaneWidths {
  int tree_cur = 320;  // tree pane width, pixels
  int tree_min = 0;    // tree pane minimum width
  int view_cur = 916;  // HTML pane width
  int view_min = 0;    // HTML pane minimum width
};

TreeMask compute_tree_mask(const DocTree& tree, const std::function<bool(const DocEntry&)>& expanded);
std::vector<DocEntry*> folders_to_expand(const DocTree& tree, const TreeMask& mask);

struct TreeState {
  TreeMask tree_mask{};
  int pdf_separate = 0;
};

TreeState read_tree_state(const std::string& key);
void write_tree_state(const std::string& key, const TreeState& state);

PaneWidths read_pane_widths(const std::string& key);
void write_pane_widths(const std::string& key, const PaneWidths& widths);
