// Which of the program's windows is the active one when the main window
// comes back from a minimize: the window that had the activation before
// the minimize (the parameter window, a dialog or message box over it, or
// the main window itself), so that the keys the user types next go where
// they went before; not the main window, which a task bar or the window
// manager activates when it brings the windows back (Enter there would
// press the main window's Run instead of the parameter window's OK).
//
// The window layer names its windows by numbers of its own (never 0, never
// given twice) and tells the keeper what happens:
//
//   on_activated(window)
//       one of the program's windows became the active window. Counted
//       while the main window is not minimized (an activation by the
//       window manager while it brings the windows back is not the
//       user's). Returns the window to ask for once more, 0 for none: while
//       the windows settle after a restore, an activation of the main
//       window asks for the window that had the activation again (the
//       window manager may activate the main window after that window was
//       asked for).
//   on_minimized()
//       the user minimized the main window (its owned windows go with
//       it).
//   on_restored(is_open)
//       the main window came back from the user's minimize: the window to
//       activate, 0 for none (the main window had the activation, or the
//       window that had it is no longer open: is_open tells). The windows
//       then settle until that window, or another one than the main
//       window, becomes active, or until on_settled(); a click on the main
//       window after that is the user's.
//   on_settled()
//       the window layer's moment after a restore has passed.
//   on_restored_by_program()
//       the program itself brought the main window back (Iconic's
//       activation at the end of a run, a run that ends while the user
//       has minimized the windows): it activates what it means to, and the
//       keeper counts activations again from here on.
//
// A minimize that the program makes itself (Iconic at the start of a run)
// is not the user's either: the window layer does not tell the keeper.
#pragma once

#include <functional>

class ActivationKeeper {
 public:
  explicit ActivationKeeper(int main_window) : main_(main_window) {}

  int on_activated(int window);
  void on_minimized();
  int on_restored(const std::function<bool(int)>& is_open);
  void on_settled() { settling_ = 0; }
  void on_restored_by_program() {
    minimized_ = false;
    settling_ = 0;
  }

  // The window that had the activation last (0 before any).
  int last_active() const { return last_; }
  // The window asked for after a restore while the windows settle, else 0.
  int settling() const { return settling_; }

 private:
  int main_;
  int last_ = 0;
  int settling_ = 0;
  bool minimized_ = false;
};
