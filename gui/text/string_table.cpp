// Lookup in the string table: both tables are sorted by id, so a lookup is
// a binary search.
#include "gui/text/string_table.h"

#include <algorithm>

#include "platform/language.h"

GuiLanguage gui_language() {
  return user_default_lang_id() == LANG_ID_JAPANESE ? GuiLanguage::kJapanese : GuiLanguage::kEnglish;
}

const char* string_text(int id, GuiLanguage lang) {
  const StringEntry* begin = lang == GuiLanguage::kJapanese ? kStringsJapanese : kStringsEnglish;
  const StringEntry* end = begin + (lang == GuiLanguage::kJapanese ? kStringsJapaneseCount : kStringsEnglishCount);
  const StringEntry* it =
      std::lower_bound(begin, end, id, [](const StringEntry& e, int wanted) { return e.id < wanted; });
  return it != end && it->id == id ? it->text : nullptr;
}
