// The main window (main_window.h): builds menu 102 from the shell's menu
// table (each action's objectName is its command id), keeps the bars and
// the picture where the shell places them, and forwards every event.
#include "gui/qt/main_window.h"

#include <algorithm>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QStandardPaths>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QShortcut>
#include <QThread>
#include <QTimer>
#include <QWindow>
#include <QWindowStateChangeEvent>

#include "gui/ids/main_menu.h"
#include "gui/qt/about_dialog.h"
#include "gui/qt/artwork.h"
#include "gui/qt/owned_windows.h"
#include "gui/qt/param_placeholder.h"
#include "gui/qt/status_bar.h"
#include "gui/qt/toolbar.h"

namespace {

// The numbers the activation keeper knows the program's windows by: given
// at a window's first activation, never twice.
constexpr char kWindowNumber[] = "dvx_window_number";

int window_number(QWidget* w) {
  static int last = 0;
  const QVariant n = w->property(kWindowNumber);
  if (n.isValid()) return n.toInt();
  w->setProperty(kWindowNumber, ++last);
  return last;
}

QWidget* numbered_window(int number) {
  for (QWidget* top : QApplication::topLevelWidgets()) {
    const QVariant n = top->property(kWindowNumber);
    if (n.isValid() && n.toInt() == number) return top;
  }
  return nullptr;
}

// How long the windows settle after a restore: the window manager's own
// activation of the main window comes within it.
constexpr int kSettleMs = 1000;

// The menu text with its accelerator part after the tab (the menu shows it
// in its own column).
QString menu_text(int id, GuiLanguage lang) {
  return QString::fromUtf8(label_text(kMainMenuLabels, kMainMenuLabelCount, id, lang));
}

}  // namespace

MainWindow::MainWindow(Memory& memory, QWidget* parent) : QMainWindow(parent), view_(this), memory_(memory) {
  setObjectName("DMMainClass");
  setWindowTitle("Dravonix");
  QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
  if (runtime.isEmpty()) runtime = QDir::tempPath();
  instance_lock_ = std::make_unique<QLockFile>(runtime + "/dravowin-main.lock");
  instance_lock_->setStaleLockTime(0);
  instance_lock_->tryLock(0);
  keeper_ = std::make_unique<ActivationKeeper>(window_number(this));
  setWindowIcon(program_icon());
  setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                 Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
  build_menu();
  client_ = new QWidget(this);
  client_->setObjectName("client");
  client_->setAutoFillBackground(true);
  QPalette pal = client_->palette();
  pal.setColor(QPalette::Window, Qt::white);
  client_->setPalette(pal);
  background_ = new QLabel(client_);
  background_->setObjectName("DMBKGRND");
  setCentralWidget(client_);
  param_factory_ = [this](int kind, std::function<void()> on_closed) -> ParamWindowPort* {
    auto* w = new PlaceholderParamWindow(kind, std::move(on_closed), this);
    if (isVisible()) w->show();
    return w;
  };
  auto* ctrl_tab = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Tab), this);
  connect(ctrl_tab, &QShortcut::activated, this, [this] {
    ActingWindow acting(this);
    if (shell_) shell_->on_ctrl_tab();
  });
  dialogs_[kCmdAbout] = [this](QWidget* owner) {
    AboutDialog box(memory_, owner);
    run_modal(box, owner);
    return true;
  };
}

MainWindow::~MainWindow() { shell_ = nullptr; }

void MainWindow::attach(MainShell* shell) {
  shell_ = shell;
  // The user's minimize of a window this one owns reaches it (eventFilter).
  qApp->installEventFilter(this);
  connect(qApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow* now) { window_activated(now); });
  // The dialogs beside which this window stays usable leave its title,
  // menu bar and tool bar in sight: from the top of its frame down to
  // where the parameter window stands.
  keep_in_sight(this, [this] {
    const QRect frame = frameGeometry();
    const int below = shell_ ? shell_->param_window_origin().y : frame.y();
    return QRect(frame.x(), frame.y(), frame.width(), std::max(0, below - frame.y()));
  });
  shell_->panes().notify = [this](StatusBarKind bar, int pane) {
    if (bar == kMainStatusBar) {
      if (status_) status_->repaint_pane(pane);
      return;
    }
    // The parameter window's bar (that window is this one's child).
    for (StatusBarWidget* b : findChildren<StatusBarWidget*>("ProcStatusBar")) b->repaint_pane(pane);
  };
}

