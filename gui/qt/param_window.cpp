// The parameter window (param_window.h): widgets built in code, each with
// its id as objectName; every signal goes to the presenter.
#include "gui/qt/param_window.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QMoveEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QShortcut>
#include <QStatusBar>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <QWindow>

#include "gui/ids/main_menu.h"
#include "gui/ids/param_ids.h"
#include "gui/param/param_labels.h"
#include "gui/profile/history_file.h"
#include "gui/text/message_ids.h"
#include "gui/qt/owned_windows.h"
#include "gui/qt/param_dialogs.h"
#include "gui/qt/run_dialog.h"
#include "gui/qt/status_bar.h"

namespace {

QString text_of(int id) { return QString::fromUtf8(label_text(kParamLabels, kParamLabelCount, id, gui_language())); }

// How long after the main window is on the screen this window still
// follows its moves: the window manager's placing and framing of it come
// in that time; a later move is the user's.
constexpr int kSettleMs = 1000;

// How long after this window's last move the run dialog is placed over it
// once more.
constexpr int kReplaceRunMs = 300;

// A dialog-type window with a caption, a system menu, a minimize box (a
// minimize of it is the main window's, which takes every window of the
// program along: MainWindow::eventFilter) and a close box: no sizing
// border and no maximize box (its size is fixed, see fit()).
constexpr Qt::WindowFlags kParamWindowFlags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                              Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                                              Qt::WindowCloseButtonHint;

}  // namespace

ParamWindow::ParamWindow(int process_kind, std::function<void()> on_closed, ParamWindowDeps deps)
    : QMainWindow(deps.main_widget, kParamWindowFlags), view_(this, [this](int) { close(); }),
      on_closed_(std::move(on_closed)), deps_(std::move(deps)) {
  setObjectName("DMPARAMDLG");
  setAttribute(Qt::WA_DeleteOnClose);
  setAcceptDrops(true);
  own_window(this, deps_.main_widget);
  setWindowTitle(QString::fromUtf8(string_text(process_name_id(process_kind), gui_language())));
  build();
  ShellState& st = deps_.shell.state();
  presenter_ = std::make_unique<ParamPresenter>(view_, *this, process_kind, deps_.shell.area(), st,
                                                deps_.shell.panes(), deps_.services, make_param_dialogs(this));
  {
    ActingWindow acting(this);
    presenter_->on_create();
    if (deps_.main.checked(kCmdStatusBar)) set_status_bar(true);
    presenter_->on_setup();
  }
  fit();
  // Files dropped anywhere on the window, the edit inside a combo box
  // included, come to this window's handler, not to the control's own
  // text drop.
  for (QWidget* w : findChildren<QWidget*>()) w->installEventFilter(this);
  place();
  // The main window may not be framed yet (a resumed or batch start opens
  // this window at once, before the window manager has placed and framed
  // the main window): this window follows the main window's moves until a
  // while after the main window is on the screen. (Qt may know the frame
  // before it knows the framed position, so the frame alone is no sign.)
  replace_run_.setSingleShot(true);
  replace_run_.setInterval(kReplaceRunMs);
  connect(&replace_run_, &QTimer::timeout, this, [this] {
    if (run_) run_->place();
  });
  settle_.setSingleShot(true);
  settle_.setInterval(kSettleMs);
  connect(&settle_, &QTimer::timeout, this, [this] {
    placed_ = true;
    place();
  });
  if (deps_.main_widget) {
    deps_.main_widget->installEventFilter(this);
    follow_main();
  } else {
    placed_ = true;
  }
}

void ParamWindow::follow_main() {
  place();
  QWindow* main = deps_.main_widget->windowHandle();
  if (!settle_.isActive() && main && main->isExposed()) settle_.start();
}

void ParamWindow::fit() {
  // The window fits what is shown (Copy hides the key row; the status bar
  // comes and goes). The layouts of a window not yet shown still hold the
  // sizes of before until they are activated again.
  setMinimumSize(0, 0);
  setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
  centralWidget()->layout()->activate();
  layout()->activate();
  // (Not adjustSize(): it caps a window at two thirds of the screen.)
  setFixedSize(sizeHint());
}

