// Pieces shared by the selectors (select_records.cpp, select_text.cpp):
// the walk over a table's entries, the record-number condition, the word
// compare of two operand images and the operator, and the two messages.
// Internal to the selectors.
//
// The walk starts at entry 0. Each entry is evaluated to true or false,
// and its true or false action is taken: keep and stop, drop and stop,
// jump to the entry's target, or go on with the next entry. The builders
// guarantee that targets lie ahead of their entry and that the last entry
// keeps or drops; the walk still stops with a logic error rather than read
// past the table if a target were out of range. A table without entries
// drops nothing.
#pragma once

#include <cstdint>
#include <cstring>

#include "common/msg.h"
#include "common/msgnum.h"
#include "engine/context/selection_table.h"
#include "engine/keys/key_compare.h"

struct SortContext;

namespace selrec {

constexpr int kLineUnknownType = 130;  // message 43: an operand type without an encoder
constexpr int kLineBadTarget = 131;    // message 43: a jump outside the table
constexpr int kLineImageRoom = 133;    // message 43: an operand image larger than its buffer
constexpr int kLineFieldNumber = 134;  // message 43: a split field beyond the group's highest field

inline int64_t field_missing(SortContext* ctx) {
  msg_put(ctx, RC_SELECT_FIELD_MISSING, MSG_SELECT_FIELD_MISSING, MSGLEVEL_ERROR);
  return -1;
}

// A text line without its separator within the record length: longer
// than the request allows, as the put routines refuse it (message 88).
inline int64_t line_too_long(SortContext* ctx) {
  msg_put(ctx, RC_BAD_RECORD_LENGTH, MSG_BAD_RECORD_LENGTH, MSGLEVEL_ERROR);
  return -1;
}

inline int logic_error(SortContext* ctx, const char* who, int line) {
  msg_put(ctx, RC_LOGIC_ERROR, MSG_LOGIC_ERROR, MSGLEVEL_ERROR, who, line);
  return -1;
}

inline uint32_t load_u32(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

inline uint32_t round4(uint32_t n) { return (n + 3u) & ~3u; }

// The operator applied to a comparison result (-1, 0, 1 or any sign).
inline bool apply_operator(uint8_t op, int64_t order) {
  switch (op) {
    case SELOP_EQ: return order == 0;
    case SELOP_NE: return order != 0;
    case SELOP_GT: return order > 0;
    case SELOP_GE: return order >= 0;
    case SELOP_LT: return order < 0;
    case SELOP_LE: return order <= 0;
    default: return false;
  }
}

// A record-number condition: the record's number against the entry's.
inline bool record_number_holds(const SelectionEntry& e, uint64_t number) {
  const uint64_t wanted = e.operand2.record_number;
  const int order = number == wanted ? 0 : (number > wanted ? 1 : -1);
  return apply_operator(e.op, order);
}

// The two images compared over `compare` bytes (rounded up to 4; the
// bytes up to the rounded length are cleared first). A compare length of
// 0 compares the image lengths.
inline int compare_images(uint8_t* a, int32_t a_length, uint8_t* b, int32_t b_length, uint32_t compare) {
  const uint32_t rounded = round4(compare);
  if (rounded == 0) {
    const int64_t d = static_cast<int64_t>(a_length) - b_length;
    return d == 0 ? 0 : (d > 0 ? 1 : -1);
  }
  if (rounded != compare) {
    std::memset(a + compare, 0, rounded - compare);
    std::memset(b + compare, 0, rounded - compare);
  }
  return compare_key_images(a, b, rounded);
}

// Moves the top `compare` bytes of an `area`-byte image to its start (the
// images of the operand's leading characters).
inline void take_top(uint8_t* image, uint32_t area, uint32_t compare) {
  if (area > compare) std::memmove(image, image + area - compare, compare);
}

// The walk. Evaluate(entry) answers 1 (holds), 0 (does not) or -1
// (failure, reported). Result: 0 keep, `drop` drop, -1.
template <typename Evaluate>
inline int64_t walk(SortContext* ctx, const SelectionTable* table, int64_t drop, const char* who,
                    Evaluate&& evaluate) {
  const uint32_t count = table->count;
  if (count == 0) return 0;
  uint32_t i = 0;
  for (;;) {
    const SelectionEntry& e = table->entries[i];
    const int holds = evaluate(e);
    if (holds < 0) return -1;
    const uint8_t action = holds ? e.action_true : e.action_false;
    switch (action) {
      case SELACT_KEEP:
        return 0;
      case SELACT_DROP:
        return drop;
      case SELACT_JUMP:
        i = holds ? e.target_true : e.target_false;
        break;
      default:
        ++i;
        break;
    }
    if (i >= count) return logic_error(ctx, who, kLineBadTarget);
  }
}

}  // namespace selrec
