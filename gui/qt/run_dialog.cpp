// The run dialog and the result box (run_dialog.h).
#include "gui/qt/run_dialog.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

#include "gui/qt/owned_windows.h"
#include "gui/qt/widget_view.h"
#include "gui/run/result_messages.h"

namespace {

QString run_text(int id) { return QString::fromUtf8(label_text(kRunLabels, kRunLabelCount, id, gui_language())); }

const QColor kBarBlue(0, 0, 255);

// How long a dialog that has gone stays on the screen at most, waiting for
// the window the user goes on in to take the focus, and how often it asks
// for that again meanwhile.
constexpr int kLeaveMs = 1500;
constexpr int kAskAgainMs = 250;

}  // namespace

ProgressBarWidget::ProgressBarWidget(QWidget* parent) : QWidget(parent) {
  setObjectName(control_name(kIdProgressBar));
  setMinimumHeight(fontMetrics().height() + 8);
}

QSize ProgressBarWidget::sizeHint() const { return QSize(fontMetrics().horizontalAdvance('0') * 40, fontMetrics().height() + 8); }

void ProgressBarWidget::set_percent(int p) {
  if (p == percent_) return;
  percent_ = p;
  update();
}

void ProgressBarWidget::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  QRect frame = rect().adjusted(0, 0, -1, -1);
  painter.setPen(palette().color(QPalette::Mid));
  painter.drawRect(frame);
  QRect bar = rect().adjusted(1, 1, -1, -1);
  const int filled = bar.width() * percent_ / 100;
  QRect done(bar.left(), bar.top(), filled, bar.height());
  QRect rest(bar.left() + filled, bar.top(), bar.width() - filled, bar.height());
  const QString text = QString::asprintf("%3d%%", percent_);
  painter.fillRect(done, kBarBlue);
  painter.fillRect(rest, Qt::white);
  painter.save();
  painter.setClipRect(done);
  painter.setPen(Qt::white);
  painter.drawText(bar, Qt::AlignCenter, text);
  painter.restore();
  painter.setClipRect(rest);
  painter.setPen(kBarBlue);
  painter.drawText(bar, Qt::AlignCenter, text);
}

RunDialog::RunDialog(int process_kind, GuiWorkArea& area, Messages& messages, Clock& clock, Engine& engine,
                     RunOwner owner, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
  setObjectName("EXECUTION");
  setModal(false);
  own_window(this, parent);
  presenter_ = std::make_unique<RunPresenter>(*this, area, process_kind, messages, clock, engine, std::move(owner));
  auto* layout = new QVBoxLayout(this);
  bar_ = new ProgressBarWidget(this);
  layout->addWidget(bar_);
  auto* cancel = new QPushButton(run_text(kIdRunCancel), this);
  cancel->setObjectName(control_name(kIdRunCancel));
  connect(cancel, &QPushButton::clicked, this, [this] { send_cancel(); });
  auto* row = new QHBoxLayout;
  row->addStretch(1);
  row->addWidget(cancel);
  row->addStretch(1);
  layout->addLayout(row);
}

RunDialog::~RunDialog() {
  if (!gone_ && on_gone_) on_gone_();
}

void RunDialog::start(bool shown) {
  hidden_for_good_ = !shown;
  {
    ActingWindow acting(this);
    presenter_->on_init();
  }
  // No sizing border, no maximize box.
  layout()->activate();
  setFixedSize(sizeHint());
  place();
  if (shown) show();
}

void RunDialog::place() {
  // Over the middle of the window that opened it (the parameter window),
  // so every run of that window shows its progress at the same place.
  if (parentWidget()) place_over(this, parentWidget());
}

void RunDialog::set_visible(bool shown) {
  // With Iconic the dialog is never shown, also not when the main window
  // is restored.
  if (hidden_for_good_) return;
  shown ? show_with_owner(this) : hide_with_owner(this);
}

void RunDialog::send_cancel() {
  // Gone, the run has no context left to stop.
  if (gone_) return;
  ActingWindow acting(this);
  presenter_->on_cancel();
}

