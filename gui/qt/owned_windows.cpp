// Owned windows, modal dialogs over one window and the acting window
// (owned_windows.h).
//
//   OwnerKeeper  a child of an owned window that sets its transient parent
//                whenever it is shown (before it is mapped).
//   OwnerBlock   while a dialog runs over its owner: an application event
//                filter that drops the user's input to the owner's window
//                and hands the owner's activation on to the dialog.
#include "gui/qt/owned_windows.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QLayout>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

#include "gui/shell/placement.h"

namespace {

constexpr char kKeeperName[] = "dvx_owner";

class OwnerKeeper : public QObject {
 public:
  OwnerKeeper(QWidget* window, QWidget* owner) : QObject(window), window_(window), owner_(owner) {
    setObjectName(kKeeperName);
    window->installEventFilter(this);
  }
  void set_owner(QWidget* owner) { owner_ = owner; }
  // Both native windows are made when missing: an owner that was never
  // shown (the hidden main window of a batch start) still owns.
  void apply() {
    if (!window_ || !owner_) return;
    QWidget* top = owner_->window();
    if (top == window_) return;
    top->winId();
    window_->winId();
    if (window_->windowHandle() && top->windowHandle()) window_->windowHandle()->setTransientParent(top->windowHandle());
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == window_ && event->type() == QEvent::Show) apply();
    return false;
  }

 private:
  QPointer<QWidget> window_;
  QPointer<QWidget> owner_;
};

class OwnerBlock : public QObject {
 public:
  OwnerBlock(QWidget* owner, QDialog* dialog) : owner_(owner), dialog_(dialog) {
    if (owner_) qApp->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (!owner_) return false;
    switch (event->type()) {
      case QEvent::WindowActivate:
        // Activating the owner (a click on it, the window manager's focus
        // after another window closed) activates the dialog over it.
        if (watched == owner_.data()) {
          QPointer<QDialog> d = dialog_;
          QTimer::singleShot(0, d, [d] {
            if (d && d->isVisible()) {
              d->raise();
              d->activateWindow();
            }
          });
        }
        return false;
      case QEvent::Close:
        // The window manager's close box; the program's own closing (the
        // main window's end) still goes through.
        if (watched == owner_.data() && event->spontaneous()) {
          event->ignore();
          return true;
        }
        return false;
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
      case QEvent::MouseButtonDblClick:
      case QEvent::Wheel:
      case QEvent::KeyPress:
      case QEvent::KeyRelease:
      case QEvent::ShortcutOverride:
      case QEvent::ContextMenu:
      case QEvent::DragEnter:
      case QEvent::DragMove:
      case QEvent::Drop:
      case QEvent::TouchBegin:
      case QEvent::TouchUpdate:
      case QEvent::TouchEnd:
        break;
      default:
        return false;
    }
    bool blocked = false;
    if (auto* w = qobject_cast<QWidget*>(watched)) {
      blocked = w->window() == owner_.data();
    } else if (auto* win = qobject_cast<QWindow*>(watched)) {
      blocked = win == owner_->windowHandle();
    }
    if (!blocked) return false;
    // An accepted override keeps the key from the owner's shortcuts and
    // menu mnemonics as well.
    if (event->type() == QEvent::ShortcutOverride) event->accept();
    return true;
  }

 private:
  QPointer<QWidget> owner_;
  QPointer<QDialog> dialog_;
};

std::vector<QPointer<QWidget>>& acting_stack() {
  static std::vector<QPointer<QWidget>> stack;
  return stack;
}

// The window's frame margins as the window manager drew them (none before
// it was framed, or without a window manager), asked of the native window
// when there is one: the widget's own figure follows it only later.
QMargins frame_margins(const QWidget* w) {
  if (QWindow* native = w->testAttribute(Qt::WA_WState_Created) ? w->windowHandle() : nullptr) {
    return native->frameMargins();
  }
  const QRect frame = w->frameGeometry();
  const QRect inner = w->geometry();
  return QMargins(inner.left() - frame.left(), inner.top() - frame.top(), frame.right() - inner.right(),
                  frame.bottom() - inner.bottom());
}

QRect frame_of(const QWidget* w) { return w->geometry().marginsAdded(frame_margins(w)); }

}  // namespace

void own_window(QWidget* window, QWidget* owner) {
  if (!window || !owner) return;
  auto* keeper = static_cast<OwnerKeeper*>(window->findChild<QObject*>(kKeeperName, Qt::FindDirectChildrenOnly));
  if (keeper) {
    keeper->set_owner(owner);
  } else {
    keeper = new OwnerKeeper(window, owner);
  }
  if (window->testAttribute(Qt::WA_WState_Created)) keeper->apply();
}

