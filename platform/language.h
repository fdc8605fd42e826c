// The user's default language.
#pragma once

#include <cstdint>

enum : uint16_t { LANG_ID_JAPANESE = 0x0411, LANG_ID_ENGLISH_US = 0x0409 };

// 0x0411 (Japanese) when the first of LC_ALL, LC_MESSAGES, LANG that is set
// and not empty starts with "ja"; 0x0409 otherwise. Read on every call.
uint16_t user_default_lang_id();
