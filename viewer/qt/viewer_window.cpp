// The viewer's main window (see viewer_window.h). Layout: the menu bar
// ("&File": "&PDF in Separate Window", "E&xit"; "&Help": "&About
// Documentation Viewer..."), the splitter (tree | HTML pane) as the
// central widget, the status bar with the CAP, NUM and SCRL indicators.
// Control ids are objectNames.
//
// The tree widget forwards the events the presenter names: a left press
// and a double click after Qt's own handling, Enter, Tab (taken before Qt
// moves the focus), key releases with their Windows key codes, and the
// expanding or collapsing of an item. A folder shows its second image
// while it is the selected item, as a tree control does.
#include "viewer/qt/viewer_window.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFile>
#include <QHBoxLayout>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QMoveEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QStatusBar>
#include <QTextBrowser>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>

#include "viewer/qt/viewer_art.h"
#include "viewer/viewer_ids.h"
#include "viewer/viewer_texts.h"

namespace {

// Puts the viewer on Qt widgets and connects them to the presenter. Input reaches the presenter
// through callbacks set in the constructor; it acts on the window through the reference it was
// given there. Tree items cross that border as integer handles, looked up in items_, and pictures
// as indexes into images_, so an image must be added before an item that shows it is inserted.
// start() sends the opening events once the widgets exist, and shutdown() sends the closing ones
// once, on close or on destruction.
constexpr int kHandleRole = Qt::UserRole;       // the item's handle
constexpr int kImageRole = Qt::UserRole + 1;    // its image
constexpr int kSelectedRole = Qt::UserRole + 2; // its image while selected
constexpr int kIconSize = 16;
constexpr int kOtherKey = 255;                  // a key without a Windows code of interest

QString id_name(int id) { return QString::number(id); }

// The Windows key code of a Qt key, for the keys the tree cares about:
// codes below 48 are the control and navigation keys.
int windows_key_code(int key) {
  switch (key) {
    case Qt::Key_Backspace: return 8;
    case Qt::Key_Tab: return 9;
    case Qt::Key_Return:
    case Qt::Key_Enter: return 13;
    case Qt::Key_Shift: return 16;
    case Qt::Key_Control: return 17;
    case Qt::Key_Alt: return 18;
    case Qt::Key_Pause: return 19;
    case Qt::Key_CapsLock: return 20;
    case Qt::Key_Escape: return 27;
    case Qt::Key_Space: return 32;
    case Qt::Key_PageUp: return 33;
    case Qt::Key_PageDown: return 34;
    case Qt::Key_End: return 35;
    case Qt::Key_Home: return 36;
    case Qt::Key_Left: return 37;
    case Qt::Key_Up: return 38;
    case Qt::Key_Right: return 39;
    case Qt::Key_Down: return 40;
    case Qt::Key_Insert: return 45;
    case Qt::Key_Delete: return 46;
    // Qt's codes for digits and capital letters equal the Windows ones (Key_A is 65), so they pass
    // unchanged, as do the punctuation codes 58 to 64 between them. Other keys become 255, well
    // above the navigation codes.
    default: return key >= Qt::Key_0 && key <= Qt::Key_Z ? key : kOtherKey;
  }
}

}  // namespace

// The tree pane.
class DocTreeWidget : public QTreeWidget {
 public:
  // The window's constructor sets these. Each is tested before it is called, so an unset one is
  // skipped.
  std::function<void()> pressed, double_clicked, returned, tabbed;
  std::function<void(int)> released;

 protected:
  // Tab has to be caught here because QWidget::event turns it into a focus change before
  // keyPressEvent would see it. Returning true uses the key up even when no callback is set; Tab
  // with a modifier keeps Qt's handling.
  bool event(QEvent* e) override {
    if (e->type() == QEvent::KeyPress) {
      auto* k = static_cast<QKeyEvent*>(e);
      if (k->key() == Qt::Key_Tab && k->modifiers() == Qt::NoModifier) {
        if (tabbed) tabbed();
        return true;
      }
    }
    return QTreeWidget::event(e);
  }
  // Qt goes first so that the item under the mouse is already current, and selected_item() answers
  // it, when the callback runs.
  void mousePressEvent(QMouseEvent* e) override {
    QTreeWidget::mousePressEvent(e);
    if (e->button() == Qt::LeftButton && pressed) pressed();
  }
  void mouseDoubleClickEvent(QMouseEvent* e) override {
    QTreeWidget::mouseDoubleClickEvent(e);
    if (e->button() == Qt::LeftButton && double_clicked) double_clicked();
  }
  // With a callback set, Enter ends here and Qt's own handling of the key is skipped. Other keys
  // must reach the base class, which moves the current item.
  void keyPressEvent(QKeyEvent* e) override {
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && returned) {
      returned();
      return;
    }
    QTreeWidget::keyPressEvent(e);
  }
  // By the time of the release, the press has already moved the current item, so the callback
  // finds the new one selected.
  void keyReleaseEvent(QKeyEvent* e) override {
    if (released) released(windows_key_code(e->key()));
    QTreeWidget::keyReleaseEvent(e);
  }
};

