// The plug-ins' failure texts: cut to 31 characters with a NUL, never past
// the 32-byte field, and numbers as unsigned decimal digits.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "common/plugin_error.h"

namespace test_plugin_error {
namespace {

// A status block whose error field and the bytes around it start full of
// 0xAA, so a byte written outside the field or a missing NUL shows.
struct Guarded {
  PluginStatusBlock status;
  Guarded() { std::memset(&status, 0xAA, sizeof status); }
  std::string text() const { return std::string(status.error_text); }
  bool neighbours_untouched() const {
    const auto* bytes = reinterpret_cast<const uint8_t*>(&status);
    const size_t from = offsetof(PluginStatusBlock, error_text);
    for (size_t i = 0; i < sizeof status; ++i) {
      if (i >= from && i < from + sizeof status.error_text) continue;
      if (bytes[i] != 0xAA) return false;
    }
    return true;
  }
};

TEST(PluginErrorText, CutsToThirtyOneCharacters) {
  struct Row {
    const char* given;
    const char* stored;
  };
  const Row rows[] = {
      {"load library", "load library"},
      {"", ""},
      {"Invalid number of indexkeys is specified", "Invalid number of indexkeys is "},
      {"Invalid indexkey-field is specified", "Invalid indexkey-field is speci"},
      {"Invalid indexkey length is specified", "Invalid indexkey length is spec"},
      {"exactly thirty-one characters!!", "exactly thirty-one characters!!"},
      {"exactly thirty-two characters!!!", "exactly thirty-two characters!!"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.given);
    Guarded g;
    EXPECT_EQ(plugin_error_text(&g.status, row.given), PLUGIN_ERROR);
    EXPECT_EQ(g.text(), row.stored);
    EXPECT_LE(g.text().size(), 31u);
    EXPECT_TRUE(g.neighbours_untouched());
  }
}

TEST(PluginErrorText, LongTextOverShorterLeavesNoStaleBytes) {
  Guarded g;
  plugin_error_text(&g.status, "a text that fills most of it");
  plugin_error_text(&g.status, "set code");
  EXPECT_EQ(g.text(), "set code");
  for (size_t i = std::strlen("set code"); i < sizeof g.status.error_text; ++i) {
    EXPECT_EQ(g.status.error_text[i], '\0') << i;
  }
  plugin_error_text(&g.status, nullptr);
  EXPECT_EQ(g.text(), "");
}

TEST(PluginErrorNumber, UnsignedDecimalDigits) {
  struct Row {
    uint32_t value;
    const char* text;
  };
  const Row rows[] = {{0, "0"}, {2, "2"}, {123, "123"}, {4294967295u, "4294967295"}};
  for (const Row& row : rows) {
    Guarded g;
    EXPECT_EQ(plugin_error_number(&g.status, row.value), PLUGIN_ERROR);
    EXPECT_EQ(g.text(), row.text);
    EXPECT_TRUE(g.neighbours_untouched());
  }
}

}  // namespace
}  // namespace test_plugin_error
