// dmocx1: the sort control's sample program. One window, Form1, that sorts
// a text file through the control and shows both files and its codes.
#include <QApplication>

#include "samples/activex/form1_window.h"
#include "samples/activex/sort_control.h"
#include "widgets/classic_style.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  install_classic_style();
  SortControl control;
  Form1Window form(control);
  form.show();
  return app.exec();
}
