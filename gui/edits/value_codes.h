// The Code list beside a self-defined value (the selection and
// reconstruction dialogs): how the value's text is read. Its rows, counted
// from 0, are the value codes the dialogs' entries keep: 0 a character
// string, 1 a hexadecimal number, 2 a decimal number (not offered for text
// input).
//
//   value_code_texts(text_input, lang)   the list's texts in the language.
#pragma once

#include <string>
#include <vector>

#include "gui/text/string_table.h"

std::vector<std::string> value_code_texts(bool text_input, GuiLanguage lang);
