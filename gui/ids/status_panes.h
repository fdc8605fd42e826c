// The texts of the two status bars, kept for the life of the program so
// that a bar shows them again when it is switched off and on.
//
// StatusBar (main window), panes: 0 field form ("Fixed Field" or "Floating
// Field"), 1 order ("Asn" or "Rev"), 2 equal keys ("", "FIFO" or
// "Suppress"), 3 "Key Option" or "". ProcStatusBar (parameter window):
// 0 "Record Select", 1 "Record Reconst", 2 "Record Sum" (each or "").
//
//   set_main_pane, set_param_pane
//       mark a pane shown, set its text and tell the window layer to
//       repaint it (the notify hook, when set).
//   pane_measure_text
//       the text a pane's width is measured with: its initial text padded
//       with blanks to the pane's measuring count of characters.
//   pane_texts
//       every text a pane can show (a window whose shown texts are
//       translated makes the pane wide enough for each of them too).
//   pane_positions
//       the x and width of each pane from the measured text widths and the
//       border height b: the first at 8b, each next 8b after the previous
//       one's end, each as wide as its text + 8b.
//   bar_height
//       7b + t (t: the font height with its external leading).
//
// A pane that is not shown paints as empty (StatusBar) or as twelve blanks
// (ProcStatusBar). A Copy parameter window shows only its first two panes.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

enum StatusBarKind { kMainStatusBar = 0, kParamStatusBar = 1 };

struct StatusPane {
  std::string text;  // current text
  bool shown;        // painted with its text
};

struct PaneGeometry {
  int x;
  int width;
};

// Pane texts in the order of the panes.
constexpr const char kPaneFixedField[] = "Fixed Field";
constexpr const char kPaneFloatingField[] = "Floating Field";
constexpr const char kPaneAscend[] = "Asn";
constexpr const char kPaneReverse[] = "Rev";
constexpr const char kPaneFifo[] = "FIFO";
constexpr const char kPaneSuppress[] = "Suppress";
constexpr const char kPaneKeyOption[] = "Key Option";
constexpr const char kPaneRecordSelect[] = "Record Select";
constexpr const char kPaneRecordReconst[] = "Record Reconst";
constexpr const char kPaneRecordSum[] = "Record Sum";

class StatusPanes {
 public:
  StatusPanes();

  void set_main_pane(int pane, const std::string& text);
  void set_param_pane(int pane, const std::string& text);

  const StatusPane& main_pane(int pane) const { return main_[static_cast<size_t>(pane)]; }
  const StatusPane& param_pane(int pane) const { return param_[static_cast<size_t>(pane)]; }
  // The text a pane paints: its text when shown, else "" (main) or twelve
  // blanks (parameter window).
  std::string painted_text(StatusBarKind bar, int pane) const;

  // Called after a pane changed (bar, pane).
  std::function<void(StatusBarKind, int)> notify;

 private:
  std::array<StatusPane, 4> main_;
  std::array<StatusPane, 3> param_;
};

constexpr int kMainPaneCount = 4;
constexpr int kParamPaneCount = 3;

std::string pane_measure_text(StatusBarKind bar, int pane);
std::vector<const char*> pane_texts(StatusBarKind bar, int pane);
std::vector<PaneGeometry> pane_positions(const std::vector<int>& text_widths, int border);
int bar_height(int border, int font_height);
// Number of panes a bar paints: 2 for the parameter window of a Copy.
int painted_pane_count(StatusBarKind bar, int process_kind);
