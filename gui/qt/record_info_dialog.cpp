// The record definition dialog's window (record_info_dialog.h).
#include "gui/qt/record_info_dialog.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QVBoxLayout>

#include "gui/qt/dialog_parts.h"

// Lays out the two radios, the two combos and the button row, then lets presenter_ set them up
// through view_. OK, Cancel and Help go straight to the presenter, and so does reject(). The
// dialog ends when the presenter has view_ call done(r).
RecordInfoDialog::RecordInfoDialog(Messages& messages, Help& help, GuiWorkArea& area, StatusPanes& panes,
                                   bool status_bar_shown, const std::string& history_path, QWidget* parent)
    : QDialog(parent),
      view_(this, [this](int r) { done(r); }),
      presenter_(view_, messages, help, area, panes, status_bar_shown, history_path) {
  setObjectName("DMREC");
  const LabelTable t{kRecordLabels, kRecordLabelCount};
  setWindowTitle(t.text(kIdRecCaption));

  auto* group = new QGroupBox(t.text(kIdRecFieldGroup), this);
  auto* radios = new QHBoxLayout(group);
  // Both radios are given the group box as parent; Qt makes radio buttons of one parent exclude
  // each other.
  radios->addWidget(radio(t, kIdRecFixed, group));
  radios->addWidget(radio(t, kIdRecFloating, group));
  radios->addStretch(1);

  auto* literal = named(new QComboBox(this), kIdRecSeparator);
  literal->setEditable(true);
  // A typed separator stays in the edit field; Enter does not add it to the list.
  literal->setInsertPolicy(QComboBox::NoInsert);
  literal->setCompleter(nullptr);  // the list offers its entries; typing never completes
  literal->setMinimumWidth(fontMetrics().horizontalAdvance('x') * 38);
  auto* record_sep = named(new QComboBox(this), kIdRecRecordSeparator);

  auto* grid = new QGridLayout;
  grid->addWidget(buddy_label(t, kIdRecSeparator, literal, this), 0, 0);
  grid->addWidget(literal, 0, 1);
  grid->addWidget(buddy_label(t, kIdRecRecordSeparator, record_sep, this), 1, 0);
  grid->addWidget(record_sep, 1, 1, Qt::AlignLeft);
  grid->setColumnStretch(1, 1);

  auto* all = new QVBoxLayout(this);
  all->addWidget(group);
  all->addLayout(grid);
  all->addSpacing(8);
  all->addLayout(ok_cancel_help(
      t, kIdRecHelp, this, [this] { presenter_.on_ok(); }, [this] { presenter_.on_cancel(); },
      [this] { presenter_.on_help(); }));
  // Ties the dialog to its size hint: the user cannot resize it, and it follows when its contents
  // need more room.
  all->setSizeConstraint(QLayout::SetFixedSize);
  presenter_.on_init();
}
