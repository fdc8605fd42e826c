// Lookup of window texts (labels.h): the text of a control id in one of
// the LabelEntry tables, in the language of the front end. Every window
// and presenter finds its texts through here.
#include "gui/text/labels.h"

const char* label_text(const LabelEntry* table, size_t count, int id, GuiLanguage lang) {
  for (size_t i = 0; i < count; ++i) {
    if (table[i].id == id) return lang == GuiLanguage::kJapanese ? table[i].japanese : table[i].english;
  }
  return "";
}
