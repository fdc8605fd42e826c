// The documentation viewer's main window in Qt Widgets: a frame with the
// menu and the status bar, and a splitter with the document tree on the
// left and the HTML pane on the right. It only shows and forwards; every
// rule is in ViewerPresenter.
//
//   ViewerWindow::start     creates the parts in the frame's order (pane
//                           widths, image list, tree, start page).
//   ViewerWindow::shutdown  saves the tree state and the pane widths (also
//                           when the window closes, once).
//   ViewerWindow::place_on_screen
//                           centres the window on its screen's available
//                           area before it is shown; once the window
//                           manager has framed it, a frame that reaches
//                           past that area is moved back inside it (the
//                           1240 x 760 window on a 1280 x 1024 screen).
//   frame_inside            the top-left corner that keeps a frame inside
//                           an area (its top-left corner when larger).
//   QtViewerMessages        message boxes with the viewer's caption.
//   QtDesktop               hands a file or address to the desktop's
//                           default application (QDesktopServices), never
//                           to a command line.
#pragma once

#include <QIcon>
#include <QMainWindow>

#include <map>
#include <string>
#include <vector>

#include "viewer/viewer_presenter.h"

class QAction;
class QMoveEvent;
class QUrl;
class QSplitter;
class QTreeWidget;
class QTreeWidgetItem;
class DocTreeWidget;
class HtmlPane;

class ViewerWindow : public QMainWindow, public ViewerView {
 public:
  ViewerWindow(const std::string& program_folder, ViewerMessages& messages, Desktop& desktop,
               MachineValues& machine);
  ~ViewerWindow() override;

  void start();
  void shutdown();

  ViewerPresenter& presenter() { return presenter_; }
  QTreeWidget* tree_widget() const;
  QTreeWidgetItem* item(int handle) const;

  // ViewerView
  void clear_tree() override;
  int insert_item(int parent, const std::string& text, int image, int selected_image) override;
  void select_item(int item) override;
  int selected_item() const override;
  bool item_expanded(int item) const override;
  void expand_item(int item) override;
  void focus_tree() override;
  void show_page(const std::string& path) override;
  void focus_html() override;
  void set_window_title(const std::string& title) override;
  void set_pdf_check(bool on) override;
  void set_pane_widths(const PaneWidths& widths) override;
  int add_own(int icon_id) override;
  int add_from_file(const std::string& file, int index) override;

  PaneWidths pane_widths() const;
  void place_on_screen();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void moveEvent(QMoveEvent* event) override;

 private:
  void build_menu();
  void build_status_bar();
  void show_about();
  void follow_link(const QUrl& url);
  void update_selected_icons(QTreeWidgetItem* now, QTreeWidgetItem* before);

  Desktop& desktop_;
  ViewerPresenter presenter_;
  QSplitter* splitter_ = nullptr;
  DocTreeWidget* tree_ = nullptr;
  HtmlPane* html_ = nullptr;
  QAction* pdf_action_ = nullptr;
  std::vector<QIcon> images_;
  std::map<int, QTreeWidgetItem*> items_;
  int next_handle_ = 1;
  bool restoring_ = false;  // expanding items for the saved state: no expanding event
  bool shut_down_ = false;
  bool framed_ = false;  // the window manager's frame was seen and kept inside the screen
};

class QtViewerMessages : public ViewerMessages {
 public:
  void show(const std::string& text) override;
};

class QtDesktop : public Desktop {
 public:
  void open(const std::string& path) override;
};

QPoint frame_inside(const QRect& frame, const QRect& area);
