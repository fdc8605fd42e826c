// Building blocks for tests that hand the engine a request of their own
// making: aligned storage for records that end in a counted array, a store
// that keeps such records for the life of a request, and the entries that
// classic and extended requests fill in alike (keys, summation fields,
// conditions against a constant).
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "dravonix/drvo.h"

namespace record_blocks {

// 8-byte aligned, zeroed storage for a record with a trailing array.
class Block {
 public:
  explicit Block(size_t bytes) : words_((bytes + 7) / 8 + 1, 0) {}
  template <typename T>
  T* as() {
    return reinterpret_cast<T*>(words_.data());
  }

 private:
  std::vector<uint64_t> words_;
};

// Records built for one request; they stay where they are until the store
// ends, so the request may point at them.
class Blocks {
 public:
  // A zeroed record of `bytes` bytes (head and trailing array together).
  template <typename T>
  T* make(size_t bytes) {
    blocks_.emplace_back(std::make_unique<Block>(bytes));
    return blocks_.back()->as<T>();
  }
  // A record whose `count` says how many `items` follow in its trailing
  // array, the array being what `array_of` answers for the record.
  template <typename Head, typename Item, typename ArrayOf>
  Head* counted(const std::vector<Item>& items, ArrayOf array_of) {
    Head* head = make<Head>(sizeof(Head) + items.size() * sizeof(Item));
    head->count = static_cast<uint32_t>(items.size());
    std::copy(items.begin(), items.end(), array_of(head));
    return head;
  }

 private:
  std::vector<std::unique_ptr<Block>> blocks_;
};

// A key entry (order 0x10: ascending).
inline KeyEntry key_entry(uint32_t position, uint32_t length, uint8_t type, uint8_t order = 0x10,
                          uint8_t options = 0, uint8_t options2 = 0) {
  KeyEntry k{};
  k.position = position;
  k.length = length;
  k.type = type;
  k.order = order;
  k.options = options;
  k.options2 = options2;
  return k;
}

// A summation field; format1 is the sign form, format2 the fill.
inline SummationField sum_field(uint32_t position, uint32_t length, uint8_t type, uint8_t format1 = 0,
                                uint8_t format2 = 0) {
  SummationField f{};
  f.position = position;
  f.length = length;
  f.type = type;
  f.format1 = format1;
  f.format2 = format2;
  return f;
}

// A condition of either request form comparing a field with a constant:
// keep the record when it holds (230), drop it otherwise (231).
template <typename Condition>
Condition constant_condition(uint32_t position, uint32_t length, uint8_t type, const char* constant,
                             uint32_t constant_length, uint8_t op) {
  Condition c{};
  c.op = op;
  c.operand1_type = type;
  c.operand2_kind = 241;
  c.operand1_position = position;
  c.operand1_length = length;
  c.operand2.constant = reinterpret_cast<const uint8_t*>(constant);
  c.operand2_length = constant_length;
  c.action_true = 230;
  c.action_false = 231;
  return c;
}

}  // namespace record_blocks
