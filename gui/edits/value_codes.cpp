// The Code list's texts (value_codes.h).
#include "gui/edits/value_codes.h"

#include "gui/text/labels.h"

namespace {

enum ValueCodeText : int { kTextCharacterString = 0, kTextHexadecimal = 1, kTextDecimal = 2 };

const LabelEntry kValueCodeLabels[] = {
    {kTextCharacterString, "Character-string", "文字列"},
    {kTextHexadecimal, "Hexadecimal Number", "16進数"},
    {kTextDecimal, "Decimal Number", "10進数"},
};

}  // namespace

// Each text's index in the result equals its ValueCodeText value, because only the last code can
// be missing.
std::vector<std::string> value_code_texts(bool text_input, GuiLanguage lang) {
  std::vector<std::string> texts;
  for (int code : {kTextCharacterString, kTextHexadecimal, kTextDecimal}) {
    // The break drops just Decimal since it comes last; a code listed after it would be lost too.
    if (text_input && code == kTextDecimal) break;
    texts.push_back(label_text(kValueCodeLabels, code, lang));
  }
  return texts;
}
