// Threads, locks, timed waits and the thread budget (threads.h), on POSIX
// threads. The conditions wait on CLOCK_MONOTONIC. The budget reads the
// affinity mask, then the control group's processor quota: the group's
// path from /proc/self/cgroup, the folder where its hierarchy is mounted
// from /proc/self/mountinfo, and the quota files of the group and of every
// group above it up to the mount (the smallest quota wins, as the kernel
// applies each of them).
//
// Example: affinity 8 processors, cgroup v2 group /a/b whose cpu.max is
// "250000 100000" and /a's "max 100000": 2.5 processors, so 3.
#include "platform/threads.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "platform/sanitized_build.h"
#include "platform/test_seam.h"

struct PlatformThread {
  pthread_t id;    // the system's thread
  ThreadMain fn;   // what it runs
  void* arg;       // fn's argument
};

namespace {

// The stack of a thread started here. A thread's stack is address space
// taken whole when it starts, and the default (the stack limit, as a rule
// 8 MiB) would be taken by every helper: under a virtual-memory limit the
// helpers' stacks would leave the sort too little. The deepest job a helper
// runs is an in-memory sort group, whose radix splits nest at most 13 deep
// at some 8 KiB a level (their larger scratch lies in the job's own
// record); a quarter of this size covers it with room for the plug-in
// calls. Sanitizer builds keep the system's usual size: their frames are
// several times larger and their reports run on the failing thread.
constexpr size_t kThreadStack = kSanitizedBuild ? size_t{8} << 20 : size_t{512} << 10;

void* thread_entry(void* p) {
  auto* t = static_cast<PlatformThread*>(p);
  t->fn(t->arg);
  return nullptr;
}

// The whole text of a small file (/proc, /sys), or "" when it cannot be read.
std::string read_small_file(const std::string& path) {
  std::string text;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return text;
  char buf[4096];
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    text.append(buf, static_cast<size_t>(n));
    if (text.size() > (1u << 20)) break;  // no quota file is that long
  }
  ::close(fd);
  return text;
}

// Word `index` (0-based, separated by blanks) of a line.
std::string word(const std::string& line, int index) {
  size_t at = 0;
  for (int i = 0;; ++i) {
    at = line.find_first_not_of(' ', at);
    if (at == std::string::npos) return "";
    const size_t end = line.find(' ', at);
    if (i == index) return line.substr(at, end == std::string::npos ? std::string::npos : end - at);
    if (end == std::string::npos) return "";
    at = end;
  }
}

// `list` (comma-separated) holds `item`.
bool listed(const std::string& list, const char* item) {
  size_t at = 0;
  const size_t n = std::strlen(item);
  while (at <= list.size()) {
    size_t end = list.find(',', at);
    if (end == std::string::npos) end = list.size();
    if (end - at == n && list.compare(at, n, item) == 0) return true;
    at = end + 1;
  }
  return false;
}