// The HTML pane. A text document is shown as it stands: its lines
// preformatted, its characters escaped, rather than read as HTML.
class HtmlPane : public QTextBrowser {
 public:
  std::function<void()> tabbed;

  QVariant loadResource(int type, const QUrl& name) override {
    // Images and style sheets come with other resource types and go to the base class. An
    // unreadable text file gives an invalid QVariant, which means no content.
    if ((type == QTextDocument::HtmlResource || type == QTextDocument::UnknownResource) && name.isLocalFile() &&
        name.path().endsWith(".txt", Qt::CaseInsensitive)) {
      QFile file(name.toLocalFile());
      if (!file.open(QIODevice::ReadOnly)) return QVariant();
      // Escaping comes before the text is placed between the tags, so a "<" in the file shows as a
      // character and cannot start markup.
      return QString("<pre>%1</pre>").arg(QString::fromUtf8(file.readAll()).toHtmlEscaped());
    }
    return QTextBrowser::loadResource(type, name);
  }

 protected:
  bool event(QEvent* e) override {
    if (e->type() == QEvent::KeyPress) {
      auto* k = static_cast<QKeyEvent*>(e);
      if (k->key() == Qt::Key_Tab && k->modifiers() == Qt::NoModifier) {
        if (tabbed) tabbed();
        return true;
      }
    }
    return QTextBrowser::event(e);
  }
};

// The presenter receives *this while the splitter, tree and HTML pane do not exist yet, so its
// first events must wait for start().
ViewerWindow::ViewerWindow(const std::string& program_folder, ViewerMessages& messages, Desktop& desktop,
                           MachineValues& machine)
    : desktop_(desktop), presenter_(*this, messages, desktop, machine, program_folder) {
  setWindowIcon(viewer_program_icon());
  build_menu();
  build_status_bar();

  splitter_ = new QSplitter(Qt::Horizontal, this);
  splitter_->setObjectName(id_name(kIdSplitter));
  // Otherwise a pane could be dragged shut, and pane_widths() would report 0 as its width.
  splitter_->setChildrenCollapsible(false);
  tree_ = new DocTreeWidget;
  tree_->setObjectName("LeftView");
  tree_->setHeaderHidden(true);
  tree_->setRootIsDecorated(true);
  tree_->setIconSize(QSize(kIconSize, kIconSize));
  tree_->setSelectionMode(QAbstractItemView::SingleSelection);
  tree_->setExpandsOnDoubleClick(true);
  html_ = new HtmlPane;
  html_->setObjectName(viewer_text::kHtmlViewName);
  // The pane then only reports a clicked link and does not load it, which leaves the choice of
  // target to follow_link().
  html_->setOpenLinks(false);
  splitter_->addWidget(tree_);
  splitter_->addWidget(html_);
  // Only the HTML pane has a stretch factor, so it takes the extra width when the window grows and
  // the tree keeps its own.
  splitter_->setStretchFactor(1, 1);
  setCentralWidget(splitter_);

  tree_->pressed = [this] { presenter_.on_left_button_down(); };
  tree_->double_clicked = [this] { presenter_.on_double_click(); };
  tree_->returned = [this] { presenter_.on_return(); };
  tree_->tabbed = [this] { presenter_.on_tree_tab(); };
  tree_->released = [this](int key) { presenter_.on_tree_key_up(key); };
  html_->tabbed = [this] { presenter_.on_html_tab(); };
  // Serves both expanding and collapsing. Expansions made by expand_item() are held back through
  // restoring_, so the presenter hears of the user's changes and not of its own.
  auto expanding = [this](QTreeWidgetItem*) {
    if (!restoring_) presenter_.on_item_expanding();
  };
  connect(tree_, &QTreeWidget::itemExpanded, this, expanding);
  connect(tree_, &QTreeWidget::itemCollapsed, this, expanding);
  connect(tree_, &QTreeWidget::currentItemChanged, this,
          [this](QTreeWidgetItem* now, QTreeWidgetItem* before) { update_selected_icons(now, before); });
  connect(html_, &QTextBrowser::anchorClicked, this, [this](const QUrl& url) { follow_link(url); });
}

