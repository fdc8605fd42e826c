// Qt implementations of the front end's services (qt_services.h).
//
//   ChooserDialog        the file dialog: sized for its columns, refusing
//                        a name in a missing folder where the folder must
//                        exist.
//   keep_caption_whole   widens a message box to its caption.
//   breakable_paths      lets a message's paths wrap at their separators.
#include "gui/qt/qt_services.h"

#include <algorithm>

#include <QApplication>
#include <QCoreApplication>
#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHeaderView>
#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QMimeDatabase>
#include <QScreen>
#include <QSplitter>
#include <QStringList>
#include <QTranslator>
#include <QTreeView>
#include <QUrl>

#include "gui/qt/owned_windows.h"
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

// The types the file dialog's list shows: a folder's in the window's
// language, a file's as the system names it.
class FileTypes : public QFileIconProvider {
 public:
  QString type(const QFileInfo& info) const override {
    if (info.isDir()) return QString::fromUtf8(folder_type_text(gui_language()));
    return QFileIconProvider::type(info);
  }
};

// The file dialog: wide enough for its Name, Size, Type and Date columns
// (each of the last three as wide as what it shows) and for the folder
// names beside them, and, where only the
// folder must exist, refusing a name in a folder that does not.
class ChooserDialog : public QFileDialog {
 public:
  ChooserDialog(QWidget* owner, const QString& title, const QString& folder, bool path_must_exist)
      : QFileDialog(owner, title, folder), path_must_exist_(path_must_exist) {
    // One for the program's life: the dialog's folder reader, a thread of
    // its own, may still ask it while the dialog goes.
    static FileTypes types;
    setIconProvider(&types);
  }

  // Sized for what its columns show in the window's language, at most
  // the screen's available area less a margin, and fixed at that size.
  void fit_columns() {
    const QFontMetrics fm(font());
    QScreen* screen = parentWidget() && parentWidget()->screen() ? parentWidget()->screen()
                                                                  : QGuiApplication::primaryScreen();
    const QRect available = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    const QLocale locale = QLocale::system();
    QMimeDatabase mimes;
    auto heading = [](const char* text) { return QCoreApplication::translate("QFileSystemModel", text); };
    auto widest = [&fm](std::initializer_list<QString> texts) {
      int w = 0;
      for (const QString& t : texts) w = std::max(w, fm.horizontalAdvance(t));
      return w;
    };
    // Each column as wide as its heading (with the sort mark) or what it
    // shows, with a cell's margins; a name of some thirty characters.
    constexpr int kCellMargin = 24;
    const int name = widest({QStringLiteral("customer-records-2024-12.txt"), heading("Name")});
    const int size = widest({locale.formattedDataSize(1023 * 1024 + 1023), heading("Size")});
    const int type = widest({mimes.mimeTypeForName("text/plain").comment(),
                             mimes.mimeTypeForName("application/octet-stream").comment(),
                             QString::fromUtf8(folder_type_text(gui_language())), heading("Type")});
    const int date = widest({locale.toString(QDateTime(QDate(2026, 12, 28), QTime(23, 59, 59)), QLocale::ShortFormat),
                             heading("Date Modified")});
    // The places beside the list: a folder's name with its icon.
    const int places = fm.horizontalAdvance(QString(16, u'n')) + 40;
    // Scroll bar, frames and the dialog's margins.
    constexpr int kChrome = 64;
    const int width = places + name + size + type + date + 4 * kCellMargin + kChrome;
    setFixedSize(std::min(width, available.width() - 40), std::min(fm.height() * 30, available.height() - 60));
    setSizeGripEnabled(false);
    if (auto* split = findChild<QSplitter*>("splitter")) split->setSizes({places, this->width() - places});
    if (auto* tree = findChild<QTreeView*>("treeView")) {
      QHeaderView* header = tree->header();
      header->setStretchLastSection(false);
      header->setSectionResizeMode(0, QHeaderView::Stretch);
      for (int i = 1; i < header->count(); ++i) header->setSectionResizeMode(i, QHeaderView::ResizeToContents);
    }
  }

 protected:
  void accept() override {
    const QStringList files = selectedFiles();
    if (path_must_exist_ && !files.isEmpty()) {
      const QFileInfo info(files.front());
      if (!info.isDir() && !info.absoluteDir().exists()) {
        QMessageBox::warning(this, windowTitle(),
                             QCoreApplication::translate("QFileDialog",
                                                         "%1\nDirectory not found.\nPlease verify the "
                                                         "correct directory name was given.")
                                 .arg(info.absolutePath()));
        return;
      }
    }
    QFileDialog::accept();
  }

 private:
  bool path_must_exist_;
};

// A box sized to a short text alone would cut its caption short in the
// title bar: the box is made at least as wide as the caption, with room
// for the title bar's icon and buttons.
void keep_caption_whole(QMessageBox& box) {
  const QFontMetrics fm(box.font());
  const int title = fm.horizontalAdvance(box.windowTitle()) * 11 / 10 + 120;
  if (auto* grid = qobject_cast<QGridLayout*>(box.layout())) {
    grid->addItem(new QSpacerItem(title, 0, QSizePolicy::Minimum, QSizePolicy::Fixed), grid->rowCount(), 0, 1,
                  grid->columnCount());
  }
}

