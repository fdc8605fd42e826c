// Environment readers of the common library: empty is unset, length
// limits, the pool copy.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "common/env.h"
#include "common/pool.h"
#include "dravonix/dvxcommon.h"
#include "support/testenv.h"

namespace test_env {
namespace {

// Checks env_get against a fresh pool for each test, created in SetUp and destroyed in TearDown.
// The header has to stay the first member, because the tests read the pool pointer as a
// CommonContextHeader. ScopedEnv objects supply the variables for the length of a scope.
struct TestContext {
  CommonContextHeader header;
  char user[64];
};

class EnvTest : public ::testing::Test {
 protected:
  // Members are built before SetUp runs, so the memory settings are already in place when the pool
  // is created.
  EnvTest() : a_("DVDBG_MEMSIZE", nullptr), b_("DRAVO_MEMSIZE", nullptr) {}
  void SetUp() override {
    int status = 0;
    ctx_ = pool_create(nullptr, 0, sizeof(TestContext), 0, &status);
    ASSERT_NE(ctx_, nullptr);
  }
  void TearDown() override { pool_free(ctx_, POOL_DESTROY); }

  testenv::ScopedEnv a_, b_;
  void* ctx_ = nullptr;
};

TEST_F(EnvTest, GetCopiesTheValueIntoTheRequestPool) {
  testenv::ScopedEnv v("DVX_TEST_VALUE", "hello world");
  uint64_t used = pool_used(ctx_);
  char* copy = env_get(ctx_, "DVX_TEST_VALUE");
  ASSERT_NE(copy, nullptr);
  ASSERT_NE(copy, ENV_NO_MEMORY);
  EXPECT_STREQ(copy, "hello world");
  EXPECT_NE(copy, std::getenv("DVX_TEST_VALUE"));
  EXPECT_NE(static_cast<CommonContextHeader*>(ctx_)->pool_control->pool_head[0], nullptr);
  // Eleven characters and the terminator make 12 bytes, rounded up to 16, plus the chunk header.
  EXPECT_EQ(pool_used(ctx_) - used, 16u + POOL_CHUNK_HEADER);
}

TEST_F(EnvTest, GetTreatsUnsetEmptyAndOverlongAlike) {
  testenv::ScopedEnv unset("DVX_TEST_VALUE", nullptr);
  EXPECT_EQ(env_get(ctx_, "DVX_TEST_VALUE"), nullptr);
  testenv::ScopedEnv empty("DVX_TEST_VALUE", "");
  EXPECT_EQ(env_get(ctx_, "DVX_TEST_VALUE"), nullptr);

  // With its terminator this takes 1048575 bytes, one below 1 MiB; one more character is treated
  // as unset, not as a lack of memory.
  std::string longest(1048574, 'v');
  testenv::ScopedEnv fits("DVX_TEST_VALUE", longest.c_str());
  char* copy = env_get(ctx_, "DVX_TEST_VALUE");
  ASSERT_NE(copy, nullptr);
  ASSERT_NE(copy, ENV_NO_MEMORY);
  EXPECT_EQ(std::strlen(copy), 1048574u);

  std::string too_long(1048575, 'v');
  testenv::ScopedEnv over("DVX_TEST_VALUE", too_long.c_str());
  EXPECT_EQ(env_get(ctx_, "DVX_TEST_VALUE"), nullptr);
}

TEST_F(EnvTest, GetWithoutMemoryGivesAllOnesAndRecords52) {
  // Must precede pool_create, so that the small limit is set when the pool is made.
  testenv::ScopedEnv limit("DVDBG_MEMSIZE", "1");
  int status = 0;
  void* small = pool_create(nullptr, 0, sizeof(TestContext), 0, &status);
  ASSERT_NE(small, nullptr);
  std::string value(2000, 'v');
  testenv::ScopedEnv v("DVX_TEST_VALUE", value.c_str());
  EXPECT_EQ(env_get(small, "DVX_TEST_VALUE"), ENV_NO_MEMORY);
  EXPECT_EQ(static_cast<CommonContextHeader*>(small)->result_code, 52);
  pool_free(small, POOL_DESTROY);
}

TEST_F(EnvTest, GetTerminatesTheCopyInAnUnclearedArea) {
  // Filled with ones so that a missing terminator would show up in the string comparison; uint64_t
  // elements keep the area aligned.
  std::vector<uint64_t> area(8192 / 8, ~uint64_t{0});
  int status = 0;
  void* ctx = pool_create(area.data(), 8192, sizeof(TestContext), 0, &status);
  ASSERT_NE(ctx, nullptr);
  testenv::ScopedEnv v("DVX_TEST_VALUE", "abc");
  char* copy = env_get(ctx, "DVX_TEST_VALUE");
  ASSERT_NE(copy, nullptr);
  ASSERT_NE(copy, ENV_NO_MEMORY);
  EXPECT_STREQ(copy, "abc");
}

}  // namespace
}  // namespace test_env
