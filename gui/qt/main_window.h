// The main window "Dravonix" (class DMMainClass): menu 102 with its
// accelerators, the tool bar band, the background picture and the status
// bar, laid out at the sizes MainShell gives. It implements MainView: every
// menu command, button, close and minimize goes to the shell (a user's
// minimize of a window this one owns too: it is this window's); the window
// holds no rule of its own. The accelerators are shortcuts of their own
// (objectName accel_<command>), sending their command while its menu item
// is enabled, also under a greyed popup; the tool-bar buttons are enabled
// as their menu items are.
//
// The activation goes back, after the user brings the minimized main
// window back, to the window of the program that had it before the
// minimize (ActivationKeeper): the window manager activates the main
// window itself.
//
// Later windows plug in here: set_param_window_factory (the parameter
// window of the Process commands) and set_dialog (a modal dialog of the
// Option menu, by its command id).
#pragma once

#include <QLockFile>
#include <QMainWindow>
#include <QPointer>
#include <functional>
#include <map>
#include <memory>

#include "gui/qt/widget_view.h"
#include "gui/services/system_services.h"
#include "gui/shell/activation_keeper.h"
#include "gui/shell/main_shell.h"
#include "gui/shell/main_view.h"

class QLabel;
class QWindow;
class StatusBarWidget;
class ToolbarBand;

class MainWindow : public QMainWindow, public MainView {
  Q_OBJECT

 public:
  explicit MainWindow(Memory& memory, QWidget* parent = nullptr);
  ~MainWindow() override;

  // Connects the presenter; events reach it from here on.
  void attach(MainShell* shell);
  using ParamFactory = std::function<ParamWindowPort*(int process_kind, std::function<void()> on_closed)>;
  void set_param_window_factory(ParamFactory factory) { param_factory_ = std::move(factory); }
  // A modal dialog of the menu: returns false when it cannot be created.
  void set_dialog(int command, std::function<bool(QWidget* owner)> run) { dialogs_[command] = std::move(run); }

  // View (menu items by command id, title)
  std::string text(int id) override { return view_.text(id); }
  void set_text(int id, const std::string& s) override { view_.set_text(id, s); }
  // A command greyed in the menu is greyed on the tool bar too.
  void enable(int id, bool on) override;
  bool checked(int id) override { return view_.checked(id); }
  void set_checked(int id, bool on) override { view_.set_checked(id, on); }
  void show(int id, bool on) override { view_.show(id, on); }
  std::vector<std::string> list_items(int id) override { return view_.list_items(id); }
  void set_list(int id, const std::vector<std::string>& items) override { view_.set_list(id, items); }
  std::vector<int> selected(int id) override { return view_.selected(id); }
  void select(int id, const std::vector<int>& rows) override { view_.select(id, rows); }
  void focus(int id) override { view_.focus(id); }
  void select_all(int id) override { view_.select_all(id); }
  void set_title(const std::string& s) override { view_.set_title(s); }
  void close(int) override { QMainWindow::close(); }

  // MainView
  bool is_minimized() override { return isMinimized(); }
  bool is_visible() override { return isVisible(); }
  void show_window(WindowShow how) override;
  void move_to(int left, int top) override { move(left, top); }
  void place_by_system() override {}
  int frame_left() override { return frameGeometry().x(); }
  int frame_top() override { return frameGeometry().y(); }
  int client_top() override { return centralWidget()->mapToGlobal(QPoint(0, 0)).y(); }
  bool other_main_window_exists() override { return !instance_lock_->isLocked(); }
  void set_client_size(int width, int height) override;
  void show_toolbar(const ToolbarLayout* layout) override;
  void show_status_bar(bool shown) override;
  int status_bar_height() override;
  void place_background(const BackgroundLayout& layout, int x, int y) override;
  void post_command(int id) override;
  ParamWindowPort* create_param_window(int process_kind) override;
  bool run_dialog(int command) override;
  void set_wait_cursor(bool on) override;
  void post_close() override;
  void destroy() override;
  // The shell has destroyed the window: the program is to end.
  bool destroyed() const { return destroyed_; }

 protected:
  void closeEvent(QCloseEvent* event) override;
  void changeEvent(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void build_menu();
  // A command to the shell, with this window acting.
  void command(int id);
  // The tool bar buttons take the enabling of their menu items.
  void sync_toolbar();
  void place_status_bar();
  // One of the program's windows became the active window.
  void window_activated(QWindow* native);
  // Asks the window system to activate the window the keeper names.
  void ask_activation(int window);

  WidgetView view_;
  Memory& memory_;
  MainShell* shell_ = nullptr;
  QWidget* client_ = nullptr;
  ToolbarBand* band_ = nullptr;
  QLabel* background_ = nullptr;
  StatusBarWidget* status_ = nullptr;
  ParamFactory param_factory_;
  std::map<int, std::function<bool(QWidget*)>> dialogs_;
  // Held while this main window exists: another program's main window on
  // this desktop holds it already when it cannot be taken.
  std::unique_ptr<QLockFile> instance_lock_;
  bool destroyed_ = false;
  // Alive while this window is: a parameter window deleted with it (as its
  // child) must not call back into it.
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
  bool shell_minimizing_ = false;  // the shell itself minimizes the window
  bool shell_restoring_ = false;   // the shell itself brings it back
  std::unique_ptr<ActivationKeeper> keeper_;
  bool wait_cursor_ = false;
};
