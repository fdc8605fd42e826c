// The main window "Dravonix" (class DMMainClass): menu 102 with its
// accelerators, the background picture, and the frame around them. Every
// command goes to the command handler the program gives; the window holds
// no rule of its own.
#pragma once

#include <QMainWindow>
#include <functional>

#include "gui/qt/widget_view.h"

class QLabel;

class MainWindow : public QMainWindow {
  Q_OBJECT

 public:
  explicit MainWindow(bool small_layout, QWidget* parent = nullptr);

  View& view() { return view_; }
  void set_command_handler(std::function<void(int)> handler) { on_command_ = std::move(handler); }

 private:
  void build_menu();
  void command(int id);

  WidgetView view_;
  std::function<void(int)> on_command_;
  QLabel* background_ = nullptr;
};
