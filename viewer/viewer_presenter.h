// The documentation viewer without a toolkit: the frame's pane widths,
// the tree view (filling it from the configuration file, opening entries,
// the expanded folders and the PDF setting) and the HTML view's start page
// and Tab key. The Qt window (qt/viewer_window.h) only shows and forwards.
//
// Order of use, as the frame creates its parts:
//   on_frame_create       the frame's key and the pane widths
//   on_tree_create        the tree's image list
//   on_tree_initial_update  reads "folian.ini", fills the tree, selects the
//                         start page, restores the PDF setting and the
//                         expanded folders
//   on_html_initial_update  shows "start.htm" of the program folder
//   ... events ...
//   on_tree_destroy       saves tree_mask and pdf_separate
//   on_frame_destroy      saves the pane widths
//
// Opening the selected entry (Enter, double click, click): a PDF document
// while no PDF reader is registered shows the reader message; a folder
// opens nothing; help documents (chm, hlp), a name that begins with
// "Search" and, with pdf_separate set, a PDF document go to the desktop's
// default application; anything else is navigated to: shown in the HTML
// pane when the pane can show it (a local htm, html or txt file), else
// handed to the desktop as well. A click on the entry opened last does
// nothing; Enter and a double click open it again.
#pragma once

#include <string>

#include "viewer/doc_tree.h"
#include "viewer/file_types.h"
#include "viewer/folian_config.h"
#include "viewer/saved_state.h"

// The window as the presenter sees it. Tree items are handles the view
// hands out (never 0; 0 means none).
class ViewerView : public ImageSink {
 public:
  // Tree pane.
  virtual void clear_tree() = 0;
  // Inserts an item last under `parent` (0: at the top); answers its handle.
  virtual int insert_item(int parent, const std::string& text, int image, int selected_image) = 0;
  virtual void select_item(int item) = 0;
  virtual int selected_item() const = 0;
  virtual bool item_expanded(int item) const = 0;
  virtual void expand_item(int item) = 0;
  virtual void focus_tree() = 0;
  // HTML pane: shows a local file.
  virtual void show_page(const std::string& path) = 0;
  virtual void focus_html() = 0;
  // Frame.
  virtual void set_window_title(const std::string& title) = 0;
  virtual void set_pdf_check(bool on) = 0;
  virtual void set_pane_widths(const PaneWidths& widths) = 0;
};

// Message boxes of the viewer (its fixed texts, an OK button).
class ViewerMessages {
 public:
  virtual ~ViewerMessages() = default;
  virtual void show(const std::string& text) = 0;
};

// The desktop's default application for a file or address; never a
// command line.
class Desktop {
 public:
  virtual ~Desktop() = default;
  virtual void open(const std::string& path) = 0;
};

// Can the HTML pane show this path itself? A local file (no "scheme://")
// whose extension is htm, html or txt, in either case.
bool pane_can_show(const std::string& path);

// The window title of a document title: "Start Page" becomes
// "Start Page - Documentation Viewer"; a title that already ends in
// " - Documentation Viewer" stays as it is.
std::string window_title_of(const std::string& document_title);

class ViewerPresenter {
 public:
  // program_folder ends with "/".
  ViewerPresenter(ViewerView& view, ViewerMessages& messages, Desktop& desktop, MachineValues& machine,
                  std::string program_folder);

  void on_frame_create();
  void on_tree_create();
  void on_tree_initial_update();
  void on_html_initial_update();

  void on_return();             // Enter in the tree
  void on_double_click();       // double click in the tree, after its default handling
  void on_left_button_down();   // left press in the tree, after its default handling
  void on_item_expanding();     // a folder of the tree expands or collapses
  void on_tree_tab();           // Tab pressed in the tree
  void on_html_tab();           // Tab pressed in the HTML pane
  void on_tree_key_up(int key); // a key released in the tree (Windows key code)
  void on_toggle_pdf_separate();

  void on_tree_destroy();
  void on_frame_destroy(const PaneWidths& widths);

  // State, for the window and for tests.
  const DocTree& tree() const { return tree_; }
  const TreeMask& tree_mask() const { return tree_mask_; }
  int pdf_separate() const { return pdf_separate_; }
  int pdf_reader() const { return pdf_reader_; }
  const std::string& state_key() const { return state_key_; }
  const std::string& frame_key() const { return frame_key_; }
  const std::string& document_title() const { return document_title_; }
  const ImageIndexes& images() const { return images_; }
  const DocEntry* last_opened() const { return last_opened_; }

 private:
  enum class OpenWay { kKey, kClick };
  void open_selected(OpenWay way);
  void navigate(const DocEntry& entry);
  void recompute_tree_mask();
  void fill_tree();
  DocEntry* entry_of_item(int item) const;

  ViewerView& view_;
  ViewerMessages& messages_;
  Desktop& desktop_;
  MachineValues& machine_;
  const std::string folder_;

  DocTree tree_;
  ImageIndexes images_;
  std::string state_key_ = kDefaultTreeKey;
  std::string frame_key_ = kDefaultFrameKey;
  TreeMask tree_mask_{};
  int pdf_separate_ = 0;
  int pdf_reader_ = 0;            // 0: a PDF reader is registered; -1: none
  bool html_known_ = false;       // the HTML pane was remembered after a good read
  int saved_item_ = 0;            // item selected when Tab left the tree
  const DocEntry* last_opened_ = nullptr;
  int expand_state_ = 0;          // 0, 1 or 2: see on_item_expanding
  std::string document_title_;
};