// Covers a window destroyed without being closed; after a close this does nothing. The child
// widgets are still alive here, since QWidget's destructor deletes them later, so the pane widths
// can still be read.
ViewerWindow::~ViewerWindow() { shutdown(); }

void ViewerWindow::build_menu() {
  menuBar()->setObjectName(id_name(kIdMenu));
  QMenu* file = menuBar()->addMenu(viewer_text::kMenuFile);
  pdf_action_ = file->addAction(viewer_text::kMenuPdfSeparate);
  pdf_action_->setObjectName(id_name(kIdPdfSeparate));
  pdf_action_->setCheckable(true);
  // triggered is not emitted by setChecked(), so set_pdf_check() can set the mark without coming
  // back here as a toggle.
  connect(pdf_action_, &QAction::triggered, this, [this] { presenter_.on_toggle_pdf_separate(); });
  file->addSeparator();
  QAction* exit = file->addAction(viewer_text::kMenuExit);
  exit->setObjectName(id_name(kIdExit));
  // Leaving through close() takes the same path as the window's close button: closeEvent(), then
  // shutdown().
  connect(exit, &QAction::triggered, this, [this] { close(); });
  QMenu* help = menuBar()->addMenu(viewer_text::kMenuHelp);
  QAction* about = help->addAction(viewer_text::kMenuAbout);
  about->setObjectName(id_name(kIdAbout));
  connect(about, &QAction::triggered, this, [this] { show_about(); });
}

void ViewerWindow::build_status_bar() {
  QStatusBar* bar = statusBar();
  bar->setObjectName(id_name(kIdStatusBar));
  // The lock-key indicators; their state is not known to the viewer, so
  // they stand greyed, as indicators of keys that are off.
  for (const char* text : {viewer_text::kIndicatorCaps, viewer_text::kIndicatorNum, viewer_text::kIndicatorScroll}) {
    auto* label = new QLabel(text, bar);
    label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    label->setAlignment(Qt::AlignCenter);
    // Measuring the same text for each label gives the indicators one common minimum width.
    label->setMinimumWidth(label->fontMetrics().horizontalAdvance("SCRL") + 12);
    label->setEnabled(false);
    bar->addPermanentWidget(label);
  }
}

void ViewerWindow::show_about() {
  QDialog dialog(this);
  dialog.setObjectName(id_name(kIdAboutDialog));
  dialog.setWindowTitle(viewer_text::kAboutTitle);
  auto* icon = new QLabel(&dialog);
  icon->setPixmap(viewer_program_icon().pixmap(32, 32));
  auto* text = new QLabel(viewer_text::kAboutText, &dialog);
  auto* ok = new QPushButton(viewer_text::kOk, &dialog);
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
  auto* row = new QHBoxLayout;
  row->addWidget(icon, 0, Qt::AlignTop);
  row->addSpacing(12);
  row->addWidget(text, 1);
  row->addSpacing(12);
  row->addWidget(ok, 0, Qt::AlignTop);
  auto* layout = new QVBoxLayout(&dialog);
  layout->addLayout(row);
  // Ties the dialog to the size its contents need, so the user cannot resize it.
  layout->setSizeConstraint(QLayout::SetFixedSize);
  dialog.exec();
}

// Call this once, after construction: the presenter may answer these events with calls that need
// the widgets, such as insert_item() or set_pane_widths(). The order is frame, tree, then the
// first update of each pane.
void ViewerWindow::start() {
  presenter_.on_frame_create();
  presenter_.on_tree_create();
  presenter_.on_tree_initial_update();
  presenter_.on_html_initial_update();
}

void ViewerWindow::shutdown() {
  if (shut_down_) return;
  // Set before the presenter is called, so that a second call arriving meanwhile returns at once.
  shut_down_ = true;
  presenter_.on_tree_destroy();
  presenter_.on_frame_destroy(pane_widths());
}

void ViewerWindow::closeEvent(QCloseEvent* event) {
  shutdown();
  event->accept();
}

