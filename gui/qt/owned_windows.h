// How the front end's windows stand to each other on the desktop. Every
// window but the main window has an owner: the parameter window the main
// window; the run dialog and the record and index dialogs the parameter
// window; a sub-dialog its dialog; a message box or a file dialog the
// window the user was acting in. An owned window is a dialog-type window
// transient for its owner's window (WM_TRANSIENT_FOR on X11): the window
// manager keeps it above its owner and raises it with the owner, so that
// raising or clicking the main window never hides the parameter window, its
// dialogs or the run's progress.
//
//   own_window(window, owner)
//       makes `window` transient for owner's window, now and each time it
//       is shown (a native window made again keeps its owner).
//   place_over(window, owner)
//       centres window's frame over owner's frame, inside the available
//       area of owner's screen (centred_over, gui/shell/placement.h).
//       Before the window manager has framed it, a window's frame is taken
//       to be as deep as its owner's.
//   place_in_sight(window, owner)
//       as place_over, for a modal dialog of the main window or of a
//       window it owns (beside a dialog of the parameter window, or one of
//       its sub-dialogs, the main window stays usable): the part of the
//       main window that keep_in_sight names (its title, menu bar and tool
//       bar) stays uncovered where the screen allows (place_in_sight_of),
//       so that a dialog of the main window taller than it stands below
//       its tool bar as the parameter window's dialogs do, not over its
//       title. A window not owned by the main window is centred as by
//       place_over.
//   keep_in_sight(window, part)
//       names the main window and, as a rectangle on the screen reckoned
//       when a dialog is placed, the part of it that place_in_sight keeps
//       uncovered.
//   move_frame(window, point)
//       puts window's frame's top-left corner at point, also before the
//       window manager has framed the window: the window manager then
//       places the frame itself (a move reckoned from frame margins not
//       yet known would put the frame one title bar higher). A framed
//       window moves by its known margins (asking the window manager to
//       place the frame of a framed window left Qt's idea of the window's
//       place a frame away from the truth, now and then).
//   run_modal(dialog, owner)
//       runs `dialog` modally over owner alone, as a dialog box runs over
//       the window that owns it: while it is open, owner (and everything
//       inside it) takes no mouse, key, drop or close input from the user,
//       and activating owner activates the dialog instead; every other
//       window, the main window beside a parameter window's dialog among
//       them, stays usable (Ctrl+Tab reaches it, its commands answer). The
//       dialog is owned by owner, placed over it by place_in_sight, fixed
//       in size (a window manager then offers neither resizing nor
//       maximizing) and is the acting window of its own events; the
//       dialog's result is returned. (Qt's window modality is not used: it
//       blocks the owner's own owners too, the main window through the
//       parameter window.)
//   hide_with_owner(window) / show_with_owner(window)
//       a window that leaves the screen while its owner is minimized and
//       comes back when the owner is restored. It is minimized with its
//       owner rather than withdrawn: a window manager that takes owned
//       windows along (openbox minimizes a window's whole transient tree)
//       has done so already and brings them back with their owner, in
//       their stacking order. (A window withdrawn instead keeps the
//       minimized state the window system last gave it; shown again, it
//       would be mapped minimized, and the window manager would minimize
//       its owners with it once more.) A window that is not on the screen
//       is left alone by hide_with_owner and shown normally by
//       show_with_owner.
//   owned_by(window, owner)
//       window is owned by owner, directly or through the windows that own
//       it in turn.
//   ActingWindow / acting_window()
//       the window whose event is being handled: each window layer class
//       names itself (ActingWindow acting(this)) around the presenter call
//       an event makes; acting_window() is the innermost one still
//       visible (or the nearest visible window that owns it), nullptr when
//       none is. Message boxes and file dialogs belong to it.
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <functional>

class QDialog;
class QWidget;

void own_window(QWidget* window, QWidget* owner);
void place_over(QWidget* window, QWidget* owner);
void place_in_sight(QWidget* window, QWidget* owner);
void keep_in_sight(QWidget* window, std::function<QRect()> part);
void move_frame(QWidget* window, const QPoint& point);
int run_modal(QDialog& dialog, QWidget* owner);
bool owned_by(const QWidget* window, const QWidget* owner);
void hide_with_owner(QWidget* window);
void show_with_owner(QWidget* window);

class ActingWindow {
 public:
  explicit ActingWindow(QWidget* window);
  ~ActingWindow();
  ActingWindow(const ActingWindow&) = delete;
  ActingWindow& operator=(const ActingWindow&) = delete;
};

QWidget* acting_window();
