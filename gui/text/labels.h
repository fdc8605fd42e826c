// Window texts (menu items, captions, control labels, status-bar panes) in
// English and Japanese. Each window keeps its own table of LabelEntry rows,
// keyed by the specified control or menu id (or a named id of its own for a
// text without a control), in the file of its presenter or menu; the window
// layer asks label_text for each text and never holds a literal of its own.
// "&" marks the mnemonic letter, "\t" separates an accelerator text.
#pragma once

#include <cstddef>

#include "gui/text/string_table.h"

struct LabelEntry {
  int id;
  const char* english;
  const char* japanese;
};

// The text of id in a table; "" when the table has no such row.
const char* label_text(const LabelEntry* table, size_t count, int id, GuiLanguage lang);

template <size_t N>
const char* label_text(const LabelEntry (&table)[N], int id, GuiLanguage lang) {
  return label_text(table, N, id, lang);
}
