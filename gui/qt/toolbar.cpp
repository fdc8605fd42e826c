// Tool bar band and picture buttons (toolbar.h).
#include "gui/qt/toolbar.h"

#include <QKeyEvent>
#include <QPainter>

#include "gui/qt/artwork.h"
#include "gui/qt/widget_view.h"

// Draws the tool bar band and its picture buttons and turns clicks into command ids. The band cuts
// each button's picture out of one strip and places the button where the layout says. This key
// test is shared by the press and release handlers, which must agree, since the base class presses
// on one and clicks on the other.
bool toolbar_key_as_space(int key) { return key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Plus; }

PictureButton::PictureButton(const QPixmap& picture, QWidget* parent) : QAbstractButton(parent), picture_(picture) {
  setFocusPolicy(Qt::StrongFocus);
  setFixedSize(picture.size());
}

void PictureButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const int w = width();
  const int h = height();
  if (!isEnabled()) {
    p.drawPixmap(0, 0, picture_);
    p.setPen(QColor(0xd4, 0xd0, 0xc8));
    p.setClipRect(rect().adjusted(4, 4, -4, -4));
    // Draws every second diagonal in the band's own grey, so the picture seems to fade. Starting
    // at -h covers the lower left: with h = 24 the first line runs from (-24, 0) to (0, 24).
    for (int d = -h; d < w; d += 2) p.drawLine(d, 0, d + h, h);
    return;
  }
  if (isDown()) {
    p.fillRect(rect(), QColor(0xd4, 0xd0, 0xc8));
    // Source and target are the same size, so the picture shifts by one pixel unscaled and loses
    // its last two columns and rows.
    p.drawPixmap(QRect(1, 1, w - 2, h - 2), picture_, QRect(0, 0, w - 2, h - 2));
    p.setPen(Qt::black);
    p.drawLine(1, 1, 2, 1);
    p.setPen(QColor(0x80, 0x80, 0x80));
    p.drawLine(w - 2, 2, 2, 2);
    p.drawLine(2, 2, 2, h - 1);
    p.setPen(QColor(0xc0, 0xc0, 0xc0));
    p.drawLine(w - 3, 3, 3, 3);
    p.drawLine(3, 3, 3, h - 2);
  } else {
    p.drawPixmap(0, 0, picture_);
  }
  if (hasFocus()) {
    p.setPen(Qt::black);
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRect(QPoint(1, 1), QPoint(w - 2, h - 2)));
  }
}

void PictureButton::keyPressEvent(QKeyEvent* event) {
  // The made-up space event carries no repeat flag, so passing on repeats would click again and
  // again while the key is held.
  if (toolbar_key_as_space(event->key()) && !event->isAutoRepeat()) {
    QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, event->modifiers(), " ");
    QAbstractButton::keyPressEvent(&space);
    return;
  }
  QAbstractButton::keyPressEvent(event);
}

void PictureButton::keyReleaseEvent(QKeyEvent* event) {
  if (toolbar_key_as_space(event->key()) && !event->isAutoRepeat()) {
    QKeyEvent space(QEvent::KeyRelease, Qt::Key_Space, event->modifiers(), " ");
    QAbstractButton::keyReleaseEvent(&space);
    return;
  }
  QAbstractButton::keyReleaseEvent(event);
}

ToolbarBand::ToolbarBand(const ToolbarLayout& layout, std::function<void(int)> on_command, QWidget* parent)
    : QWidget(parent), band_height_(static_cast<int>(layout.band_height)) {
  setObjectName(QString::fromLatin1(layout.name));
  const int size = static_cast<int>(layout.button_width);
  QPixmap strip = draw_button_strip(size, static_cast<int>(layout.button_count));
  // There are six positions, so the layout may not hold more than six buttons.
  std::array<int, 6> xs = toolbar_button_positions(layout);
  const int y = toolbar_button_top(layout);
  for (size_t i = 0; i < layout.buttons.size(); ++i) {
    const ToolbarButton& b = layout.buttons[i];
    // The picture number counts widths along the strip: picture 3 at size 24 starts at x = 72.
    auto* button = new PictureButton(strip.copy(b.picture * size, 0, size, static_cast<int>(layout.button_height)), this);
    button->setObjectName(control_name(b.command));
    button->move(xs[i], y);
    const int id = b.command;
    connect(button, &QAbstractButton::clicked, this, [on_command, id] { on_command(id); });
  }
  // The extra pixel row holds the black line that paintEvent draws at y = band_height_.
  setFixedHeight(band_height_ + 1);
}

void ToolbarBand::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(QRect(0, 0, width(), band_height_), QColor(0xd4, 0xd0, 0xc8));
  p.setPen(Qt::black);
  p.drawLine(0, band_height_, width(), band_height_);
}
