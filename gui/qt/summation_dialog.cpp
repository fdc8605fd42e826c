// The record summation dialog's window (summation_dialog.h): widgets in
// code, each control named by its id, each signal to one presenter method.
#include "gui/qt/summation_dialog.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QListWidget>
#include <QVBoxLayout>

#include "gui/qt/dialog_parts.h"
#include "gui/qt/record_view.h"

SummationDialog::SummationDialog(GuiWorkArea& area, Messages& messages, Help& help, bool text_input,
                                 uint64_t record_length, QWidget* parent)
    : QDialog(parent), view_(this, [this](int r) { done(r); }),
      presenter_(view_, area,
                 SummationServices{messages, help, [this, &area] { return preview_->open(preview_input_, area); }},
                 text_input, record_length) {
  setObjectName("DMSUMDLG");
  const LabelTable t{kSummationLabels, kSummationLabelCount};
  setWindowTitle(t.text(kIdSumCaption));
  const int ch = fontMetrics().horizontalAdvance('0');

  auto* position = named(new QLineEdit(this), kIdSumPosition);
  auto* length = named(new QLineEdit(this), kIdSumLength);
  position->setFixedWidth(ch * 9);
  length->setFixedWidth(ch * 9);
  auto* type = named(new QComboBox(this), kIdSumType);
  QPushButton* apply = button(t, kIdSumApply, this, [this] { presenter_.on_apply(); });
  apply->setDefault(true);

  auto* list = named(new QListWidget(this), kIdSumList);
  list->setSelectionMode(QAbstractItemView::MultiSelection);
  list->setMinimumWidth(ch * 22);
  list->setMinimumHeight(fontMetrics().height() * 7);
  QPushButton* del = button(t, kIdSumDelete, this, [this] { presenter_.on_delete(); });
  RecordView* contents = contents_view(area);

  auto* fields = new QGridLayout;
  fields->addWidget(buddy_label(t, kIdSumPosition, position, this), 0, 0);
  fields->addWidget(position, 0, 1, Qt::AlignLeft);
  fields->addWidget(buddy_label(t, kIdSumLength, length, this), 1, 0);
  fields->addWidget(length, 1, 1, Qt::AlignLeft);
  fields->addWidget(named(buddy_label(t, kIdSumTypeLabel, type, this), kIdSumTypeLabel), 2, 0);
  fields->addWidget(type, 2, 1);
  auto* apply_row = new QHBoxLayout;
  apply_row->addStretch(1);
  apply_row->addWidget(apply);
  auto* left = new QVBoxLayout;
  left->addLayout(fields);
  left->addLayout(apply_row);
  left->addStretch(1);

  auto* right = new QVBoxLayout;
  right->addWidget(buddy_label(t, kIdSumList, list, this));
  right->addWidget(list, 1);
  auto* del_row = new QHBoxLayout;
  del_row->addStretch(1);
  del_row->addWidget(del);
  right->addLayout(del_row);

  auto* top = new QHBoxLayout;
  top->addLayout(left);
  top->addSpacing(8);
  top->addLayout(right, 1);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(button(t, kIdSumOk, this, [this] { presenter_.on_ok(); }));
  buttons->addWidget(button(t, kIdSumCancel, this, [this] { presenter_.on_cancel(); }));
  buttons->addWidget(button(t, kIdSumHelp, this, [this] { presenter_.on_help(); }));

  auto* all = new QVBoxLayout(this);
  all->addLayout(top);
  all->addWidget(buddy_label(t, kIdSumContents, contents, this));
  all->addWidget(contents);
  all->addSpacing(4);
  all->addLayout(buttons);
  all->setSizeConstraint(QLayout::SetFixedSize);

  presenter_.on_init();
  connect(position, &QLineEdit::textChanged, this, [this] { presenter_.on_edit_changed(); });
  connect(length, &QLineEdit::textChanged, this, [this] { presenter_.on_edit_changed(); });
  connect(list, &QListWidget::itemSelectionChanged, this, [this] { presenter_.on_list_changed(); });
  position->setFocus();
}

RecordView* SummationDialog::contents_view(const GuiWorkArea& area) {
  auto* contents = make_contents_view(this, view_, kIdSumContents, kPickSummation, &preview_);
  contents->setFixedHeight(fontMetrics().height() * 8);
  if (QWidget* param = parentWidget()) {
    WidgetView controls(param);
    preview_input_ = preview_input_of_controls(controls, area);
  }
  return contents;
}
