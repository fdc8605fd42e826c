// Field picking in the record preview (field_picking.h): how a press, a
// drag and a release over the contents view become a position and a
// length in the dialog's edits, for fixed positions, floating fields and
// the hexadecimal layout. The helpers at the top find fields and
// separators in a display line; FieldPicker keeps the selection as the
// edit control did (an anchor end and a caret end) and runs the start and
// extent steps on it.
#include "gui/preview/field_picking.h"

#include <algorithm>
#include <cstring>

#include "gui/edits/file_names.h"
#include "gui/workarea/name_tables.h"

namespace {

bool blank(char c) { return c == ' ' || c == '\t'; }

// Bytes of the character at i: a lead byte takes the next byte with it.
uint32_t char_width(const std::string& line, uint32_t i) {
  return is_lead_byte(static_cast<uint8_t>(line[i])) && i + 1 < line.size() ? 2 : 1;
}

bool separator_at(const std::string& line, uint32_t i, const std::string& sep) {
  return line.size() - i >= sep.size() && std::memcmp(line.data() + i, sep.data(), sep.size()) == 0;
}

// Without a literal, a blank or tab that begins a run after a field (or
// stands at the line start) is the separator.
bool blank_separator_at(const std::string& line, uint32_t j) {
  return blank(line[j]) && (j == 0 || !blank(line[j - 1]));
}

}  // namespace

PickEdits pick_edits(int kind, uint32_t pick_target) {
  switch (kind) {
    case kPickKeyField: return {4402, 4403};
    case kPickReconstruction: return {4200, 4201};
    case kPickSummation: return {4300, 4301};
    case kPickSelectionView:
      if (pick_target == kPickTargetCompared || pick_target == kPickTargetComparing) return {4128, 4129};
      return {};
    default: return {};
  }
}

PickRules pick_rules(const GuiWorkArea& area, uint8_t input_format_code, bool is_text) {
  PickRules r;
  r.hex = !is_text;
  const RecordDefinition* d = area.record_definition ? &*area.record_definition : nullptr;
  r.floating = input_format_code == kFmtText && d && d->field_form == kFieldFormFloating;
  if (r.floating && !d->separator_literal.empty() && !parse_separator_literal(d->separator_literal, &r.separator)) {
    r.separator.clear();
  }
  return r;
}

PickPointClass classify_pick_point(const std::string& line, uint32_t column, const std::string& sep) {
  PickPointClass c;
  if (column >= line.size()) {
    c.kind = PickPointKind::kLineEnd;
    return c;
  }
  if (sep.empty()) {
    if (!blank(line[column])) return c;
    if (blank_separator_at(line, column)) {
      c.kind = PickPointKind::kSeparatorStart;
      return c;
    }
    for (uint32_t j = column; j > 0 && blank(line[j - 1]); --j) ++c.blanks_before;
    return c;
  }
  uint32_t i = 0;
  while (i < column) {
    if (separator_at(line, i, sep)) {
      if (i + sep.size() <= column) {
        i += static_cast<uint32_t>(sep.size());
        continue;
      }
      c.kind = PickPointKind::kInsideSeparator;
      c.offset = column - i;
      return c;
    }
    i += char_width(line, i);
  }
  // A column inside a double-byte character (i past it) lies in a field.
  if (i == column && separator_at(line, column, sep)) c.kind = PickPointKind::kSeparatorStart;
  return c;
}

uint32_t field_start_column(const std::string& line, uint32_t column, const std::string& sep) {
  column = std::min<uint32_t>(column, static_cast<uint32_t>(line.size()));
  if (sep.empty()) {
    for (uint32_t j = column; j > 0; --j) {
      if (blank_separator_at(line, j - 1)) return j;
    }
    return 0;
  }
  uint32_t start = 0;
  for (uint32_t i = 0; i < column;) {
    if (separator_at(line, i, sep) && i + sep.size() <= column) {
      i += static_cast<uint32_t>(sep.size());
      start = i;
    } else {
      i += char_width(line, i);
    }
  }
  return start;
}

