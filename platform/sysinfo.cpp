// Clocks, memory figures and the system version for banners and
// statistics. Memory comes from /proc/meminfo (what can be had without
// swapping) and the address-space limit of the process.
#include "platform/sysinfo.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/utsname.h>
#include <unistd.h>

namespace {

uint64_t to_ns(const timespec& ts) {
  return static_cast<uint64_t>(ts.tv_sec) * 1000000000ull + static_cast<uint64_t>(ts.tv_nsec);
}

// Reads a small /proc file whole into buf (NUL-terminated); false when it
// cannot be read.
bool read_proc_file(const char* path, char* buf, size_t size) {
  int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  size_t got = 0;
  while (got + 1 < size) {
    ssize_t n = ::read(fd, buf + got, size - 1 - got);
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  ::close(fd);
  buf[got] = '\0';
  return got > 0;
}

// The value in kB of one "Name:   123 kB" line of /proc/meminfo, in bytes;
// 0 when the line is missing.
uint64_t meminfo_bytes(const char* text, const char* name) {
  size_t n = std::strlen(name);
  for (const char* p = text; p && *p; p = std::strchr(p, '\n')) {
    if (*p == '\n') ++p;
    if (std::strncmp(p, name, n) == 0 && p[n] == ':') {
      return std::strtoull(p + n + 1, nullptr, 10) * 1024ull;
    }
  }
  return 0;
}

// The user part of the address space of a 64-bit process (47 bits).
constexpr uint64_t kUserAddressSpace = 1ull << 47;

}  // namespace

uint64_t clock_monotonic_ns() {
  timespec ts;
  ::clock_gettime(CLOCK_MONOTONIC, &ts);
  return to_ns(ts);
}

int clock_utc_year() {
  const time_t now = ::time(nullptr);
  struct tm parts{};
  if (gmtime_r(&now, &parts) == nullptr) return 1970;
  return parts.tm_year + 1900;
}

uint64_t clock_cpu_ns() {
  timespec ts;
  if (::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts) != 0) return 0;
  return to_ns(ts);
}

bool clock_local_texts(std::string* date, std::string* time) {
  std::time_t now = std::time(nullptr);
  std::tm tm;
  if (!::localtime_r(&now, &tm)) return false;
  char d[32];
  char t[32];
  std::snprintf(d, sizeof d, "%04d/%02d/%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
  std::snprintf(t, sizeof t, "%02d:%02d:%02d", tm.tm_hour, tm.tm_min, tm.tm_sec);
  if (date) *date = d;
  if (time) *time = t;
  return true;
}

bool memory_figures(MemoryFigures* out) {
  if (!out) return false;
  long pages = ::sysconf(_SC_PHYS_PAGES);
  long page_size = ::sysconf(_SC_PAGESIZE);
  if (pages <= 0 || page_size <= 0) return false;
  out->physical_total = static_cast<uint64_t>(pages) * static_cast<uint64_t>(page_size);

  char text[8192];
  uint64_t available = 0;
  if (read_proc_file("/proc/meminfo", text, sizeof text)) {
    available = meminfo_bytes(text, "MemAvailable");
  }
  if (available == 0) {
    long free_pages = ::sysconf(_SC_AVPHYS_PAGES);
    if (free_pages > 0) available = static_cast<uint64_t>(free_pages) * static_cast<uint64_t>(page_size);
  }
  out->physical_available = available;

  uint64_t total = kUserAddressSpace;
  struct rlimit limit;
  if (::getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
      static_cast<uint64_t>(limit.rlim_cur) < total) {
    total = static_cast<uint64_t>(limit.rlim_cur);
  }
  uint64_t used = 0;
  char statm[256];
  if (read_proc_file("/proc/self/statm", statm, sizeof statm)) {
    used = std::strtoull(statm, nullptr, 10) * static_cast<uint64_t>(page_size);
  }
  out->virtual_total = total;
  out->virtual_available = used < total ? total - used : 0;
  return true;
}

bool system_version(SystemVersion* out) {
  if (!out) return false;
  struct utsname u;
  if (::uname(&u) != 0) return false;
  out->name = u.sysname;
  out->detail = u.release;
  int parts[3] = {0, 0, 0};
  const char* p = u.release;
  for (int i = 0; i < 3; ++i) {
    char* end = nullptr;
    long v = std::strtol(p, &end, 10);
    if (end == p) break;
    parts[i] = static_cast<int>(v);
    if (*end != '.') break;
    p = end + 1;
  }
  out->major = parts[0];
  out->minor = parts[1];
  out->build = parts[2];
  return true;
}
