// The tool bar of the main window: a light-grey band with a line below it,
// and six picture buttons (DMBUTTON) at the layout's fixed positions.
//
// A DMBUTTON draws its picture from the button strip: pressed, the picture
// moves one pixel down and right with a shaded edge; disabled, it is
// hatched; with the focus it has a black outline. Enter and '+' press it as
// the space bar does.
#pragma once

#include <QAbstractButton>
#include <QPixmap>
#include <QWidget>
#include <functional>

#include "gui/shell/layouts.h"

// True for the keys that press a tool-bar button like the space bar.
bool toolbar_key_as_space(int key);

class PictureButton : public QAbstractButton {
  Q_OBJECT

 public:
  PictureButton(const QPixmap& picture, QWidget* parent);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;

 private:
  QPixmap picture_;
};

class ToolbarBand : public QWidget {
  Q_OBJECT

 public:
  // Builds the band and its buttons; each button sends its command id.
  ToolbarBand(const ToolbarLayout& layout, std::function<void(int)> on_command, QWidget* parent);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  int band_height_;
};