void ParamWindow::place() {
  const WindowPoint at = deps_.shell.param_window_origin();
  move_frame(this, QPoint(at.x, at.y));
  if (run_) run_->place();
}

ParamWindow::~ParamWindow() {
  // A run still open goes first, while everything it uses is there; it
  // does not call back into this window.
  if (run_) {
    run_->set_on_gone(nullptr);
    delete run_.data();
  }
  if (on_closed_) on_closed_();
}

void ParamWindow::build() {
  auto* record = menuBar()->addMenu(text_of(kPopupParamRecord));
  record->setObjectName(control_name(kPopupParamRecord));
  for (int id : {kCmdRecordSelection, kCmdRecordReconstruction, kCmdRecordSummation}) {
    QAction* a = record->addAction(text_of(id));
    a->setObjectName(control_name(id));
    connect(a, &QAction::triggered, this, [this, id] { command(id); });
  }
  auto* index = menuBar()->addMenu(text_of(kPopupParamIndex));
  index->setObjectName(control_name(kPopupParamIndex));
  QAction* idx = index->addAction(text_of(kCmdIndex));
  idx->setObjectName(control_name(kCmdIndex));
  connect(idx, &QAction::triggered, this, [this] { command(kCmdIndex); });
  auto* help = menuBar()->addMenu(text_of(kPopupParamHelp));
  help->setObjectName(control_name(kPopupParamHelp));
  QAction* fx = help->addAction(text_of(kCmdFunctionExplanation));
  fx->setObjectName(control_name(kCmdFunctionExplanation));
  connect(fx, &QAction::triggered, this, [this] { command(kCmdFunctionExplanation); });

  auto* body = new QWidget(this);
  auto* outer = new QVBoxLayout(body);
  auto* grid = new QGridLayout;
  outer->addLayout(grid);
  auto combo = [body](int id, bool editable) {
    auto* c = new QComboBox(body);
    c->setObjectName(control_name(id));
    c->setEditable(editable);
    c->setInsertPolicy(QComboBox::NoInsert);
    // A plain drop-down list: the recent names are offered in the list,
    // never written into the text while the user types.
    if (editable) c->setCompleter(nullptr);
    c->setMinimumContentsLength(editable ? 44 : 18);
    c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    return c;
  };
  auto label = [body](int id, QWidget* buddy) {
    auto* l = new QLabel(text_of(id), body);
    l->setBuddy(buddy);
    return l;
  };
  auto button = [this, body](int id) {
    auto* b = new QPushButton(text_of(id), body);
    b->setObjectName(control_name(id));
    connect(b, &QPushButton::clicked, this, [this, id] { command(id); });
    return b;
  };
  input_ = combo(kIdInputFiles, true);
  output_ = combo(kIdOutputFile, true);
  QComboBox* keys = combo(kIdKeys, true);
  grid->addWidget(label(kIdInputFiles, input_), 0, 0);
  grid->addWidget(input_, 0, 1, 1, 3);
  grid->addWidget(button(kIdViewInput), 0, 4);
  grid->addWidget(label(kIdOutputFile, output_), 1, 0);
  grid->addWidget(output_, 1, 1, 1, 3);
  grid->addWidget(button(kIdViewOutput), 1, 4);
  QLabel* key_label = label(kIdKeyLabel, keys);
  key_label->setObjectName(control_name(kIdKeyLabel));
  grid->addWidget(key_label, 2, 0);
  grid->addWidget(keys, 2, 1, 1, 3);
  grid->addWidget(button(kIdViewKeys), 2, 4);

  QComboBox* in_format = combo(kIdInputFormat, false);
  QComboBox* out_format = combo(kIdOutputFormat, false);
  connect(out_format, &QComboBox::currentIndexChanged, this, [this] { command(kIdOutputFormat); });
  grid->addWidget(label(kIdInputFormat, in_format), 3, 0);
  grid->addWidget(in_format, 3, 1);
  grid->addWidget(label(kIdOutputFormat, out_format), 3, 2);
  grid->addWidget(out_format, 3, 3, 1, 2);

  auto* length = new QLineEdit(body);
  length->setObjectName(control_name(kIdRecordLength));
  length->setFixedWidth(length->fontMetrics().horizontalAdvance(QStringLiteral("000000")) + 16);
  auto* scroll = new QScrollBar(Qt::Vertical, body);
  scroll->setObjectName(control_name(kIdRecordLengthScroll));
  scroll->setRange(0, 2);
  scroll->setValue(1);
  scroll->setFixedHeight(length->sizeHint().height());
  // Only the arrow steps count; the bar itself never moves. (Up arrow is
  // a step towards the smaller value of a vertical bar.)
  connect(scroll, &QScrollBar::actionTriggered, this, [this, scroll](int action) {
    ActingWindow acting(this);
    if (action == QAbstractSlider::SliderSingleStepSub) presenter_->on_scroll(true);
    if (action == QAbstractSlider::SliderSingleStepAdd) presenter_->on_scroll(false);
    QTimer::singleShot(0, scroll, [scroll] { scroll->setValue(1); });
  });
  auto* length_row = new QHBoxLayout;
  length_row->setSpacing(0);
  length_row->addWidget(length);
  length_row->addWidget(scroll);
  length_row->addStretch(1);
  grid->addWidget(label(kIdRecordLength, length), 4, 0);
  grid->addLayout(length_row, 4, 1);
  grid->setColumnStretch(1, 1);
  grid->setColumnStretch(3, 1);

  QPushButton* ok = button(kIdParamOk);
  ok->setDefault(true);
  QPushButton* cancel = button(kIdParamCancel);
  ok_ = ok;
  cancel_ = cancel;
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  outer->addLayout(buttons);
  setCentralWidget(body);

  // Ctrl+Tab: the main window when this one is active, else this one.
  auto* ctrl_tab = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Tab), this);
  ctrl_tab->setContext(Qt::WindowShortcut);
  connect(ctrl_tab, &QShortcut::activated, this, [this] {
    if (isActiveWindow()) {
      focus_main();
    } else {
      bring_to_top();
    }
  });
}

