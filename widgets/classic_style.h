// The look the windowed programs share, over the application's own Qt
// style: a group box's title stands in the frame's top border, inset from
// its left end, the border broken where the title stands, as the dialogs
// these windows were laid out for draw it. (Qt's Fusion style draws the
// title above an untitled frame instead, so that "Order" over its two
// options reads as a label above an empty box, and a control placed just
// below a frame's top edge, as the sample's list boxes are, lies over the
// border.) Keyboard mnemonics are underlined in every window from the
// start, as these windows show them, also where the desktop's style would
// hide them until Alt is held (which left the underlines of a dialog
// opened by mouse hidden, those of one opened by an Alt key shown).
// Everything else is the application style's.
//
//   ClassicStyle           the proxy style over the application's style.
//   install_classic_style  makes it the application's style (once).
#pragma once

#include <QProxyStyle>

class ClassicStyle : public QProxyStyle {
 public:
  ClassicStyle();
  QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl sub,
                       const QWidget* widget) const override;
  void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                          const QWidget* widget) const override;
  int styleHint(StyleHint hint, const QStyleOption* option = nullptr, const QWidget* widget = nullptr,
                QStyleHintReturn* returned = nullptr) const override;
};

void install_classic_style();
