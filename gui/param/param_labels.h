// Texts of the parameter window (labels, buttons, menu 103) in English and
// Japanese, by control and menu id, and the caption of each process.
#pragma once

#include <cstddef>

#include "gui/text/labels.h"

extern const LabelEntry kParamLabels[];
extern const size_t kParamLabelCount;