void ParamWindow::command(int id) {
  ActingWindow acting(this);
  presenter_->on_command(id);
}

void ParamWindow::post_command(int id) {
  QTimer::singleShot(0, this, [this, id] { command(id); });
}

void ParamWindow::send_command(int id) { command(id); }

void ParamWindow::close_window(bool posted) {
  if (posted) {
    QTimer::singleShot(0, this, [this] { close(); });
  } else {
    close();
  }
}

void ParamWindow::restore() {
  showNormal();
  raise();
}

void ParamWindow::bring_to_top() {
  restore();
  activateWindow();
}

void ParamWindow::focus_main() {
  if (!deps_.main_widget) return;
  deps_.main_widget->raise();
  activate(deps_.main_widget);
}

void ParamWindow::activate(QWidget* window) {
  if (run_) {
    run_->hand_focus_to(window);
  } else {
    window->activateWindow();
  }
}

void ParamWindow::set_status_bar(bool shown) {
  delete status_;
  status_ = nullptr;
  if (shown) {
    const int kind = presenter_->process_kind();
    status_ = new StatusBarWidget(kParamStatusBar, deps_.shell.panes(), [kind] { return kind; }, this);
    setStatusBar(nullptr);
    auto* holder = new QStatusBar(this);
    holder->setSizeGripEnabled(false);
    holder->addWidget(status_, 1);
    setStatusBar(holder);
    // Shown at once, so that the window is measured with it.
    holder->show();
  } else {
    setStatusBar(nullptr);
  }
  // Only the status bar changes the window's height.
  fit();
}

bool ParamWindow::create_run_dialog() {
  if (run_) return false;
  ShellState& st = deps_.shell.state();
  RunOwner owner;
  owner.enable_param = [this] { presenter_->enable_ok_cancel(true); };
  owner.focus_param_input = [this] { view_.focus(kIdInputFiles); };
  owner.focus_param_ok = [this] {
    ok_->setFocus(Qt::OtherFocusReason);
    // While the main window is minimized this window comes back with it.
    if (deps_.main.is_minimized()) return;
    show_with_owner(this);
    raise();
    activate(this);
  };
  owner.end_definition = [this] {
    post_command(kIdEndDefinition);
    close_window(true);
  };
  owner.focus_main = [this] { focus_main(); };
  owner.close_main = [this] { deps_.main.post_close(); };
  owner.minimize_main = [this] { deps_.main.show_window(WindowShow::kMinimize); };
  owner.activate_main = [this] {
    if (deps_.main.is_minimized()) deps_.main.show_window(WindowShow::kRestore);
  };
  owner.main_minimized = [this] { return deps_.main.is_minimized(); };
  owner.batch_mode = st.batch_mode;
  owner.iconic = deps_.main.checked(kCmdIconic);
  run_ = new RunDialog(presenter_->process_kind(), deps_.shell.area(), deps_.services.messages,
                       deps_.services.clock, deps_.engine, std::move(owner), this);
  st.execution = run_;
  run_->set_on_gone([this] { run_ended(); });
  run_->start(!deps_.main.checked(kCmdIconic));
  replace_run_.start();
  return true;
}

