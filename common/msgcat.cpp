// Choice of the message catalogue's language and the lookup of a text.
//
// msg_catalogue_select points the context's catalogue word at the Japanese
// table when the user's default language is Japanese and at the English
// table otherwise; the message routine calls it before every message, so a
// change of the language variables takes effect at the next message.
// msg_catalogue_text skips an entry's "DRAVO:<n>:" head and returns the
// printable text.
#include "common/msgcat.h"

#include <cstring>

#include "dravonix/dvxcommon.h"
#include "platform/language.h"

void msg_catalogue_select(void* context) {
  auto* header = static_cast<CommonContextHeader*>(context);
  if (header == nullptr) return;
  header->catalogue = user_default_lang_id() == LANG_ID_JAPANESE ? msg_catalogue_japanese
                                                                 : msg_catalogue_english;
}

const char* msg_catalogue_text(const char* const* table, int n) {
  if (table == nullptr || n < 0 || n >= MSG_CATALOGUE_SIZE) return nullptr;
  const char* entry = table[n];
  if (entry == nullptr) return nullptr;
  // "DRAVO:" takes the first six characters; the colon that ends the
  // number is searched from the seventh on.
  static const char kHead[] = "DRAVO:";
  if (std::strncmp(entry, kHead, sizeof kHead - 1) != 0) return nullptr;
  const char* colon = std::strchr(entry + sizeof kHead - 1, ':');
  return colon != nullptr ? colon + 1 : nullptr;
}
