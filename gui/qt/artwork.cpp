// Pictures of the front end (artwork.h), drawn with QPainter so that they
// scale cleanly between the two layouts and carry no outside artwork.
//
// The background is a night-blue field with a fan of record bars that
// settle into sorted order from left to right, the product name and a
// thin rule. Each button picture is a small symbol on the button face:
// Run a green triangle, Open a folder, Save As a disk, Sort bars in rising
// order, Merge two streams joining, Copy two sheets.
#include "gui/qt/artwork.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

namespace {

// Paints the pictures from shapes given as fractions of the size asked for, so one set of
// coordinates serves each size. The symbol functions draw into a square of side s at the painter's
// origin; draw_button_strip moves that origin from square to square and calls them through a
// table. The background and the program icon are painted separately, with later shapes covering
// earlier ones.
void draw_run(QPainter& p, qreal s) {
  QPolygonF tri;
  tri << QPointF(0.32 * s, 0.22 * s) << QPointF(0.78 * s, 0.5 * s) << QPointF(0.32 * s, 0.78 * s);
  p.setBrush(QColor(0x2e, 0x9e, 0x44));
  p.setPen(QPen(QColor(0x1b, 0x5e, 0x20), qMax<qreal>(1, s / 24)));
  p.drawPolygon(tri);
}

// The darker back with its tab goes first; the lighter front then covers its lower part. Both
// share the bottom edge from 0.16 to 0.8 of the side.
void draw_open(QPainter& p, qreal s) {
  p.setPen(QPen(QColor(0x8a, 0x6d, 0x1c), qMax<qreal>(1, s / 24)));
  p.setBrush(QColor(0xe8, 0xc3, 0x4a));
  QPainterPath back;
  back.moveTo(0.16 * s, 0.28 * s);
  back.lineTo(0.4 * s, 0.28 * s);
  back.lineTo(0.46 * s, 0.36 * s);
  back.lineTo(0.8 * s, 0.36 * s);
  back.lineTo(0.8 * s, 0.76 * s);
  back.lineTo(0.16 * s, 0.76 * s);
  back.closeSubpath();
  p.drawPath(back);
  QPolygonF front;
  front << QPointF(0.16 * s, 0.76 * s) << QPointF(0.28 * s, 0.48 * s) << QPointF(0.9 * s, 0.48 * s)
        << QPointF(0.8 * s, 0.76 * s);
  p.setBrush(QColor(0xf6, 0xd8, 0x6b));
  p.drawPolygon(front);
}

// The order matters: the light and the dark rectangle lie on the blue body and would vanish if it
// were drawn after them.
void draw_save(QPainter& p, qreal s) {
  p.setPen(QPen(QColor(0x1f, 0x3a, 0x70), qMax<qreal>(1, s / 24)));
  p.setBrush(QColor(0x3d, 0x6c, 0xc0));
  p.drawRect(QRectF(0.2 * s, 0.2 * s, 0.6 * s, 0.6 * s));
  p.setBrush(QColor(0xf2, 0xf2, 0xf2));
  p.drawRect(QRectF(0.3 * s, 0.2 * s, 0.4 * s, 0.24 * s));
  p.setBrush(QColor(0x20, 0x20, 0x20));
  p.drawRect(QRectF(0.34 * s, 0.56 * s, 0.32 * s, 0.18 * s));
}

void draw_bars(QPainter& p, qreal s, const qreal* heights, int n, const QColor& colour) {
  p.setPen(Qt::NoPen);
  p.setBrush(colour);
  qreal w = 0.6 * s / n;
  for (int i = 0; i < n; ++i) {
    qreal h = heights[i] * 0.56 * s;
    p.drawRect(QRectF(0.2 * s + i * w + w * 0.12, 0.8 * s - h, w * 0.76, h));
  }
}

void draw_sort(QPainter& p, qreal s) {
  const qreal h[] = {0.25, 0.45, 0.7, 1.0};
  draw_bars(p, s, h, 4, QColor(0x2a, 0x5d, 0xb0));
}

void draw_merge(QPainter& p, qreal s) {
  // drawPath also fills, and would close the open curves to do so; without a brush only the
  // strokes appear.
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(QColor(0x8e, 0x3f, 0xb0), qMax<qreal>(2, s / 10), Qt::SolidLine, Qt::RoundCap));
  QPainterPath a;
  a.moveTo(0.2 * s, 0.25 * s);
  a.cubicTo(0.45 * s, 0.25 * s, 0.45 * s, 0.5 * s, 0.62 * s, 0.5 * s);
  a.moveTo(0.2 * s, 0.75 * s);
  a.cubicTo(0.45 * s, 0.75 * s, 0.45 * s, 0.5 * s, 0.62 * s, 0.5 * s);
  // Both curves end at (0.62, 0.5), so this one line continues them as the joined stream.
  a.lineTo(0.82 * s, 0.5 * s);
  p.drawPath(a);
}

