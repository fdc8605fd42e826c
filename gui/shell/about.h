// The About box DMVERSION: the product title, version line, two lines of
// our own, and the memory figures.
//
//   AboutPresenter::on_init   sets 3401 to the total physical memory in KB
//                             ("%lu KB") and 3402 to the free share, 100
//                             minus the memory load ("%u %"); 3400 stays
//                             empty.
//   AboutPresenter::on_ok     ends the box with 1 (OK and closing alike).
#pragma once

#include <string>

#include "gui/services/system_services.h"
#include "gui/text/labels.h"
#include "gui/view/view.h"

enum AboutControlId : int {
  kIdAboutOk = 1,
  kIdAboutIcon = 3403,     // the program icon (ids from 3403 are our own)
  kIdAboutTitle = 3404,    // "Dravonix"
  kIdAboutVersion = 3405,  // "Version 5.0 Level 10"
  kIdAboutLine1 = 3406,
  kIdAboutLine2 = 3407,
  kIdAboutMemoryLabel = 3408,    // "Conventional Memory:"
  kIdAboutResourceLabel = 3409,  // "System Resource:"
  kIdAboutExtra = 3400,    // left empty
  kIdAboutMemory = 3401,   // total physical memory
  kIdAboutFree = 3402,     // free share of memory
  kIdAboutCaption = 3410,  // caption "About Dravonix"
};

extern const LabelEntry kAboutLabels[];
extern const size_t kAboutLabelCount;

std::string about_memory_text(const MemoryStatus& m);
std::string about_free_text(const MemoryStatus& m);

class AboutPresenter {
 public:
  AboutPresenter(View& view, Memory& memory) : view_(view), memory_(memory) {}
  void on_init();
  void on_ok() { view_.close(1); }

 private:
  View& view_;
  Memory& memory_;
};