// The far edges are pulled in first, then the near edges, which therefore win. In an area of 1920
// by 1040 at (0, 0), a 1200 by 760 frame at (100, 400) gets y = min(400, 280) and moves to (100,
// 280). A frame 1200 high gets y = -160, raised to 0, so its top stays visible and its bottom runs
// over.
QPoint frame_inside(const QRect& frame, const QRect& area) {
  const int x = std::min(frame.x(), area.x() + area.width() - frame.width());
  const int y = std::min(frame.y(), area.y() + area.height() - frame.height());
  return QPoint(std::max(x, area.x()), std::max(y, area.y()));
}

void ViewerWindow::place_on_screen() {
  QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
  if (!s) return;
  const QRect area = s->availableGeometry();
  // size() leaves out the title bar and borders, which are not known before the window is shown;
  // moveEvent() corrects for them.
  QRect frame(QPoint(0, 0), size());
  frame.moveCenter(area.center());
  move(frame_inside(frame, area));
}

void ViewerWindow::moveEvent(QMoveEvent* event) {
  QMainWindow::moveEvent(event);
  // The first move with a frame around the window is the window manager's
  // framing: the title bar and borders may now reach past the screen.
  if (framed_ || !isVisible() || frameGeometry() == geometry()) return;
  // Set before move(), whose own move event then returns early. The correction happens once, so
  // the user can later drag the window partly off the screen.
  framed_ = true;
  QScreen* s = screen();
  if (!s) return;
  const QRect frame = frameGeometry();
  const QPoint inside = frame_inside(frame, s->availableGeometry());
  // move() places the frame's corner, not the contents', so the corrected position can be passed
  // as it is.
  if (inside != frame.topLeft()) move(inside);
}

QTreeWidget* ViewerWindow::tree_widget() const { return tree_; }

// An unknown handle, such as one from before clear_tree(), gives nullptr, and the callers treat
// that as no item.
QTreeWidgetItem* ViewerWindow::item(int handle) const {
  auto it = items_.find(handle);
  return it == items_.end() ? nullptr : it->second;
}

void ViewerWindow::clear_tree() {
  tree_->clear();
  // The tree has just deleted its items, so the pointers kept here must go too. next_handle_ is
  // not set back, so an old handle does not come to name a new item.
  items_.clear();
}

int ViewerWindow::insert_item(int parent, const std::string& text, int image, int selected_image) {
  // A parent handle that names no item puts the new one at the top level.
  QTreeWidgetItem* above = item(parent);
  auto* node = above ? new QTreeWidgetItem(above) : new QTreeWidgetItem(tree_);
  const int handle = next_handle_++;
  node->setText(0, QString::fromStdString(text));
  node->setData(0, kHandleRole, handle);
  node->setData(0, kImageRole, image);
  node->setData(0, kSelectedRole, selected_image);
  // An image index outside images_, such as the -1 of a failed add_from_file(), leaves the item
  // without an icon.
  if (image >= 0 && image < static_cast<int>(images_.size())) node->setIcon(0, images_[static_cast<size_t>(image)]);
  items_[handle] = node;
  return handle;
}

// An item with images 0 and 1 shows images_[1] while it is current and gets images_[0] back when
// it is left. Either pointer may be null, as when the first item becomes current or the tree is
// emptied.
void ViewerWindow::update_selected_icons(QTreeWidgetItem* now, QTreeWidgetItem* before) {
  auto set = [this](QTreeWidgetItem* node, int role) {
    if (!node) return;
    const int image = node->data(0, role).toInt();
    if (image >= 0 && image < static_cast<int>(images_.size())) node->setIcon(0, images_[static_cast<size_t>(image)]);
  };
  set(before, kImageRole);
  set(now, kSelectedRole);
}

// Making the item current also selects it and swaps its icon through currentItemChanged. An
// unknown handle leaves the selection alone.
void ViewerWindow::select_item(int handle) {
  if (QTreeWidgetItem* node = item(handle)) tree_->setCurrentItem(node);
}

int ViewerWindow::selected_item() const {
  QTreeWidgetItem* node = tree_->currentItem();
  // 0 stands for no current item.
  return node ? node->data(0, kHandleRole).toInt() : 0;
}

bool ViewerWindow::item_expanded(int handle) const {
  QTreeWidgetItem* node = item(handle);
  return node && node->isExpanded();
}