// A long path in a message breaks across lines after a folder separator,
// never inside a folder's or file's name: in each path of the text (a run
// of characters between blanks or quotes that holds a "/"), a zero-width
// space (a break opportunity that shows nothing) follows each "/" with
// more of the path after it, and a word joiner (which forbids a break)
// each hyphen.
QString breakable_paths(const QString& text) {
  auto delimiter = [](QChar c) { return c.isSpace() || c == u'\'' || c == u'"'; };
  QString out;
  out.reserve(text.size() + text.size() / 4);
  qsizetype i = 0;
  while (i < text.size()) {
    qsizetype end = i;
    while (end < text.size() && !delimiter(text[end])) ++end;
    const QStringView run = QStringView(text).mid(i, end - i);
    const bool path = run.contains(u'/');
    for (qsizetype k = 0; k < run.size(); ++k) {
      out += run[k];
      if (!path || k + 1 == run.size()) continue;
      if (run[k] == u'/') out += QChar(0x200B);
      if (run[k] == u'-') out += QChar(0x2060);
    }
    if (end < text.size()) out += text[end];
    i = end + 1;
  }
  return out;
}

}  // namespace

QWidget* QtMessageBoxPort::owner() const {
  if (QWidget* w = acting_window()) return w;
  return owner_ && owner_->isVisible() ? owner_.data() : nullptr;
}

MsgButton QtMessageBoxPort::show_box(const std::string& caption, const std::string& text,
                                     const MessageBoxStyle& style) {
  // The owner comes to the front first; the box is owned by it, so that
  // the owner is what stays on top (and active) when the box has gone.
  QPointer<QWidget> owner = this->owner();
  if (owner) {
    owner->raise();
    owner->activateWindow();
  }
  QMessageBox box(to_qt(style.icon), qs(caption), breakable_paths(qs(text)), QMessageBox::NoButton, owner);
  box.setObjectName("ShowMessage");
  own_window(&box, owner);
  box.setWindowModality(Qt::ApplicationModal);
  keep_caption_whole(box);
  QMessageBox::StandardButtons buttons;
  for (MsgButton b : style.buttons) buttons |= to_qt(b);
  box.setStandardButtons(buttons);
  box.setDefaultButton(to_qt(style.default_button));
  // Closing the box without a button answers as its only or its Cancel
  // button would; a Yes/No box answers No.
  if (style.buttons.size() == 1) box.setEscapeButton(to_qt(style.buttons.front()));
  int pressed = box.exec();
  if (owner && owner->isVisible()) owner->activateWindow();
  MsgButton result = from_qt(pressed);
  if (result == MsgButton::kNone) result = style.buttons.size() == 1 ? style.buttons.front() : MsgButton::kNo;
  return result;
}

bool QtFileDialogs::choose(const FileDialogRequest& request, std::string* chosen) {
  QStringList filters;
  for (const FileFilter& f : request.filters) filters << qs(f.label + " (" + f.patterns + ")");
  QPointer<QWidget> owner = acting_window();
  if (!owner && owner_ && owner_->isVisible()) owner = owner_;
  ChooserDialog dialog(owner, qs(request.title), qs(request.folder), request.path_must_exist);
  dialog.setObjectName("FileDialog");
  own_window(&dialog, owner);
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
    dialog.setFileMode(request.file_must_exist ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
  }
  if (!request.name.empty()) dialog.selectFile(qs(request.name));
  dialog.fit_columns();
  place_over(&dialog, owner);
  const bool accepted = dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty();
  if (owner && owner->isVisible()) owner->activateWindow();
  if (!accepted) return false;
  *chosen = us(dialog.selectedFiles().front());
  return true;
}

void QtHelp::show_context(int context_id) {
  std::string page = help_page_path(us(QCoreApplication::applicationDirPath()), context_id);
  // A page that is there is named by its own path (no "bin/..").
  const QString found = QFileInfo(qs(page)).canonicalFilePath();
  if (!found.isEmpty()) page = us(found);
  show_help_page(
      page, context_id, [](const std::string& p) { return QFileInfo::exists(qs(p)); },
      [](const std::string& p) { return QDesktopServices::openUrl(QUrl::fromLocalFile(qs(p))); }, messages_);
}

QTranslator* install_qt_translations() {
  if (gui_language() != GuiLanguage::kJapanese) return nullptr;
  auto* t = new QTranslator(QCoreApplication::instance());
  if (!t->load(QStringLiteral("qtbase_ja"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    delete t;
    return nullptr;
  }
  QCoreApplication::installTranslator(t);
  return t;
}

int QtScreen::width() {
  QScreen* s = QGuiApplication::primaryScreen();
  return s ? s->geometry().width() : 1024;
}
