// The values of one unique key of an indexed output (see key_set.h).
#include "plugins/cobol/runtime/key_set.h"

#include <cstring>

namespace klx {

uint64_t KeySet::hash(const uint8_t* key) const {
  uint64_t h = 0x243F6A8885A308D3ull ^ length_;
  uint32_t i = 0;
  for (; i + 8 <= length_; i += 8) {
    uint64_t chunk;
    std::memcpy(&chunk, key + i, 8);
    h = (h ^ chunk) * 0x9E3779B97F4A7C15ull;
    h ^= h >> 29;
  }
  for (; i < length_; ++i) {
    h = (h ^ key[i]) * 0x100000001B3ull;
  }
  // A multiplication carries changes only towards higher bits, while the callers mask off the low
  // ones, so the high half is folded down first.
  h ^= h >> 32;
  return h * 0xD6E8FEB86659FD93ull;
}

void KeySet::grow() {
  // Doubling from 1024 keeps the capacity a power of two, which the mask relies on.
  const size_t capacity = slots_.empty() ? 1024 : slots_.size() * 2;
  std::vector<uint32_t> slots(capacity, 0);
  const size_t mask = capacity - 1;
  for (uint64_t k = 0; k < count_; ++k) {
    size_t at = hash(keys_.data() + k * length_) & mask;
    while (slots[at] != 0) at = (at + 1) & mask;
    slots[at] = static_cast<uint32_t>(k + 1);
  }
  slots_.swap(slots);
}

size_t KeySet::slot_of(const uint8_t* key) const {
  const size_t mask = slots_.size() - 1;
  size_t at = hash(key) & mask;
  while (slots_[at] != 0) {
    // Widened to 64 bits, as the product could wrap in 32.
    const uint8_t* held = keys_.data() + static_cast<uint64_t>(slots_[at] - 1) * length_;
    if (std::memcmp(held, key, length_) == 0) return at;
    at = (at + 1) & mask;
  }
  return at;
}

bool KeySet::contains(const uint8_t* key) const {
  // Before the first add there are no slots to probe.
  if (count_ == 0) return false;
  return slots_[slot_of(key)] != 0;
}

void KeySet::add(const uint8_t* key) {
  // At most half the slots fill up, so every probe meets a free one: the 513th key takes 1024
  // slots to 2048. Growing moves the keys, so it comes before slot_of.
  if ((count_ + 1) * 2 > slots_.size()) grow();
  const size_t at = slot_of(key);
  keys_.insert(keys_.end(), key, key + length_);
  slots_[at] = static_cast<uint32_t>(count_ + 1);
  ++count_;
}

}  // namespace klx
