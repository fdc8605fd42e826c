// One helper thread doing one job at a time: see helper_lane.h.
//
// The lane is a mutex, a condition variable and a job word. post stores
// the job and wakes the helper; the helper runs it with the lock released
// and clears `busy` under the lock when it is done (a release store, after
// the job's own stores); wait sleeps until `busy` is clear. Where the
// process has processors to spare, both sides poll for a moment before
// they sleep (spin_wait.h): wait polls `busy`, and the helper, between
// jobs, polls `called`; a notify then finds nobody asleep and costs no
// system call.
#include "engine/core/helper_lane.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>

#include "engine/core/spin_wait.h"

struct HelperLane {
  std::mutex lock;
  std::condition_variable changed;  // a job was posted or finished, or the end was asked for
  std::thread helper;
  bool threaded = false;            // false: jobs run in place inside post
  bool poll = false;                // both threads poll before they sleep
  std::atomic<bool> busy{false};    // a posted job has not finished
  std::atomic<bool> called{false};  // a job was posted or the end asked for since the helper last looked
  bool stop = false;                // the helper ends once no job is posted
  HelperJob fn = nullptr;           // the job posted (null: none waiting to start)
  void* arg = nullptr;

  void run() {
    std::unique_lock<std::mutex> guard(lock);
    for (;;) {
      if (poll && fn == nullptr && !stop) {
        guard.unlock();
        nap_until([this] { return called.load(std::memory_order_acquire); });
        guard.lock();
      }
      changed.wait(guard, [this] { return fn != nullptr || stop; });
      called.store(false, std::memory_order_relaxed);
      if (fn == nullptr) return;
      HelperJob job = fn;
      void* job_arg = arg;
      fn = nullptr;
      guard.unlock();
      job(job_arg);
      guard.lock();
      busy.store(false, std::memory_order_release);
      changed.notify_all();
    }
  }
};

HelperLane* helper_lane_open(bool threaded) {
  auto* lane = new (std::nothrow) HelperLane();
  if (lane == nullptr || !threaded) return lane;
  lane->poll = spin_worth_it();  // before the thread starts: it reads it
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
    lane->busy.store(true, std::memory_order_relaxed);
    lane->called.store(true, std::memory_order_release);
  }
  lane->changed.notify_all();
}

void helper_lane_wait(HelperLane* lane) {
  if (!lane->threaded) return;
  const auto done = [lane] { return !lane->busy.load(std::memory_order_acquire); };
  if (lane->poll && spin_until(done, kRequestSpinNs)) return;
  std::unique_lock<std::mutex> guard(lane->lock);
  lane->changed.wait(guard, done);
}

void helper_lane_close(HelperLane* lane) {
  if (lane == nullptr) return;
  if (lane->threaded) {
    {
      std::unique_lock<std::mutex> guard(lane->lock);
      lane->changed.wait(guard, [lane] { return !lane->busy.load(std::memory_order_relaxed); });
      lane->stop = true;
      lane->called.store(true, std::memory_order_release);
    }
    lane->changed.notify_all();
    lane->helper.join();
  }
  delete lane;
}
