// The record selection dialog DMSELDLG ("Record Selection Field") and its
// expression dialog DMSELSDLG ("Record Selection Field - Field
// Combination"): presenters over the view, the messages and the work
// area's current definition.
//
// SelectionPresenter
//   on_init        fills the lists (only "ASCII(asc)" and no "Decimal
//                  Number" for Text input), checks the field pair and OR,
//                  lists the stored conditions and takes the stored
//                  combination (an expression becomes the pending one; a
//                  SelectCond that names none: 1057 at severity 5 and the
//                  stored selection dropped), then the enabled states
//   on_field_pair / on_field_value   the two operand radios
//   on_edit_changed                  Apply on when the needed edits hold text
//   on_type_changed                  Expand on for an asc field
//   on_or / on_and / on_other        the combination radios
//   on_list_changed                  Delete follows the selection (not with Other)
//   on_apply       checks the fields (condition_entry.h) and inserts the
//                  condition before the first selected one, or appends it
//   on_delete      removes the selected conditions (446 when none)
//   on_set_up      opens the expression dialog (only while Other is checked)
//   on_expand      hands the option bytes to the key option dialog and back
//   on_ok          535 for unapplied fields; no conditions: no selection;
//                  Other without an expression or with a reference outside
//                  C1..Cn: 449; else the joined text and the block, stored
//                  with the conditions and the SelectCond
//   on_cancel      closes; the work area keeps what it holds
//
// Inserting or deleting conditions renumbers C1..Cn; the pending expression
// is renumbered with them, so it keeps naming the same conditions. When a
// deleted condition is named by the expression, the expression is dropped
// and OK asks for a new one with 449.
//
//   on_view_compared / on_view_comparing
//                  the field views (4124, 4125): the work area's pick target
//                  becomes 20 (compared) or 21 (comparing) and the selection
//                  field view opens (gui/select/field_view.h), which may
//                  write that field's Position and Length; 500 naming
//                  "Field View" when it cannot. 4124 is enabled while a field
//                  view can be opened, 4125 also only with the field pair.
//
// ExpressionPresenter
//   on_init        the conditions as "C<n> <text>" and the pending expression
//   on_ok          check_expression (449, 700 to 703); the checked text, its
//                  references in upper case, becomes the pending expression
//   on_cancel      closes without a change
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "gui/preview/field_picking.h"
#include "gui/services/help.h"
#include "gui/services/messages.h"
#include "gui/text/labels.h"
#include "gui/view/view.h"
#include "gui/workarea/work_area.h"

extern const LabelEntry kSelectionLabels[];
extern const size_t kSelectionLabelCount;

// Caption ids of the two dialogs (our own numbers).
constexpr int kIdSelCaption = 4190;
constexpr int kIdSelExpressionCaption = 4191;
// Static texts without a control id of their own.
constexpr int kIdSelComparedGroup = 4192;     // "Compared Field"
constexpr int kIdSelComparingGroup = 4193;    // "Comparing Field"
constexpr int kIdSelValueGroup = 4194;        // "Self-defined Value"
constexpr int kIdSelCombineGroup = 4195;      // "Combination"
constexpr int kIdSelExampleGroup = 4196;      // "Example"
constexpr int kIdSelExampleText = 4197;       // "   (C1 && C2) | (C3 && C4)"
constexpr int kIdSelExampleNotes = 4198;      // "Notes:  && : AND,  | : OR"

// The lists of the dialog.
std::vector<std::string> selection_type_texts(bool text_input);
std::vector<std::string> selection_operator_texts();

struct SelectionServices {
  Messages& messages;
  Help& help;
  // Opens the expression dialog over the conditions; it may replace the
  // pending expression. false when it could not be opened (message 500).
  std::function<bool(const std::vector<std::string>& conditions, std::string* pending)> open_expression;
  // Opens the key option dialog with the work area's option bytes; empty
  // while that dialog does not exist (Expand then stays disabled).
  std::function<void()> open_key_options;
  // Opens the selection field view for the compared (20) or comparing (21)
  // field; false when it could not be opened (message 500). Empty: the
  // View buttons stay disabled.
  std::function<bool(uint32_t target)> open_field_view = {};
};

class SelectionPresenter {
 public:
  SelectionPresenter(View& view, GuiWorkArea& area, SelectionServices services, bool text_input,
                     uint64_t record_length);

  void on_init();
  void on_field_pair() { set_pair(true); }
  void on_field_value() { set_pair(false); }
  void on_edit_changed();
  void on_type_changed();
  void on_or();
  void on_and();
  void on_other();
  void on_list_changed();
  void on_apply();
  void on_delete();
  void on_set_up();
  void on_view_compared() { open_field_view(kPickTargetCompared); }
  void on_view_comparing() { open_field_view(kPickTargetComparing); }
  void on_expand();
  void on_ok();
  void on_cancel() { view_.close(2); }
  void on_help() { services_.help.show_context(1008); }

  const std::string& pending_expression() const { return pending_; }

 private:
  void set_pair(bool pair);
  void open_field_view(uint32_t target);
  bool apply_ready();
  void enable_combination();
  void renumber_after_insert(size_t at);
  void renumber_after_delete(const std::vector<int>& rows);
  void release_selection(bool with_cond);

  View& view_;
  GuiWorkArea& area_;
  SelectionServices services_;
  bool text_input_;
  uint64_t record_length_;
  uint8_t option_bits_ = 0;
  uint8_t wide_bits_ = 0;
  std::string pending_;   // the pending expression; empty: none
};

class ExpressionPresenter {
 public:
  ExpressionPresenter(View& view, Messages& messages, Help& help, std::vector<std::string> conditions,
                      std::string* pending)
      : view_(view), messages_(messages), help_(help), conditions_(std::move(conditions)), pending_(pending) {}

  void on_init();
  void on_ok();
  void on_cancel() { view_.close(2); }
  void on_help() { help_.show_context(1010); }

 private:
  View& view_;
  Messages& messages_;
  Help& help_;
  std::vector<std::string> conditions_;
  std::string* pending_;
};
