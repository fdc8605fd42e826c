// The user's default language from the locale variables.
#include <gtest/gtest.h>

#include "platform/language.h"
#include "support/testenv.h"

namespace test_language {
namespace {

// Each row gives the three variables in the order they are consulted, and the first that is not
// empty decides. A deciding value that is not recognised gives US English instead of passing the
// choice on: "C" in LC_ALL hides both Japanese values after it.
TEST(Language, FirstSetVariableDecides) {
  struct Case {
    const char* lc_all;
    const char* lc_messages;
    const char* lang;
    uint16_t id;
  } cases[] = {
      {nullptr, nullptr, nullptr, LANG_ID_ENGLISH_US},
      {nullptr, nullptr, "ja_JP.UTF-8", LANG_ID_JAPANESE},
      {nullptr, nullptr, "en_US.UTF-8", LANG_ID_ENGLISH_US},
      {nullptr, "ja_JP.eucJP", "en_US.UTF-8", LANG_ID_JAPANESE},
      {"C", "ja_JP.UTF-8", "ja_JP.UTF-8", LANG_ID_ENGLISH_US},
      {"", "", "ja", LANG_ID_JAPANESE},  // empty counts as unset
      {"JA_JP", nullptr, nullptr, LANG_ID_ENGLISH_US},
  };
  for (const Case& c : cases) {
    // Every round sets all three, so a locale inherited from the shell cannot decide a row.
    testenv::ScopedEnv all("LC_ALL", c.lc_all);
    testenv::ScopedEnv messages("LC_MESSAGES", c.lc_messages);
    testenv::ScopedEnv lang("LANG", c.lang);
    EXPECT_EQ(user_default_lang_id(), c.id)
        << (c.lc_all ? c.lc_all : "-") << " " << (c.lc_messages ? c.lc_messages : "-") << " "
        << (c.lang ? c.lang : "-");
  }
}

}  // namespace
}  // namespace test_language
