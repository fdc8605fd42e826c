// The selection field view's window (field_view_dialog.h).
#include "gui/qt/field_view_dialog.h"

#include <QGridLayout>
#include <QVBoxLayout>

#include "gui/qt/dialog_parts.h"
#include "gui/qt/record_view.h"

// Builds the window in which a field's position and length are typed or picked from the record
// contents. The pick target is read from the work area at construction and given to the presenter,
// while the contents view and its preview pane are made together. The preview is opened last, once
// the layout is complete.
FieldViewDialog::FieldViewDialog(GuiWorkArea& area, Messages& messages, Help& help, View& selection,
                                 const PreviewInput& preview, QWidget* parent)
    : QDialog(parent), view_(this, [this](int r) { done(r); }),
      presenter_(view_, messages, help, selection, area.pick_target) {
  setObjectName("DMSELFDLG");
  const LabelTable t{kFieldViewLabels, kFieldViewLabelCount};
  setWindowTitle(t.text(kIdFieldViewCaption));
  const int ch = fontMetrics().horizontalAdvance('0');

  auto* position = named(new QLineEdit(this), kIdFieldViewPosition);
  auto* length = named(new QLineEdit(this), kIdFieldViewLength);
  position->setFixedWidth(ch * 9);
  length->setFixedWidth(ch * 9);
  // preview_ is empty until this call fills it through the pointer, so the open() at the end
  // depends on it.
  auto* contents = make_contents_view(this, view_, kIdFieldViewContents, kPickSelectionView, &preview_);
  // The size is measured in the view's own font, which can differ from the dialog's: 64 digits by
  // 12 lines.
  contents->setMinimumSize(contents->fontMetrics().horizontalAdvance(QString(64, '0')),
                           contents->fontMetrics().height() * 12);

  auto* fields = new QHBoxLayout;
  fields->addWidget(buddy_label(t, kIdFieldViewPosition, position, this));
  fields->addWidget(position);
  fields->addSpacing(12);
  fields->addWidget(buddy_label(t, kIdFieldViewLength, length, this));
  fields->addWidget(length);
  fields->addStretch(1);

  auto* all = new QVBoxLayout(this);
  all->addLayout(fields);
  all->addWidget(buddy_label(t, kIdFieldViewContents, contents, this));
  all->addWidget(contents, 1);
  all->addSpacing(4);
  all->addLayout(ok_cancel_help(
      t, kIdFieldViewHelp, this, [this] { presenter_.on_ok(); }, [this] { presenter_.on_cancel(); },
      [this] { presenter_.on_help(); }));

  preview_->open(preview, area);
  position->setFocus();
}
