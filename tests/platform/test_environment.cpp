// Environment variables read into a caller's buffer: empty is unset, and a
// value that does not leave room to spare is not taken at all.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/environment.h"
#include "support/testenv.h"

namespace test_environment {
namespace {

TEST(EnvInto, TakesOnlyValuesThatLeaveRoomToSpare) {
  const struct {
    const char* value;  // nullptr: unset
    size_t size;
    size_t result;
  } cases[] = {
      {nullptr, 11, 0},
      {"", 11, 0},
      {"STDOUT", 11, 6},
      {"123456789", 11, 9},
      {"1234567890", 11, 0},     // 10 characters in an 11-byte buffer: not taken
      {"12345678901", 11, 0},
      {"YES", 8, 3},
      {"yesyes", 8, 6},
      {"yesyesy", 8, 0},
      {"x", 2, 0},
      {"x", 3, 1},
      {"x", 1, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.value ? c.value : "<unset>") + " in " + std::to_string(c.size));
    testenv::ScopedEnv v("DVX_TEST_VALUE", c.value);
    std::vector<char> buf(c.size, '#');
    EXPECT_EQ(env_get_into("DVX_TEST_VALUE", buf.data(), buf.size()), c.result);
    if (c.result != 0) {
      EXPECT_EQ(std::string(buf.data()), c.value);
    } else {
      EXPECT_EQ(buf[0], '\0');  // never a partial value
    }
  }
}

}  // namespace
}  // namespace test_environment
