// The window that takes the activation back after a restore
// (activation_keeper.h).
#include "gui/shell/activation_keeper.h"

int ActivationKeeper::on_activated(int window) {
  if (window == 0 || minimized_) return 0;
  if (settling_ != 0) {
    // The window manager's activation of the main window it brought back.
    if (window == main_) return settling_;
    // The window asked for is active again, or the user took another one:
    // from here on every activation is the user's.
    settling_ = 0;
  }
  last_ = window;
  return 0;
}

void ActivationKeeper::on_minimized() {
  minimized_ = true;
  settling_ = 0;
}

int ActivationKeeper::on_restored(const std::function<bool(int)>& is_open) {
  if (!minimized_) return 0;
  minimized_ = false;
  if (last_ == 0 || last_ == main_ || !is_open || !is_open(last_)) {
    last_ = main_;
    return 0;
  }
  settling_ = last_;
  return settling_;
}
