// The unique part of file names made without mkstemps (unique_name.h).
#include "platform/unique_name.h"

#include <atomic>
#include <cstdint>
#include <ctime>
#include <sys/random.h>
#include <unistd.h>

namespace {

constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
constexpr size_t kLetterCount = sizeof kLetters - 1;

// A fallback source: the clock, the process and a counter, mixed.
uint64_t mixed_seed() {
  static std::atomic<uint64_t> counter{0};
  struct timespec now {};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  uint64_t x = static_cast<uint64_t>(now.tv_nsec) ^ (static_cast<uint64_t>(now.tv_sec) << 30) ^
               (static_cast<uint64_t>(::getpid()) << 17) ^ (counter.fetch_add(1) * 0x9E3779B97F4A7C15ull);
  x ^= x >> 33;
  x *= 0xFF51AFD7ED558CCDull;
  x ^= x >> 33;
  return x;
}

}  // namespace

void unique_letters(char* out, size_t n) {
  while (n > 0) {
    uint64_t bits = 0;
    if (::getrandom(&bits, sizeof bits, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof bits)) bits = mixed_seed();
    // Six letters from 36 bits of the draw (62^6 < 2^36), then a new draw.
    for (int i = 0; i < 6 && n > 0; ++i, --n) {
      *out++ = kLetters[bits % kLetterCount];
      bits /= kLetterCount;
    }
  }
}
