// The status bars StatusBar (main window) and ProcStatusBar (parameter
// window): a dark line along the top and sunken panes with the pane texts
// of StatusPanes. Metrics: b = 1 pixel of border, t = the font's height
// with its leading; the bar is 7b + t high; each pane is as wide as its
// measuring text + 8b (in Japanese, as wide as its widest translated text
// if that is wider), 8b apart. The texts are drawn as shown_names.h
// translates them.
#pragma once

#include <QWidget>
#include <functional>
#include <vector>

#include "gui/ids/status_panes.h"

class StatusBarWidget : public QWidget {
  Q_OBJECT

 public:
  // process_kind: asked at each paint (a Copy parameter window shows two
  // panes).
  StatusBarWidget(StatusBarKind kind, const StatusPanes& panes, std::function<int()> process_kind, QWidget* parent);

  // The bar height for a widget's font.
  static int height_for(const QWidget* w);
  void repaint_pane(int pane);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QRect pane_rect(int pane) const;

  StatusBarKind kind_;
  const StatusPanes& panes_;
  std::function<int()> process_kind_;
  std::vector<PaneGeometry> geometry_;
  int text_height_ = 0;  // t, measured once for the bar's font
};
