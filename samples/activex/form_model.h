// Form1 of the sort control's sample program, without a toolkit.
//
// The window (form1_window.cpp) only shows this model and forwards clicks:
//   on_load      start texts: the two default file names, empty codes (the
//                result labels keep the form's own colours until a sort)
//   on_sort      Sort: resets the result labels, puts the input and output
//                names, 100 and 0 into the control, calls its sort, shows
//                its error and detail codes white on blue (0) or white on
//                red (anything else), and enables the output's View
//                button once a sort succeeded (nothing disables it again)
//   view_input   View (left): the first 100 lines of the input file
//   view_output  View (right): the same for the output file
// A file that cannot be read shows what was read before the failure (for
// a missing file, nothing), and no message.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "samples/activex/dispatch.h"

// A colour as 0xRRGGBB.
struct LabelColours {
  uint32_t text;
  uint32_t background;
};

constexpr uint32_t kBlack = 0x000000;
constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kBlue = 0x0000FF;
constexpr uint32_t kRed = 0xFF0000;

// The most lines a file view shows.
constexpr size_t kViewLines = 100;

struct FormModel {
  std::string input_name;                // InputFileText
  std::string output_name;               // OutputFileText
  std::string error_value;               // la_ErrorVal
  std::string detail_value;              // la_DetailVal
  // la_Error, la_ErrorVal, la_Detail, la_DetailVal; none before the first
  // sort (the form's own colours).
  std::optional<LabelColours> result_colours;
  bool output_view_enabled = false;      // Command4
  std::vector<std::string> input_lines;  // List1
  std::vector<std::string> output_lines; // List2
};

void on_load(FormModel& form);
void on_sort(FormModel& form, Dispatch& control);
void view_input(FormModel& form);
void view_output(FormModel& form);

// The first kViewLines lines of a file, line ends removed; what was read
// before a failure; nothing for a file that cannot be opened.
std::vector<std::string> first_lines(const std::string& path);
