// The settings dialog's widgets (see settings_dialog.h). The layout follows
// the dialog template: the group box on the left with a label and a
// drop-down list per exit code, the OK and Cancel buttons stacked on the
// right. Each control's objectName is its control id.
#include "tools/dravoopt/qt/settings_dialog.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

#include "tools/dravoopt/settings_ids.h"
#include "tools/dravoopt/settings_texts.h"

namespace {

QString id_name(int id) { return QString::number(id); }

}  // namespace

SettingsDialog::SettingsDialog() {
  setWindowTitle(settings_text::kCaption);
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                 Qt::MSWindowsFixedSizeDialogHint);

  auto* group = new QGroupBox(settings_text::kGroup, this);
  group->setObjectName(id_name(kIdGroup));
  auto* grid = new QGridLayout(group);
  grid->setHorizontalSpacing(12);
  grid->setVerticalSpacing(6);
  int row = 0;
  for (const ExitCodeList& entry : kExitCodeLists) {
    auto* label = new QLabel(QString(entry.value) + ":", group);
    auto* combo = new QComboBox(group);
    combo->setObjectName(id_name(entry.id));
    combo->setMaxVisibleItems(10);
    combo->setMinimumContentsLength(2);
    label->setBuddy(combo);
    grid->addWidget(label, row, 0);
    grid->addWidget(combo, row, 1);
    lists_[entry.id] = combo;
    ++row;
  }

  auto* ok = new QPushButton(settings_text::kOk, this);
  ok->setObjectName(id_name(kIdOk));
  ok->setDefault(true);
  ok->setAutoDefault(true);
  auto* cancel = new QPushButton(settings_text::kCancel, this);
  cancel->setObjectName(id_name(kIdCancel));
  cancel->setAutoDefault(false);
  connect(ok, &QPushButton::clicked, this, [this] {
    if (presenter_) presenter_->on_ok();
  });
  connect(cancel, &QPushButton::clicked, this, [this] { reject(); });

  auto* buttons = new QVBoxLayout;
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  buttons->addStretch(1);

  auto* outer = new QHBoxLayout(this);
  outer->setContentsMargins(14, 10, 14, 12);
  outer->setSpacing(16);
  outer->addWidget(group);
  outer->addLayout(buttons);
  outer->setSizeConstraint(QLayout::SetFixedSize);
}

void SettingsDialog::start(SettingsPresenter& presenter) {
  presenter_ = &presenter;
  presenter.on_init();
  if (end_code_ < 0) show();
}

int SettingsDialog::run(SettingsPresenter& presenter) {
  presenter_ = &presenter;
  presenter.on_init();
  if (end_code_ >= 0) return end_code_;
  exec();
  return end_code_ < 0 ? kEndCancelled : end_code_;
}

QComboBox* SettingsDialog::list(int id) const {
  auto it = lists_.find(id);
  return it == lists_.end() ? nullptr : it->second;
}

void SettingsDialog::set_list(int id, const std::vector<std::string>& items) {
  QComboBox* combo = list(id);
  if (!combo) return;
  combo->clear();
  for (const std::string& item : items) combo->addItem(QString::fromStdString(item));
  combo->setCurrentIndex(-1);
}

void SettingsDialog::select(int id, int row) {
  if (QComboBox* combo = list(id)) combo->setCurrentIndex(row);
}

std::string SettingsDialog::text(int id) const {
  QComboBox* combo = list(id);
  return combo && combo->currentIndex() >= 0 ? combo->currentText().toStdString() : std::string();
}

void SettingsDialog::close(int end_code) {
  end_code_ = end_code;
  QDialog::done(end_code);
}

void SettingsDialog::reject() {
  if (presenter_) {
    presenter_->on_cancel();
  } else {
    close(kEndCancelled);
  }
}

void SettingsDialog::closeEvent(QCloseEvent* event) {
  if (end_code_ < 0) {
    if (presenter_) {
      presenter_->on_close_box();
    } else {
      close(kEndCancelled);
    }
  }
  event->accept();
}

void QtMessageBoxes::show(const std::string& text) {
  QMessageBox box(QMessageBox::NoIcon, settings_text::kMessageCaption, QString::fromStdString(text),
                  QMessageBox::Ok, nullptr);
  // A box sized to a short text alone would cut its own caption short in
  // the title bar: it is made at least as wide as the caption with room
  // for the title bar's icon and buttons.
  const QFontMetrics fm(box.font());
  const int title = fm.horizontalAdvance(QString::fromUtf8(settings_text::kMessageCaption)) * 11 / 10 + 96;
  if (auto* grid = qobject_cast<QGridLayout*>(box.layout())) {
    grid->addItem(new QSpacerItem(title, 0, QSizePolicy::Minimum, QSizePolicy::Fixed), grid->rowCount(), 0, 1,
                  grid->columnCount());
  }
  box.exec();
}
