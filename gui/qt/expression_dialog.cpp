// The expression dialog (expression_dialog.h): a list, an edit, the
// example group and the buttons; each signal goes to one presenter method.
#include "gui/qt/expression_dialog.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "gui/select/select_ids.h"

namespace {

// Looks up a label in the selection table for one language and turns its UTF-8 bytes into a
// QString, while the constructor below uses these texts to build the expression window. The
// controls carry names made from their ids, and the buttons pass each click to the presenter,
// which closes the window through done().
QString text_of(int id, GuiLanguage lang) {
  return QString::fromUtf8(label_text(kSelectionLabels, kSelectionLabelCount, id, lang));
}

}  // namespace

ExpressionDialog::ExpressionDialog(Messages& messages, Help& help, const std::vector<std::string>& conditions,
                                   std::string* pending, QWidget* parent)
    : QDialog(parent), view_(this, [this](int r) { done(r); }),
      presenter_(view_, messages, help, conditions, pending) {
  setObjectName("DMSELSDLG");
  const GuiLanguage lang = gui_language();
  setWindowTitle(text_of(kIdSelExpressionCaption, lang));

  auto* list = new QListWidget(this);
  list->setObjectName(control_name(kIdSelList));
  // Room for 44 capital Ms across and eight text lines down; this is a minimum, so the list can
  // still grow.
  list->setMinimumSize(fontMetrics().horizontalAdvance(QString(44, 'M')), fontMetrics().height() * 8);
  auto* list_label = new QLabel(text_of(kIdSelList, lang), this);
  list_label->setBuddy(list);

  auto* edit = new QLineEdit(this);
  edit->setObjectName(control_name(kIdSelExpression));
  auto* edit_label = new QLabel(text_of(kIdSelExpression, lang), this);
  edit_label->setBuddy(edit);

  auto* example = new QGroupBox(text_of(kIdSelExampleGroup, lang), this);
  auto* example_layout = new QVBoxLayout(example);
  // The texts show each doubled ampersand as one, as a static text does.
  for (int id : {kIdSelExampleText, kIdSelExampleNotes}) {
    // A QLabel without a buddy draws ampersands as they stand, so "A&&B" has to become "A&B" here.
    auto* l = new QLabel(text_of(id, lang).replace("&&", "&"), example);
    // Plain text keeps a "<" in an example from being taken as markup.
    l->setTextFormat(Qt::PlainText);
    example_layout->addWidget(l);
  }

  auto button = [this, lang](int id) {
    auto* b = new QPushButton(text_of(id, lang), this);
    b->setObjectName(control_name(id));
    return b;
  };
  QPushButton* ok = button(kIdSelOk);
  // Enter in the expression edit presses the default button, so it acts as OK.
  ok->setDefault(true);
  QPushButton* cancel = button(kIdSelCancel);
  QPushButton* help_button = button(kIdSelHelp);
  connect(ok, &QPushButton::clicked, this, [this] { presenter_.on_ok(); });
  connect(cancel, &QPushButton::clicked, this, [this] { presenter_.on_cancel(); });
  connect(help_button, &QPushButton::clicked, this, [this] { presenter_.on_help(); });

  auto* buttons = new QVBoxLayout;
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  buttons->addWidget(help_button);
  buttons->addStretch(1);

  auto* left = new QVBoxLayout;
  left->addWidget(list_label);
  // The list has the only stretch in this column, so extra height goes to it.
  left->addWidget(list, 1);
  left->addWidget(edit_label);
  left->addWidget(edit);
  left->addWidget(example);

  auto* all = new QHBoxLayout(this);
  all->addLayout(left, 1);
  all->addLayout(buttons);
  // This comes last, when the controls the presenter may reach through view_ exist.
  presenter_.on_init();
}
