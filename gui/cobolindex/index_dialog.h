// The COBOL index dialog DMIDXCOB ("Index"): the main key and up to 125 sub
// keys of an indexed output, and the two compression switches. Its OK turns
// them into the work area's index texts and IndexDescription
// (index_keys.h). The small dialog DMICMOVE ("Move") asks for a sub key's
// new place.
//
// IndexDialogPresenter (one per opened dialog):
//   on_init            both switches on, Move/Delete/Update off; an index
//                      of the work area fills the main key, the list and
//                      the switches.
//   on_selection       the list's selection changed: Move, Delete and
//                      Update follow it (nothing selected: all off; more
//                      than one: Move and Update off; all: Move off), and
//                      the caret item's text goes into the sub key edit.
//   on_add             inserts the sub key edit's text before the first
//                      selected item (or at the end); 550 at 125 sub keys.
//   on_update          replaces the one selected item.
//   on_delete          removes every selected item.
//   on_move            moves the one selected item where DMICMOVE says
//                      (549 unless exactly one is selected).
//   on_ok              checks every key, then replaces the work area's
//                      index and ends the dialog with 1.
//   on_cancel          ends the dialog with 0, nothing changed.
//   on_help            the help page of the dialog (context 3001).
// A refused key shows its message (index_keys.h, dialog form) and selects
// and focuses the text at fault.
//
// MovePresenter (DMICMOVE): the edit shows the item's place counted from
// 0; OK takes one to four digits whose number is below the number of sub
// keys, else message 423 with "Position" and the dialog stays open.
//
// The list's horizontal scroll extent (the widest item plus one average
// character) is the list widget's own business: it follows its items.
#pragma once

#include <string>
#include <vector>

#include "gui/services/help.h"
#include "gui/services/messages.h"
#include "gui/text/labels.h"
#include "gui/view/view.h"
#include "gui/workarea/work_area.h"

enum IndexDialogControlId : int {
  kIdIndexOk = 1,
  kIdIndexCancel = 2,
  kIdIndexCompress = 4500,        // check box "&Index Compress"
  kIdRecordCompress = 4501,       // check box "&Record Compress"
  kIdMainKey = 4502,              // edit: the main key
  kIdSubKeyList = 4503,           // list box: the sub keys (multiple selection)
  kIdSubKey = 4504,               // edit: a sub key
  kIdIndexHelp = 4505,
  kIdSubKeyMove = 4506,
  kIdSubKeyDelete = 4507,
  kIdSubKeyUpdate = 4508,
  kIdSubKeyAdd = 4509,
  // Texts without a control of their own (ids from 4510 are ours).
  kIdIndexCaption = 4510,         // "Index"
  kIdIndexConditions = 4511,      // group box "Conditions"
  kIdMainKeyLabel = 4512,
  kIdSubKeyListLabel = 4513,
  kIdSubKeyLabel = 4514,
};

enum MoveDialogControlId : int {
  kIdMoveOk = 1,
  kIdMoveCancel = 2,
  kIdMoveTarget = 5500,           // edit "Move to:"
  kIdMoveCaption = 5501,          // "Move" (ours)
  kIdMoveLabel = 5502,            // "Move to:" (ours)
};

constexpr int kIndexHelpContext = 3001;

extern const LabelEntry kIndexDialogLabels[];
extern const size_t kIndexDialogLabelCount;
extern const LabelEntry kMoveDialogLabels[];
extern const size_t kMoveDialogLabelCount;

// Runs DMICMOVE modally for the item at `current` of `count` sub keys;
// true with *target set after its OK, false after Cancel.
class MoveDialogRunner {
 public:
  virtual ~MoveDialogRunner() = default;
  virtual bool run(int current, int count, int* target) = 0;
};

class MovePresenter {
 public:
  MovePresenter(View& view, Messages& messages, int current, int count)
      : view_(view), messages_(messages), current_(current), count_(count) {}
  void on_init();
  void on_ok();
  void on_cancel() { view_.close(2); }
  // The place OK accepted.
  int target() const { return target_; }

 private:
  View& view_;
  Messages& messages_;
  int current_;
  int count_;
  int target_ = -1;
};

class IndexDialogPresenter {
 public:
  IndexDialogPresenter(View& view, Messages& messages, Help& help, GuiWorkArea& area, MoveDialogRunner& mover)
      : view_(view), messages_(messages), help_(help), area_(area), mover_(mover) {}

  void on_init();
  void on_selection();
  void on_add();
  void on_update();
  void on_delete();
  void on_move();
  void on_ok();
  void on_cancel() { view_.close(0); }
  void on_help() { help_.show_context(kIndexHelpContext); }

 private:
  // Checks a key text; on a fault shows its message and returns false.
  bool key_accepted(const std::string& text);
  void set_items(const std::vector<std::string>& items, const std::vector<int>& selection);

  View& view_;
  Messages& messages_;
  Help& help_;
  GuiWorkArea& area_;
  MoveDialogRunner& mover_;
};
