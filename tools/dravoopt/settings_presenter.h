// The settings dialog of the option tool, without any toolkit: the four
// exit codes that dravo and dravoex return after a summation overflow, a
// missing summation field, invalid summation data and a run that
// processed no record.
//
// The presenter holds every rule of the dialog; the Qt window only shows
// and forwards (qt/settings_dialog.h), and the machine store is reached
// through SetupStore (setup_store.h is the real one). Order of use:
// on_init() once (it may end the dialog at once), then any number of
// on_ok(), then on_cancel() or on_close_box().
//
//   on_init       fills the four lists with "0".."9", checks the
//                 installation (Product_Directory, DLL_Name, Ver) and
//                 selects each list's stored digit; the first failing
//                 check shows its message and ends the dialog with 0.
//   on_ok         tells the user it saves, writes every list that has a
//                 selection and reports success; the dialog stays open.
//   on_cancel     ends the dialog with 1 (Cancel, Escape).
//   on_close_box  ends the dialog with 1 (the window's close box).
#pragma once

#include <string>
#include <vector>

// What reading one value of the product key found.
enum class ValueRead {
  kFound,       // the value is there; its text was delivered (may be empty)
  kMissing,     // the key opened but holds no such value
  kNoKey,       // the key (or the whole store) could not be opened
  kUnreadable,  // the value is there but is no text that fits 520 bytes
};

// The machine key SOFTWARE\Talvera\Dravomat, as the dialog uses it.
class SetupStore {
 public:
  virtual ~SetupStore() = default;
  // Opens the key for reading and reads one value into *text (emptied
  // unless kFound).
  virtual ValueRead read(const char* name, std::string* text) = 0;
  // Opens the key for writing; false when it cannot be (missing key, a
  // store that cannot be replaced).
  virtual bool open_for_write() = 0;
  // Writes one text value into the key opened for writing; false on
  // failure. REQUIRES: open_for_write() succeeded.
  virtual bool write(const char* name, const std::string& text) = 0;
  // Closes the key opened for writing.
  virtual void close() = 0;
};

// The dialog window as the presenter sees it; controls by id
// (settings_ids.h).
class SettingsView {
 public:
  virtual ~SettingsView() = default;
  // Replaces the entries of a drop-down list.
  virtual void set_list(int id, const std::vector<std::string>& items) = 0;
  // Selects entry `row` of a list; -1 leaves it without a selection.
  virtual void select(int id, int row) = 0;
  // The text a list shows: its selected entry, "" without one.
  virtual std::string text(int id) const = 0;
  // Ends the dialog with the given end code.
  virtual void close(int end_code) = 0;
};

// Message boxes: caption "Setup DRAVO Option environment", an OK button,
// no owner window. show() returns when the user has pressed OK.
class MessageBoxes {
 public:
  virtual ~MessageBoxes() = default;
  virtual void show(const std::string& text) = 0;
};

// One exit-code list: its control, its value and its message.
struct ExitCodeList {
  int id;               // control id of the drop-down list
  const char* value;    // value name in the product key
  const char* message;  // shown when the stored value is not one digit
};

// The four lists in the order they are read and written.
extern const ExitCodeList kExitCodeLists[4];

// The version text the stored Ver must not be below.
extern const char kLowestVersion[];  // "V02.0L20"

class SettingsPresenter {
 public:
  SettingsPresenter(SettingsView& view, SetupStore& store, MessageBoxes& messages)
      : view_(view), store_(store), messages_(messages) {}

  void on_init();
  void on_ok();
  void on_cancel();
  void on_close_box();

 private:
  bool require_setup_value(const char* name);
  bool check_setup_version();
  bool load_exit_code_value(const ExitCodeList& list);
  bool save_exit_code_values();

  SettingsView& view_;
  SetupStore& store_;
  MessageBoxes& messages_;
};
