// The contents view of a dialog: the record preview of its input and the
// field picking over it, shared by the key field, selection view,
// summation and reconstruction dialogs.
//
//   preview_input(name, format, is_text, record_length, area)
//                               the input of a dialog of the parameter
//                               window, with the record definition's record
//                               separator.
//   preview_input_of_controls(param, area)
//                               the same read from the parameter window's
//                               controls: the first name of the input combo,
//                               the chosen input format, the record length.
//
// PreviewPane over the view (PreviewSurface, the Qt record view) and the
// dialog's controls:
//   open(input, area)   when the contents view opens: the picking state
//                       starts afresh; without an input name, format or
//                       record length, or when the preview cannot be
//                       loaded, the contents view is disabled and nothing
//                       is said; otherwise the view shows the lines and
//                       the picking edits of the dialog's kind
//                       (field_picking.h; the selection view's by the
//                       work area's pick target) receive picked values.
//   on_press / on_move / on_release
//                       the mouse in the view, as a line and a cell; the
//                       view then shows the picker's selection.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "gui/preview/field_picking.h"
#include "gui/preview/record_preview.h"
#include "gui/view/view.h"
#include "gui/workarea/work_area.h"

// What the pane needs of the contents view beyond enabling it.
class PreviewSurface {
 public:
  virtual ~PreviewSurface() = default;
  // One text per line, UTF-8, one code point a cell.
  virtual void set_lines(const std::vector<std::string>& lines) = 0;
  virtual void set_selection(PickPoint anchor, PickPoint caret) = 0;
};

PreviewInput preview_input(const std::string& input_name, uint8_t input_format_code, bool is_text, int record_length,
                           const GuiWorkArea& area);
PreviewInput preview_input_of_controls(View& param, const GuiWorkArea& area);

class PreviewPane {
 public:
  PreviewPane(PreviewSurface& surface, View& dialog, int contents_id, int kind)
      : surface_(surface), dialog_(dialog), contents_id_(contents_id), kind_(kind) {}

  bool open(const PreviewInput& input, const GuiWorkArea& area);
  void on_press(PickPoint p);
  void on_move(PickPoint p);
  void on_release(PickPoint p);

  bool showing() const { return picker_ != nullptr; }
  const RecordPreview& preview() const { return preview_; }

 private:
  void show_selection();

  PreviewSurface& surface_;
  View& dialog_;
  int contents_id_;
  int kind_;
  RecordPreview preview_;
  std::unique_ptr<FieldPicker> picker_;
};
