// The key field dialog's window and its opener (key_field_dialog.h).
#include "gui/qt/key_field_dialog.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QListWidget>
#include <QPointer>
#include <QVBoxLayout>

#include "gui/keys/key_options.h"
#include "gui/qt/ctrl_tab.h"
#include "gui/qt/dialog_parts.h"
#include "gui/qt/key_option_dialogs.h"
#include "gui/qt/listed_dialog.h"
#include "gui/qt/owned_windows.h"
#include "gui/qt/record_view.h"

namespace {

// The width of the field list, in characters: a key item with its options
// ("12.4pdl.r" and longer). The type combo is as wide as the longest type
// name; with the list at this width, rather than at a list's own default
// width, the dialog stays narrower than the main window beside it.
constexpr int kListChars = 26;

}  // namespace

// Creates the controls, lets the presenter load key_text into them, and only then connects the
// change signals. A caller has to ask ready() before running the dialog, since a constructor
// cannot return the refusal itself.
KeyFieldDialog::KeyFieldDialog(Messages& messages, Help& help, GuiWorkArea& area, KeyFieldHost& host,
                               const std::string& key_text, QWidget* parent, const PreviewInput& preview)
    : QDialog(parent), view_(this, [this](int r) { done(r); }), presenter_(view_, messages, help, area, host) {
  setObjectName("DMKEYFLD");
  install_ctrl_tab(this);
  const LabelTable t{kKeyFieldLabels, kKeyFieldLabelCount};
  setWindowTitle(t.text(kIdKeyFieldCaption));
  const int ch = fontMetrics().horizontalAdvance('0');

  auto* position = named(new QLineEdit(this), kIdKeyPosition);
  auto* length = named(new QLineEdit(this), kIdKeyLength);
  position->setFixedWidth(ch * 9);
  length->setFixedWidth(ch * 9);
  auto* type = named(new QComboBox(this), kIdKeyType);
  auto* order = new QGroupBox(t.text(kIdKeyOrderGroup), this);
  auto* order_row = new QHBoxLayout(order);
  // Both radios are children of the group box, so they exclude each other and no radio outside it.
  order_row->addWidget(radio(t, kIdKeyAscend, order));
  order_row->addWidget(radio(t, kIdKeyReverse, order));
  order_row->addStretch(1);
  QPushButton* expand = button(t, kIdKeyExpand, this, [this] { presenter_.on_expand(); });
  QPushButton* apply = button(t, kIdKeyApply, this, [this] { presenter_.on_apply(); });

  auto* list = named(new QListWidget(this), kIdKeyList);
  // A click toggles one entry and leaves the others selected, so several key items can be marked
  // without holding Ctrl.
  list->setSelectionMode(QAbstractItemView::MultiSelection);
  list->setFixedWidth(ch * kListChars);
  QPushButton* del = button(t, kIdKeyDelete, this, [this] { presenter_.on_delete(); });

  auto* contents = make_contents_view(this, view_, kIdKeyContents, kPickKeyField, &preview_);
  contents->setFixedHeight(fontMetrics().height() * 8);

  auto* fields = new QGridLayout;
  fields->addWidget(buddy_label(t, kIdKeyPosition, position, this), 0, 0);
  fields->addWidget(position, 0, 1, Qt::AlignLeft);
  fields->addWidget(buddy_label(t, kIdKeyLength, length, this), 1, 0);
  fields->addWidget(length, 1, 1, Qt::AlignLeft);
  fields->addWidget(buddy_label(t, kIdKeyType, type, this), 2, 0);
  fields->addWidget(type, 2, 1);
  auto* item_buttons = new QHBoxLayout;
  item_buttons->addStretch(1);
  item_buttons->addWidget(expand);
  item_buttons->addWidget(apply);
  auto* left = new QVBoxLayout;
  left->addLayout(fields);
  left->addWidget(order);
  left->addLayout(item_buttons);
  left->addStretch(1);

  lay_out_with_contents(this, editor_and_list(left, buddy_label(t, kIdKeyList, list, this), list, del),
                        buddy_label(t, kIdKeyContents, contents, this),
                        contents,
                        ok_cancel_help(
                            t, kIdKeyFieldHelp, this, [this] { presenter_.on_ok(); },
                            [this] { presenter_.on_cancel(); }, [this] { presenter_.on_help(); }));

  // When the key text is refused, ready_ becomes false and the preview stays unopened.
  ready_ = presenter_.on_init(key_text);
  if (ready_) preview_->open(preview, area);
  // These connections follow on_init() so that filling the edits, the type combo and the list does
  // not call the change handlers as if the user had typed or chosen something.
  connect(position, &QLineEdit::textChanged, this, [this] { presenter_.on_edit_changed(); });
  connect(length, &QLineEdit::textChanged, this, [this] { presenter_.on_edit_changed(); });
  connect(type, &QComboBox::currentIndexChanged, this, [this] { presenter_.on_type_changed(); });
  connect(list, &QListWidget::itemSelectionChanged, this, [this] { presenter_.on_selection_changed(); });
  position->setFocus();
}

namespace {

// Stands in when the caller has no help service, so the dialogs can hold a Help reference without
// testing for null.
class NoHelp : public Help {
 public:
  void show_context(int) override {}
  void close_all() override {}
};

}  // namespace

// Gathers the key text and preview input from the parameter window, then builds and runs the
// dialog. The result is true on both paths, so it does not tell the caller whether the user chose
// OK or Cancel.
bool open_key_field_dialog(QWidget* owner, View& param, GuiWorkArea& area, ShellState& state, Messages& messages,
                           Help* help_service) {
  // Declared ahead of the dialogs that may refer to it, so it outlives them.
  NoHelp no_help;
  Help& help = help_service ? *help_service : no_help;
  const std::string key_text = prepare_key_field(param, area);
  const PreviewInput preview = preview_input_of_controls(param, area);
  // The host has to exist before the dialog, yet its callback needs the dialog as owner. The
  // callback captures this pointer by reference, so it sees the value set further down; until then
  // it is null.
  QPointer<QDialog> current;
  // Runs the option dialog for the given mode over the key field dialog and returns true even if
  // the user cancels it.
  ParamKeyHost host(param, [&](int mode) {
    FieldOptionDialog options(help, area, mode, current);
    ListedDialog listed(state, &options);
    run_modal(options, current);
    return true;
  });
  KeyFieldDialog dialog(messages, help, area, host, key_text, owner, preview);
  if (!dialog.ready()) return true;
  current = &dialog;
  // Takes the dialog's objectName as its key, so it needs the finished dialog. Being declared
  // later, it is destroyed first and removes its entry while the dialog still exists.
  ListedDialog listed(state, &dialog);
  run_modal(dialog, owner);
  return true;
}
