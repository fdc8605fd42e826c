// Rules of the documentation viewer's windows (see viewer_presenter.h).
//
//   on_tree_initial_update  load_folian; every message it answers is one
//                           message box. A good read goes on: the PDF
//                           reader check, cleaning, filling in pre-order
//                           (folders with images 0 and 1, documents with
//                           their kind's image), selecting the last
//                           "Start Page", then the saved PDF setting and
//                           expanded folders. After a failed read the
//                           tree stays empty and the HTML pane is not
//                           remembered, so Tab in the tree keeps the focus.
//   open_selected           the opening rules; a click differs from Enter
//                           and a double click in two ways: the reader
//                           message is kept back while a press has just
//                           expanded a folder (expand_state 2), and the
//                           entry opened last is not opened again.
//   on_item_expanding       expand_state becomes 2 when it was not 0, else
//                           1; every click sets it back to 1.
#include "viewer/viewer_presenter.h"

#include <cctype>

#include "viewer/viewer_ids.h"
#include "viewer/viewer_texts.h"

namespace {

constexpr char kStartPageName[] = "Start Page";
constexpr char kSearchName[] = "Search";
constexpr char kStartPageFile[] = "start.htm";
constexpr int kFirstCharacterKey = 48;  // key codes below this are navigation and control keys

bool starts_with(const std::string& s, const char* head) { return s.rfind(head, 0) == 0; }

std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

}  // namespace

bool pane_can_show(const std::string& path) {
  if (path.find("://") != std::string::npos) return false;
  const std::string ext = lower(path_extension(path));
  return ext == "htm" || ext == "html" || ext == "txt";
}

std::string window_title_of(const std::string& document_title) {
  const std::string suffix = viewer_text::kTitleSuffix;
  if (document_title.size() >= suffix.size() &&
      document_title.compare(document_title.size() - suffix.size(), suffix.size(), suffix) == 0) {
    return document_title;
  }
  return document_title + suffix;
}

ViewerPresenter::ViewerPresenter(ViewerView& view, ViewerMessages& messages, Desktop& desktop,
                                 MachineValues& machine, std::string program_folder)
    : view_(view), messages_(messages), desktop_(desktop), machine_(machine), folder_(std::move(program_folder)) {}

void ViewerPresenter::on_frame_create() {
  frame_key_ = load_frame_key_name(folder_);
  view_.set_pane_widths(read_pane_widths(frame_key_));
  document_title_ = viewer_text::kNewDocumentTitle;
  view_.set_window_title(window_title_of(document_title_));
}

void ViewerPresenter::on_tree_create() { images_ = build_image_list(view_); }

void ViewerPresenter::on_tree_initial_update() {
  tree_.clear();
  view_.clear_tree();
  FolianResult result = load_folian(folder_, machine_, &tree_);
  state_key_ = result.key;
  for (const std::string& message : result.messages) messages_.show(message);
  if (!result.tree_ok) {
    tree_.clear();
    return;
  }
  pdf_reader_ = pdf_reader_registered() ? 0 : -1;
  tree_.clean();
  fill_tree();

  const TreeState state = read_tree_state(state_key_);
  pdf_separate_ = state.pdf_separate;
  view_.set_pdf_check(pdf_separate_ == 1);
  tree_mask_ = state.tree_mask;
  for (DocEntry* folder : folders_to_expand(tree_, tree_mask_)) view_.expand_item(folder->tree_item);
  html_known_ = true;
}

void ViewerPresenter::fill_tree() {
  DocEntry* start = nullptr;
  for (DocEntry* e : tree_.preorder()) {
    const int parent = e->parent != nullptr ? e->parent->tree_item : 0;
    if (e->first_child != nullptr) {
      e->tree_item = view_.insert_item(parent, e->name, kImageFolderClosed, kImageFolderOpen);
      continue;
    }
    e->kind = kind_from_path(e->path, e->kind);
    const int image = image_for_path(e->path, images_);
    e->tree_item = view_.insert_item(parent, e->name, image, image);
    if (starts_with(e->name, kStartPageName)) start = e;
  }
  if (start != nullptr) view_.select_item(start->tree_item);
}

void ViewerPresenter::on_html_initial_update() { view_.show_page(folder_ + kStartPageFile); }

DocEntry* ViewerPresenter::entry_of_item(int item) const {
  if (item == 0) return nullptr;
  for (DocEntry* e : tree_.preorder()) {
    if (e->tree_item == item) return e;
  }
  return nullptr;
}

void ViewerPresenter::open_selected(OpenWay way) {
  DocEntry* entry = entry_of_item(view_.selected_item());
  if (entry == nullptr) {
    messages_.show(viewer_text::kEntryNotFound);
    return;
  }
  if (way == OpenWay::kClick && entry == last_opened_) return;
  if (entry->kind == kKindPdf && pdf_reader_ == -1) {
    if (way != OpenWay::kClick || expand_state_ != 2) messages_.show(viewer_text::kNoPdfReader);
    return;
  }
  if (entry->kind == kKindFolder) return;
  if (entry->kind == kKindWinHelp || entry->kind == kKindHtmlHelp || starts_with(entry->name, kSearchName) ||
      (entry->kind == kKindPdf && pdf_separate_ == 1)) {
    desktop_.open(entry->path);
  } else {
    navigate(*entry);
  }
  last_opened_ = entry;
}

void ViewerPresenter::navigate(const DocEntry& entry) {
  if (!pane_can_show(entry.path)) {
    desktop_.open(entry.path);
    return;
  }
  document_title_ = entry.name + viewer_text::kTitleSuffix;
  view_.set_window_title(window_title_of(document_title_));
  view_.show_page(entry.path);
}

void ViewerPresenter::recompute_tree_mask() {
  tree_mask_ = compute_tree_mask(tree_, [this](const DocEntry& e) { return view_.item_expanded(e.tree_item); });
}

void ViewerPresenter::on_return() {
  open_selected(OpenWay::kKey);
  recompute_tree_mask();
}

void ViewerPresenter::on_double_click() {
  open_selected(OpenWay::kKey);
  recompute_tree_mask();
}

void ViewerPresenter::on_left_button_down() {
  open_selected(OpenWay::kClick);
  expand_state_ = 1;
  recompute_tree_mask();
}

void ViewerPresenter::on_item_expanding() { expand_state_ = expand_state_ != 0 ? 2 : 1; }

void ViewerPresenter::on_tree_tab() {
  saved_item_ = view_.selected_item();
  if (html_known_) view_.focus_html();
}

void ViewerPresenter::on_html_tab() {
  view_.focus_tree();
  if (saved_item_ != 0) view_.select_item(saved_item_);
}

void ViewerPresenter::on_tree_key_up(int key) {
  if (key < kFirstCharacterKey) recompute_tree_mask();
}

void ViewerPresenter::on_toggle_pdf_separate() {
  pdf_separate_ = pdf_separate_ == 1 ? 0 : 1;
  view_.set_pdf_check(pdf_separate_ == 1);
}

void ViewerPresenter::on_tree_destroy() {
  write_tree_state(state_key_, TreeState{tree_mask_, pdf_separate_});
  tree_.clear();
  last_opened_ = nullptr;
}

void ViewerPresenter::on_frame_destroy(const PaneWidths& widths) { write_pane_widths(frame_key_, widths); }
