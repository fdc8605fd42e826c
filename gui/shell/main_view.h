// What the main window's presenter (MainShell) needs of the window layer:
// the main window itself (its menu items by id, title, frame, bars and
// background), the parameter window it opens, the run dialog it cancels
// and the modal dialogs of its menu. The Qt layer implements these; the
// presenter tests use fakes.
#pragma once

#include "gui/shell/layouts.h"
#include "gui/view/view.h"

enum class WindowShow { kHide, kMinimize, kShowNormal, kRestore };

// A point on the screen, in pixels.
struct WindowPoint {
  int x;
  int y;
};

// The parameter window as the main window sees it. Its own presenter owns
// it; when it closes it calls MainShell::on_param_window_closed().
class ParamWindowPort {
 public:
  virtual ~ParamWindowPort() = default;
  // Its controls (4000 to 4005) and menu 103 by id.
  virtual View& controls() = 0;
  // A command handled after the current event: 1 (OK) starts a run.
  virtual void post_command(int id) = 0;
  // A command handled at once: 2 (Cancel) closes the window.
  virtual void send_command(int id) = 0;
  // A close request, now or (posted) after the current event.
  virtual void close_window(bool posted) = 0;
  virtual void set_visible(bool shown) = 0;
  // Shows it restored and repaints it.
  virtual void restore() = 0;
  // Creates or closes its status bar, the window growing or shrinking by
  // the bar's height.
  virtual void set_status_bar(bool shown) = 0;
  // Brings it to the top and activates it.
  virtual void bring_to_top() {}
};

// The run dialog EXECUTION as the main window sees it.
class ExecutionPort {
 public:
  virtual ~ExecutionPort() = default;
  virtual void send_cancel() = 0;            // command 2
  virtual void set_visible(bool shown) = 0;  // hidden while the main window is minimized
};

class MainView : public View {
 public:
  virtual bool is_minimized() = 0;
  virtual bool is_visible() = 0;
  virtual void show_window(WindowShow how) = 0;
  virtual void move_to(int left, int top) = 0;
  // Leaves the position to the window system.
  virtual void place_by_system() = 0;
  virtual int frame_left() = 0;
  virtual int frame_top() = 0;
  // The screen y of the top of the client area (under the menu bar).
  virtual int client_top() = 0;
  // Another main window of the program is open on this desktop.
  virtual bool other_main_window_exists() = 0;
  virtual void set_client_size(int width, int height) = 0;
  // Shows the tool bar of a layout (nullptr hides it).
  virtual void show_toolbar(const ToolbarLayout* layout) = 0;
  virtual void show_status_bar(bool shown) = 0;
  // Height of the status bar (7b + t of the window's font).
  virtual int status_bar_height() = 0;
  virtual void place_background(const BackgroundLayout& layout, int x, int y) = 0;
  // A command handled by MainShell::on_command after the current event.
  virtual void post_command(int id) = 0;
  // Creates the parameter window of a process kind; nullptr on failure.
  virtual ParamWindowPort* create_param_window(int process_kind) = 0;
  // Runs a modal dialog of the menu (1400, 1401, 1402, 1500); false when
  // it cannot be created.
  virtual bool run_dialog(int command) = 0;
  virtual void set_wait_cursor(bool on) = 0;
  // A close request handled after the current event (MainShell::on_close).
  virtual void post_close() = 0;
  // Destroys the window; the program ends.
  virtual void destroy() = 0;
};
