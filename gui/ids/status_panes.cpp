// Status bar pane texts and geometry (status_panes.h).
#include "gui/ids/status_panes.h"

namespace {

// Keeps the text and shown state of the panes of two status bars and supplies the numbers for
// laying them out. The spec tables give each pane its starting state and measuring width; the
// setters then replace a pane's state and notify the listener. Painting reads the state back
// through painted_text, while the free functions work from the specs and their arguments alone.
// Pane numbers index the tables directly, so the row order must match the pane order.
struct PaneSpec {
  const char* initial;  // initial text
  bool shown;           // shown at start
  int measure;          // measuring count of characters
};

const PaneSpec kMainSpecs[4] = {
    {kPaneFixedField, true, 16}, {kPaneAscend, true, 4}, {kPaneSuppress, false, 8}, {kPaneKeyOption, false, 22}};
const PaneSpec kParamSpecs[3] = {
    {kPaneRecordSelect, true, 14}, {kPaneRecordReconst, true, 14}, {kPaneRecordSum, true, 12}};

}  // namespace

StatusPanes::StatusPanes() {
  for (size_t i = 0; i < main_.size(); ++i) main_[i] = StatusPane{kMainSpecs[i].initial, kMainSpecs[i].shown};
  for (size_t i = 0; i < param_.size(); ++i) param_[i] = StatusPane{kParamSpecs[i].initial, kParamSpecs[i].shown};
}

void StatusPanes::set_main_pane(int pane, const std::string& text) {
  if (pane < 0 || pane >= kMainPaneCount) return;
  // Setting a text also marks the pane shown, even when the text is empty. The state is stored
  // before notify runs, so a listener that repaints at once reads the new text.
  main_[static_cast<size_t>(pane)] = StatusPane{text, true};
  if (notify) notify(kMainStatusBar, pane);
}

void StatusPanes::set_param_pane(int pane, const std::string& text) {
  if (pane < 0 || pane >= kParamPaneCount) return;
  param_[static_cast<size_t>(pane)] = StatusPane{text, true};
  if (notify) notify(kParamStatusBar, pane);
}

std::string StatusPanes::painted_text(StatusBarKind bar, int pane) const {
  const StatusPane& p = bar == kMainStatusBar ? main_pane(pane) : param_pane(pane);
  if (p.shown) return p.text;
  return bar == kMainStatusBar ? std::string() : std::string(12, ' ');
}

std::string pane_measure_text(StatusBarKind bar, int pane) {
  // The index is not checked here, so pane must be within the bar's table.
  const PaneSpec& s = bar == kMainStatusBar ? kMainSpecs[pane] : kParamSpecs[pane];
  std::string t = s.initial;
  // "Asn" gets one blank to reach 4; "Record Reconst" already has 14 characters and stays as it
  // is.
  if (t.size() < static_cast<size_t>(s.measure)) t.append(static_cast<size_t>(s.measure) - t.size(), ' ');
  return t;
}

std::vector<const char*> pane_texts(StatusBarKind bar, int pane) {
  if (bar == kMainStatusBar) {
    switch (pane) {
      case 0: return {kPaneFixedField, kPaneFloatingField};
      case 1: return {kPaneAscend, kPaneReverse};
      case 2: return {kPaneFifo, kPaneSuppress};
      default: return {kPaneKeyOption};
    }
  }
  switch (pane) {
    case 0: return {kPaneRecordSelect};
    case 1: return {kPaneRecordReconst};
    default: return {kPaneRecordSum};
  }
}

std::vector<PaneGeometry> pane_positions(const std::vector<int>& text_widths, int border) {
  std::vector<PaneGeometry> out;
  // With border 1 and text widths 50 and 30, the panes come out at x 8, width 58, and x 74, width
  // 38.
  int x = 8 * border;
  for (int w : text_widths) {
    int width = w + 8 * border;
    out.push_back(PaneGeometry{x, width});
    x += width + 8 * border;
  }
  return out;
}

int bar_height(int border, int font_height) { return 7 * border + font_height; }

int painted_pane_count(StatusBarKind bar, int process_kind) {
  if (bar == kMainStatusBar) return kMainPaneCount;
  // Kind 3 leaves out the last pane, Record Sum.
  return process_kind == 3 ? 2 : kParamPaneCount;
}
