// The key option dialogs' windows (key_option_dialogs.h).
#include "gui/qt/key_option_dialogs.h"

#include <QGroupBox>
#include <QVBoxLayout>

#include "gui/qt/dialog_parts.h"

namespace {

// Puts a set of ready-made controls into a titled group box, top to bottom, and the two dialogs
// below are assembled from such boxes. Moving the controls under the box matters for radios, which
// exclude each other among children of one parent: an equal-key, an order and a collating choice
// can thus be on together. Both dialogs build their controls first, then call on_init(), and later
// pass button clicks to their presenters.
QGroupBox* group_of(const LabelTable& t, int title, std::initializer_list<QWidget*> controls, QWidget* parent) {
  auto* g = new QGroupBox(t.text(title), parent);
  auto* v = new QVBoxLayout(g);
  for (QWidget* w : controls) {
    w->setParent(g);
    v->addWidget(w);
  }
  return g;
}

}  // namespace

KeyItemAllDialog::KeyItemAllDialog(Help& help, GuiWorkArea& area, StatusPanes& panes, QWidget* parent)
    : QDialog(parent), view_(this, [this](int r) { done(r); }), presenter_(view_, help, area, panes) {
  setObjectName("DMDEFKEY");
  const LabelTable t{kDefaultKeyLabels, kDefaultKeyLabelCount};
  setWindowTitle(t.text(kIdDefKeyCaption));

  QGroupBox* equal = group_of(
      t, kIdDefEqualGroup, {radio(t, kIdEqualNone, this), radio(t, kIdEqualFifo, this), radio(t, kIdEqualSuppress, this)},
      this);
  QGroupBox* order = group_of(t, kIdDefOrderGroup, {radio(t, kIdDefAscend, this), radio(t, kIdDefReverse, this)}, this);
  QGroupBox* options = group_of(t, kIdDefOptionGroup,
                                {check_box(t, kIdDefLowerAsUpper, this), check_box(t, kIdDefDictionary, this),
                                 check_box(t, kIdDefIgnoreBlanks, this), check_box(t, kIdDefIgnoreCtrl, this)},
                                this);
  QGroupBox* coll = group_of(
      t, kIdDefCollGroup, {radio(t, kIdDefCollNone, this), radio(t, kIdDefWide, this), radio(t, kIdDefArith, this)}, this);
  auto* note = new QLabel(t.text(kIdDefNote), this);
  // Wrapping lets the note break over several lines instead of widening the dialog to its full
  // length.
  note->setWordWrap(true);

  auto* top = new QHBoxLayout;
  // The stretch gives spare width to the equal-key box; the order box keeps its natural width.
  top->addWidget(equal, 1);
  top->addWidget(order);

  auto* all = new QVBoxLayout(this);
  all->addLayout(top);
  all->addWidget(options);
  all->addWidget(coll);
  all->addWidget(note);
  all->addSpacing(4);
  all->addLayout(ok_cancel_help(
      t, kIdDefKeyHelp, this, [this] { presenter_.on_ok(); }, [this] { presenter_.on_cancel(); },
      [this] { presenter_.on_help(); }));
  all->setSizeConstraint(QLayout::SetFixedSize);
  presenter_.on_init();
}

// The mode goes to the presenter alone; the window asks it which form to take.
FieldOptionDialog::FieldOptionDialog(Help& help, GuiWorkArea& area, int mode, QWidget* parent)
    : QDialog(parent), view_(this, [this](int r) { done(r); }), presenter_(view_, help, area, mode) {
  // The same test picks the name here and the boxes below, so the two agree. The name has to be
  // set before a ListedDialog is made, which reads it once.
  setObjectName(presenter_.has_option_boxes() ? "DMHIFLD" : "DMHIFLDB");
  const LabelTable t{kFieldOptionLabels, kFieldOptionLabelCount};
  setWindowTitle(t.text(kIdFieldOptCaption));

  auto* all = new QVBoxLayout(this);
  // In the shorter form the four check boxes are never created, so on_init() runs with just the
  // collating radios present.
  if (presenter_.has_option_boxes()) {
    all->addWidget(group_of(t, kIdFieldOptionGroup,
                            {check_box(t, kIdFieldUpper, this), check_box(t, kIdFieldDictionary, this),
                             check_box(t, kIdFieldBlanks, this), check_box(t, kIdFieldCtrl, this)},
                            this));
  }
  all->addWidget(group_of(
      t, kIdFieldCollGroup,
      {radio(t, kIdFieldCollNone, this), radio(t, kIdFieldWide, this), radio(t, kIdFieldArith, this)}, this));
  all->addSpacing(4);
  all->addLayout(ok_cancel_help(
      t, kIdFieldOptHelp, this, [this] { presenter_.on_ok(); }, [this] { presenter_.on_cancel(); },
      [this] { presenter_.on_help(); }));
  // The fixed size follows the layout, so the form without option boxes is shorter.
  all->setSizeConstraint(QLayout::SetFixedSize);
  presenter_.on_init();
}
