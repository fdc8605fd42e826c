// Small builders shared by the definition dialogs' windows: a control
// labelled from its dialog's LabelEntry table, with its objectName set to
// its id, the row of OK, Cancel and Help buttons, and the layouts of the
// dialogs that edit a list over a record contents view.
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <QWidget>
#include <cstddef>
#include <functional>

#include "gui/qt/widget_view.h"
#include "gui/text/labels.h"

struct LabelTable {
  const LabelEntry* entries;
  size_t count;
  QString text(int id) const { return QString::fromUtf8(label_text(entries, count, id, gui_language())); }
};

template <typename W>
W* named(W* w, int id) {
  w->setObjectName(control_name(id));
  return w;
}

inline QLabel* buddy_label(const LabelTable& t, int id, QWidget* buddy, QWidget* parent) {
  auto* l = new QLabel(t.text(id), parent);
  l->setBuddy(buddy);
  return l;
}

inline QRadioButton* radio(const LabelTable& t, int id, QWidget* parent) {
  return named(new QRadioButton(t.text(id), parent), id);
}

inline QCheckBox* check_box(const LabelTable& t, int id, QWidget* parent) {
  return named(new QCheckBox(t.text(id), parent), id);
}

inline QPushButton* button(const LabelTable& t, int id, QWidget* parent, std::function<void()> on_click) {
  auto* b = named(new QPushButton(t.text(id), parent), id);
  b->setAutoDefault(false);
  QObject::connect(b, &QPushButton::clicked, parent, [f = std::move(on_click)] { f(); });
  return b;
}

// Buttons `ok_id`, `cancel_id` and `help_id`, right-aligned; the first is
// the default button when `ok_is_default`.
inline QHBoxLayout* button_row(const LabelTable& t, int ok_id, int cancel_id, int help_id, QWidget* parent,
                               std::function<void()> ok, std::function<void()> cancel, std::function<void()> help,
                               bool ok_is_default = false) {
  auto* row = new QHBoxLayout;
  row->addStretch(1);
  QPushButton* b_ok = button(t, ok_id, parent, std::move(ok));
  b_ok->setDefault(ok_is_default);
  row->addWidget(b_ok);
  row->addWidget(button(t, cancel_id, parent, std::move(cancel)));
  row->addWidget(button(t, help_id, parent, std::move(help)));
  return row;
}

// OK (the default button), Cancel and Help, right-aligned.
inline QHBoxLayout* ok_cancel_help(const LabelTable& t, int help_id, QWidget* parent, std::function<void()> ok,
                                   std::function<void()> cancel, std::function<void()> help) {
  return button_row(t, 1, 2, help_id, parent, std::move(ok), std::move(cancel), std::move(help), true);
}

// The top of a dialog that edits a list: its editing controls on the left;
// on the right the list under its label, taking the spare width, with the
// Delete button under it on the right.
inline QHBoxLayout* editor_and_list(QLayout* editor, QLabel* list_label, QWidget* list, QWidget* del) {
  auto* right = new QVBoxLayout;
  right->addWidget(list_label);
  right->addWidget(list, 1);
  auto* del_row = new QHBoxLayout;
  del_row->addStretch(1);
  del_row->addWidget(del);
  right->addLayout(del_row);
  auto* top = new QHBoxLayout;
  top->addLayout(editor);
  top->addSpacing(8);
  top->addLayout(right, 1);
  return top;
}

// A dialog with a record contents view: its top, the view under its label,
// then its buttons; the dialog keeps the size the layout gives it.
inline void lay_out_with_contents(QWidget* dialog, QLayout* top, QLabel* contents_label, QWidget* contents,
                                  QLayout* buttons) {
  auto* all = new QVBoxLayout(dialog);
  all->addLayout(top);
  all->addWidget(contents_label);
  all->addWidget(contents);
  all->addSpacing(4);
  all->addLayout(buttons);
  all->setSizeConstraint(QLayout::SetFixedSize);
}
