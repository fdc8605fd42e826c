// The plain parameter window (param_placeholder.h).
#include "gui/qt/param_placeholder.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTimer>

#include "gui/ids/main_menu.h"
#include "gui/ids/param_ids.h"
#include "gui/profile/history_file.h"
#include "gui/workarea/name_tables.h"

namespace {

// Builds a parameter window from widgets made in code and tells its opener when it goes away.
// Captions come from one table through text_of, and the controls that get an object name take it
// from their id through control_name. Button clicks, posted commands and sent commands all meet in
// command(), where Cancel leads to close(). Closing runs through closeEvent, which hands
// on_closed_ out and empties it; the destructor calls it only if it is still set.
const LabelEntry kParamLabels[] = {
    {kIdInputFiles, "&Input File:", "入力ファイル(&I):"},
    {kIdOutputFile, "&Output File:", "出力ファイル(&O):"},
    {kIdKeyLabel, "&Key Field:", "キーフィールド(&K):"},
    {kIdInputFormat, "Input &Format:", "入力形式(&F):"},
    {kIdOutputFormat, "Output For&mat:", "出力形式(&M):"},
    {kIdRecordLength, "Record &Length:", "レコード長(&L):"},
    {kIdParamOk, "OK", "OK"},
    {kIdParamCancel, "Cancel", "キャンセル"},
    {kPopupParamRecord, "&Record", "レコード(&R)"},
    {kCmdRecordSelection, "Record &Selection...", "レコード選択(&S)..."},
    {kCmdRecordReconstruction, "Record &Reconstruction...", "レコード再構成(&R)..."},
    {kCmdRecordSummation, "Record S&ummation...", "レコード集計(&U)..."},
    {kPopupParamIndex, "Inde&x", "インデックス(&X)"},
    {kCmdIndex, "Inde&x...", "インデックス(&X)..."},
    {kPopupParamHelp, "&Help", "ヘルプ(&H)"},
    {kCmdFunctionExplanation, "&Function Explanation", "機能説明(&F)"},
};

// The language is read at each call, so captions keep the language in force when the window was
// built. The sizeof quotient gives 16 here and follows the table when a row is added.
QString text_of(int id) {
  return QString::fromUtf8(label_text(kParamLabels, sizeof kParamLabels / sizeof kParamLabels[0], id, gui_language()));
}

}  // namespace

