// Form1: the sample's one window, laid out at its fixed positions.
//
// Positions and sizes are given in twips (1/1440 inch) as the form was
// designed; at 96 dots per inch 15 twips make one pixel. Each control's
// objectName is its name on the form.
#include "samples/activex/form1_window.h"

#include <QEvent>
#include <QFont>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <utility>

namespace {

int px(int twips) { return (twips + 7) / 15; }

void place(QWidget* w, int x, int y, int width, int height) { w->setGeometry(px(x), px(y), px(width), px(height)); }

QString css_colour(uint32_t rgb) { return QString("#%1").arg(rgb, 6, 16, QChar('0')); }

void colour(QLabel* label, LabelColours c) {
  label->setAutoFillBackground(true);
  label->setStyleSheet(QString("color: %1; background-color: %2;").arg(css_colour(c.text), css_colour(c.background)));
}

QLabel* label(QWidget* parent, const char* name, const char* text, int x, int y, int w, int h) {
  auto* l = new QLabel(QString::fromUtf8(text), parent);
  l->setObjectName(name);
  place(l, x, y, w, h);
  return l;
}

QListWidget* list_in_frame(QWidget* parent, const char* frame_name, const char* caption, const char* list_name,
                           int x) {
  auto* frame = new QGroupBox(QString::fromUtf8(caption), parent);
  frame->setObjectName(frame_name);
  place(frame, x, 1200, 2475, 2835);
  auto* list = new QListWidget(frame);
  list->setObjectName(list_name);
  list->setFont(QFont("Arial", 9));
  place(list, 60, 180, 2355, 2535);
  return list;
}

}  // namespace

Form1Window::Form1Window(Dispatch& control, QWidget* parent) : QWidget(parent), control_(control) {
  setObjectName("Form1");
  setWindowTitle("Dravomat OCX Sample");
  // A fixed dialog-style window: caption and close box, no minimize or
  // maximize box, no sizing border, no task-bar button (a dialog-type
  // window owned by the program's hidden leader window, as a task bar
  // leaves out). The flags come first: setting them makes the native
  // window again, and the fixed size then stands in its size hints (a
  // window manager offers no resizing or maximizing of a window whose
  // least and greatest sizes are one). A window manager that offers a
  // minimize all the same (openbox does, whatever the hints say) sees it
  // undone: see changeEvent.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  setFixedSize(px(5625), px(4695));
  move(px(1140), px(1890));
  // The form was laid out for an 8-point dialog font; larger text would not
  // fit its labels.
  QFont form_font = font();
  form_font.setPointSize(8);
  setFont(form_font);

  QLabel* title = label(this, "Label2", "Sample", 120, 60, 2415, 720);
  QFont title_font("Arial");
  title_font.setPointSizeF(27.75);
  title_font.setBold(true);
  title_font.setItalic(true);
  title->setFont(title_font);
  title->setStyleSheet("color: #0000ff;");

  error_label_ = label(this, "la_Error", "Error:", 2760, 120, 495, 255);
  error_value_ = label(this, "la_ErrorVal", "", 3240, 120, 615, 255);
  detail_label_ = label(this, "la_Detail", "Detail:", 2760, 360, 495, 255);
  detail_value_ = label(this, "la_DetailVal", "", 3240, 360, 615, 255);
  // Where this machine's font sets "Error:" or "Detail:" wider than its
  // place, the caption widens and its value moves right to clear it.
  for (auto [caption, value] : {std::pair{error_label_, error_value_}, std::pair{detail_label_, detail_value_}}) {
    caption->resize(std::max(caption->width(), caption->sizeHint().width()), caption->height());
    const int gap = caption->x() + caption->width() + 2 - value->x();
    if (gap > 0) value->move(value->x() + gap, value->y());
  }

  auto* exit_button = new QPushButton("Exit", this);
  exit_button->setObjectName("Command2");
  place(exit_button, 4500, 120, 1035, 495);

  input_text_ = new QLineEdit(this);
  input_text_->setObjectName("InputFileText");
  place(input_text_, 120, 780, 2475, 330);
  output_text_ = new QLineEdit(this);
  output_text_->setObjectName("OutputFileText");
  place(output_text_, 3060, 780, 2475, 315);

  input_list_ = list_in_frame(this, "Frame1", "Input Data", "List1", 120);
  output_list_ = list_in_frame(this, "Frame2", "Output Data", "List2", 3060);

  QLabel* arrow = label(this, "Label1", "->", 2700, 2400, 285, 225);
  QFont arrow_font("Arial");
  arrow_font.setPointSizeF(11.25);
  arrow_font.setBold(true);
  arrow->setFont(arrow_font);
  arrow->adjustSize();

  auto* view_input = new QPushButton("View", this);
  view_input->setObjectName("Command3");
  place(view_input, 720, 4200, 1035, 435);
  auto* sort = new QPushButton("Sort", this);
  sort->setObjectName("Command1");
  place(sort, 2280, 4200, 1095, 435);
  view_output_ = new QPushButton("View", this);
  view_output_->setObjectName("Command4");
  place(view_output_, 3960, 4200, 1035, 435);

  connect(exit_button, &QPushButton::clicked, this, &QWidget::close);
  connect(sort, &QPushButton::clicked, this, [this] { sort_clicked(); });
  connect(view_input, &QPushButton::clicked, this, [this] { view_input_clicked(); });
  connect(view_output_, &QPushButton::clicked, this, [this] { view_output_clicked(); });

  on_load(model_);
  show_model();
}

void Form1Window::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() != QEvent::WindowStateChange || !isMinimized()) return;
  // After the window system's own handling of the minimize.
  QTimer::singleShot(0, this, [this] {
    if (!isMinimized()) return;
    setWindowState(windowState() & ~Qt::WindowMinimized);
    raise();
    activateWindow();
  });
}

void Form1Window::sort_clicked() {
  model_.input_name = input_text_->text().toStdString();
  model_.output_name = output_text_->text().toStdString();
  on_sort(model_, control_);
  show_model();
}

void Form1Window::view_input_clicked() {
  model_.input_name = input_text_->text().toStdString();
  view_input(model_);
  show_model();
}

void Form1Window::view_output_clicked() {
  model_.output_name = output_text_->text().toStdString();
  view_output(model_);
  show_model();
}

void Form1Window::show_model() {
  input_text_->setText(QString::fromStdString(model_.input_name));
  output_text_->setText(QString::fromStdString(model_.output_name));
  error_value_->setText(QString::fromStdString(model_.error_value));
  detail_value_->setText(QString::fromStdString(model_.detail_value));
  if (model_.result_colours) {
    for (QLabel* l : {error_label_, error_value_, detail_label_, detail_value_}) colour(l, *model_.result_colours);
  }
  view_output_->setEnabled(model_.output_view_enabled);
  auto fill = [](QListWidget* list, const std::vector<std::string>& lines) {
    list->clear();
    for (const std::string& line : lines) list->addItem(QString::fromStdString(line));
  };
  fill(input_list_, model_.input_lines);
  fill(output_list_, model_.output_lines);
}
