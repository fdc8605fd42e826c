// Field picking in the record preview: the user drags the mouse over the
// contents view and the dialog's position and length edits show the field
// marked. The contents view reports where the left button went down, moved
// and came up, as a line and a cell (record_preview.h); FieldPicker keeps
// the view's selection the way the dialogs' edit control did (an anchor
// end and a caret end, the caret following the mouse) and applies the
// rules on top of it.
//
// Layouts (pick_rules): floating fields when the input is Text and the
// record definition's field form is "Field"; fixed positions otherwise;
// hexadecimal (two display columns a byte) when the input is not Text.
//
//   press    an empty selection at the point; the drag has not begun.
//   move     the start step (fixed layouts on every move; floating only on
//            the first), then the extent step once the drag has begun; then
//            the caret goes to the point. A click without a move fills
//            nothing.
//   release  after a drag: the extent step, then, in fixed layouts and
//            when the selection stayed on one line, the start step, so that
//            the position written last is the one of the selection shown.
//
// Start step: floating fields first move the selection's start to the
// start of the field under it (classify_pick_point, field_start_column):
// at the line end, to the line's last field; on the first byte of a
// separator, to the field before it; inside a separator, the selection
// becomes empty after it; inside a field, to the field's start (without a
// separator literal a field picked by its start begins after the first
// blank of the run before it, and blanks at the line start lead back to
// the line start). The drag's first start step records the anchor. The
// position is the line column of the selection's start: halved in the
// hexadecimal layout (rounded up once a drag went left of its anchor,
// down before), the 0-based field number in the floating layout.
//
// Extent step: a drag that ended at or left of its anchor marks the
// picker "leftward" (kept until the contents view opens again) and puts
// the anchor end first; in the hexadecimal layout a first end on a byte's
// second digit moves back to its first; fixed layouts set the selection
// again from the first end to the second. Across lines the selection
// becomes empty at the first end and the length (fixed layouts: also the
// position) is 0. Otherwise the length is the selected columns (halved,
// an odd count less one, in the hexadecimal layout), counted after the
// first end moved, so the length always matches the selection shown.
//
// Separators of floating fields: the record definition's literal as
// bytes; it is recognised only at character boundaries, so a double-byte
// character is never taken apart. Without a literal, runs of blanks and
// tabs separate the fields, each run counting once, and blanks at a line
// start belong to no field.
//
// Receiving edits (pick_edits): the key field dialog 4402/4403, the
// reconstruction dialog 4200/4201, the summation dialog 4300/4301, the
// selection field view 4128/4129 only while the selection dialog's pick
// target is the compared (20) or comparing (21) field. Values are written
// as decimal text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "gui/preview/record_preview.h"
#include "gui/view/view.h"
#include "gui/workarea/work_area.h"

// The dialogs with a contents view.
enum PickingDialogKind : int {
  kPickClosed = 10,
  kPickKeyField = 11,       // DMKEYFLD
  kPickReconstruction = 12, // DMRECONDLG
  kPickSummation = 13,      // DMSUMDLG
  kPickSelectionView = 14,  // DMSELFDLG
};

constexpr uint32_t kPickTargetCompared = 20;
constexpr uint32_t kPickTargetComparing = 21;

struct PickEdits {
  int position_id = 0;   // 0: nothing is written
  int length_id = 0;
};
PickEdits pick_edits(int kind, uint32_t pick_target);

struct PickRules {
  bool floating = false;   // floating fields (Text with the field form "Field")
  bool hex = false;        // hexadecimal lines
  std::string separator;   // the floating fields' separator bytes; empty: blanks and tabs
};
// The rules of a preview from the record definition (field form and
// separator literal) and whether the input is Text.
PickRules pick_rules(const GuiWorkArea& area, uint8_t input_format_code, bool is_text);

// A point of the view: a line and a cell of it (cells() is the line end).
struct PickPoint {
  size_t line = 0;
  size_t cell = 0;
  bool operator==(const PickPoint& o) const { return line == o.line && cell == o.cell; }
};

// A point in display columns (bytes of a display line).
struct ColumnPoint {
  size_t line = 0;
  uint32_t column = 0;
  bool operator==(const ColumnPoint& o) const { return line == o.line && column == o.column; }
  bool operator<(const ColumnPoint& o) const { return line != o.line ? line < o.line : column < o.column; }
  bool operator<=(const ColumnPoint& o) const { return !(o < *this); }
};

// Kinds of point of a floating-field line.
enum class PickPointKind { kLineEnd, kSeparatorStart, kInsideSeparator, kInsideField };
struct PickPointClass {
  PickPointKind kind = PickPointKind::kInsideField;
  uint32_t offset = 0;          // inside a separator: the column's offset in it
  uint32_t blanks_before = 0;   // inside a run of blanks (no literal): blanks and tabs before the column
};
PickPointClass classify_pick_point(const std::string& line, uint32_t column, const std::string& separator);
// Where the field that holds the column begins (after the last separator
// before it; 0 when none).
uint32_t field_start_column(const std::string& line, uint32_t column, const std::string& separator);
// The 0-based number of the field that begins at the column.
uint32_t count_fields_before(const std::string& line, uint32_t column, const std::string& separator);

class FieldPicker {
 public:
  FieldPicker(const RecordPreview& preview, PickRules rules, View& dialog, PickEdits edits)
      : preview_(preview), rules_(std::move(rules)), dialog_(dialog), edits_(edits) {}

  void press(PickPoint p);
  void move(PickPoint p);
  void release(PickPoint p);

  // The selection to show: the anchor end and the caret end.
  PickPoint anchor() const { return cell_point(anchor_); }
  PickPoint caret() const { return cell_point(caret_); }
  bool leftward() const { return leftward_; }
  bool multiline() const { return multiline_; }

 private:
  void start_step();
  bool extent_step();   // false when the selection spanned lines
  void write(int id, uint32_t value);
  ColumnPoint column_point(PickPoint p) const;
  PickPoint cell_point(ColumnPoint p) const;
  const std::string& source(size_t line) const;

  const RecordPreview& preview_;
  PickRules rules_;
  View& dialog_;
  PickEdits edits_;
  ColumnPoint anchor_;        // the selection's anchor end
  ColumnPoint caret_;         // the selection's moving end
  ColumnPoint pick_anchor_;   // the selection's start when the drag began
  bool pressed_ = false;
  bool dragging_ = false;
  bool leftward_ = false;
  bool multiline_ = false;
};
