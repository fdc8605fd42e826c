// The viewer's document tree: folders and documents read from the
// configuration file, the rules that place each entry by its level, the
// cleaning after reading, and the kinds and images documents get from
// their paths.
//
// Entries form a tree whose top level is a sibling chain starting at the
// root entry. DocTree owns every entry it made until destroy() or
// clear(); links are plain pointers among them.
//
//   DocTree::make            a new, unlinked entry of a kind.
//   DocTree::link_into_tree  checks a closed entry and places it: a folder
//                            under the last folder one level up, a document
//                            in the deepest last folder (or at the top
//                            after a top-level document).
//   DocTree::unlink          takes an entry out of its chains.
//   DocTree::clean           removes, bottom-up, documents without a path
//                            and folders left without entries.
//   DocTree::preorder        every entry, parent before children.
//   kind_from_path           a document's kind by its path's extension.
//   image_for_path           a document's tree image by its extension.
#pragma once

#include <memory>
#include <string>
#include <vector>

enum DocKind {
  kKindFolder = 1,
  kKindPdf = 2,
  kKindText = 3,
  kKindHtmlHelp = 5,  // compiled HTML Help (chm)
  kKindWinHelp = 6,   // WinHelp (hlp)
  kKindOther = 7,
};

constexpr size_t kNameRoom = 150;  // a name holds at most 149 characters
constexpr size_t kPathRoom = 260;  // a path holds at most 259 characters
constexpr int kLowestLevel = 1;
constexpr int kDeepestLevel = 5;

struct DocEntry {
  int tree_item = 0;                 // handle of the tree item that shows it; 0 until the tree is filled
  int kind = kKindOther;             // DocKind
  int level = 0;                     // folder: 1..5 once "#LEVEL=" set it; document: 0, or 1 at the top
  std::string name;                  // text shown in the tree (at most 149 characters)
  std::string path;                  // document: file or address to open (at most 259 characters)
  DocEntry* parent = nullptr;        // containing folder; nullptr at the top
  DocEntry* first_child = nullptr;   // first entry inside a folder
  DocEntry* next_sibling = nullptr;  // neighbours in the same folder or at the top
  DocEntry* prev_sibling = nullptr;
};

// What link_into_tree did with an entry.
enum class LinkResult {
  kLinked,   // placed in the tree
  kDropped,  // a folder whose level has no folder above it: not placed, no message
  kRefused,  // incomplete or misplaced: *message says why, not placed
};

class DocTree {
 public:
  DocTree() = default;
  DocTree(const DocTree&) = delete;
  DocTree& operator=(const DocTree&) = delete;

  // The first entry of the top level; nullptr for an empty tree.
  DocEntry* root() const { return root_; }
  bool empty() const { return root_ == nullptr; }

  // A new unlinked entry: a folder (level 0, empty name) or a document
  // (kind 7, empty name and path).
  DocEntry* make(DocKind kind);
  // Frees an entry that is not linked (or after unlink()).
  void destroy(DocEntry* entry);
  // Frees every entry; the tree is empty afterwards.
  void clear();

  LinkResult link_into_tree(DocEntry* entry, const char** message);
  void unlink(DocEntry* entry);
  void clean();

  // Every linked entry in pre-order: an entry, then its entries, then its
  // next sibling.
  std::vector<DocEntry*> preorder() const;
  // Linked entries counted from the top.
  size_t size() const { return preorder().size(); }

 private:
  void append(DocEntry* parent, DocEntry* entry);
  DocEntry* last_top() const;
  // Cleans the chain starting at first; answers whether anything is left.
  void clean_chain(DocEntry* first);

  std::vector<std::unique_ptr<DocEntry>> entries_;
  DocEntry* root_ = nullptr;
};

// The text after the last point of a path; "" when there is no point or
// the only point is the first character.
std::string path_extension(const std::string& path);

// The kind a document's path gives: chm 5, hlp 6, pdf 2, txt 3 (letters
// in either case, nothing after them); no extension, or one that begins
// with a letter other than c, h, p or t, 7; any other extension keeps
// `current` (so "htm" stays 7).
int kind_from_path(const std::string& path, int current);

// Image indexes of the document kinds in the tree's image list; 0 where
// no icon was found.
struct ImageIndexes {
  int pdf = 0;
  int txt = 0;
  int htm = 0;
  int hlp = 0;
  int chm = 0;
};

// The tree image of a document: the kind's image by the extension (chm,
// hlp, htm or html, pdf, txt in either case); 2 for another extension, no
// point, or a kind without an icon (index 0).
int image_for_path(const std::string& path, const ImageIndexes& images);
