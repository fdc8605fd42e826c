// The option tool's settings dialog in Qt Widgets: a group box with four
// labelled drop-down lists and the OK and Cancel buttons. It only shows
// and forwards; every rule is in SettingsPresenter.
//
//   SettingsDialog::run   runs the presenter's initialisation and, when
//                         that did not end the dialog, shows it modally;
//                         answers the end code.
//   QtMessageBoxes        the message boxes: the tool's caption, an OK
//                         button, no owner window.
#pragma once

#include <QDialog>

#include <map>

#include "tools/dravoopt/settings_presenter.h"

class QComboBox;

class SettingsDialog : public QDialog, public SettingsView {
 public:
  SettingsDialog();

  // Initialises through the presenter and runs the dialog modally; the
  // result is the end code (kEndChecksFailed at once when a check failed).
  int run(SettingsPresenter& presenter);
  // The same without the modal loop, for tests: initialises and shows.
  void start(SettingsPresenter& presenter);
  // The end code once the dialog has ended; -1 while it runs.
  int end_code() const { return end_code_; }

  void set_list(int id, const std::vector<std::string>& items) override;
  void select(int id, int row) override;
  std::string text(int id) const override;
  void close(int end_code) override;

 protected:
  void reject() override;
  void closeEvent(QCloseEvent* event) override;

 private:
  QComboBox* list(int id) const;

  std::map<int, QComboBox*> lists_;
  SettingsPresenter* presenter_ = nullptr;
  int end_code_ = -1;
};

class QtMessageBoxes : public MessageBoxes {
 public:
  void show(const std::string& text) override;
};
