// The record summation dialog's window (summation_dialog.h): widgets in
// code, each control named by its id, each signal to one presenter method.
#include "gui/qt/summation_dialog.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QListWidget>
#include <QVBoxLayout>

#include "gui/qt/ctrl_tab.h"
#include "gui/qt/dialog_parts.h"
#include "gui/qt/record_view.h"

// Builds the record summation window and connects it to the presenter, which holds the rules and
// closes the window through view_. The presenter opens the record preview through a callback that
// uses preview_ without a null check, so the contents view, which is given the address of
// preview_, is made before on_init. The edits and the list are connected only after on_init.
SummationDialog::SummationDialog(GuiWorkArea& area, Messages& messages, Help& help, bool text_input,
                                 uint64_t record_length, QWidget* parent)
    : QDialog(parent), view_(this, [this](int r) { done(r); }),
      presenter_(view_, area,
                 SummationServices{messages, help, [this, &area] { return preview_->open(preview_input_, area); }},
                 text_input, record_length) {
  setObjectName("DMSUMDLG");
  install_ctrl_tab(this);
  const LabelTable t{kSummationLabels, kSummationLabelCount};
  setWindowTitle(t.text(kIdSumCaption));
  // Widths are counted in digits of the dialog's font, so they follow the font size: 9 for the
  // edits, at least 22 for the list.
  const int ch = fontMetrics().horizontalAdvance('0');

  auto* position = named(new QLineEdit(this), kIdSumPosition);
  auto* length = named(new QLineEdit(this), kIdSumLength);
  position->setFixedWidth(ch * 9);
  length->setFixedWidth(ch * 9);
  auto* type = named(new QComboBox(this), kIdSumType);
  QPushButton* apply = button(t, kIdSumApply, this, [this] { presenter_.on_apply(); });
  // Apply, not OK, is made the default button, the one Enter presses while an edit has the focus.
  apply->setDefault(true);

  auto* list = named(new QListWidget(this), kIdSumList);
  list->setSelectionMode(QAbstractItemView::MultiSelection);
  list->setMinimumWidth(ch * 22);
  list->setMinimumHeight(fontMetrics().height() * 7);
  QPushButton* del = button(t, kIdSumDelete, this, [this] { presenter_.on_delete(); });
  RecordView* contents =
      make_param_contents_view(this, view_, kIdSumContents, kPickSummation, &preview_, area, &preview_input_);

  auto* fields = new QGridLayout;
  fields->addWidget(buddy_label(t, kIdSumPosition, position, this), 0, 0);
  fields->addWidget(position, 0, 1, Qt::AlignLeft);
  fields->addWidget(buddy_label(t, kIdSumLength, length, this), 1, 0);
  fields->addWidget(length, 1, 1, Qt::AlignLeft);
  // The type label has an id of its own, apart from the combo's, and is named by it.
  fields->addWidget(named(buddy_label(t, kIdSumTypeLabel, type, this), kIdSumTypeLabel), 2, 0);
  fields->addWidget(type, 2, 1);
  auto* apply_row = new QHBoxLayout;
  apply_row->addStretch(1);
  apply_row->addWidget(apply);
  auto* left = new QVBoxLayout;
  left->addLayout(fields);
  left->addLayout(apply_row);
  left->addStretch(1);

  lay_out_with_contents(this, editor_and_list(left, buddy_label(t, kIdSumList, list, this), list, del),
                        buddy_label(t, kIdSumContents, contents, this),
                        contents,
                        button_row(
                            t, kIdSumOk, kIdSumCancel, kIdSumHelp, this, [this] { presenter_.on_ok(); },
                            [this] { presenter_.on_cancel(); }, [this] { presenter_.on_help(); }));

  // Runs before the connections below, so text or selection set up here does not come back as a
  // user's change. Later changes made by the program, such as a drag filling the edits, do reach
  // on_edit_changed.
  presenter_.on_init();
  connect(position, &QLineEdit::textChanged, this, [this] { presenter_.on_edit_changed(); });
  connect(length, &QLineEdit::textChanged, this, [this] { presenter_.on_edit_changed(); });
  connect(list, &QListWidget::itemSelectionChanged, this, [this] { presenter_.on_list_changed(); });
  position->setFocus();
}
