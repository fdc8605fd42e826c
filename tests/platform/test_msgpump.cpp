// The window-message pump hook.
#include <gtest/gtest.h>

#include "platform/msgpump.h"

namespace test_msgpump {
namespace {

// Pending messages of a pretend window; the hook handles one per call.
int pending_messages(void* user) {
  int* pending = static_cast<int*>(user);
  if (*pending == 0) return 0;
  --*pending;
  return 1;
}

TEST(MessagePump, HandlesOneMessagePerCallThroughTheHook) {
  EXPECT_EQ(msgpump_present(), 0);
  EXPECT_EQ(msgpump_once(), 0);
  int pending = 2;
  msgpump_set(pending_messages, &pending);
  EXPECT_EQ(msgpump_present(), 1);
  EXPECT_EQ(msgpump_once(), 1);
  EXPECT_EQ(msgpump_once(), 1);
  EXPECT_EQ(msgpump_once(), 0);
  EXPECT_EQ(pending, 0);
  msgpump_set(nullptr, &pending);
  EXPECT_EQ(msgpump_present(), 0);
  EXPECT_EQ(msgpump_once(), 0);
}

}  // namespace
}  // namespace test_msgpump
