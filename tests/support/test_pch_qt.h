// The precompiled header of the widget test programs (cmake/DvxHelpers.cmake):
// the test programs' header (test_pch.h) and the Qt widget headers the
// widget tests include most. Not QtTest: its settings differ from one test
// folder to the next, and a precompiled header must match them.
#pragma once

#include "test_pch.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QWidget>
