// main() of the widget tests: one QApplication for the whole program,
// offscreen unless the caller chose a platform (the test list is also
// read without a display), in the style the programs install.
#include <QApplication>
#include <cstdlib>

#include <gtest/gtest.h>

#include "widgets/classic_style.h"

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  ::testing::InitGoogleTest(&argc, argv);
  QApplication app(argc, argv);
  install_classic_style();
  return RUN_ALL_TESTS();
}
