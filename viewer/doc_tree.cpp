// The document tree (see doc_tree.h).
//
// Placement, with the file's entries in order:
//   %FOLDER A (level 1)       top: A
//   %FOLDER B (level 2)       A's last folder search: A has level 1 = 2 - 1,
//                             so B goes into A
//   %DOCUMENT x               the last top entry is the folder A; its last
//                             folder is B, which holds no folder: x goes
//                             into B
//   %FOLDER C (level 3)       A is level 1, not 2; step into A: its last
//                             folder B has level 2: C goes into B (after x)
//   %DOCUMENT y               A -> B -> C (the last folder of B; x does not
//                             count): y goes into C
// A level-3 folder whose search meets a folder without entries is refused
// ("incorrect FOLDER structure"); one whose search runs out of folders is
// dropped without a word.
//
// Cleaning walks each chain, cleans a folder's entries before judging the
// folder, and removes documents without a path and folders left empty; the
// root moves on to the next top entry when it goes.
#include "viewer/doc_tree.h"

#include <algorithm>
#include <cctype>

#include "viewer/viewer_ids.h"
#include "viewer/viewer_texts.h"

namespace {

std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// The last folder in the chain that starts at first; nullptr when none.
DocEntry* last_folder(DocEntry* first) {
  DocEntry* found = nullptr;
  for (DocEntry* e = first; e != nullptr; e = e->next_sibling) {
    if (e->kind == kKindFolder) found = e;
  }
  return found;
}

// Does the text after the path's last point begin with "pdf" (either case)?
bool pdf_by_extension(const std::string& path) {
  size_t dot = path.rfind('.');
  if (dot == std::string::npos) return false;
  return lower(path.substr(dot + 1, 3)) == "pdf";
}

}  // namespace

DocEntry* DocTree::make(DocKind kind) {
  entries_.push_back(std::make_unique<DocEntry>());
  DocEntry* e = entries_.back().get();
  e->kind = kind;
  return e;
}

void DocTree::destroy(DocEntry* entry) {
  if (entry == nullptr) return;
  auto it = std::find_if(entries_.begin(), entries_.end(),
                         [entry](const std::unique_ptr<DocEntry>& p) { return p.get() == entry; });
  if (it != entries_.end()) entries_.erase(it);
}

void DocTree::clear() {
  entries_.clear();
  root_ = nullptr;
}

DocEntry* DocTree::last_top() const {
  DocEntry* e = root_;
  while (e != nullptr && e->next_sibling != nullptr) e = e->next_sibling;
  return e;
}

void DocTree::append(DocEntry* parent, DocEntry* entry) {
  entry->parent = parent;
  entry->next_sibling = nullptr;
  DocEntry* last = parent != nullptr ? parent->first_child : root_;
  while (last != nullptr && last->next_sibling != nullptr) last = last->next_sibling;
  entry->prev_sibling = last;
  if (last != nullptr) {
    last->next_sibling = entry;
  } else if (parent != nullptr) {
    parent->first_child = entry;
  } else {
    root_ = entry;
  }
}

LinkResult DocTree::link_into_tree(DocEntry* entry, const char** message) {
  *message = nullptr;
  if (entry->kind == kKindFolder) {
    if (entry->level == 0 || entry->name.empty()) {
      *message = viewer_text::kFolderIncomplete;
      return LinkResult::kRefused;
    }
    if (root_ == nullptr || entry->level == kLowestLevel) {
      append(nullptr, entry);
      return LinkResult::kLinked;
    }
    DocEntry* candidate = last_folder(root_);
    while (candidate != nullptr) {
      if (candidate->level == entry->level - 1) {
        append(candidate, entry);
        return LinkResult::kLinked;
      }
      if (candidate->first_child == nullptr) {
        *message = viewer_text::kFolderStructure;
        return LinkResult::kRefused;
      }
      candidate = last_folder(candidate->first_child);
    }
    return LinkResult::kDropped;
  }

  if (entry->name.empty() || entry->path.empty()) {
    *message = viewer_text::kDocumentIncomplete;
    return LinkResult::kRefused;
  }
  if (pdf_by_extension(entry->path)) entry->kind = kKindPdf;
  if (root_ == nullptr) {
    append(nullptr, entry);
    return LinkResult::kLinked;
  }
  DocEntry* last = last_top();
  if (last->kind != kKindFolder) {
    entry->level = kLowestLevel;
    append(nullptr, entry);
    return LinkResult::kLinked;
  }
  DocEntry* folder = last;
  while (DocEntry* deeper = last_folder(folder->first_child)) folder = deeper;
  append(folder, entry);
  return LinkResult::kLinked;
}

void DocTree::unlink(DocEntry* entry) {
  if (entry->prev_sibling != nullptr) {
    entry->prev_sibling->next_sibling = entry->next_sibling;
  } else if (entry->parent != nullptr) {
    entry->parent->first_child = entry->next_sibling;
  } else if (root_ == entry) {
    root_ = entry->next_sibling;
  }
  if (entry->next_sibling != nullptr) entry->next_sibling->prev_sibling = entry->prev_sibling;
  entry->parent = nullptr;
  entry->next_sibling = nullptr;
  entry->prev_sibling = nullptr;
}

void DocTree::clean_chain(DocEntry* first) {
  DocEntry* e = first;
  while (e != nullptr) {
    DocEntry* next = e->next_sibling;
    if (e->kind == kKindFolder) {
      if (e->first_child != nullptr) clean_chain(e->first_child);
      if (e->first_child == nullptr) {
        unlink(e);
        destroy(e);
      }
    } else if (e->path.empty()) {
      unlink(e);
      destroy(e);
    }
    e = next;
  }
}

void DocTree::clean() { clean_chain(root_); }

std::vector<DocEntry*> DocTree::preorder() const {
  std::vector<DocEntry*> out;
  DocEntry* e = root_;
  while (e != nullptr) {
    out.push_back(e);
    if (e->first_child != nullptr) {
      e = e->first_child;
      continue;
    }
    while (e != nullptr && e->next_sibling == nullptr) e = e->parent;
    if (e != nullptr) e = e->next_sibling;
  }
  return out;
}

std::string path_extension(const std::string& path) {
  size_t dot = path.rfind('.');
  if (dot == std::string::npos || dot == 0) return std::string();
  return path.substr(dot + 1);
}

int kind_from_path(const std::string& path, int current) {
  const std::string ext = lower(path_extension(path));
  if (ext.empty()) return kKindOther;
  if (ext == "chm") return kKindHtmlHelp;
  if (ext == "hlp") return kKindWinHelp;
  if (ext == "pdf") return kKindPdf;
  if (ext == "txt") return kKindText;
  const char first = ext[0];
  if (first != 'c' && first != 'h' && first != 'p' && first != 't') return kKindOther;
  return current;
}

int image_for_path(const std::string& path, const ImageIndexes& images) {
  const std::string ext = lower(path_extension(path));
  int image = 0;
  if (ext == "chm") {
    image = images.chm;
  } else if (ext == "hlp") {
    image = images.hlp;
  } else if (ext == "htm" || ext == "html") {
    image = images.htm;
  } else if (ext == "pdf") {
    image = images.pdf;
  } else if (ext == "txt") {
    image = images.txt;
  }
  return image != 0 ? image : kImageDocument;
}
