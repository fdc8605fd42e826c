// The About box (about.h).
#include "gui/shell/about.h"

// Holds the About box's texts in English and Japanese and fills in its memory fields. on_init()
// takes one MemoryStatus and formats both figures from it, so total and free share belong to the
// same reading.
const LabelEntry kAboutLabels[] = {
    {kIdAboutCaption, "About Dravonix", "バージョン情報"},
    {kIdAboutTitle, "Dravonix", "Dravonix"},
    {kIdAboutVersion, "Version 5.0 Level 10", "Version 5.0 Level 10"},
    {kIdAboutLine1, "Record sort, merge and copy for Linux", "Linux 用レコードソート・マージ・コピー"},
    {kIdAboutLine2, "Copyright (C) The Dravonix developers", "Copyright (C) The Dravonix developers"},
    {kIdAboutMemoryLabel, "Conventional Memory:", "物理メモリ:"},
    {kIdAboutResourceLabel, "System Resource:", "空きメモリ:"},
    {kIdAboutOk, "OK", "OK"},
};
const size_t kAboutLabelCount = sizeof kAboutLabels / sizeof kAboutLabels[0];

std::string about_memory_text(const MemoryStatus& m) { return std::to_string(m.total_bytes / 1024) + " KB"; }

std::string about_free_text(const MemoryStatus& m) {
  // Without the cap a load above 100 would wrap the unsigned subtraction below. A load of 37 gives
  // "63 %".
  unsigned load = m.load_percent > 100 ? 100 : m.load_percent;
  return std::to_string(100 - load) + " %";
}

void AboutPresenter::on_init() {
  MemoryStatus m = memory_.status();
  view_.set_text(kIdAboutExtra, "");
  view_.set_text(kIdAboutMemory, about_memory_text(m));
  view_.set_text(kIdAboutFree, about_free_text(m));
}