namespace {

ScreenRect screen_rect(const QRect& r) { return ScreenRect{r.x(), r.y(), r.width(), r.height()}; }

// The part of the main window that owned dialogs leave in sight.
struct SightRule {
  QPointer<QWidget> window;
  std::function<QRect()> part;
};

SightRule& sight_rule() {
  static SightRule rule;
  return rule;
}

// Puts `window` where `where` says, given its frame's size, its owner's
// frame and the available area of the owner's screen.
void place(QWidget* window, QWidget* owner,
           const std::function<ScreenPoint(ScreenSize, const ScreenRect&, const ScreenRect&)>& where) {
  if (!window) return;
  if (window->layout()) window->layout()->activate();
  if (!window->testAttribute(Qt::WA_Resized)) window->adjustSize();
  QWidget* top = owner ? owner->window() : nullptr;
  QScreen* screen = top && top->screen() ? top->screen() : QGuiApplication::primaryScreen();
  const QRect available = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
  // The window's own frame once it has one, else one like its owner's.
  QMargins m = frame_margins(window);
  if (m.isNull() && top) m = frame_margins(top);
  const ScreenSize frame{window->width() + m.left() + m.right(), window->height() + m.top() + m.bottom()};
  const ScreenRect owner_frame = screen_rect(top ? frame_of(top) : available);
  const ScreenPoint at = where(frame, owner_frame, screen_rect(available));
  move_frame(window, QPoint(at.x, at.y));
}

}  // namespace

void place_over(QWidget* window, QWidget* owner) {
  place(window, owner, [](ScreenSize size, const ScreenRect& over, const ScreenRect& area) {
    return centred_over(size, over, area);
  });
}

void place_in_sight(QWidget* window, QWidget* owner) {
  const SightRule& rule = sight_rule();
  QWidget* top = owner ? owner->window() : nullptr;
  ScreenRect keep_clear;
  if (rule.window && rule.part && rule.window->isVisible() && !rule.window->isMinimized() &&
      (top == rule.window.data() || owned_by(top, rule.window))) {
    keep_clear = screen_rect(rule.part());
  }
  place(window, owner, [keep_clear](ScreenSize size, const ScreenRect& over, const ScreenRect& area) {
    return place_in_sight_of(size, over, keep_clear, area);
  });
}

void keep_in_sight(QWidget* window, std::function<QRect()> part) {
  sight_rule() = SightRule{window, std::move(part)};
}

void move_frame(QWidget* window, const QPoint& point) {
  QWindow* native = window->testAttribute(Qt::WA_WState_Created) ? window->windowHandle() : nullptr;
  if (native && native->frameMargins().isNull()) {
    native->setFramePosition(point);
  } else {
    window->move(point);
  }
}

int run_modal(QDialog& dialog, QWidget* owner) {
  QWidget* top = owner ? owner->window() : nullptr;
  dialog.setWindowModality(Qt::NonModal);
  own_window(&dialog, top);
  // Its size is what its layout holds, and only that: the size hints then
  // tell the window manager that it neither resizes nor maximizes.
  if (dialog.layout()) dialog.layout()->setSizeConstraint(QLayout::SetFixedSize);
  place_in_sight(&dialog, top);
  OwnerBlock block(top, &dialog);
  ActingWindow acting(&dialog);
  QEventLoop loop;
  bool finished = false;
  QObject::connect(&dialog, &QDialog::finished, &loop, [&finished, &loop] {
    finished = true;
    loop.quit();
  });
  dialog.setResult(0);
  dialog.show();
  dialog.raise();
  dialog.activateWindow();
  if (!finished && dialog.isVisible()) loop.exec(QEventLoop::DialogExec);
  // The owner takes the activation back, as after a dialog box.
  if (top && top->isVisible()) {
    top->raise();
    top->activateWindow();
  }
  return dialog.result();
}

bool owned_by(const QWidget* window, const QWidget* owner) {
  if (!window || !owner) return false;
  // (A chain of owners is short; the bound only guards against a loop.)
  int steps = 0;
  for (const QWidget* w = window->window(); w && steps < 64; ++steps) {
    const QWidget* up = w->parentWidget() ? w->parentWidget()->window() : nullptr;
    if (!up && w->windowHandle() && w->windowHandle()->transientParent()) {
      const QWindow* parent = w->windowHandle()->transientParent();
      for (QWidget* top : QApplication::topLevelWidgets()) {
        if (top->windowHandle() == parent) up = top;
      }
    }
    if (up == owner) return true;
    w = up;
  }
  return false;
}

void hide_with_owner(QWidget* window) {
  if (!window || !window->isVisible() || window->isMinimized()) return;
  window->setWindowState(window->windowState() | Qt::WindowMinimized);
}

void show_with_owner(QWidget* window) {
  if (!window) return;
  if (!window->isVisible()) {
    window->show();
  } else if (window->isMinimized()) {
    window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
  }
}

ActingWindow::ActingWindow(QWidget* window) { acting_stack().emplace_back(window); }

ActingWindow::~ActingWindow() { acting_stack().pop_back(); }

QWidget* acting_window() {
  const auto& stack = acting_stack();
  for (auto it = stack.rbegin(); it != stack.rend(); ++it) {
    if (!*it) continue;
    for (QWidget* w = (*it)->window(); w; w = w->parentWidget() ? w->parentWidget()->window() : nullptr) {
      if (w->isVisible()) return w;
    }
  }
  return nullptr;
}