void ViewerWindow::expand_item(int handle) {
  if (QTreeWidgetItem* node = item(handle)) {
    // setExpanded() emits itemExpanded before it returns, so raising the flag around this one call
    // is enough.
    restoring_ = true;
    node->setExpanded(true);
    restoring_ = false;
  }
}

void ViewerWindow::focus_tree() { tree_->setFocus(Qt::TabFocusReason); }

void ViewerWindow::focus_html() { html_->setFocus(Qt::TabFocusReason); }

void ViewerWindow::show_page(const std::string& path) {
  // fromLocalFile() keeps a "#" as part of the file name instead of reading it as the start of a
  // fragment.
  html_->setSource(QUrl::fromLocalFile(QString::fromStdString(path)));
}

void ViewerWindow::follow_link(const QUrl& url) {
  // A relative link is taken from the page on show: "../a.htm#top" on /docs/guide/b.htm gives
  // /docs/a.htm with the fragment "top". toLocalFile() drops the fragment for the test below,
  // while setSource() gets the whole URL and can scroll to the anchor.
  const QUrl target = html_->source().resolved(url);
  if (target.isLocalFile() && pane_can_show(target.toLocalFile().toStdString())) {
    html_->setSource(target);
    return;
  }
  // A local file is handed over as a plain path without its fragment, another target as its full
  // address.
  desktop_.open(target.isLocalFile() ? target.toLocalFile().toStdString() : target.toString().toStdString());
}

void ViewerWindow::set_window_title(const std::string& title) { setWindowTitle(QString::fromStdString(title)); }

void ViewerWindow::set_pdf_check(bool on) { pdf_action_->setChecked(on); }

void ViewerWindow::set_pane_widths(const PaneWidths& widths) {
  // Negative widths count as 0. The minimums come first because the splitter keeps to them when it
  // shares out the sizes.
  tree_->setMinimumWidth(std::max(0, widths.tree_min));
  html_->setMinimumWidth(std::max(0, widths.view_min));
  splitter_->setSizes({std::max(0, widths.tree_cur), std::max(0, widths.view_cur)});
  // Tree 250, view 650 and a handle of 5 give a window 905 wide.
  resize(std::max(0, widths.tree_cur) + std::max(0, widths.view_cur) + splitter_->handleWidth(), 760);
}

PaneWidths ViewerWindow::pane_widths() const {
  const QList<int> sizes = splitter_->sizes();
  PaneWidths widths;
  // value() answers 0 for a missing entry, where indexing would be out of range.
  widths.tree_cur = sizes.value(0);
  widths.tree_min = tree_->minimumWidth();
  widths.view_cur = sizes.value(1);
  widths.view_min = html_->minimumWidth();
  return widths;
}

// The answer is the position in images_. Appending leaves the indexes given out earlier valid.
int ViewerWindow::add_own(int icon_id) {
  images_.push_back(viewer_icon(icon_id));
  return static_cast<int>(images_.size()) - 1;
}

int ViewerWindow::add_from_file(const std::string& file, int index) {
  QImageReader reader(QString::fromStdString(file));
  // Index 0 is read without a jump, because formats with a single image may not support jumping.
  // For a higher index a failed jump means the file has no such image.
  if (index > 0 && !reader.jumpToImage(index)) return -1;
  const QImage image = reader.read();
  if (image.isNull()) return -1;
  // The longer side becomes 16 and the proportions stay: 48 by 24 turns into 16 by 8.
  images_.push_back(QIcon(QPixmap::fromImage(
      image.scaled(kIconSize, kIconSize, Qt::KeepAspectRatio, Qt::SmoothTransformation))));
  return static_cast<int>(images_.size()) - 1;
}

// Blocks until the box is dismissed, so messages sent in a row appear one after another. The box
// has no parent and does not depend on the main window.
void QtViewerMessages::show(const std::string& text) {
  QMessageBox box(QMessageBox::Warning, viewer_text::kApplicationTitle, QString::fromStdString(text),
                  QMessageBox::Ok, nullptr);
  box.exec();
}

// Text with "://" is opened as an address and other text as a local path, the same test by which
// local_path() leaves an address unchanged.
void QtDesktop::open(const std::string& path) {
  const QString text = QString::fromStdString(path);
  QDesktopServices::openUrl(path.find("://") != std::string::npos ? QUrl(text) : QUrl::fromLocalFile(text));
}