// The callback given to view_ ignores its number and simply closes the window.
PlaceholderParamWindow::PlaceholderParamWindow(int process_kind, std::function<void()> on_closed, QWidget* owner)
    : QMainWindow(owner, Qt::Window), view_(this, [this](int) { close(); }), on_closed_(std::move(on_closed)) {
  setObjectName("DMPARAMDLG");
  // Qt deletes the window after an accepted close, so it must be created with new and not used
  // once control is back in the event loop.
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(QString::fromLatin1(process_name(process_kind)));

  auto* record = menuBar()->addMenu(text_of(kPopupParamRecord));
  record->setObjectName(control_name(kPopupParamRecord));
  for (int id : {kCmdRecordSelection, kCmdRecordReconstruction, kCmdRecordSummation}) {
    record->addAction(text_of(id))->setObjectName(control_name(id));
  }
  auto* index = menuBar()->addMenu(text_of(kPopupParamIndex));
  index->setObjectName(control_name(kPopupParamIndex));
  index->addAction(text_of(kCmdIndex))->setObjectName(control_name(kCmdIndex));
  // No output format is chosen yet, so the menu starts disabled; the handler on out_format enables
  // it.
  index->setEnabled(false);
  auto* help = menuBar()->addMenu(text_of(kPopupParamHelp));
  help->setObjectName(control_name(kPopupParamHelp));
  help->addAction(text_of(kCmdFunctionExplanation))->setObjectName(control_name(kCmdFunctionExplanation));

  auto* body = new QWidget(this);
  auto* grid = new QGridLayout(body);
  auto combo = [body](int id, bool editable) {
    auto* c = new QComboBox(body);
    c->setObjectName(control_name(id));
    c->setEditable(editable);
    c->setMinimumContentsLength(editable ? 40 : 20);
    return c;
  };
  auto row_label = [body](int id, QWidget* buddy) {
    auto* l = new QLabel(text_of(id), body);
    l->setBuddy(buddy);
    return l;
  };
  QComboBox* in = combo(kIdInputFiles, true);
  QComboBox* out = combo(kIdOutputFile, true);
  QComboBox* keys = combo(kIdKeys, true);
  grid->addWidget(row_label(kIdInputFiles, in), 0, 0);
  grid->addWidget(in, 0, 1, 1, 3);
  grid->addWidget(row_label(kIdOutputFile, out), 1, 0);
  grid->addWidget(out, 1, 1, 1, 3);
  QLabel* key_label = row_label(kIdKeyLabel, keys);
  key_label->setObjectName(control_name(kIdKeyLabel));
  grid->addWidget(key_label, 2, 0);
  grid->addWidget(keys, 2, 1, 1, 3);
  // Hidden explicitly, so showing the window later does not bring the row back. Both widgets still
  // exist under their object names.
  if (process_kind == 3) {
    key_label->setVisible(false);
    keys->setVisible(false);
  }
  QComboBox* in_format = combo(kIdInputFormat, false);
  for (const FileFormatEntry& e : kInputFormats) in_format->addItem(QString::fromLatin1(e.name));
  // Adding the first item to an empty combo selects row 0; -1 clears that, so no format looks
  // chosen before the user picks one.
  in_format->setCurrentIndex(-1);
  QComboBox* out_format = combo(kIdOutputFormat, false);
  for (const FileFormatEntry& e : kOutputFormats) out_format->addItem(QString::fromLatin1(e.name));
  out_format->setCurrentIndex(-1);
  // The row can be compared with a table position because the items were added in kOutputFormats
  // order. The signal also fires when code changes the selection, which keeps the menu in step
  // then too.
  connect(out_format, &QComboBox::currentIndexChanged, this,
          [index](int row) { index->setEnabled(row == kOutputIndexedEntry); });
  auto* length = new QLineEdit(body);
  length->setObjectName(control_name(kIdRecordLength));
  // Longer text is cut, typed or set by code: "123456" becomes "12345". Nothing here restricts it
  // to digits.
  length->setMaxLength(5);
  grid->addWidget(row_label(kIdInputFormat, in_format), 3, 0);
  grid->addWidget(in_format, 3, 1);
  grid->addWidget(row_label(kIdOutputFormat, out_format), 3, 2);
  grid->addWidget(out_format, 3, 3);
  grid->addWidget(row_label(kIdRecordLength, length), 4, 0);
  grid->addWidget(length, 4, 1);

  auto* ok = new QPushButton(text_of(kIdParamOk), body);
  ok->setObjectName(control_name(kIdParamOk));
  ok->setDefault(true);
  auto* cancel = new QPushButton(text_of(kIdParamCancel), body);
  cancel->setObjectName(control_name(kIdParamCancel));
  connect(ok, &QPushButton::clicked, this, [this] { command(kIdParamOk); });
  connect(cancel, &QPushButton::clicked, this, [this] { command(kIdParamCancel); });
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  grid->addLayout(buttons, 5, 0, 1, 4);
  setCentralWidget(body);
  in->setFocus();
}

// Covers a window destroyed without a close event, for example together with its owner. After
// closeEvent the callback is empty, so it is not called twice.
PlaceholderParamWindow::~PlaceholderParamWindow() {
  if (on_closed_) on_closed_();
}

void PlaceholderParamWindow::command(int id) {
  if (id == kIdParamCancel) close();
}

void PlaceholderParamWindow::post_command(int id) {
  // Runs from the event loop after the caller has returned; with this as context, the call is
  // dropped if the window is destroyed first.
  QTimer::singleShot(0, this, [this, id] { command(id); });
}

// Runs before returning, so a sent Cancel has already notified the opener when the caller
// continues.
void PlaceholderParamWindow::send_command(int id) { command(id); }

void PlaceholderParamWindow::close_window(bool posted) {
  if (posted) {
    QTimer::singleShot(0, this, [this] { close(); });
  } else {
    close();
  }
}

// Leaves the minimized or maximized state and raises the window without activating it;
// bring_to_top adds the activation.
void PlaceholderParamWindow::restore() {
  showNormal();
  raise();
}

void PlaceholderParamWindow::closeEvent(QCloseEvent* event) {
  // Tell the shell at once: the window is gone for it from here on.
  if (on_closed_) {
    // Moved out and cleared before the call, so a callback that closes or deletes this window
    // cannot trigger a second notification. The explicit nullptr is needed because a moved-from
    // std::function may still hold a target.
    auto notify = std::move(on_closed_);
    on_closed_ = nullptr;
    notify();
  }
  event->accept();
}
