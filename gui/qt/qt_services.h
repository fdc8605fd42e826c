// The window layer's services: message boxes, file dialogs, help pages and
// the screen width, over Qt.
//
//   QtMessageBoxPort  a QMessageBox with the severity's buttons and icon,
//                     application-modal, its owner raised first.
//   QtFileDialogs     QFileDialog (the platform's own dialog when there is
//                     one) with the request's title, filters and flags.
//   QtHelp            opens <bin>/../share/dravonix/help/<id>.html with the
//                     desktop's browser when the page exists.
//   QtScreen          the primary screen's width.
#pragma once

#include <QPointer>
#include <QWidget>

#include "gui/services/file_dialogs.h"
#include "gui/services/help.h"
#include "gui/services/messages.h"
#include "gui/services/system_services.h"

class QtMessageBoxPort : public MessageBoxPort {
 public:
  explicit QtMessageBoxPort(QWidget* owner = nullptr) : owner_(owner) {}
  void set_owner(QWidget* owner) { owner_ = owner; }
  MsgButton show_box(const std::string& caption, const std::string& text, const MessageBoxStyle& style) override;

 private:
  QPointer<QWidget> owner_;
};

class QtFileDialogs : public FileDialogs {
 public:
  explicit QtFileDialogs(QWidget* owner = nullptr) : owner_(owner) {}
  void set_owner(QWidget* owner) { owner_ = owner; }
  bool choose(const FileDialogRequest& request, std::string* chosen) override;

 private:
  QPointer<QWidget> owner_;
};

class QtHelp : public Help {
 public:
  void show_context(int context_id) override;
  void close_all() override {}
};

class QtScreen : public Screen {
 public:
  int width() override;
};
