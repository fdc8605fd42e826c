// The texts the windows show for names the program keeps in English: the
// file format lists' entries (the FileFormatTable names) and the status
// bars' pane texts. The program goes on comparing, storing and saving the
// English names (the format checks find their table entry by the shown
// text, storage files keep the English names); only what is drawn is
// translated, in Japanese (the name itself in English, and for a name
// without a translation).
//
//   shown_name(name, lang)   the text shown for a name.
//   shown_format_name(name)  the same in the user's language: what the
//                            format lists show, and what a list's text is
//                            compared with to find its table entry.
#pragma once

#include <string>

#include "gui/text/string_table.h"

const char* shown_name(const char* name, GuiLanguage lang);
const char* shown_format_name(const char* name);
