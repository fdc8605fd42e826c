// The About box (about_dialog.h): a layout of labels; the presenter fills
// the memory figures.
#include "gui/qt/about_dialog.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "gui/qt/artwork.h"

namespace {

// Builds the box from labels whose text comes from the label table in the current language, and
// from empty labels for the figures. Each is named after its control id. The presenter starts once
// the layout is complete, and both the OK button and a rejected dialog end in its on_ok.
QLabel* label(int id, QWidget* parent, GuiLanguage lang) {
  auto* l = new QLabel(QString::fromUtf8(label_text(kAboutLabels, kAboutLabelCount, id, lang)), parent);
  l->setObjectName(control_name(id));
  return l;
}

}  // namespace

// view_ is set up before presenter_, which takes a reference to it; the member order in the class
// decides this.
AboutDialog::AboutDialog(Memory& memory, QWidget* parent)
    : QDialog(parent), view_(this, [this](int r) { done(r); }), presenter_(view_, memory) {
  setObjectName("DMVERSION");
  const GuiLanguage lang = gui_language();
  setWindowTitle(QString::fromUtf8(label_text(kAboutLabels, kAboutLabelCount, kIdAboutCaption, lang)));

  auto* icon = new QLabel(this);
  icon->setObjectName(control_name(kIdAboutIcon));
  icon->setPixmap(program_icon().pixmap(32, 32));
  QLabel* title = label(kIdAboutTitle, this, lang);
  QFont big = title->font();
  big.setBold(true);
  // Scales the title from the dialog's own font, so a 10-point font gives a 14-point title.
  big.setPointSizeF(big.pointSizeF() * 1.4);
  title->setFont(big);

  auto* text = new QVBoxLayout;
  text->addWidget(title);
  text->addWidget(label(kIdAboutVersion, this, lang));
  text->addWidget(label(kIdAboutLine1, this, lang));
  text->addWidget(label(kIdAboutLine2, this, lang));

  auto* figures = new QGridLayout;
  auto value = [this](int id) {
    auto* v = new QLabel(this);
    v->setObjectName(control_name(id));
    v->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Reserves room for ten digits and the unit, so short figures do not narrow the column.
    v->setMinimumWidth(fontMetrics().horizontalAdvance("0000000000 KB"));
    return v;
  };
  // Row 0 has a figure but no label, so its first column stays empty.
  figures->addWidget(value(kIdAboutExtra), 0, 1);
  figures->addWidget(label(kIdAboutMemoryLabel, this, lang), 1, 0);
  figures->addWidget(value(kIdAboutMemory), 1, 1);
  figures->addWidget(label(kIdAboutResourceLabel, this, lang), 2, 0);
  figures->addWidget(value(kIdAboutFree), 2, 1);
  text->addSpacing(8);
  text->addLayout(figures);

  auto* top = new QHBoxLayout;
  top->addWidget(icon, 0, Qt::AlignTop);
  top->addSpacing(12);
  top->addLayout(text, 1);

  auto* ok = new QPushButton(QString::fromUtf8(label_text(kAboutLabels, kAboutLabelCount, kIdAboutOk, lang)), this);
  ok->setObjectName(control_name(kIdAboutOk));
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, [this] { presenter_.on_ok(); });

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(ok);
  buttons->addStretch(1);

  auto* all = new QVBoxLayout(this);
  all->addLayout(top);
  all->addSpacing(8);
  all->addLayout(buttons);
  // The box takes the layout's size hint and cannot be resized by hand; it follows when a label's
  // text needs more room.
  all->setSizeConstraint(QLayout::SetFixedSize);
  // Comes last, when every named label is in place to be filled.
  presenter_.on_init();
}
