// Keyboard mnemonics are underlined from the start in the windows, also
// over a desktop style that hides them until Alt is held: a label with a
// mnemonic is drawn with its underline by the shared style over such a
// style, and without it by that style alone.
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QProxyStyle>
#include <QStyleFactory>

#include <gtest/gtest.h>

#include <memory>

#include "widgets/classic_style.h"

namespace test_mnemonic_underline {
namespace {

// A style that hides mnemonics (until Alt is held, in the styles that do).
class HidingStyle : public QProxyStyle {
 public:
  HidingStyle() : QProxyStyle(QStyleFactory::create("Fusion")) {}
  int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                QStyleHintReturn* returned) const override {
    if (hint == SH_UnderlineShortcut) return 0;
    return QProxyStyle::styleHint(hint, option, widget, returned);
  }
};

QImage label_drawn(QStyle* style, const QString& text) {
  QWidget parent;
  QLineEdit buddy(&parent);
  QLabel label(text, &parent);
  label.setBuddy(&buddy);
  label.setStyle(style);
  label.adjustSize();
  return label.grab().toImage();
}

TEST(MnemonicUnderline, ShownOverAStyleThatHidesThem) {
  HidingStyle hiding;
  ASSERT_EQ(hiding.styleHint(QStyle::SH_UnderlineShortcut, nullptr, nullptr, nullptr), 0);
  ClassicStyle classic;
  classic.setBaseStyle(new HidingStyle);
  EXPECT_EQ(classic.styleHint(QStyle::SH_UnderlineShortcut), 1);
  // The same text drawn both ways: only the underline under "P" differs;
  // without a mnemonic nothing does.
  for (const char* text : {"&Position:", "&Length:", "&Contents:"}) {
    EXPECT_NE(label_drawn(&classic, text), label_drawn(&hiding, text)) << text;
  }
  EXPECT_EQ(label_drawn(&classic, "Position:"), label_drawn(&hiding, "Position:"));
}

}  // namespace
}  // namespace test_mnemonic_underline
