// The record reconstruction dialog's window (reconstruction_dialog.h):
// widgets in code, each control named by its id, each signal to one
// presenter method.
#include "gui/qt/reconstruction_dialog.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QVBoxLayout>

#include "gui/qt/ctrl_tab.h"
#include "gui/qt/dialog_parts.h"
#include "gui/qt/record_view.h"

// Builds the dialog's widgets in code, takes their texts from the label table and passes what the
// user does to presenter_, which works on them through view_. Closing runs the other way: the
// presenter ends the dialog through the callback given to view_, which calls done(r), while
// reject() only asks the presenter to cancel. The preview callback uses preview_ when it is
// called, not here, so the contents view that fills it has to be made before on_init() runs. The
// edit and list signals are connected last, after the initial filling.
ReconstructionDialog::ReconstructionDialog(GuiWorkArea& area, Messages& messages, Help& help, bool text_input,
                                           uint64_t record_length, QWidget* parent)
    : QDialog(parent), view_(this, [this](int r) { done(r); }),
      presenter_(view_, area,
                 ReconServices{messages, help, [this, &area] { return preview_->open(preview_input_, area); }},
                 text_input, record_length) {
  setObjectName("DMRECONDLG");
  install_ctrl_tab(this);
  const LabelTable t{kReconLabels, kReconLabelCount};
  setWindowTitle(t.text(kIdReconCaption));
  const int ch = fontMetrics().horizontalAdvance('0');
  // Makes a line edit nine '0' characters wide, for the numeric fields. This sets only the width
  // on screen; it does not limit how much can be typed.
  auto number = [this, ch](int id) {
    auto* e = named(new QLineEdit(this), id);
    e->setFixedWidth(ch * 9);
    return e;
  };

  // The input field.
  auto* field_box = new QGroupBox(t.text(kIdReconFieldGroup), this);
  auto* fg = new QGridLayout(field_box);
  QLineEdit* position = number(kIdReconPosition);
  QLineEdit* length = number(kIdReconLength);
  QPushButton* apply_field = button(t, kIdReconApplyField, this, [this] { presenter_.on_apply_field(); });
  apply_field->setDefault(true);
  fg->addWidget(buddy_label(t, kIdReconPosition, position, this), 0, 0);
  fg->addWidget(position, 0, 1, Qt::AlignLeft);
  fg->addWidget(buddy_label(t, kIdReconLength, length, this), 1, 0);
  fg->addWidget(length, 1, 1, Qt::AlignLeft);
  fg->addWidget(apply_field, 1, 3);
  // Column 2 holds no widget in this box, so it takes the spare width: the edits stay at the left
  // and Apply is pushed to the right edge.
  fg->setColumnStretch(2, 1);

  // The self-defined value.
  auto* value_box = new QGroupBox(t.text(kIdReconValueGroup), this);
  auto* vg = new QGridLayout(value_box);
  auto* value = named(new QLineEdit(this), kIdReconValue);
  auto* type = named(new QComboBox(this), kIdReconType);
  QLineEdit* value_length = number(kIdReconValueLength);
  auto* code = named(new QComboBox(this), kIdReconCode);
  QPushButton* apply_value = button(t, kIdReconApplyValue, this, [this] { presenter_.on_apply_value(); });
  vg->addWidget(buddy_label(t, kIdReconValue, value, this), 0, 0);
  // Spans columns 1 to 3, so the value can use the full width, stretch column included. The code
  // combo below spans only 1 and 2, which leaves column 3 for Apply.
  vg->addWidget(value, 0, 1, 1, 3);
  vg->addWidget(buddy_label(t, kIdReconType, type, this), 1, 0);
  vg->addWidget(type, 1, 1, 1, 3);
  vg->addWidget(buddy_label(t, kIdReconValueLength, value_length, this), 2, 0);
  vg->addWidget(value_length, 2, 1, Qt::AlignLeft);
  vg->addWidget(buddy_label(t, kIdReconCode, code, this), 3, 0);
  vg->addWidget(code, 3, 1, 1, 2);
  vg->addWidget(apply_value, 3, 3);
  vg->setColumnStretch(2, 1);

  auto* left = new QVBoxLayout;
  left->addWidget(field_box);
  left->addWidget(value_box);
  left->addStretch(1);

  // The field list.
  auto* list = named(new QListWidget(this), kIdReconList);
  // In this mode a click toggles one entry and leaves the others selected, so several can be
  // marked without a modifier key.
  list->setSelectionMode(QAbstractItemView::MultiSelection);
  list->setMinimumWidth(ch * 24);
  QPushButton* del = button(t, kIdReconDelete, this, [this] { presenter_.on_delete(); });
  // Also sets preview_, and reads preview_input_ from the parent window's controls if there is a
  // parent.
  RecordView* contents = make_param_contents_view(this, view_, kIdReconContents, kPickReconstruction, &preview_,
                                                  area, &preview_input_);
  lay_out_with_contents(this, editor_and_list(left, buddy_label(t, kIdReconList, list, this), list, del),
                        buddy_label(t, kIdReconContents, contents, this),
                        contents,
                        button_row(
                            t, kIdReconOk, kIdReconCancel, kIdReconHelp, this, [this] { presenter_.on_ok(); },
                            [this] { presenter_.on_cancel(); }, [this] { presenter_.on_help(); }));

  // Has to come before the connections below: textChanged also fires when code sets a text, so the
  // initial values would otherwise reach the presenter as changes by the user.
  presenter_.on_init();
  for (QLineEdit* e : {position, length}) {
    connect(e, &QLineEdit::textChanged, this, [this] { presenter_.on_field_changed(); });
  }
  for (QLineEdit* e : {value, value_length}) {
    connect(e, &QLineEdit::textChanged, this, [this] { presenter_.on_value_changed(); });
  }
  connect(list, &QListWidget::itemSelectionChanged, this, [this] { presenter_.on_list_changed(); });
  position->setFocus();
}
