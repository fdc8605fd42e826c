// Qt implementations of the front end's services (qt_services.h).
#include "gui/qt/qt_services.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QScreen>
#include <QStringList>
#include <QUrl>

#include "gui/qt/widget_view.h"

namespace {

QMessageBox::StandardButton to_qt(MsgButton b) {
  switch (b) {
    case MsgButton::kYes: return QMessageBox::Yes;
    case MsgButton::kNo: return QMessageBox::No;
    case MsgButton::kCancel: return QMessageBox::Cancel;
    default: return QMessageBox::Ok;
  }
}

MsgButton from_qt(int b) {
  switch (b) {
    case QMessageBox::Yes: return MsgButton::kYes;
    case QMessageBox::No: return MsgButton::kNo;
    case QMessageBox::Cancel: return MsgButton::kCancel;
    case QMessageBox::Ok: return MsgButton::kOk;
    default: return MsgButton::kNone;
  }
}

QMessageBox::Icon to_qt(MsgIcon icon) {
  switch (icon) {
    case MsgIcon::kQuestion: return QMessageBox::Question;
    case MsgIcon::kExclamation: return QMessageBox::Warning;
    case MsgIcon::kStop: return QMessageBox::Critical;
    default: return QMessageBox::Information;
  }
}

}  // namespace

MsgButton QtMessageBoxPort::show_box(const std::string& caption, const std::string& text,
                                     const MessageBoxStyle& style) {
  if (owner_) {
    owner_->raise();
    owner_->activateWindow();
  }
  QMessageBox box(to_qt(style.icon), qs(caption), qs(text));
  box.setWindowModality(Qt::ApplicationModal);
  QMessageBox::StandardButtons buttons;
  for (MsgButton b : style.buttons) buttons |= to_qt(b);
  box.setStandardButtons(buttons);
  box.setDefaultButton(to_qt(style.default_button));
  // Closing the box without a button answers as its only or its Cancel
  // button would; a Yes/No box answers No.
  if (style.buttons.size() == 1) box.setEscapeButton(to_qt(style.buttons.front()));
  int pressed = box.exec();
  MsgButton result = from_qt(pressed);
  if (result == MsgButton::kNone) result = style.buttons.size() == 1 ? style.buttons.front() : MsgButton::kNo;
  return result;
}

bool QtFileDialogs::choose(const FileDialogRequest& request, std::string* chosen) {
  QStringList filters;
  for (const FileFilter& f : request.filters) filters << qs(f.label + " (" + f.patterns + ")");
  QFileDialog dialog(owner_, qs(request.title), qs(request.folder));
  // A label carries its patterns as the user knows them ("All files
  // (*.*)"); the patterns the dialog matches with ("*") stay out of sight.
  dialog.setOption(QFileDialog::HideNameFilterDetails);
  dialog.setNameFilters(filters);
  if (request.filter_index >= 0 && request.filter_index < filters.size()) {
    dialog.selectNameFilter(filters[request.filter_index]);
  }
  if (request.save) {
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
  } else {
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
  }
  if (!request.name.empty()) dialog.selectFile(qs(request.name));
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
  *chosen = us(dialog.selectedFiles().front());
  return true;
}

void QtHelp::show_context(int context_id) {
  std::string page = help_page_path(us(QCoreApplication::applicationDirPath()), context_id);
  if (page.empty() || !QFileInfo::exists(qs(page))) return;
  QDesktopServices::openUrl(QUrl::fromLocalFile(qs(page)));
}

int QtScreen::width() {
  QScreen* s = QGuiApplication::primaryScreen();
  return s ? s->geometry().width() : 1024;
}
