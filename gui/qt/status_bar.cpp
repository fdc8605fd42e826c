// Status bars (status_bar.h).
#include "gui/qt/status_bar.h"

#include <QFontMetrics>
#include <QPainter>
#include <algorithm>

#include "gui/ids/shown_names.h"
#include "gui/qt/widget_view.h"

namespace {

constexpr int kBorder = 1;  // b

// t: the font's height with its leading, or, where the glyphs of the
// texts the panes show in this language fill the font's whole height (the
// kana and kanji of a Japanese font have no room built in above and
// below), as much more as keeps one pixel between them and the pane's
// bottom edge: the text starts one pixel below the pane's inner top.
int text_height(const QFontMetrics& fm) {
  int t = fm.height() + fm.leading();
  const GuiLanguage lang = gui_language();
  for (StatusBarKind bar : {kMainStatusBar, kParamStatusBar}) {
    const int count = bar == kMainStatusBar ? kMainPaneCount : kParamPaneCount;
    for (int i = 0; i < count; ++i) {
      for (const char* text : pane_texts(bar, i)) {
        // Below the top of the line (ascent above the base line).
        const QRect ink = fm.tightBoundingRect(QString::fromUtf8(shown_name(text, lang)));
        t = std::max(t, 1 + fm.ascent() + ink.bottom() + 1 + 1);
      }
    }
  }
  return t;
}

}  // namespace

StatusBarWidget::StatusBarWidget(StatusBarKind kind, const StatusPanes& panes, std::function<int()> process_kind,
                                 QWidget* parent)
    : QWidget(parent), kind_(kind), panes_(panes), process_kind_(std::move(process_kind)) {
  setObjectName(kind == kMainStatusBar ? "StatusBar" : "ProcStatusBar");
  QFontMetrics fm(font());
  std::vector<int> widths;
  const int count = kind == kMainStatusBar ? kMainPaneCount : kParamPaneCount;
  const GuiLanguage lang = gui_language();
  for (int i = 0; i < count; ++i) {
    // Wide enough for the measuring text and, translated, for each text
    // the pane can show with two blanks of room.
    int w = fm.horizontalAdvance(qs(pane_measure_text(kind, i)));
    for (const char* t : pane_texts(kind, i)) {
      w = std::max(w, fm.horizontalAdvance(QString::fromUtf8(shown_name(t, lang)) + QStringLiteral("  ")));
    }
    widths.push_back(w);
  }
  geometry_ = pane_positions(widths, kBorder);
  text_height_ = text_height(fm);
  setFixedHeight(bar_height(kBorder, text_height_));
}

int StatusBarWidget::height_for(const QWidget* w) { return bar_height(kBorder, text_height(QFontMetrics(w->font()))); }

QRect StatusBarWidget::pane_rect(int pane) const {
  const PaneGeometry& g = geometry_[static_cast<size_t>(pane)];
  return QRect(g.x, 3 * kBorder, g.width, text_height_ + 2 * kBorder);
}

void StatusBarWidget::repaint_pane(int pane) {
  if (pane >= 0 && static_cast<size_t>(pane) < geometry_.size()) update(pane_rect(pane));
}

void StatusBarWidget::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const QPalette& pal = palette();
  p.fillRect(rect(), pal.color(QPalette::Button));
  p.fillRect(QRect(0, 0, width(), kBorder), pal.color(QPalette::WindowText));
  const int count = painted_pane_count(kind_, process_kind_ ? process_kind_() : 0);
  for (int i = 0; i < count && static_cast<size_t>(i) < geometry_.size(); ++i) {
    QRect r = pane_rect(i);
    p.setPen(pal.color(QPalette::Dark));
    p.drawLine(r.topLeft(), r.topRight());
    p.drawLine(r.topLeft(), r.bottomLeft());
    p.setPen(pal.color(QPalette::Light));
    p.drawLine(r.bottomLeft(), r.bottomRight());
    p.drawLine(r.topRight(), r.bottomRight());
    p.setPen(pal.color(QPalette::ButtonText));
    QRect inner = r.adjusted(kBorder, kBorder, -kBorder, -kBorder);
    p.save();
    p.setClipRect(inner);
    const std::string text = panes_.painted_text(kind_, i);
    p.drawText(inner.adjusted(3, 1, 0, 0), Qt::AlignLeft | Qt::AlignTop,
               QString::fromUtf8(shown_name(text.c_str(), gui_language())));
    p.restore();
  }
}
