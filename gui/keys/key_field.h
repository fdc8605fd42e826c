// The key field dialog DMKEYFLD ("Key Field"): the key list of a sort or
// merge definition edited item by item, opened by the parameter window's
// "Vie&w..." button beside the key combo. It works on a copy of the key
// combo's text and writes the joined list back at OK.
//
//   KeyFieldHost                what the dialog needs of its owner: writing
//                               the key combo, focusing it, and running the
//                               per-field option dialog modally.
//   dialog_record_length(text)  the record length the dialog checks against:
//                               at most the first ten characters of the
//                               parameter window's record-length edit as a
//                               decimal number; 0 when there is none.
//   key_field_title_suffix      the caption's suffix by the input format
//                               ("(Binary)", "(Text)" only with a record
//                               definition, the six COBOL forms, else "").
//   prepare_key_field(param, area)
//                               what the parameter window hands the dialog
//                               before it opens: the record length (above)
//                               and the input format code of its input
//                               format list (0 when none is chosen). Returns
//                               the key combo's text.
//   ParamKeyHost                a KeyFieldHost over the parameter window's
//                               controls (key combo 4002) and a runner of
//                               the option dialog.
//
// KeyFieldPresenter:
//   on_init(key_text)   lists the items of the key text (key_item_grammar.h;
//                       on a fault: the message, the key combo focused, and
//                       false: the dialog closes at once), sets the caption,
//                       fills the type list with the first 15 key types and
//                       selects ASCII, checks Ascend, disables Apply and
//                       Delete, and disables the record contents view; the
//                       dialog's record preview (gui/preview/preview_pane.h)
//                       enables it when it shows the input's records.
//   on_edit_changed     Apply is enabled while position and length both
//                       hold text.
//   on_type_changed     Expand is enabled while the type is ASCII.
//   on_selection_changed Delete is enabled while items are selected.
//   on_apply            checks position and length (the whole texts) in
//                       order: 555 empty, 423 not numeric, 423 no type, then
//                       against the record length (473 position, 474 bit
//                       length, 476 length 0, 473 length, 475 key end) or,
//                       without one, against the limits (477 position over
//                       31999, 478 length or key end over 32000); each
//                       failure focuses its edit with the text selected.
//                       Then inserts "pos.lenTYPE" + a/r + option letters
//                       (asc only: b d i j n from field_option_bits, then w)
//                       before the first selected item or at the end, empties
//                       both edits and focuses the position edit.
//   on_delete           removes the selected items; focus to the list, or to
//                       the contents view when the list is empty.
//   on_expand           the per-field option dialog: DMHIFLD for a Text
//                       input, else DMHIFLDB; the focus returns to Expand.
//   on_ok               with a pending entry asks 535 (No keeps the dialog
//                       open, focus on Apply); writes the items joined by
//                       one blank into the key combo, clears the input
//                       format and option bytes, ends with 1.
//   on_cancel           clears the input format and option bytes, ends with
//                       2; the key combo is unchanged.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "gui/keys/key_dialog_ids.h"
#include "gui/services/help.h"
#include "gui/services/messages.h"
#include "gui/view/view.h"
#include "gui/workarea/work_area.h"

class KeyFieldHost {
 public:
  virtual ~KeyFieldHost() = default;
  virtual void store_key_text(const std::string& text) = 0;
  virtual void focus_key_combo() = 0;
  // Runs DMHIFLD (kFieldOptionsFull) or DMHIFLDB; false when it could not
  // be opened.
  virtual bool open_field_options(int mode) = 0;
};

int dialog_record_length(const std::string& record_length_edit);
const char* key_field_title_suffix(uint8_t input_format_code, bool record_definition_set);

std::string prepare_key_field(View& param, GuiWorkArea& area);

class ParamKeyHost : public KeyFieldHost {
 public:
  ParamKeyHost(View& param, std::function<bool(int mode)> run_options)
      : param_(param), run_options_(std::move(run_options)) {}
  void store_key_text(const std::string& text) override;
  void focus_key_combo() override;
  bool open_field_options(int mode) override { return run_options_ && run_options_(mode); }

 private:
  View& param_;
  std::function<bool(int)> run_options_;
};

// Key types the type list offers (the collating-sequence type is accepted
// in key text only).
constexpr int kKeyFieldTypeCount = 15;
constexpr int kKeyTypeBit = 1;

class KeyFieldPresenter {
 public:
  KeyFieldPresenter(View& view, Messages& messages, Help& help, GuiWorkArea& area, KeyFieldHost& host)
      : view_(view), messages_(messages), help_(help), area_(area), host_(host) {}

  bool on_init(const std::string& key_text);
  void on_edit_changed();
  void on_type_changed();
  void on_selection_changed();
  void on_apply();
  void on_delete();
  void on_expand();
  void on_ok();
  void on_cancel();
  void on_help() { help_.show_context(kHelpKeyField); }

 private:
  bool refuse(int message, int name, int focus_id);
  bool read_number(int id, int name, uint64_t* value);
  void clear_hand_over();

  View& view_;
  Messages& messages_;
  Help& help_;
  GuiWorkArea& area_;
  KeyFieldHost& host_;
};
