// The guard over what a thread shows (platform/show_guard.h): it is the
// calling thread's own, an aside lifts it for a scope and gives it back,
// and a sink reached while it is held stops the program (in a build with
// assertions; a build without them holds and checks nothing).
#include <gtest/gtest.h>

#include <thread>

#include "platform/show_guard.h"

namespace test_show_guard {
namespace {

TEST(ShowGuard, HeldByTheCallingThreadOnlyAndLiftedByAnAside) {
  show_guard_hold();
  EXPECT_EQ(show_guard_held(), kShowGuardChecked);
  bool other_held = true;
  std::thread other([&] {
    other_held = show_guard_held();
    show_guard_check("a helper's sink");  // helpers hold nothing back
  });
  other.join();
  EXPECT_FALSE(other_held);
  {
    ShowGuardAside aside;
    EXPECT_FALSE(show_guard_held());
    show_guard_check("a sink beside the hold");
  }
  EXPECT_EQ(show_guard_held(), kShowGuardChecked);
  show_guard_release();
  EXPECT_FALSE(show_guard_held());
  show_guard_check("a sink after the release");
}

TEST(ShowGuardDeathTest, ASinkReachedWhileHeldStopsWithItsName) {
  if (!kShowGuardChecked) GTEST_SKIP() << "a build without assertions checks nothing";
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        show_guard_hold();
        show_guard_check("the sink");
      },
      "show_guard: the sink reached while held back");
  EXPECT_DEATH(
      {
        show_guard_hold();
        show_guard_hold();
      },
      "show_guard: held back twice");
}

}  // namespace
}  // namespace test_show_guard
