// The record contents view of the dialogs with a record preview: a
// read-only, fixed-pitch text view that shows the preview's lines and the
// selection it is told to show, and reports where the left mouse button
// went down, moved and came up as a line and a cell (one shown character:
// gui/preview/record_preview.h). It makes no selection of its own; the
// dialog's PreviewPane decides what is selected and what is picked.
// Losing the focus clears the selection shown.
#pragma once

#include <QPlainTextEdit>
#include <memory>
#include <string>
#include <vector>

#include "gui/preview/preview_pane.h"

class RecordView : public QPlainTextEdit, public PreviewSurface {
  Q_OBJECT

 public:
  explicit RecordView(QWidget* parent);

  void set_lines(const std::vector<std::string>& lines) override;
  void set_selection(PickPoint anchor, PickPoint caret) override;

  // The line and cell under a point of the viewport.
  PickPoint point_at(const QPoint& viewport_point) const;
  // The viewport point of a cell's left edge (tests drag from it).
  QPoint point_of(PickPoint p) const;

 signals:
  void pressed(PickPoint p);
  void moved(PickPoint p);
  void released(PickPoint p);

 protected:
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;
  void focusOutEvent(QFocusEvent* e) override;

 private:
  int position_of(PickPoint p) const;
  bool dragging_ = false;
};

// The contents view `id` of a dialog, with the PreviewPane of picking kind
// `kind` over the dialog's view in *pane and the view's mouse reports
// handed to it. The dialog sizes the view itself.
RecordView* make_contents_view(QWidget* dialog, View& view, int id, int kind, std::unique_ptr<PreviewPane>* pane);

// The same for a dialog the parameter window opens: eight lines high, and
// *input set to the preview input that window's controls give (the dialog's
// parent; left as it is without one).
RecordView* make_param_contents_view(QWidget* dialog, View& view, int id, int kind,
                                     std::unique_ptr<PreviewPane>* pane, const GuiWorkArea& area,
                                     PreviewInput* input);
