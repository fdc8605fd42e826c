// Renders a window to a PNG file for a person to look at: when the
// environment names a folder in DVX_RENDER_DIR, grab() of the widget is
// saved there as <name>.png. Returns the picture's size either way, so a
// test can check that the window has the size it should.
#pragma once

#include <QDir>
#include <QPixmap>
#include <QString>
#include <QWidget>
#include <cstdlib>

inline QSize render_window(QWidget* w, const QString& name) {
  w->adjustSize();
  QPixmap pm = w->grab();
  if (const char* dir = std::getenv("DVX_RENDER_DIR")) {
    QDir().mkpath(dir);
    pm.save(QDir(dir).filePath(name + ".png"));
  }
  return pm.size();
}
