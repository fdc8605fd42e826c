// The parameter window DMPARAMDLG: the input, output and key combos with
// their View buttons, the two format lists, the record length with its
// scroll bar, menu 103, OK and Cancel, and a status bar when the main
// window shows one. Every event goes to ParamPresenter; OK opens the run
// dialog (RunDialog) over the checked definition.
//
// It is owned by the main window (a dialog-type window transient for it,
// owned_windows.h), so it stays above the main window whatever raises
// that. It opens below the main window's tool bar
// (MainShell::param_window_origin), where the window manager's frame puts
// the main window (it follows the main window's moves until a second after
// the main window is on the screen), as large as
// what it shows, with no sizing border and no maximize box: its height
// changes only with its status bar. Enter presses the focused push button
// or OK, Esc Cancel (neither while disabled). Files dropped anywhere on it,
// the edits inside its combo boxes included, go to the presenter's drop
// rule; text dragged between controls stays with them.
//
// While a run is open the window stays: a close request cancels the run
// and closes the window once the engine has returned, so nothing the run
// uses goes away beneath it.
#pragma once

#include <QMainWindow>
#include <QPointer>
#include <QTimer>
#include <functional>
#include <memory>

#include "gui/param/param_presenter.h"
#include "gui/qt/owned_windows.h"
#include "gui/qt/run_dialog.h"
#include "gui/qt/widget_view.h"
#include "gui/run/engine.h"
#include "gui/shell/main_shell.h"
#include "gui/shell/main_view.h"

class StatusBarWidget;
class QComboBox;
class QPushButton;

struct ParamWindowDeps {
  MainView& main;             // the main window (its menu)
  QWidget* main_widget;       // the same, as the owner of this window
  MainShell& shell;
  ParamServices services;
  Engine& engine;
};

class ParamWindow : public QMainWindow, public ParamWindowPort, public ParamHost {
  Q_OBJECT

 public:
  ParamWindow(int process_kind, std::function<void()> on_closed, ParamWindowDeps deps);
  ~ParamWindow() override;

  // ParamWindowPort
  View& controls() override { return view_; }
  void post_command(int id) override;
  void send_command(int id) override;
  void close_window(bool posted) override;
  void set_visible(bool shown) override { shown ? show_with_owner(this) : hide_with_owner(this); }
  void restore() override;
  void set_status_bar(bool shown) override;
  void bring_to_top() override;

  // ParamHost
  View& main_menu() override { return deps_.main; }
  bool create_run_dialog() override;
  void close_window() override { close(); }
  void focus_main() override;

  ParamPresenter& presenter() { return *presenter_; }
  RunDialog* run_dialog() const { return run_; }
  // Moves the window below the main window's tool bar (and its run
  // dialog over it).
  void place();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void build();
  // A command to the presenter, with this window acting.
  void command(int id);
  // Fixes the window's size to what its layout holds.
  void fit();
  // Placed again over the main window; the time of following it starts
  // once the main window is on the screen.
  void follow_main();
  // Dropped files to the presenter, by the control under the drop (the
  // input or output combo, or any of their parts).
  void drop_files(QDropEvent& event, QWidget* at);
  void run_ended();
  // Makes the window the active one: through the run dialog while there
  // is one (RunDialog::hand_focus_to), else at once.
  void activate(QWidget* window);

  WidgetView view_;
  std::function<void()> on_closed_;
  ParamWindowDeps deps_;
  std::unique_ptr<ParamPresenter> presenter_;
  QPointer<RunDialog> run_;
  StatusBarWidget* status_ = nullptr;
  QComboBox* input_ = nullptr;
  QComboBox* output_ = nullptr;
  QPushButton* ok_ = nullptr;
  QPushButton* cancel_ = nullptr;
  bool close_after_run_ = false;
  bool placed_ = false;  // placed over the framed main window for good
  QTimer settle_;        // runs while the main window's framing may still move it
  QTimer replace_run_;   // places the run dialog again after this window's last move
};