uint32_t count_fields_before(const std::string& line, uint32_t column, const std::string& sep) {
  column = std::min<uint32_t>(column, static_cast<uint32_t>(line.size()));
  uint32_t n = 0;
  if (sep.empty()) {
    for (uint32_t j = 1; j < column; ++j) n += blank_separator_at(line, j) ? 1 : 0;
    return n;
  }
  for (uint32_t i = 0; i < column;) {
    if (separator_at(line, i, sep)) {
      ++n;
      i += static_cast<uint32_t>(sep.size());
    } else {
      i += char_width(line, i);
    }
  }
  return n;
}

const std::string& FieldPicker::source(size_t line) const { return preview_.lines[line].source; }

ColumnPoint FieldPicker::column_point(PickPoint p) const {
  ColumnPoint c;
  if (preview_.lines.empty()) return c;
  c.line = std::min(p.line, preview_.lines.size() - 1);
  const PreviewLine& l = preview_.lines[c.line];
  c.column = l.column_of_cell(std::min(p.cell, l.cells()));
  return c;
}

PickPoint FieldPicker::cell_point(ColumnPoint c) const {
  if (preview_.lines.empty()) return {};
  return {c.line, preview_.lines[c.line].cell_of_column(c.column)};
}

void FieldPicker::write(int id, uint32_t value) {
  if (id != 0) dialog_.set_text(id, std::to_string(value));
}

void FieldPicker::press(PickPoint p) {
  if (preview_.lines.empty()) return;
  anchor_ = caret_ = column_point(p);
  pressed_ = true;
  dragging_ = false;
}

void FieldPicker::move(PickPoint p) {
  if (!pressed_) return;
  if (!rules_.floating || !dragging_) start_step();
  if (dragging_) extent_step();
  dragging_ = true;
  caret_ = column_point(p);
}

void FieldPicker::release(PickPoint p) {
  if (!pressed_) return;
  pressed_ = false;
  if (!dragging_) return;
  // The last move's point is where the selection ends; a release elsewhere
  // moves there first.
  if (!(column_point(p) == caret_)) {
    pressed_ = true;
    move(p);
    pressed_ = false;
  }
  // The position follows the extent step here, so that it is the one of the
  // selection that step leaves (a hexadecimal start moved to its byte's
  // first digit, the rounding of a drag that just went left).
  const bool one_line = extent_step();
  if (!rules_.floating && one_line) start_step();
  dragging_ = false;
}

void FieldPicker::start_step() {
  ColumnPoint s = std::min(anchor_, caret_);
  const ColumnPoint e = std::max(anchor_, caret_);
  if (rules_.floating) {
    const std::string& line = source(s.line);
    const PickPointClass c = classify_pick_point(line, s.column, rules_.separator);
    if (c.kind == PickPointKind::kInsideSeparator) {
      s.column += static_cast<uint32_t>(rules_.separator.size()) - c.offset;
      anchor_ = caret_ = s;
    } else {
      if (c.blanks_before > 0) {
        // Inside a run of blanks: after the run's first blank, or the line
        // start for the blanks a line begins with.
        s.column = s.column == c.blanks_before ? 0 : s.column - (c.blanks_before - 1);
      } else {
        s.column = field_start_column(line, s.column, rules_.separator);
      }
      anchor_ = s;
      caret_ = e;
    }
  }
  if (!dragging_) pick_anchor_ = s;
  uint32_t value = s.column;
  if (rules_.hex) {
    value = leftward_ ? (value + 1) / 2 : value / 2;
  } else if (rules_.floating) {
    value = count_fields_before(source(s.line), s.column, rules_.separator);
  }
  write(edits_.position_id, value);
}

bool FieldPicker::extent_step() {
  ColumnPoint first = std::min(anchor_, caret_);
  ColumnPoint second = std::max(anchor_, caret_);
  if (second <= pick_anchor_) {
    leftward_ = true;
    std::swap(first, second);
  }
  if (rules_.hex && (first.column & 1) != 0) --first.column;
  if (!rules_.floating) {
    anchor_ = first;
    caret_ = second;
  }
  if (first.line != second.line) {
    multiline_ = true;
    anchor_ = caret_ = first;
    write(edits_.length_id, 0);
    if (!rules_.floating) write(edits_.position_id, 0);
    return false;
  }
  uint32_t count = std::max(first.column, second.column) - std::min(first.column, second.column);
  if (rules_.hex) count = (count - (count & 1)) / 2;
  write(edits_.length_id, count);
  return true;
}
