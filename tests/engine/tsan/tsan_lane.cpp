// A helper lane on its own: whatever the job's length (done before the
// request's thread polls for it, while it polls, or only after it has
// gone to sleep) and whether the helper is still polling for its next job
// or asleep when the job is posted, the job runs once, in order, and its
// stores are seen after wait. ThreadSanitizer (this program's stage)
// checks the hand-overs both ways.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

#include "engine/core/helper_lane.h"
#include "platform/cores.h"

namespace {

struct Job {
  std::chrono::microseconds length{0};
  uint64_t round = 0;
  std::vector<uint64_t> done;  // written by the helper only
};

void run_job(void* arg) {
  auto* job = static_cast<Job*>(arg);
  if (job->length.count() > 0) std::this_thread::sleep_for(job->length);
  job->done.push_back(job->round);
}

class LaneWithProcessorsToSpare : public ::testing::Test {
 protected:
  void SetUp() override { cores_usable_override(8); }
  void TearDown() override { cores_usable_override(0); }
};

TEST_F(LaneWithProcessorsToSpare, HandsEachJobBackWholeWhateverItsLength) {
  HelperLane* lane = helper_lane_open(true);
  ASSERT_NE(lane, nullptr);
  ASSERT_TRUE(helper_lane_threaded(lane));
  Job job;
  // done before wait polls, within its poll, past it (wait sleeps)
  const int64_t lengths_us[] = {0, 40, 600};
  uint64_t round = 0;
  for (int repeat = 0; repeat < 20; ++repeat) {
    for (int64_t us : lengths_us) {
      job.length = std::chrono::microseconds(us);
      job.round = ++round;
      helper_lane_post(lane, run_job, &job);
      helper_lane_wait(lane);
      ASSERT_EQ(job.done.size(), round);
      EXPECT_EQ(job.done.back(), round);
      // now and then the next post comes after the helper's own poll for
      // it has ended: the helper is asleep
      if (repeat % 5 == 0) std::this_thread::sleep_for(std::chrono::microseconds(2500));
    }
  }
  helper_lane_close(lane);
}

}  // namespace
