// The record selection dialog (selection_dialog.h): widgets in code, each
// control named by its id, each signal to one presenter method.
#include "gui/qt/selection_dialog.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "gui/qt/ctrl_tab.h"
#include "gui/qt/expression_dialog.h"
#include "gui/qt/field_view_dialog.h"
#include "gui/qt/owned_windows.h"
#include "gui/select/select_ids.h"

namespace {

// Builds the record selection window in code and passes what the user does on to the presenter,
// which holds the rules. Small local helpers make the controls and name them by id; each control
// then goes into its group and is connected. The presenter acts through view_ and opens the
// expression and field view dialogs through callbacks handed to it at construction, and both of
// those end in run_sub_dialog. The controls must exist before on_init, so that call comes last.
QString text_of(int id, GuiLanguage lang) {
  return QString::fromUtf8(label_text(kSelectionLabels, kSelectionLabelCount, id, lang));
}

}  // namespace

// The callbacks given to the presenter hold this, area, messages and help by reference, so those
// objects must outlive the dialog. view_ ends the dialog with done(r) and not with reject(),
// because reject() is overridden to call on_cancel and would lead back into the presenter. view_
// is declared before presenter_, so it is already built when the presenter receives it.
SelectionDialog::SelectionDialog(GuiWorkArea& area, Messages& messages, Help& help, bool text_input,
                                 uint64_t record_length, std::function<void()> key_options, QWidget* parent,
                                 SubDialogRunner run_sub)
    : QDialog(parent), view_(this, [this](int r) { done(r); }), run_sub_(std::move(run_sub)),
      presenter_(view_, area,
                 SelectionServices{messages, help,
                                   [this, &messages, &help](const std::vector<std::string>& conditions,
                                                            std::string* pending) {
                                     // The dialog lives on the stack and pending is handed
                                     // straight on to it. The answer is true however the dialog
                                     // was closed, so it says only that the dialog was run.
                                     ExpressionDialog d(messages, help, conditions, pending, this);
                                     run_sub_dialog(d);
                                     return true;
                                   },
                                   std::move(key_options),
                                   [this, &area, &messages, &help](uint32_t) {
                                     // preview_input_ is read at each opening, not when the
                                     // callback is made, so an input given later with
                                     // set_preview_input is used from then on.
                                     FieldViewDialog d(area, messages, help, view_, preview_input_, this);
                                     run_sub_dialog(d);
                                     return true;
                                   }},
                 text_input, record_length) {
  setObjectName("DMSELDLG");
  install_ctrl_tab(this);
  const GuiLanguage lang = gui_language();
  setWindowTitle(text_of(kIdSelCaption, lang));
  const int digits = fontMetrics().horizontalAdvance("000000000");

  // With exclusivity off, Qt lets a second click uncheck a radio that was checked, and clicked is
  // emitted for that click too. The handlers have to settle the checks after every click.
  auto radio = [this, lang](int id) {
    auto* r = new QRadioButton(text_of(id, lang), this);
    r->setObjectName(control_name(id));
    r->setAutoExclusive(false);   // the presenter keeps each group's one check
    return r;
  };
  auto button = [this, lang](int id) {
    auto* b = new QPushButton(text_of(id, lang), this);
    b->setObjectName(control_name(id));
    // A push button in a QDialog is auto-default unless told otherwise and would take Enter while
    // focused. Turning this off leaves Enter to OK, the one default button.
    b->setAutoDefault(false);
    return b;
  };
  auto edit = [this](int id, int width) {
    auto* e = new QLineEdit(this);
    e->setObjectName(control_name(id));
    // A width of 0 leaves the size to the layout; the value edit uses this to fill its stretching
    // column.
    if (width) e->setFixedWidth(width);
    // textChanged also fires when the program sets the text, so on_edit_changed runs for such
    // writes too, including any made during on_init.
    connect(e, &QLineEdit::textChanged, this, [this] { presenter_.on_edit_changed(); });
    return e;
  };
  auto combo = [this](int id) {
    auto* c = new QComboBox(this);
    c->setObjectName(control_name(id));
    return c;
  };
  // A label with its buddy in a grid row.
  auto labelled = [this, lang](QGridLayout* g, int row, int column, int id, QWidget* w, int span = 1) {
    auto* l = new QLabel(text_of(id, lang), this);
    // The buddy makes the label's mnemonic key, if its text has one, move the focus to the
    // control.
    l->setBuddy(w);
    g->addWidget(l, row, column);
    g->addWidget(w, row, column + 1, 1, span);
  };

  QRadioButton* pair = radio(kIdSelFieldPair);
  QRadioButton* value_radio = radio(kIdSelFieldValue);
  connect(pair, &QRadioButton::clicked, this, [this] { presenter_.on_field_pair(); });
  connect(value_radio, &QRadioButton::clicked, this, [this] { presenter_.on_field_value(); });

  // Compared field.
  auto* compared = new QGroupBox(text_of(kIdSelComparedGroup, lang), this);
  // The helpers make each control a child of the dialog; adding it to this layout moves it into
  // the group box.
  auto* cg = new QGridLayout(compared);
  QComboBox* compared_type = combo(kIdSelComparedType);
  labelled(cg, 0, 0, kIdSelComparedPosition, edit(kIdSelComparedPosition, digits));
  labelled(cg, 0, 2, kIdSelComparedLength, edit(kIdSelComparedLength, digits));
  // With span 3 the label is in column 0 and the combo covers columns 1 to 3, below the position
  // edit and the length pair. Column 4 stays free for View and Expand.
  labelled(cg, 1, 0, kIdSelComparedType, compared_type, 3);
  QPushButton* view_compared = button(kIdSelViewCompared);
  QPushButton* expand = button(kIdSelExpand);
  connect(view_compared, &QPushButton::clicked, this, [this] { presenter_.on_view_compared(); });
  cg->addWidget(view_compared, 0, 4);
  cg->addWidget(expand, 1, 4);
  // The signal also fires when the program changes the index, for example from -1 to 0 as an empty
  // combo gets its first item. The other combos have no connection here, so a change in them does
  // not call the presenter by itself.
  connect(compared_type, qOverload<int>(&QComboBox::currentIndexChanged), this,
          [this] { presenter_.on_type_changed(); });
  connect(expand, &QPushButton::clicked, this, [this] { presenter_.on_expand(); });

  // Operator.
  auto* operator_row = new QHBoxLayout;
  QComboBox* op = combo(kIdSelOperator);
  auto* op_label = new QLabel(text_of(kIdSelOperator, lang), this);
  op_label->setBuddy(op);
  operator_row->addWidget(op_label);
  operator_row->addWidget(op);
  operator_row->addStretch(1);

  // Comparing field.
  auto* comparing = new QGroupBox(text_of(kIdSelComparingGroup, lang), this);
  auto* pg = new QGridLayout(comparing);
  QComboBox* comparing_type = combo(kIdSelComparingType);
  labelled(pg, 0, 0, kIdSelComparingPosition, edit(kIdSelComparingPosition, digits));
  labelled(pg, 0, 2, kIdSelComparingLength, edit(kIdSelComparingLength, digits));
  labelled(pg, 1, 0, kIdSelComparingType, comparing_type, 3);
  QPushButton* view_comparing = button(kIdSelViewComparing);
  pg->addWidget(view_comparing, 0, 4);
  connect(view_comparing, &QPushButton::clicked, this, [this] { presenter_.on_view_comparing(); });

  // Self-defined value.
  auto* value_box = new QGroupBox(text_of(kIdSelValueGroup, lang), this);
  auto* vg = new QGridLayout(value_box);
  labelled(vg, 0, 0, kIdSelValue, edit(kIdSelValue, 0));
  labelled(vg, 1, 0, kIdSelCode, combo(kIdSelCode));
  vg->setColumnStretch(1, 1);

  QPushButton* apply = button(kIdSelApply);
  connect(apply, &QPushButton::clicked, this, [this] { presenter_.on_apply(); });
  auto* apply_row = new QHBoxLayout;
  apply_row->addStretch(1);
  apply_row->addWidget(apply);

  // Combination.
  auto* combine = new QGroupBox(text_of(kIdSelCombineGroup, lang), this);
  auto* kg = new QHBoxLayout(combine);
  QRadioButton* or_radio = radio(kIdSelOr);
  QRadioButton* and_radio = radio(kIdSelAnd);
  QRadioButton* other = radio(kIdSelOther);
  QPushButton* set_up = button(kIdSelSetUp);
  // The element type is spelled out because radios and push buttons are different pointer types,
  // from which no common list type can be deduced.
  for (QWidget* w : std::initializer_list<QWidget*>{or_radio, and_radio, other, set_up}) kg->addWidget(w);
  kg->addStretch(1);
  connect(or_radio, &QRadioButton::clicked, this, [this] { presenter_.on_or(); });
  connect(and_radio, &QRadioButton::clicked, this, [this] { presenter_.on_and(); });
  connect(other, &QRadioButton::clicked, this, [this] { presenter_.on_other(); });
  connect(set_up, &QPushButton::clicked, this, [this] { presenter_.on_set_up(); });

  // Field list.
  auto* list = new QListWidget(this);
  list->setObjectName(control_name(kIdSelList));
  // In this mode a plain click toggles one line and leaves the others selected.
  list->setSelectionMode(QAbstractItemView::MultiSelection);
  // Seven lines: the dialog's size is fixed at what its layout holds.
  list->setFixedHeight(fontMetrics().height() * 7);
  auto* list_label = new QLabel(text_of(kIdSelList, lang), this);
  list_label->setBuddy(list);
  connect(list, &QListWidget::itemSelectionChanged, this, [this] { presenter_.on_list_changed(); });

  // Buttons.
  QPushButton* ok = button(kIdSelOk);
  ok->setDefault(true);
  QPushButton* cancel = button(kIdSelCancel);
  QPushButton* help_button = button(kIdSelHelp);
  QPushButton* remove = button(kIdSelDelete);
  connect(ok, &QPushButton::clicked, this, [this] { presenter_.on_ok(); });
  connect(cancel, &QPushButton::clicked, this, [this] { presenter_.on_cancel(); });
  connect(help_button, &QPushButton::clicked, this, [this] { presenter_.on_help(); });
  connect(remove, &QPushButton::clicked, this, [this] { presenter_.on_delete(); });
  auto* buttons = new QVBoxLayout;
  for (QWidget* w : std::initializer_list<QWidget*>{ok, cancel, help_button}) buttons->addWidget(w);
  buttons->addSpacing(12);
  buttons->addWidget(remove);
  buttons->addStretch(1);

  auto* left = new QVBoxLayout;
  left->addWidget(pair);
  left->addWidget(value_radio);
  left->addWidget(compared);
  left->addLayout(operator_row);
  left->addWidget(comparing);
  left->addWidget(value_box);
  left->addLayout(apply_row);
  left->addWidget(combine);
  left->addWidget(list_label);
  left->addWidget(list, 1);

  auto* all = new QHBoxLayout(this);
  all->addLayout(left, 1);
  all->addLayout(buttons);
  // The parent's controls are read once, here. Without a parent preview_input_ keeps its default
  // value until set_preview_input is called.
  if (parent) {
    WidgetView param(parent);
    preview_input_ = preview_input_of_controls(param, area);
  }
  presenter_.on_init();
}

// Callers pass a dialog from their own stack, so a run_sub_ runner must not return before that
// dialog has ended.
void SelectionDialog::run_sub_dialog(QDialog& sub) {
  if (run_sub_) {
    run_sub_(sub, this);
  } else {
    run_modal(sub, this);
  }
}
