// Driving a dialog from a widget test: a modal dialog runs its own event
// loop, so the test acts on it from a timer once it is up, and finds its
// controls by their ids.
#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QTest>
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

// Waits until the activations already asked for have all arrived: no
// window has been activated or deactivated for five passes of the event
// loop in a row (at most two seconds). Activation is asked of the window
// system and arrives later, and a dialog's owner hands an activation on to
// the dialog from the event loop, so on a loaded machine (a sanitizer
// build beside other jobs) a hand-over still under way can otherwise land
// after the test's next step and look like that step's outcome.
inline void settle_activation() {
  struct Counter : QObject {
    int seen = 0;
    bool eventFilter(QObject*, QEvent* e) override {
      if (e->type() == QEvent::WindowActivate || e->type() == QEvent::WindowDeactivate) ++seen;
      return false;
    }
  } counter;
  qApp->installEventFilter(&counter);
  QElapsedTimer clock;
  clock.start();
  for (int quiet = 0, last = -1; quiet < 5 && clock.elapsed() < 2000;) {
    QTest::qWait(5);
    quiet = counter.seen == last ? quiet + 1 : 0;
    last = counter.seen;
  }
  qApp->removeEventFilter(&counter);
}

// Waits until w is the active window and every activation under way has
// arrived (settle_activation), at most about four seconds.
inline void active_soon(QWidget* w) {
  const bool active = QTest::qWaitFor([w] { return QApplication::activeWindow() == w; }, 2000);
  static_cast<void>(active);  // the caller's own check names the window
  settle_activation();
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
