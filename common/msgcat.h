// The two-language message catalogue: 175 numbered texts, each
// "DRAVO:<n>:<text><line end>", in English and in Japanese.
#pragma once

enum { MSG_CATALOGUE_SIZE = 175 };

extern const char* const msg_catalogue_english[MSG_CATALOGUE_SIZE];
extern const char* const msg_catalogue_japanese[MSG_CATALOGUE_SIZE];

// Sets the context's catalogue word to the Japanese table when the user's
// default language is Japanese (0x0411), else to the English table.
void msg_catalogue_select(void* context);

// The printable part of entry n of a table: the text after "DRAVO:<n>:".
// nullptr for an entry without text.
const char* msg_catalogue_text(const char* const* table, int n);
