// The Qt window of Form1 (form_model.h holds its behaviour).
#pragma once

#include <QWidget>

#include "samples/activex/form_model.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

class Form1Window : public QWidget {
 public:
  // control: the sort control the Sort button drives (kept, not owned).
  explicit Form1Window(Dispatch& control, QWidget* parent = nullptr);
  const FormModel& model() const { return model_; }

 protected:
  // A minimize is undone at once: the form has no task-bar button to come
  // back from.
  void changeEvent(QEvent* event) override;

 private:
  void sort_clicked();
  void view_input_clicked();
  void view_output_clicked();
  void show_model();

  Dispatch& control_;
  FormModel model_;
  QLabel* error_label_;
  QLabel* error_value_;
  QLabel* detail_label_;
  QLabel* detail_value_;
  QLineEdit* input_text_;
  QLineEdit* output_text_;
  QListWidget* input_list_;
  QListWidget* output_list_;
  QPushButton* view_output_;
};
