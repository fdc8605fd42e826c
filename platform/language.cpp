// The user's default language, taken from the locale variables in the
// order the C library gives them precedence.
#include "platform/language.h"

#include <cstdlib>
#include <cstring>

uint16_t user_default_lang_id() {
  static const char* const kVariables[] = {"LC_ALL", "LC_MESSAGES", "LANG"};
  for (const char* name : kVariables) {
    const char* value = std::getenv(name);
    if (!value || !*value) continue;
    return std::strncmp(value, "ja", 2) == 0 ? LANG_ID_JAPANESE : LANG_ID_ENGLISH_US;
  }
  return LANG_ID_ENGLISH_US;
}
