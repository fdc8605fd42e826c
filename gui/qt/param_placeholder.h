// A plain parameter window (DMPARAMDLG) that the Process commands open until
// the full parameter window with its checks and run takes its place: the
// input, output and key combos, the two format lists, the record length,
// menu 103 and OK and Cancel, so that storage files can be opened into it
// and saved from it. OK and the menu items do nothing yet; Cancel and
// closing close it.
#pragma once

#include <QMainWindow>
#include <functional>

#include "gui/qt/widget_view.h"
#include "gui/shell/main_view.h"

class PlaceholderParamWindow : public QMainWindow, public ParamWindowPort {
  Q_OBJECT

 public:
  // on_closed is called once when the window goes away.
  PlaceholderParamWindow(int process_kind, std::function<void()> on_closed, QWidget* owner);
  ~PlaceholderParamWindow() override;

  View& controls() override { return view_; }
  void post_command(int id) override;
  void send_command(int id) override;
  void close_window(bool posted) override;
  void set_visible(bool shown) override { setVisible(shown); }
  void restore() override;
  void set_status_bar(bool) override {}
  void bring_to_top() override { restore(); activateWindow(); }

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void command(int id);

  WidgetView view_;
  std::function<void()> on_closed_;
};
