// The record contents view (record_view.h).
#include "gui/qt/record_view.h"

#include <QFontDatabase>
#include <QMouseEvent>
#include <QTextBlock>

#include "gui/qt/dialog_parts.h"
#include "gui/qt/widget_view.h"

// Shows preview lines as one text block each and turns mouse positions into line and cell points.
// The left button's press, move and release go out as signals instead of reaching QPlainTextEdit,
// so dragging selects nothing by itself. The functions at the end connect those signals to a
// PreviewPane, which is given the view as its surface, and set_selection() draws what it is told
// to.
RecordView::RecordView(QWidget* parent) : QPlainTextEdit(parent) {
  setReadOnly(true);
  setLineWrapMode(QPlainTextEdit::NoWrap);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  // A fixed-pitch font of the dialog's text size.
  QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  // pointSizeF() is -1 for a font sized in pixels; the system font then keeps its own size.
  if (parent && parent->font().pointSizeF() > 0) font.setPointSizeF(parent->font().pointSizeF());
  setFont(font);
  // The selection shows alike in an inactive window (the view keeps its
  // selection visible); losing the focus clears it (focusOutEvent).
  QPalette p = palette();
  p.setColor(QPalette::Inactive, QPalette::Highlight, p.color(QPalette::Active, QPalette::Highlight));
  p.setColor(QPalette::Inactive, QPalette::HighlightedText, p.color(QPalette::Active, QPalette::HighlightedText));
  setPalette(p);
}

void RecordView::set_lines(const std::vector<std::string>& lines) {
  QString text;
  for (size_t i = 0; i < lines.size(); ++i) {
    // Newlines go only between lines, so block number and line index agree and no empty block
    // follows the last line.
    if (i) text += QChar('\n');
    text += qs(lines[i]);
  }
  setPlainText(text);
}

int RecordView::position_of(PickPoint p) const {
  const QTextBlock b = document()->findBlockByNumber(static_cast<int>(p.line));
  if (!b.isValid()) return 0;
  return b.position() + std::min(static_cast<int>(p.cell), b.length() - 1);
}

void RecordView::set_selection(PickPoint anchor, PickPoint caret) {
  QTextCursor c(document());
  c.setPosition(position_of(anchor));
  // KeepAnchor selects from anchor to caret, also backwards; equal points leave nothing selected.
  c.setPosition(position_of(caret), QTextCursor::KeepAnchor);
  setTextCursor(c);
}

PickPoint RecordView::point_at(const QPoint& viewport_point) const {
  const QTextCursor c = cursorForPosition(viewport_point);
  return {static_cast<size_t>(std::max(c.blockNumber(), 0)), static_cast<size_t>(std::max(c.positionInBlock(), 0))};
}

QPoint RecordView::point_of(PickPoint p) const {
  QTextCursor c(document());
  c.setPosition(position_of(p));
  const QRect r = cursorRect(c);
  // One pixel inside the left edge and halfway down the row, so that point_at() finds the same
  // cell again.
  return {r.left() + 1, r.center().y()};
}

void RecordView::mousePressEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) {
    QPlainTextEdit::mousePressEvent(e);
    return;
  }
  setFocus(Qt::MouseFocusReason);
  dragging_ = true;
  emit pressed(point_at(e->position().toPoint()));
}

void RecordView::mouseMoveEvent(QMouseEvent* e) {
  // Only a left press starts a drag; other moves are dropped and do not reach the base class.
  if (!dragging_) return;
  emit moved(point_at(e->position().toPoint()));
}

void RecordView::mouseReleaseEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton || !dragging_) {
    QPlainTextEdit::mouseReleaseEvent(e);
    return;
  }
  // Cleared before the signal, so a slot that runs an event loop gets no further moves.
  dragging_ = false;
  emit released(point_at(e->position().toPoint()));
}

// Qt sends a double-click in place of the second press. Treating it as a press keeps each release
// paired and avoids the base class's word selection.
void RecordView::mouseDoubleClickEvent(QMouseEvent* e) { mousePressEvent(e); }

void RecordView::focusOutEvent(QFocusEvent* e) {
  QTextCursor c = textCursor();
  c.clearSelection();
  setTextCursor(c);
  QPlainTextEdit::focusOutEvent(e);
}

RecordView* make_contents_view(QWidget* dialog, View& view, int id, int kind, std::unique_ptr<PreviewPane>* pane) {
  auto* contents = named(new RecordView(dialog), id);
  *pane = std::make_unique<PreviewPane>(*contents, view, id, kind);
  // The slots keep this plain pointer, so the pane must not be replaced or destroyed while the
  // view can still emit.
  PreviewPane* p = pane->get();
  QObject::connect(contents, &RecordView::pressed, dialog, [p](PickPoint at) { p->on_press(at); });
  QObject::connect(contents, &RecordView::moved, dialog, [p](PickPoint at) { p->on_move(at); });
  QObject::connect(contents, &RecordView::released, dialog, [p](PickPoint at) { p->on_release(at); });
  return contents;
}

RecordView* make_param_contents_view(QWidget* dialog, View& view, int id, int kind,
                                     std::unique_ptr<PreviewPane>* pane, const GuiWorkArea& area,
                                     PreviewInput* input) {
  RecordView* contents = make_contents_view(dialog, view, id, kind, pane);
  // The height includes the frame and any scroll bar: with a font height of 16 it is 128 pixels in
  // all.
  contents->setFixedHeight(dialog->fontMetrics().height() * 8);
  if (QWidget* param = dialog->parentWidget()) {
    // A short-lived view over the parent's controls: the input is read once here and does not
    // follow later changes.
    WidgetView controls(param);
    *input = preview_input_of_controls(controls, area);
  }
  return contents;
}
