// The two key option dialogs.
//
// DefaultKeyPresenter: DMDEFKEY ("Key Item for All", main menu 1402) edits
// the work area's KeyOptionBlock: the equal-key choice, the order and the
// whole-record key options.
//   on_init   checks the equal-key radio of equal_key (1 FIFO, 2 Suppress,
//             any other value Not Guarantee), Reverse when order is 1, the
//             collating radio (arithmetic when compare_as_arith, else wide
//             when avail_wide_char, else Not Guarantee) and the four boxes.
//   on_ok     stores every control back (1 checked, 0 not; a missing block
//             is made), sets the main status panes 2 (""/"FIFO"/"Suppress"),
//             1 ("Asn"/"Rev") and 3 ("Key Option" when any option is on),
//             and ends the dialog with 1.
//   on_cancel ends it with 2 and changes nothing.
//
// FieldOptionPresenter: DMHIFLD (mode 1, with the four option boxes) and
// DMHIFLDB (any other mode, the collating group only) edit the options of
// the one key or selection field being built, in the work area's
// field_option_bits (b 0x01, d 0x02, i 0x04, j 0x08, n 0x40) and
// field_wide_bits (w 0x02).
//   on_init   checks the boxes present from the bits, the collating radio
//             (n, else w, else Not Guarantee) and disables the arithmetic
//             radio unless the input format is Text.
//   on_ok     rebuilds both bytes from the controls present (so DMHIFLDB
//             clears b, d, i and j) and ends with 1.
//   on_cancel ends with 2, the bytes unchanged.
#pragma once

#include "gui/ids/status_panes.h"
#include "gui/keys/key_dialog_ids.h"
#include "gui/services/help.h"
#include "gui/view/view.h"
#include "gui/workarea/work_area.h"

// Bits of field_option_bits and field_wide_bits.
constexpr uint8_t kFieldOptBlanks = 0x01;
constexpr uint8_t kFieldOptDict = 0x02;
constexpr uint8_t kFieldOptCtrl = 0x04;
constexpr uint8_t kFieldOptUpper = 0x08;
constexpr uint8_t kFieldOptArith = 0x40;
constexpr uint8_t kFieldWide = 0x02;

// Modes of the per-field option dialog.
constexpr int kFieldOptionsFull = 1;       // DMHIFLD
constexpr int kFieldOptionsCollating = 2;  // DMHIFLDB

class DefaultKeyPresenter {
 public:
  DefaultKeyPresenter(View& view, Help& help, GuiWorkArea& area, StatusPanes& panes)
      : view_(view), help_(help), area_(area), panes_(panes) {}
  void on_init();
  void on_ok();
  void on_cancel() { view_.close(2); }
  void on_help() { help_.show_context(kHelpDefaultKey); }

 private:
  View& view_;
  Help& help_;
  GuiWorkArea& area_;
  StatusPanes& panes_;
};

class FieldOptionPresenter {
 public:
  FieldOptionPresenter(View& view, Help& help, GuiWorkArea& area, int mode)
      : view_(view), help_(help), area_(area), full_(mode == kFieldOptionsFull) {}
  bool has_option_boxes() const { return full_; }
  void on_init();
  void on_ok();
  void on_cancel() { view_.close(2); }
  void on_help() { help_.show_context(kHelpFieldOptions); }

 private:
  View& view_;
  Help& help_;
  GuiWorkArea& area_;
  bool full_;
};
