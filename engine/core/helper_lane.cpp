// One helper thread doing one job at a time: see helper_lane.h.
//
// The lane is a mutex, a condition variable and a job word. post stores
// the job and wakes the helper; the helper runs it with the lock released
// and clears `busy` under the lock when it is done; wait sleeps until
// `busy` is clear. Jobs are a block's plug-in call (hundreds of
// microseconds to milliseconds), so one lock round and one wake-up per job
// cost nothing worth measuring.
#include "engine/core/helper_lane.h"

#include <condition_variable>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>

struct HelperLane {
  std::mutex lock;
  std::condition_variable changed;  // a job was posted or finished, or the end was asked for
  std::thread helper;
  bool threaded = false;            // false: jobs run in place inside post
  bool busy = false;                // a posted job has not finished
  bool stop = false;                // the helper ends once no job is posted
  HelperJob fn = nullptr;           // the job posted (null: none waiting to start)
  void* arg = nullptr;

  void run() {
    std::unique_lock<std::mutex> guard(lock);
    for (;;) {
      changed.wait(guard, [this] { return fn != nullptr || stop; });
      if (fn == nullptr) return;
      HelperJob job = fn;
      void* job_arg = arg;
      fn = nullptr;
      guard.unlock();
      job(job_arg);
      guard.lock();
      busy = false;
      changed.notify_all();
    }
  }
};

HelperLane* helper_lane_open(bool threaded) {
  auto* lane = new (std::nothrow) HelperLane();
  if (lane == nullptr || !threaded) return lane;
  try {
    lane->helper = std::thread([lane] { lane->run(); });
    lane->threaded = true;
  } catch (const std::system_error&) {
    lane->threaded = false;  // no thread: jobs run in place
  }
  return lane;
}

bool helper_lane_threaded(const HelperLane* lane) { return lane != nullptr && lane->threaded; }

void helper_lane_post(HelperLane* lane, HelperJob fn, void* arg) {
  if (!lane->threaded) {
    fn(arg);
    return;
  }
  {
    std::lock_guard<std::mutex> guard(lane->lock);
    lane->fn = fn;
    lane->arg = arg;
    lane->busy = true;
  }
  lane->changed.notify_all();
}

void helper_lane_wait(HelperLane* lane) {
  if (!lane->threaded) return;
  std::unique_lock<std::mutex> guard(lane->lock);
  lane->changed.wait(guard, [lane] { return !lane->busy; });
}

void helper_lane_close(HelperLane* lane) {
  if (lane == nullptr) return;
  if (lane->threaded) {
    {
      std::unique_lock<std::mutex> guard(lane->lock);
      lane->changed.wait(guard, [lane] { return !lane->busy; });
      lane->stop = true;
    }
    lane->changed.notify_all();
    lane->helper.join();
  }
  delete lane;
}
