// Small builders shared by the definition dialogs' windows: a control
// labelled from its dialog's LabelEntry table, with its objectName set to
// its id, and the row of OK, Cancel and Help buttons.
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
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

// OK (the default button), Cancel and Help, right-aligned.
inline QHBoxLayout* ok_cancel_help(const LabelTable& t, int help_id, QWidget* parent, std::function<void()> ok,
                                   std::function<void()> cancel, std::function<void()> help) {
  auto* row = new QHBoxLayout;
  row->addStretch(1);
  QPushButton* b_ok = button(t, 1, parent, std::move(ok));
  b_ok->setDefault(true);
  row->addWidget(b_ok);
  row->addWidget(button(t, 2, parent, std::move(cancel)));
  row->addWidget(button(t, help_id, parent, std::move(help)));
  return row;
}