// The folder of the calling process's group in the hierarchy with the
// given controller ("" for cgroup v2), and the hierarchy's mount folder;
// false when it is not mounted or the process is in none.
bool group_folder(const char* controller, std::string* folder, std::string* mount) {
  const bool v2 = *controller == '\0';
  std::string path;
  bool found = false;
  const std::string groups = read_small_file("/proc/self/cgroup");
  for (size_t at = 0; at < groups.size() && !found;) {
    size_t end = groups.find('\n', at);
    if (end == std::string::npos) end = groups.size();
    const std::string line = groups.substr(at, end - at);
    at = end + 1;
    const size_t c1 = line.find(':');
    const size_t c2 = c1 == std::string::npos ? c1 : line.find(':', c1 + 1);
    if (c2 == std::string::npos) continue;
    const std::string controllers = line.substr(c1 + 1, c2 - c1 - 1);
    if (v2 ? (line.compare(0, c1, "0") == 0 && controllers.empty()) : listed(controllers, controller)) {
      path = line.substr(c2 + 1);
      found = true;
    }
  }
  if (!found) return false;
  // mountinfo: id parent dev root mount-point options [tags] - type source super-options
  const std::string mounts = read_small_file("/proc/self/mountinfo");
  for (size_t at = 0; at < mounts.size();) {
    size_t end = mounts.find('\n', at);
    if (end == std::string::npos) end = mounts.size();
    const std::string line = mounts.substr(at, end - at);
    at = end + 1;
    const size_t dash = line.find(" - ");
    if (dash == std::string::npos) continue;
    const std::string tail = line.substr(dash + 3);
    const std::string type = word(tail, 0);
    if (v2 ? type != "cgroup2" : (type != "cgroup" || !listed(word(tail, 2), controller))) continue;
    const std::string root = word(line, 3);
    std::string inside = path;
    if (root != "/") {
      if (inside.compare(0, root.size(), root) != 0) continue;
      inside = inside.substr(root.size());
    }
    *mount = word(line, 4);
    *folder = *mount + (inside == "/" ? "" : inside);
    return true;
  }
  return false;
}

// The smallest limit the quota files of `folder` and the groups above it
// up to `mount` give (0: none); `limit_of` reads one folder.
template <typename LimitOf>
uint32_t smallest_limit(std::string folder, const std::string& mount, LimitOf limit_of) {
  uint32_t best = 0;
  for (;;) {
    const uint32_t n = limit_of(folder);
    if (n != 0 && (best == 0 || n < best)) best = n;
    if (folder.size() <= mount.size()) return best;
    const size_t slash = folder.rfind('/');
    if (slash == std::string::npos || slash < mount.size()) return best;
    folder.resize(slash);
  }
}

// Processors the control groups allow, 0 when none sets a quota.
uint32_t quota_processors() {
  std::string folder;
  std::string mount;
  if (group_folder("", &folder, &mount)) {
    const uint32_t n = smallest_limit(folder, mount, [](const std::string& f) {
      return cpu_max_processors(read_small_file(f + "/cpu.max").c_str());
    });
    if (n != 0) return n;
  }
  if (group_folder("cpu", &folder, &mount)) {
    return smallest_limit(folder, mount, [](const std::string& f) {
      return cfs_quota_processors(read_small_file(f + "/cpu.cfs_quota_us").c_str(),
                                  read_small_file(f + "/cpu.cfs_period_us").c_str());
    });
  }
  return 0;
}

// ceil(quota / period) for positive figures, else 0.
uint32_t processors_of(long long quota, long long period) {
  if (quota <= 0 || period <= 0) return 0;
  const long long n = (quota + period - 1) / period;
  return n > 0xFFFF ? 0xFFFF : static_cast<uint32_t>(n);
}

// A decimal number at *p (after blanks); false when there is none.
bool number_at(const char** p, long long* value) {
  while (**p == ' ' || **p == '\t') ++*p;
  char* end = nullptr;
  errno = 0;
  const long long v = std::strtoll(*p, &end, 10);
  if (end == *p || errno != 0) return false;
  *p = end;
  *value = v;
  return true;
}

// Under a limit on the process's address space (RLIMIT_AS), a thread is
// started only where the space left after its stack keeps this much for
// what the process takes later: the thread's own storage (a library's
// thread-local data, which the C library cannot do without), its
// allocations, and the buffers its request still has to take. Nearer the
// limit the thread is refused, as a system out of memory would refuse it,
// and the caller does its work itself.
constexpr uint64_t kAddressReserve = uint64_t{8} << 20;

// Whether the address space left allows one more thread.
bool room_for_thread() {
  rlimit limit{};
  if (::getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return true;
  const std::string statm = read_small_file("/proc/self/statm");
  if (statm.empty()) return true;
  const long page = ::sysconf(_SC_PAGESIZE);
  const uint64_t used = std::strtoull(statm.c_str(), nullptr, 10) * static_cast<uint64_t>(page > 0 ? page : 4096);
  const uint64_t cap = static_cast<uint64_t>(limit.rlim_cur);
  return used < cap && cap - used >= kThreadStack + kAddressReserve;
}

}  // namespace

