// The front end's string table: every message and every name that goes into
// a message, in English and Japanese, looked up by string id.
//
//   gui_language()       the language of the texts (Japanese when the
//                        user's default language is Japanese, else English).
//   string_text(id, lang)
//                        the text of a string id, nullptr when the table has
//                        no such entry.
//
// Ids are the numbers the messages are known by (message_ids.h names them).
// Settled entries, the same in both languages:
//   306  "Button": the kind of window a failed tool-bar button names.
//   351  "Field View", 352 "Logical Expression", 353 "Index": the names of
//        the selection field view, the logical expression dialog and the
//        COBOL index dialog, passed to message 500 when one cannot be opened.
//        Message 500 takes exactly one parameter: the name of the dialog
//        that could not be opened (340 to 343 for the main menu's dialogs,
//        336 for the key field dialog).
//   554  reads "%s" where a stray "&s" once stood.
//   560  the odd-digit hexadecimal value message.
//   1247 carries no trailing tab.
#pragma once

#include <cstddef>

enum class GuiLanguage { kEnglish, kJapanese };

struct StringEntry {
  int id;            // string id
  const char* text;  // UTF-8; "\n" breaks the line in a message box
};

extern const StringEntry kStringsEnglish[];
extern const size_t kStringsEnglishCount;
extern const StringEntry kStringsJapanese[];
extern const size_t kStringsJapaneseCount;

// The language of the user's texts, read afresh on each call.
GuiLanguage gui_language();

// The text of a string id in a language; nullptr when there is none.
const char* string_text(int id, GuiLanguage lang);