void RunDialog::set_title(const std::string& s) { setWindowTitle(qs(s)); }

void RunDialog::set_progress(int percent) {
  bar_->set_percent(percent);
}

void RunDialog::process_events() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

void RunDialog::post_run() {
  QTimer::singleShot(0, this, [this] {
    ActingWindow acting(this);
    presenter_->on_run();
  });
}

void RunDialog::post_close() {
  QTimer::singleShot(0, this, [this] {
    ActingWindow acting(this);
    presenter_->on_close();
  });
}

void RunDialog::hand_focus_to(QWidget* window) {
  next_active_ = window;
  // Asked of the window system whatever Qt holds: with this dialog
  // focused, Qt counts the windows that own it as active already.
  if (window && window->windowHandle()) window->windowHandle()->requestActivate();
}

void RunDialog::destroy() {
  if (gone_) return;
  gone_ = true;
  if (on_gone_) on_gone_();
  // The window the user goes on in has been asked to become active. While
  // this dialog has the focus it stays on the screen until that window
  // has it: a window manager that hands the focus of a window leaving the
  // screen to the window focused before it (openbox) would otherwise give
  // it to whichever window the user clicked during the run. The request
  // is made again every kAskAgainMs (a window manager may let one pass
  // when it comes on the heels of the click on Cancel), for kLeaveMs at
  // most: a request the window manager refuses does not keep the dialog.
  QWindow* native = windowHandle();
  if (!isVisible() || !native || QGuiApplication::focusWindow() != native || !next_active_) {
    leave();
    return;
  }
  connect(qApp, &QGuiApplication::focusWindowChanged, this, [this, native](QWindow* now) {
    if (now != native) leave();
  });
  ask_again_ = new QTimer(this);
  connect(ask_again_, &QTimer::timeout, this, [this] { hand_focus_to(next_active_); });
  ask_again_->start(kAskAgainMs);
  QTimer::singleShot(kLeaveMs, this, [this] { leave(); });
}

void RunDialog::leave() {
  if (left_) return;
  left_ = true;
  if (ask_again_) ask_again_->stop();
  hide();
  deleteLater();
}

bool RunDialog::show_result_box(const RunCounts& counts, bool batch) {
  ResultBox box(counts, parentWidget());
  if (batch) QTimer::singleShot(0, &box, [&box] { box.accept(); });
  run_modal(box, parentWidget());
  return true;
}

void RunDialog::closeEvent(QCloseEvent* event) {
  // The dialog has no Close: it goes when the run is over.
  if (!gone_) event->ignore();
}

ResultBox::ResultBox(const RunCounts& counts, QWidget* parent) : QDialog(parent) {
  setObjectName("DMSUCCESS");
  setWindowTitle(run_text(kTextResultCaption));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(run_text(kTextFinished), this));
  auto* grid = new QGridLayout;
  const struct {
    int label, id;
    uint64_t value;
  } rows[] = {{kTextInputRecords, kIdResultInput, counts.input},
              {kTextOutputRecords, kIdResultOutput, counts.output},
              {kTextDeletedRecords, kIdResultDeleted, counts.deleted}};
  int r = 0;
  for (const auto& row : rows) {
    grid->addWidget(new QLabel(run_text(row.label), this), r, 0);
    auto* value = new QLabel(qs(format_count(row.value)), this);
    value->setObjectName(control_name(row.id));
    value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    value->setMinimumWidth(value->fontMetrics().horizontalAdvance(QStringLiteral("0,000,000,000,000")));
    grid->addWidget(value, r, 1);
    ++r;
  }
  layout->addLayout(grid);
  auto* ok = new QPushButton(run_text(kIdResultOk), this);
  ok->setObjectName(control_name(kIdResultOk));
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  auto* row = new QHBoxLayout;
  row->addStretch(1);
  row->addWidget(ok);
  row->addStretch(1);
  layout->addLayout(row);
}
