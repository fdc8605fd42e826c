// The view interface of every window and dialog of the front end: the few
// operations a presenter needs, keyed by the control's specified id. The
// window layer implements it over real widgets (each widget's objectName
// is its id, gui/qt/widget_view.h); tests use a fake that records every call
// (tests/support/gui_fakes.h).
//
// Ids are the specified control and menu ids. Menu items answer enable,
// checked and set_checked; combo boxes and list boxes answer the list
// operations; text() of a list box is the text of its current item.
#pragma once

#include <string>
#include <vector>

class View {
 public:
  virtual ~View() = default;

  virtual std::string text(int id) = 0;
  virtual void set_text(int id, const std::string& s) = 0;
  virtual void enable(int id, bool on) = 0;
  virtual bool checked(int id) = 0;
  virtual void set_checked(int id, bool on) = 0;
  virtual void show(int id, bool on) = 0;
  virtual std::vector<std::string> list_items(int id) = 0;
  virtual void set_list(int id, const std::vector<std::string>& items) = 0;
  // Selected rows of a list or combo box (counted from 0), empty for none.
  virtual std::vector<int> selected(int id) = 0;
  // Selects exactly these rows (an empty list clears the selection).
  virtual void select(int id, const std::vector<int>& rows) = 0;
  virtual void focus(int id) = 0;
  // Selects all the text of an edit (or a combo box's edit).
  virtual void select_all(int id) = 0;
  virtual void set_title(const std::string& s) = 0;
  // Closes the window or ends the dialog with a result (1 OK, 2 Cancel).
  virtual void close(int result) = 0;
};
