// The Environment dialog's window (env_dialog.h).
#include "gui/qt/env_dialog.h"

#include <QGridLayout>
#include <QVBoxLayout>

#include "gui/qt/dialog_parts.h"

// Builds the Environment window and hands it to its presenter. Each control is created and tagged
// with its id through named() before on_init() runs, because the presenter works on the controls
// through view_. The three buttons call presenter methods, and the presenter ends the dialog
// through the view's callback, which calls done().
EnvironmentDialog::EnvironmentDialog(Messages& messages, Help& help, GuiWorkArea& area,
                                     const std::string& history_path, QWidget* parent)
    : QDialog(parent), view_(this, [this](int r) { done(r); }), presenter_(view_, messages, help, area, history_path) {
  setObjectName("DMENV");
  const LabelTable t{kEnvironmentLabels, kEnvironmentLabelCount};
  setWindowTitle(t.text(kIdEnvCaption));

  auto* memory = named(new QLineEdit(this), kIdEnvMemory);
  memory->setMinimumWidth(fontMetrics().horizontalAdvance("00000000000"));
  auto* folder = named(new QComboBox(this), kIdEnvTempDir);
  folder->setEditable(true);
  // Without NoInsert, Enter in an editable combo would add the typed text to the list.
  folder->setInsertPolicy(QComboBox::NoInsert);
  folder->setCompleter(nullptr);  // the list offers its entries; typing never completes
  folder->setMinimumWidth(fontMetrics().horizontalAdvance('x') * 44);

  auto* grid = new QGridLayout;
  grid->addWidget(buddy_label(t, kIdEnvMemory, memory, this), 0, 0);
  auto* mem_row = new QHBoxLayout;
  mem_row->addWidget(memory);
  mem_row->addWidget(new QLabel(t.text(kIdEnvMemoryUnit), this));
  mem_row->addStretch(1);
  grid->addLayout(mem_row, 0, 1);
  grid->addWidget(buddy_label(t, kIdEnvTempDir, folder, this), 1, 0);
  grid->addWidget(folder, 1, 1);
  grid->setColumnStretch(1, 1);

  auto* all = new QVBoxLayout(this);
  all->addLayout(grid);
  all->addSpacing(8);
  all->addLayout(ok_cancel_help(
      t, kIdEnvHelp, this, [this] { presenter_.on_ok(); }, [this] { presenter_.on_cancel(); },
      [this] { presenter_.on_help(); }));
  // The window keeps the layout's size hint, so the user cannot resize it.
  all->setSizeConstraint(QLayout::SetFixedSize);
  presenter_.on_init();
  memory->setFocus();
}
