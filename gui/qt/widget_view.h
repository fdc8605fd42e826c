// The view interface over real widgets: every control is found below a root
// widget by its objectName, which is its specified id in decimal. Line
// edits, combo boxes, list widgets, check and radio buttons, push buttons,
// labels and menu actions (QAction) answer the operations that fit them;
// an id without a control is ignored (reads give empty values), so a
// presenter may address a control a layout leaves out.
//
// A window class builds its widgets, sets their objectNames, and hands its
// presenter a WidgetView over itself. close(result) calls the closer the
// window gives (a dialog's done(), a window's close()).
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

#include "gui/view/view.h"

class WidgetView : public View {
 public:
  explicit WidgetView(QWidget* root, std::function<void(int)> closer = {});

  std::string text(int id) override;
  void set_text(int id, const std::string& s) override;
  void enable(int id, bool on) override;
  bool checked(int id) override;
  void set_checked(int id, bool on) override;
  void show(int id, bool on) override;
  std::vector<std::string> list_items(int id) override;
  void set_list(int id, const std::vector<std::string>& items) override;
  std::vector<int> selected(int id) override;
  void select(int id, const std::vector<int>& rows) override;
  void focus(int id) override;
  void select_all(int id) override;
  void set_title(const std::string& s) override;
  void close(int result) override;

  // The control of an id, or nullptr.
  QObject* control(int id) const;

 private:
  QPointer<QWidget> root_;
  std::function<void(int)> closer_;
};

// objectName of a control id.
inline QString control_name(int id) { return QString::number(id); }
// Text conversions between the presenters' UTF-8 and Qt.
inline QString qs(const std::string& s) { return QString::fromUtf8(s.data(), static_cast<int>(s.size())); }
inline std::string us(const QString& s) { return s.toUtf8().toStdString(); }
