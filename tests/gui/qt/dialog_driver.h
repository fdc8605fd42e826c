// Driving a dialog from a widget test: a modal dialog runs its own event
// loop, so the test acts on it from a timer once it is up, and finds its
// controls by their ids.
#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <gtest/gtest.h>

#include "gui/qt/widget_view.h"

// Runs fn on the visible top-level window named `name` once it is up.
inline void when_up(const char* name, std::function<void(QWidget*)> fn) {
  auto* timer = new QTimer;
  timer->setInterval(5);
  QObject::connect(timer, &QTimer::timeout, [timer, name, fn] {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (w->isVisible() && w->objectName() == name) {
        timer->stop();
        timer->deleteLater();
        fn(w);
        return;
      }
    }
  });
  timer->start();
}

// The control `id` of w (a failure when there is none).
template <typename T>
T* child(QWidget* w, int id) {
  T* c = w->findChild<T*>(control_name(id));
  EXPECT_NE(c, nullptr) << id;
  return c;
}

// Clicks the button `id` of w.
inline void click(QWidget* w, int id) {
  if (auto* b = child<QAbstractButton>(w, id)) b->click();
}