void ParamWindow::run_ended() {
  deps_.shell.state().execution = nullptr;
  run_ = nullptr;
  if (close_after_run_) QTimer::singleShot(0, this, [this] { close(); });
}

void ParamWindow::closeEvent(QCloseEvent* event) {
  if (run_) {
    // The engine is still inside the run: stop it, close after.
    close_after_run_ = true;
    run_->send_cancel();
    event->ignore();
    return;
  }
  {
    ActingWindow acting(this);
    presenter_->on_close();
  }
  if (on_closed_) {
    auto notify = std::move(on_closed_);
    on_closed_ = nullptr;
    notify();
  }
  event->accept();
}

void ParamWindow::moveEvent(QMoveEvent* event) {
  QMainWindow::moveEvent(event);
  // The run's progress stays over the middle of this window, also while
  // the window manager still places it (a batch start); once more a
  // moment after the last move, when this window's frame is surely known.
  if (run_) {
    run_->place();
    replace_run_.start();
  }
}

void ParamWindow::keyPressEvent(QKeyEvent* event) {
  // The dialog keys of the window: Enter presses the push button that has
  // the focus, else OK; Esc presses Cancel. Neither acts while its button
  // is disabled (during a run).
  const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
  const int key = event->key();
  if ((key == Qt::Key_Return || key == Qt::Key_Enter) && mods == Qt::NoModifier) {
    auto* focused = qobject_cast<QPushButton*>(focusWidget());
    QPushButton* target = focused ? focused : ok_;
    if (target && target->isEnabled() && target->isVisible()) target->click();
    return;
  }
  if (key == Qt::Key_Escape && mods == Qt::NoModifier) {
    if (cancel_ && cancel_->isEnabled()) cancel_->click();
    return;
  }
  QMainWindow::keyPressEvent(event);
}

void ParamWindow::dragEnterEvent(QDragEnterEvent* event) {
  if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void ParamWindow::dropEvent(QDropEvent* event) {
  drop_files(*event, childAt(event->position().toPoint()));
}

bool ParamWindow::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if (watched == deps_.main_widget) {
    // The main window framed (or shown, or moved before that): this window
    // goes below its tool bar again, where the frame puts it.
    if (!placed_ && (type == QEvent::Move || type == QEvent::Show || type == QEvent::Resize ||
                     type == QEvent::Paint)) {
      follow_main();
    }
    return false;
  }
  if (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop) {
    return QMainWindow::eventFilter(watched, event);
  }
  // (Enter and move events are drop events too.) Text dragged between
  // controls stays with them.
  auto* drop = static_cast<QDropEvent*>(event);
  if (!drop->mimeData() || !drop->mimeData()->hasUrls()) return false;
  if (type == QEvent::Drop) {
    drop_files(*drop, qobject_cast<QWidget*>(watched));
  } else {
    drop->acceptProposedAction();
  }
  return true;
}

void ParamWindow::drop_files(QDropEvent& event, QWidget* at) {
  std::vector<std::string> names;
  for (const QUrl& url : event.mimeData()->urls()) {
    if (url.isLocalFile()) names.push_back(us(url.toLocalFile()));
  }
  int target = 0;
  for (QWidget* w = at; w && w != this; w = w->parentWidget()) {
    if (w == input_) target = kIdInputFiles;
    if (w == output_) target = kIdOutputFile;
  }
  ActingWindow acting(this);
  presenter_->on_drop(target, names);
  event.acceptProposedAction();
}
