// Artwork of the viewer (see viewer_art.h): simple flat shapes on a
// transparent ground, so that they read on light and dark themes.
#include "viewer/qt/viewer_art.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include "viewer/viewer_ids.h"

namespace {

// Paints the icons with QPainter when they are asked for and caches nothing, so a call builds its
// pixmaps anew. The tree images are drawn on a fixed 16 by 16 grid; the program icon is laid out
// on 32 units and scaled to the wanted size. viewer_icon picks the painter for an id and falls
// back to the program icon.
constexpr int kSize = 16;

QPixmap blank(int size) {
  QPixmap pixmap(size, size);
  // A new QPixmap has undefined pixels, so it must be filled before anything is painted on it.
  pixmap.fill(Qt::transparent);
  return pixmap;
}

QPixmap folder(bool open) {
  QPixmap pixmap = blank(kSize);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing, false);
  const QColor edge(150, 110, 20);
  p.setPen(edge);
  p.setBrush(QColor(240, 200, 80));
  // The tab and the back of the folder.
  p.drawRect(1, 3, 5, 2);
  // The outline makes drawRect cover one pixel more than its size: x 1 to 14, y 4 to 13.
  p.drawRect(1, 4, 13, 9);
  if (open) {
    // The front leaf, tilted open.
    QPainterPath front;
    front.moveTo(3, 7);
    front.lineTo(15, 7);
    front.lineTo(13, 13);
    front.lineTo(1, 13);
    front.closeSubpath();
    p.setBrush(QColor(252, 226, 130));
    p.drawPath(front);
  } else {
    p.setPen(QColor(252, 226, 130));
    p.drawLine(2, 6, 13, 6);
  }
  return pixmap;
}

QPixmap page(bool text) {
  QPixmap pixmap = blank(kSize);
  QPainter p(&pixmap);
  QPainterPath sheet;
  sheet.moveTo(3, 1);
  sheet.lineTo(10, 1);
  sheet.lineTo(13, 4);
  sheet.lineTo(13, 14);
  sheet.lineTo(3, 14);
  sheet.closeSubpath();
  p.setPen(QColor(90, 100, 120));
  p.setBrush(Qt::white);
  p.drawPath(sheet);
  p.drawLine(10, 1, 10, 4);
  p.drawLine(10, 4, 13, 4);
  p.setPen(text ? QColor(40, 40, 40) : QColor(70, 120, 200));
  for (int y = 6; y <= 12; y += 2) p.drawLine(5, y, text ? 11 : 10, y);
  return pixmap;
}

QPixmap program(int size) {
  QPixmap pixmap = blank(size);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing, true);
  // Size 16 gives s = 0.5, so the 28-unit cover becomes 14 pixels wide.
  const qreal s = size / 32.0;
  p.scale(s, s);
  // An open book: two pages and a spine.
  p.setPen(QPen(QColor(40, 70, 130), 1.5));
  p.setBrush(QColor(70, 120, 200));
  p.drawRoundedRect(QRectF(2, 6, 28, 21), 2, 2);
  p.setBrush(Qt::white);
  p.drawRect(QRectF(4, 5, 11.5, 19));
  p.drawRect(QRectF(16.5, 5, 11.5, 19));
  p.setPen(QPen(QColor(120, 130, 150), 1));
  for (int y = 9; y <= 21; y += 3) {
    p.drawLine(QPointF(6, y), QPointF(14, y));
    p.drawLine(QPointF(18.5, y), QPointF(26, y));
  }
  return pixmap;
}

}  // namespace

QIcon viewer_icon(int icon_id) {
  switch (icon_id) {
    case kIdIconFolderClosed:
      return QIcon(folder(false));
    case kIdIconFolderOpen:
      return QIcon(folder(true));
    case kIdIconDocument:
      return QIcon(page(false));
    case kIdIconTextDocument:
      return QIcon(page(true));
    default:
      return viewer_program_icon();
  }
}

QIcon viewer_program_icon() {
  QIcon icon;
  // With both sizes present, Qt need not shrink the large drawing for small uses.
  icon.addPixmap(program(16));
  icon.addPixmap(program(32));
  return icon;
}