void MainWindow::build_menu() {
  GuiLanguage lang = gui_language();
  for (const MenuPopupDef& popup : kMainMenu) {
    QMenu* menu = menuBar()->addMenu(menu_text(popup.id, lang));
    menu->setObjectName(control_name(popup.id));
    for (size_t i = 0; i < popup.count; ++i) {
      const MenuItemDef& item = popup.items[i];
      if (item.separator_before) menu->addSeparator();
      QAction* action = menu->addAction(menu_text(item.id, lang));
      action->setObjectName(control_name(item.id));
      action->setCheckable(item.checkable);
      const int id = item.id;
      // A check item is toggled by the shell, not by the click itself.
      connect(action, &QAction::triggered, this, [this, action, id] {
        if (action->isCheckable()) action->setChecked(!action->isChecked());
        command(id);
      });
    }
  }
  // The accelerator table stands apart from the menu, as VantaAccel does:
  // a key sends its command while the command's own item is enabled, also
  // when its popup is greyed (the File popup while a dialog of the
  // parameter window is open: Run and Open then answer with message 532).
  for (const AcceleratorDef& acc : kMainAccelerators) {
    auto* key = new QShortcut(QKeySequence(QString::fromLatin1(acc.key)), this);
    key->setObjectName(QStringLiteral("accel_") + control_name(acc.command));
    const int id = acc.command;
    connect(key, &QShortcut::activated, this, [this, id] {
      QAction* item = findChild<QAction*>(control_name(id));
      if (item && item->isEnabled()) item->trigger();
    });
  }
}

void MainWindow::command(int id) {
  ActingWindow acting(this);
  if (shell_) shell_->on_command(id);
}

void MainWindow::enable(int id, bool on) {
  view_.enable(id, on);
  sync_toolbar();
}

void MainWindow::sync_toolbar() {
  if (!band_) return;
  for (QAbstractButton* b : band_->findChildren<QAbstractButton*>()) {
    QAction* item = findChild<QAction*>(b->objectName());
    if (!item) continue;
    // As the accelerators: a greyed popup leaves its items' buttons be.
    b->setEnabled(item->isEnabled());
  }
}

void MainWindow::show_window(WindowShow how) {
  switch (how) {
    case WindowShow::kHide: hide(); break;
    case WindowShow::kMinimize:
      shell_minimizing_ = true;
      showMinimized();
      shell_minimizing_ = false;
      break;
    case WindowShow::kShowNormal: QMainWindow::show(); break;
    case WindowShow::kRestore:
      shell_restoring_ = true;
      showNormal();
      shell_restoring_ = false;
      raise();
      break;
  }
}

void MainWindow::set_client_size(int width, int height) {
  client_->setFixedSize(width, height);
  if (band_) band_->setFixedWidth(width);
  place_status_bar();
  adjustSize();
  setFixedSize(sizeHint());
}

void MainWindow::show_toolbar(const ToolbarLayout* layout) {
  delete band_;
  band_ = nullptr;
  if (!layout) return;
  band_ = new ToolbarBand(*layout, [this](int id) { command(id); }, client_);
  band_->move(0, 0);
  band_->setFixedWidth(client_->width() > 0 ? client_->width() : 640);
  sync_toolbar();
  band_->show();
}

void MainWindow::show_status_bar(bool shown) {
  delete status_;
  status_ = nullptr;
  if (!shown || !shell_) return;
  status_ = new StatusBarWidget(kMainStatusBar, shell_->panes(), nullptr, client_);
  place_status_bar();
  status_->show();
}

void MainWindow::place_status_bar() {
  if (!status_) return;
  status_->setFixedWidth(client_->width());
  status_->move(0, client_->height() - status_->height());
}

int MainWindow::status_bar_height() { return StatusBarWidget::height_for(this); }

void MainWindow::place_background(const BackgroundLayout& layout, int x, int y) {
  QSize size(static_cast<int>(layout.width), static_cast<int>(layout.height));
  if (background_->size() != size || background_->pixmap().isNull()) {
    background_->setPixmap(draw_background(size.width(), size.height()));
    background_->setFixedSize(size);
  }
  background_->move(x + layout.x, y + layout.y);
}

void MainWindow::post_command(int id) {
  QTimer::singleShot(0, this, [this, id] { command(id); });
}

ParamWindowPort* MainWindow::create_param_window(int process_kind) {
  if (!param_factory_) return nullptr;
  // The parameter window may be destroyed with this window (as its child)
  // or after it: its closing call reaches the shell only while this window
  // lives. (A QPointer would still be set while the children are deleted.)
  std::weak_ptr<int> alive = alive_;
  return param_factory_(process_kind, [this, alive] {
    if (!alive.expired() && shell_) shell_->on_param_window_closed();
  });
}