void draw_copy(QPainter& p, qreal s) {
  p.setPen(QPen(QColor(0x50, 0x50, 0x50), qMax<qreal>(1, s / 24)));
  p.setBrush(QColor(0xdd, 0xdd, 0xdd));
  p.drawRect(QRectF(0.2 * s, 0.18 * s, 0.42 * s, 0.5 * s));
  p.setBrush(QColor(0xff, 0xff, 0xff));
  p.drawRect(QRectF(0.38 * s, 0.32 * s, 0.42 * s, 0.5 * s));
  p.setPen(QPen(QColor(0x90, 0x90, 0x90), qMax<qreal>(1, s / 36)));
  for (int i = 0; i < 3; ++i) {
    // The lines fall at 0.44, 0.54 and 0.64 of the side, inside the front sheet, which spans 0.32
    // to 0.82.
    qreal y = (0.44 + 0.1 * i) * s;
    p.drawLine(QPointF(0.45 * s, y), QPointF(0.73 * s, y));
  }
}

}  // namespace

QPixmap draw_background(int width, int height) {
  QPixmap pm(width, height);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  QLinearGradient sky(0, 0, 0, height);
  sky.setColorAt(0, QColor(0x0d, 0x1b, 0x3a));
  sky.setColorAt(1, QColor(0x1d, 0x4e, 0x89));
  p.fillRect(pm.rect(), sky);

  // Record bars: scattered on the left, sorted on the right.
  const int bars = 24;
  // The tallest bar is 12 * 0.035 = 0.42 of the height, so its top lies at 0.86 - 0.42 = 0.44,
  // below the subtitle, whose box ends at 0.39.
  const qreal base = height * 0.86;
  const qreal slot = width * 0.9 / bars;
  // One entry per bar: the first twelve are 1 to 12 shuffled, the last twelve the same values in
  // order. The length must keep up with bars, and the colour change at 12 with the halves.
  static const int scatter[24] = {7, 2, 11, 5, 9, 1, 12, 4, 8, 3, 10, 6, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  for (int i = 0; i < bars; ++i) {
    qreal h = scatter[i] * height * 0.035;
    QColor c = i < 12 ? QColor(0x7f, 0xa8, 0xd9, 150) : QColor(0xf2, 0xb7, 0x3f, 220);
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawRect(QRectF(width * 0.05 + i * slot + slot * 0.15, base - h, slot * 0.7, h));
  }
  p.setPen(QPen(QColor(0xff, 0xff, 0xff, 120), 1));
  p.drawLine(QPointF(width * 0.05, base + 2), QPointF(width * 0.95, base + 2));

  QFont title("Sans Serif");
  // Whole-number division: 340 gives 56 pixels and 200 gives 33. A height below 6 would give 0,
  // which Qt does not accept as a pixel size.
  title.setPixelSize(height / 6);
  title.setBold(true);
  p.setFont(title);
  p.setPen(QColor(0xff, 0xff, 0xff));
  p.drawText(QRectF(0, height * 0.08, width, height * 0.22), Qt::AlignHCenter | Qt::AlignVCenter, "Dravonix");
  QFont sub("Sans Serif");
  // A height of 340 gives 15 pixels and 200 gives 9; smaller pictures stay at 9.
  sub.setPixelSize(qMax(9, height / 22));
  p.setFont(sub);
  p.setPen(QColor(0xc8, 0xd8, 0xf0));
  p.drawText(QRectF(0, height * 0.29, width, height * 0.1), Qt::AlignHCenter | Qt::AlignVCenter,
             "sort  \xc2\xb7  merge  \xc2\xb7  copy");
  return pm;
}

QPixmap draw_button_strip(int button_size, int count) {
  QPixmap pm(button_size * count, button_size);
  pm.fill(QColor(0xd4, 0xd0, 0xc8));
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  typedef void (*Draw)(QPainter&, qreal);
  // The position in this table is the picture's place in the strip, so reordering it changes which
  // button shows which symbol.
  const Draw draws[6] = {draw_run, draw_open, draw_save, draw_sort, draw_merge, draw_copy};
  // A count above 6 leaves the further squares in the plain face colour; a smaller one drops the
  // last pictures.
  for (int i = 0; i < count && i < 6; ++i) {
    // Each offset is measured from the strip's left edge, so the previous translation must be
    // undone first; otherwise the offsets would add up.
    p.save();
    p.translate(i * button_size, 0);
    draws[i](p, button_size);
    p.restore();
  }
  return pm;
}

QIcon program_icon() {
  QPixmap pm(32, 32);
  // A new pixmap has undefined contents; clearing it keeps the corners outside the rounded square
  // transparent.
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  p.setBrush(QColor(0x1d, 0x4e, 0x89));
  p.setPen(Qt::NoPen);
  p.drawRoundedRect(QRectF(1, 1, 30, 30), 5, 5);
  const qreal h[] = {0.25, 0.45, 0.7, 1.0};
  p.setBrush(QColor(0xf2, 0xb7, 0x3f));
  // The bars stand on y = 26. The last one starts at x = 6 + 3 * 5.5 = 22.5 and is 18 high, so it
  // reaches up to y = 8.
  for (int i = 0; i < 4; ++i) p.drawRect(QRectF(6 + i * 5.5, 26 - h[i] * 18, 4, h[i] * 18));
  return QIcon(pm);
}
