// Lookup of window texts (labels.h).
#include "gui/text/labels.h"

const char* label_text(const LabelEntry* table, size_t count, int id, GuiLanguage lang) {
  for (size_t i = 0; i < count; ++i) {
    if (table[i].id == id) return lang == GuiLanguage::kJapanese ? table[i].japanese : table[i].english;
  }
  return "";
}