PlatformThread* thread_start(ThreadMain fn, void* arg) {
  if (test_seam_get(TEST_KNOB_REFUSE_THREADS) != 0 || !room_for_thread()) return nullptr;
  auto* t = new (std::nothrow) PlatformThread{};
  if (t == nullptr) return nullptr;
  t->fn = fn;
  t->arg = arg;
  pthread_attr_t attr;
  if (pthread_attr_init(&attr) != 0) {
    delete t;
    return nullptr;
  }
  pthread_attr_setstacksize(&attr, kThreadStack);
  const int refused = pthread_create(&t->id, &attr, thread_entry, t);
  pthread_attr_destroy(&attr);
  if (refused != 0) {
    delete t;
    return nullptr;
  }
  return t;
}

void thread_join(PlatformThread* t) {
  pthread_join(t->id, nullptr);
  delete t;
}

ThreadLock::ThreadLock() { pthread_mutex_init(&mutex_, nullptr); }
ThreadLock::~ThreadLock() { pthread_mutex_destroy(&mutex_); }
void ThreadLock::lock() { pthread_mutex_lock(&mutex_); }
void ThreadLock::unlock() { pthread_mutex_unlock(&mutex_); }

ThreadSignal::ThreadSignal() {
  pthread_condattr_t attr;
  pthread_condattr_init(&attr);
  pthread_condattr_setclock(&attr, CLOCK_MONOTONIC);
  pthread_cond_init(&cond_, &attr);
  pthread_condattr_destroy(&attr);
}
ThreadSignal::~ThreadSignal() { pthread_cond_destroy(&cond_); }

void ThreadSignal::wait(ThreadLock& lock) { pthread_cond_wait(&cond_, &lock.mutex_); }

bool ThreadSignal::wait_for(ThreadLock& lock, uint64_t ns) {
  timespec until{};
  clock_gettime(CLOCK_MONOTONIC, &until);
  const uint64_t total = static_cast<uint64_t>(until.tv_nsec) + ns % 1000000000u;
  until.tv_sec += static_cast<time_t>(ns / 1000000000u + total / 1000000000u);
  until.tv_nsec = static_cast<long>(total % 1000000000u);
  return pthread_cond_timedwait(&cond_, &lock.mutex_, &until) != ETIMEDOUT;
}

void ThreadSignal::wake_one() { pthread_cond_signal(&cond_); }
void ThreadSignal::wake_all() { pthread_cond_broadcast(&cond_); }

uint32_t thread_budget() {
  const uint32_t fixed = test_seam_get(TEST_KNOB_THREAD_BUDGET);
  if (fixed != 0) return fixed;
  uint32_t n = 0;
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0) n = static_cast<uint32_t>(CPU_COUNT(&set));
  if (n == 0) {
    const long online = sysconf(_SC_NPROCESSORS_ONLN);
    n = online > 0 ? static_cast<uint32_t>(online) : 1u;
  }
  const uint32_t quota = quota_processors();
  if (quota != 0 && quota < n) n = quota;
  return n > 0 ? n : 1u;
}

uint32_t cpu_max_processors(const char* cpu_max) {
  const char* p = cpu_max;
  while (*p == ' ' || *p == '\t') ++p;
  if (std::strncmp(p, "max", 3) == 0) return 0;
  long long quota = 0;
  long long period = 0;
  if (!number_at(&p, &quota) || !number_at(&p, &period)) return 0;
  return processors_of(quota, period);
}

uint32_t cfs_quota_processors(const char* quota_us, const char* period_us) {
  long long quota = 0;
  long long period = 0;
  if (!number_at(&quota_us, &quota) || !number_at(&period_us, &period)) return 0;
  return processors_of(quota, period);
}
