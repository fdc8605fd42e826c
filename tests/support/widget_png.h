// Qt helpers of the widget tests: one application object per test
// process (offscreen: the tests set QT_QPA_PLATFORM=offscreen), and the
// rendering of a window to a PNG file under the build tree's tests/png/
// folder, for a person to look at.
#pragma once

#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QWidget>

#include <string>

namespace widgettest {

// The process's QApplication, made on first use.
inline QApplication& app() {
  static int argc = 1;
  static char name[] = "widget-test";
  static char* argv[] = {name, nullptr};
  static QApplication* instance = new QApplication(argc, argv);
  return *instance;
}

// A member that makes the application before the members after it (a
// fixture's widgets) are built.
struct AppFirst {
  AppFirst() { app(); }
};

// Lets queued events (layout, paint) run.
inline void settle() {
  for (int i = 0; i < 5; ++i) QApplication::processEvents();
}

// Renders the widget to <png folder>/<name>.png and answers the path; an
// empty path when the image could not be written.
inline std::string save_png(QWidget* widget, const std::string& name) {
  settle();
  const QString folder = QString::fromUtf8(DVX_TEST_PNG_DIR);
  QDir().mkpath(folder);
  const QString path = folder + "/" + QString::fromStdString(name) + ".png";
  return widget->grab().save(path, "PNG") ? path.toStdString() : std::string();
}

}  // namespace widgettest