bool MainWindow::run_dialog(int command) {
  auto it = dialogs_.find(command);
  return it != dialogs_.end() && it->second(this);
}

void MainWindow::set_wait_cursor(bool on) {
  if (on && !wait_cursor_) QApplication::setOverrideCursor(Qt::WaitCursor);
  if (!on && wait_cursor_) QApplication::restoreOverrideCursor();
  wait_cursor_ = on;
}

void MainWindow::post_close() {
  QTimer::singleShot(0, this, [this] { QMainWindow::close(); });
}

void MainWindow::destroy() {
  destroyed_ = true;
  hide();
  // The program ends once control is back in its main loop: a run the
  // shell has just cancelled winds down in the engine first. (A quit
  // request would ask every window to close, and the run dialog refuses
  // while its run is alive.) Outside any loop there is nothing to end;
  // the caller looks at destroyed() itself.
  if (QThread::currentThread()->loopLevel() > 0) QCoreApplication::exit(0);
}

void MainWindow::closeEvent(QCloseEvent* event) {
  if (destroyed_ || !shell_) {
    event->accept();
    return;
  }
  // The shell saves and then destroys the window itself.
  event->ignore();
  ActingWindow acting(this);
  shell_->on_close();
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
  // A window this one owns minimized by the user (its title bar's button,
  // the window manager's menu): this window minimizes as by its own
  // minimize, taking its owned windows along, or, where an open dialog
  // takes the minimize instead, the minimized window comes back and the
  // dialog is brought to the top once more over it. (A window manager
  // that minimizes a window's whole transient tree, as openbox does, has
  // minimized this window already; it brings the tree back when this
  // window is mapped again.)
  if (event->type() == QEvent::WindowStateChange && shell_ && !destroyed_ && !isMinimized()) {
    auto* w = qobject_cast<QWidget*>(watched);
    if (w && w != this && w->isWindow() && w->isMinimized() && owned_by(w, this)) {
      QPointer<QWidget> owned = w;
      setWindowState(windowState() | Qt::WindowMinimized);
      if (!isMinimized() && owned) {
        show_with_owner(owned);
        ActingWindow acting(this);
        shell_->on_minimize_request();
      }
    }
  }
  return QMainWindow::eventFilter(watched, event);
}

void MainWindow::changeEvent(QEvent* event) {
  QMainWindow::changeEvent(event);
  if (!shell_) return;
  ActingWindow acting(this);
  if (event->type() == QEvent::WindowStateChange) {
    // A minimize by the user goes to an open dialog instead when there is
    // one, and is ignored while the browse dialog is up: the window system
    // has minimized already, so the window is mapped again (and a window
    // manager that took the owned windows along brings them back with it).
    if (isMinimized() && !shell_minimizing_ && !shell_->on_minimize_request()) {
      setWindowState(windowState() & ~Qt::WindowMinimized);
      return;
    }
    const bool was_minimized = static_cast<QWindowStateChangeEvent*>(event)->oldState() & Qt::WindowMinimized;
    if (isMinimized() && !was_minimized && !shell_minimizing_) {
      keeper_->on_minimized();
    } else if (!isMinimized() && was_minimized && shell_restoring_) {
      keeper_->on_restored_by_program();
    } else if (!isMinimized() && was_minimized) {
      // The window manager brings the windows back and activates this one:
      // the window that had the activation is asked for once it has.
      const int back = keeper_->on_restored([](int n) {
        QWidget* w = numbered_window(n);
        return w && w->isVisible();
      });
      if (back != 0) {
        QTimer::singleShot(0, this, [this, back] { ask_activation(back); });
        QTimer::singleShot(kSettleMs, this, [this] { keeper_->on_settled(); });
      }
    }
    shell_->on_size_state(isMinimized());
    shell_->on_activate(isMinimized());
  } else if (event->type() == QEvent::ActivationChange) {
    shell_->on_activate(isMinimized());
  }
}

void MainWindow::window_activated(QWindow* native) {
  if (!native || destroyed_) return;
  QWidget* w = nullptr;
  for (QWidget* top : QApplication::topLevelWidgets()) {
    if (top->windowHandle() == native) w = top;
  }
  if (!w || (w != this && !owned_by(w, this))) return;
  if (const int again = keeper_->on_activated(window_number(w))) ask_activation(again);
}

void MainWindow::ask_activation(int window) {
  QWidget* w = numbered_window(window);
  if (w && w->isVisible() && !w->isMinimized() && w->windowHandle()) w->windowHandle()->requestActivate();
}
