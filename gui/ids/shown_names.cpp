// Shown texts of the format names and the status panes (shown_names.h).
#include "gui/ids/shown_names.h"

#include <cstring>

namespace {

struct ShownName {
  const char* english;   // the name as the program keeps it
  const char* japanese;  // what the Japanese windows show
};

const ShownName kShownNames[] = {
    // The input and output format lists.
    {"Text", "テキスト"},
    {"Binary(Fix)", "バイナリ(固定長)"},
    {"COBOL Sequential(Fix)", "COBOL順編成(固定長)"},
    {"COBOL Sequential(Var)", "COBOL順編成(可変長)"},
    {"COBOL Indexed(Fix)", "COBOL索引編成(固定長)"},
    {"COBOL Indexed(Var)", "COBOL索引編成(可変長)"},
    {"COBOL Relative(Fix)", "COBOL相対編成(固定長)"},
    {"COBOL Relative(Var)", "COBOL相対編成(可変長)"},
    {"COBOL Sequential", "COBOL順編成"},
    {"COBOL Indexed", "COBOL索引編成"},
    {"COBOL Relative", "COBOL相対編成"},
    // The status bars' panes.
    {"Fixed Field", "固定フィールド"},
    {"Floating Field", "浮動フィールド"},
    {"Asn", "昇順"},
    {"Rev", "降順"},
    {"FIFO", "FIFO"},
    {"Suppress", "重複削除"},
    {"Key Option", "キーオプション"},
    {"Record Select", "レコード選択"},
    {"Record Reconst", "レコード再構成"},
    {"Record Sum", "レコード集計"},
};

}  // namespace

const char* shown_name(const char* name, GuiLanguage lang) {
  if (lang != GuiLanguage::kJapanese || name == nullptr) return name;
  for (const ShownName& n : kShownNames) {
    if (std::strcmp(n.english, name) == 0) return n.japanese;
  }
  return name;
}

const char* shown_format_name(const char* name) { return shown_name(name, gui_language()); }
