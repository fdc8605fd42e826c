// Group boxes with their title in the frame's border (classic_style.h).
//
// The contents of a group box keep the place the application's style
// gives them, so no layout changes: only the frame reaches up to the
// middle of the title, and the title moves right by kTitleInset.
#include "widgets/classic_style.h"

#include <QApplication>
#include <qdrawutil.h>
#include <QPainter>
#include <QStyleFactory>
#include <QStyleOption>

namespace {

constexpr int kTitleInset = 8;  // pixels from the frame's left end to the title
constexpr int kTitleGap = 2;    // pixels of broken border on each side of the title

// A group box drawn here: titled, without a check box (a checkable group
// box keeps the application style's look).
bool classic(const QStyleOptionComplex* option) {
  const auto* box = qstyleoption_cast<const QStyleOptionGroupBox*>(option);
  return box && !box->text.isEmpty() && !(box->subControls & QStyle::SC_GroupBoxCheckBox);
}

}  // namespace

ClassicStyle::ClassicStyle() : QProxyStyle(QStyleFactory::create(QApplication::style()->name())) {}

QRect ClassicStyle::subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl sub,
                                   const QWidget* widget) const {
  QRect r = QProxyStyle::subControlRect(control, option, sub, widget);
  if (control != CC_GroupBox || !classic(option)) return r;
  if (sub == SC_GroupBoxLabel) {
    r.translate(option->direction == Qt::RightToLeft ? -kTitleInset : kTitleInset, 0);
  } else if (sub == SC_GroupBoxFrame) {
    const QRect label = subControlRect(control, option, SC_GroupBoxLabel, widget);
    r.setTop(label.center().y());
  }
  return r;
}

void ClassicStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                                      const QWidget* widget) const {
  if (control != CC_GroupBox || !classic(option)) {
    QProxyStyle::drawComplexControl(control, option, painter, widget);
    return;
  }
  const auto* box = qstyleoption_cast<const QStyleOptionGroupBox*>(option);
  const QRect label = subControlRect(control, option, SC_GroupBoxLabel, widget);
  if (box->subControls & SC_GroupBoxFrame) {
    // An etched line (a dark line with a light one inside it), broken
    // where the title stands.
    painter->save();
    painter->setClipRegion(QRegion(box->rect) - QRegion(label.adjusted(-kTitleGap, 0, kTitleGap, 0)));
    qDrawShadeRect(painter, subControlRect(control, option, SC_GroupBoxFrame, widget), box->palette, true, 1, 0);
    painter->restore();
  }
  if (box->subControls & SC_GroupBoxLabel) {
    int alignment = Qt::TextShowMnemonic | Qt::AlignLeft | Qt::AlignVCenter;
    if (!styleHint(SH_UnderlineShortcut, option, widget)) alignment |= Qt::TextHideMnemonic;
    drawItemText(painter, label, alignment, box->palette, box->state & State_Enabled, box->text, QPalette::WindowText);
  }
}

int ClassicStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                            QStyleHintReturn* returned) const {
  if (hint == SH_UnderlineShortcut) return 1;
  return QProxyStyle::styleHint(hint, option, widget, returned);
}

void install_classic_style() {
  if (dynamic_cast<ClassicStyle*>(QApplication::style())) return;
  QApplication::setStyle(new ClassicStyle);
}
