// The values of one unique key that an indexed output has taken so far:
// an open-addressing hash table over the key bytes, so each write checks
// its key in constant time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace klx {

class KeySet {
 public:
  explicit KeySet(uint32_t key_length) : length_(key_length) {}
  // Whether the key_length bytes at key are held already.
  bool contains(const uint8_t* key) const;
  // Adds a value that is not held yet.
  void add(const uint8_t* key);
  uint64_t size() const { return count_; }

 private:
  void grow();
  // The slot that holds the key, or the free slot where it would go.
  size_t slot_of(const uint8_t* key) const;
  uint64_t hash(const uint8_t* key) const;
  uint32_t length_;                // bytes of every key
  std::vector<uint8_t> keys_;      // the keys back to back, in insertion order
  std::vector<uint32_t> slots_;    // 0 free, else the key's index + 1
  uint64_t count_ = 0;             // keys held
};

}  // namespace klx
