// The run dialog EXECUTION ("Processing status"): a progress bar (control
// 4020, drawn here: the percentage centred, white on blue over the filled
// part and blue on white over the rest) and Cancel. It is modeless; the
// engine runs inside its run step and pumps window events through it. Also
// the result box DMSUCCESS with the three record counts.
//
// The dialog is owned by the parameter window that opened it (it stays
// above it) and stands over its middle, inside the screen, at the same
// place every run. Its size is fixed and it has no Close; Esc cancels. It
// is the shell's ExecutionPort while it exists: closing the main window
// cancels the run, minimizing it minimizes the dialog too (never shown
// when the run is Iconic). When the run is over the dialog hands the focus
// on to the window the user goes on in before it leaves the screen.
#pragma once

#include <QDialog>
#include <QPointer>
#include <QTimer>
#include <functional>
#include <memory>

#include "gui/run/run_presenter.h"
#include "gui/shell/main_view.h"

class ProgressBarWidget : public QWidget {
  Q_OBJECT
 public:
  explicit ProgressBarWidget(QWidget* parent);
  void set_percent(int p);
  int percent() const { return percent_; }
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  int percent_ = 0;
};

class RunDialog : public QDialog, public RunView, public ExecutionPort {
  Q_OBJECT

 public:
  RunDialog(int process_kind, GuiWorkArea& area, Messages& messages, Clock& clock, Engine& engine, RunOwner owner,
            QWidget* parent);
  ~RunDialog() override;

  // Initialises the run (it starts from the event loop) and shows the
  // dialog when asked.
  void start(bool shown);
  void set_on_gone(std::function<void()> f) { on_gone_ = std::move(f); }
  RunPresenter& presenter() { return *presenter_; }
  // Over the middle of the parameter window, inside the screen.
  void place();
  // The window the user goes on in once the run is over (the parameter
  // or the main window): asked to become active now, and asked again
  // while this dialog, gone, still has the focus (see destroy).
  void hand_focus_to(QWidget* window);

  // RunView
  void set_title(const std::string& s) override;
  void set_progress(int percent) override;
  void process_events() override;
  void post_run() override;
  void post_close() override;
  void destroy() override;
  bool show_result_box(const RunCounts& counts, bool batch) override;

  // ExecutionPort
  void send_cancel() override;
  void set_visible(bool shown) override;

 protected:
  void reject() override { send_cancel(); }
  void closeEvent(QCloseEvent* event) override;

 private:
  // Off the screen and deleted later.
  void leave();

  std::unique_ptr<RunPresenter> presenter_;
  ProgressBarWidget* bar_ = nullptr;
  std::function<void()> on_gone_;
  QPointer<QWidget> next_active_;  // hand_focus_to's window
  QTimer* ask_again_ = nullptr;    // repeats hand_focus_to while gone but focused
  bool gone_ = false;  // the run is over: nothing reaches the presenter
  bool left_ = false;  // off the screen
  bool hidden_for_good_ = false;  // Iconic: never shown
};

// DMSUCCESS: "Finished Successfully." and the input, output and deleted
// record counts (4022, 4023, 4024) with OK.
class ResultBox : public QDialog {
  Q_OBJECT
 public:
  ResultBox(const RunCounts& counts, QWidget* parent);
};
