// The window layer's services: message boxes, file dialogs, help pages and
// the screen width, over Qt.
//
//   QtMessageBoxPort  a QMessageBox with the severity's buttons and icon,
//                     application-modal, owned by the acting window (else
//                     the window it was given), which is raised and
//                     activated first and activated again after; wide
//                     enough for its whole caption.
//   QtFileDialogs     QFileDialog (the platform's own dialog when there is
//                     one) with the request's title, filters and flags,
//                     owned like a message box.
//   QtHelp            opens <bin>/../share/dravonix/help/<id>.html with the
//                     desktop's browser; a warning names the page when it
//                     is missing or no browser starts.
//   QtScreen          the primary screen's width.
#pragma once

#include <QPointer>
#include <QWidget>

class QTranslator;

#include "gui/services/file_dialogs.h"
#include "gui/services/help.h"
#include "gui/services/messages.h"
#include "gui/services/system_services.h"

class QtMessageBoxPort : public MessageBoxPort {
 public:
  explicit QtMessageBoxPort(QWidget* owner = nullptr) : owner_(owner) {}
  // The window a box belongs to when no window is acting.
  void set_owner(QWidget* owner) { owner_ = owner; }
  MsgButton show_box(const std::string& caption, const std::string& text, const MessageBoxStyle& style) override;
  // The window the next box belongs to (nullptr: none).
  QWidget* owner() const;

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
  explicit QtHelp(Messages& messages) : messages_(messages) {}
  void show_context(int context_id) override;
  void close_all() override {}

 private:
  Messages& messages_;
};

// In Japanese, Qt's own texts (the file dialog, the standard buttons) in
// Japanese too, from Qt's translations where the system has them (Debian
// qt6-translations-l10n): the translator installed (the application owns
// it; deleting it takes it out again), nullptr when none was loaded.
QTranslator* install_qt_translations();

class QtScreen : public Screen {
 public:
  int width() override;
};
