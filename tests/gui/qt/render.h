// Renders a window to a PNG file for a person to look at: when the
// environment names a folder by its full path in DVX_RENDER_DIR, grab() of the widget is
// saved there as <name>.png. Returns the picture's size either way, so a
// test can check that the window has the size it should.
//
//   first_drawn_row(picture, x)  the first row, from the top, whose pixel
//                                in column x differs from the top row's
//                                (where a frame's border is drawn); -1
//                                when none does.
#pragma once

#include <QDir>
#include <QImage>
#include <QPixmap>
#include <QString>
#include <QWidget>
#include <cstdlib>
#include <string>

#include "support/render_dir.h"

inline QSize render_window(QWidget* w, const QString& name) {
  w->adjustSize();
  QPixmap pm = w->grab();
  if (const std::string dir = widgettest::render_dir(); !dir.empty()) {
    QDir().mkpath(QString::fromStdString(dir));
    pm.save(QDir(QString::fromStdString(dir)).filePath(name + ".png"));
  }
  return pm.size();
}

inline int first_drawn_row(const QImage& picture, int x) {
  const QRgb background = picture.pixel(x, 0);
  for (int y = 0; y < picture.height(); ++y) {
    if (picture.pixel(x, y) != background) return y;
  }
  return -1;
}
