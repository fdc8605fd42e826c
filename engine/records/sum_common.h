// Pieces shared by the summation and formatting routines (sum_records.cpp,
// sum_split.cpp, sum_format.cpp): the three stops and their completion
// codes, the overflow steps, and the single-byte form of UTF-16 fields.
// Internal to the summation.
#pragma once

#include <cstdint>
#include <cstring>

#include "common/msg.h"
#include "common/msgnum.h"
#include "dravonix/dvxfield.h"
#include "engine/context/request_codes.h"
#include "engine/context/sort_context.h"
#include "engine/records/sum_adders.h"

namespace sumrec {

constexpr int kLineUnknownType = 130;    // message 43: a field type without an adder
constexpr int kLineLengthMismatch = 163;  // message 43: a widened line whose length does not add up

inline uint32_t load_u32(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, sizeof v);
  return v;
}
inline void store_u32(uint8_t* p, uint32_t v) { std::memcpy(p, &v, sizeof v); }

// The completion code a stopped summation leaves for the caller. The
// message itself carries result code 0, so the request still ends well.
inline void complete_with(SortContext* ctx, int code) {
  if (ctx->request != nullptr) ctx->request->result_code = code;
}

inline int field_missing(SortContext* ctx) {
  msg_put(ctx, 0, MSG_SUM_FIELD_MISSING, MSGLEVEL_ERROR);
  complete_with(ctx, RC_SUM_FIELD_MISSING);
  return SUM_STOPPED;
}

inline int invalid_data(SortContext* ctx, uint32_t offset) {
  msg_put(ctx, 0, MSG_SUM_INVALID_DIGITS, MSGLEVEL_ERROR, static_cast<int>(offset));
  complete_with(ctx, RC_SUM_INVALID_DIGITS);
  return SUM_STOPPED;
}

// The overflow steps: with DRAVO_SUMOVERCONT=ON the pair stays unsummed and
// summation goes on, reported once per request; otherwise it stops.
inline int overflow(SortContext* ctx) {
  const bool go_on = ctx->sum_overflow_continue == 1;
  if (go_on) {
    if (ctx->sum_overflow_reported == 1) return SUM_OVERFLOW_CONTINUE;
    ctx->sum_overflow_reported = 1;
  }
  msg_put(ctx, 0, MSG_SUM_OVERFLOW, MSGLEVEL_ERROR);
  complete_with(ctx, RC_SUM_OVERFLOW);
  return go_on ? SUM_OVERFLOW_CONTINUE : SUM_STOPPED;
}

inline int logic_error(SortContext* ctx, const char* who, int line) {
  msg_put(ctx, RC_LOGIC_ERROR, MSG_LOGIC_ERROR, MSGLEVEL_ERROR, who, line);
  return SUM_FAILED;
}

inline bool wide(uint8_t type) { return type == FT_UC2 || type == FT_UC2_BE; }

// The single-byte form of a UTF-16 field of `bytes` bytes: the low byte of
// each unit (the first in little endian, type 213; the second in big
// endian, 214). false when a unit's high byte is not 0.
inline bool narrow(uint8_t type, uint8_t* out, const uint8_t* field, uint32_t bytes) {
  const uint32_t units = bytes / 2;
  const bool big = type == FT_UC2_BE;
  for (uint32_t i = 0; i < units; ++i) {
    const uint8_t low = big ? field[2 * i + 1] : field[2 * i];
    const uint8_t high = big ? field[2 * i] : field[2 * i + 1];
    if (high != 0) return false;
    out[i] = low;
  }
  return true;
}

// The UTF-16 form of `units` result bytes, written over the field.
inline void widen(uint8_t type, uint8_t* field, const uint8_t* bytes, uint32_t units) {
  const bool big = type == FT_UC2_BE;
  for (uint32_t i = 0; i < units; ++i) {
    field[2 * i] = big ? 0 : bytes[i];
    field[2 * i + 1] = big ? bytes[i] : 0;
  }
}

// Bytes a field's result takes in the work area: UTF-16 fields are summed
// in their single-byte form.
inline uint32_t result_bytes(uint8_t type, uint32_t width) { return wide(type) ? width / 2 : width; }

// A numeric text field (single-byte, or UTF-16 narrowed first): sources of
// a_length and b_length bytes into a result of `width` bytes of the field
// (half as many in the work area for UTF-16). An AdderAnswer.
inline int add_text_field(SortContext* ctx, uint8_t* place, uint8_t type, const uint8_t* a, uint32_t a_length,
                          const uint8_t* b, uint32_t b_length, uint32_t width, uint8_t sign_byte,
                          uint8_t fill_byte) {
  if (!wide(type)) return add_numeric_text(ctx, place, a, a_length, b, b_length, width, sign_byte, fill_byte);
  if (!narrow(type, ctx->sum_narrow_kept, a, a_length) || !narrow(type, ctx->sum_narrow_other, b, b_length))
    return ADD_INVALID;
  return add_numeric_text(ctx, place, ctx->sum_narrow_kept, a_length / 2, ctx->sum_narrow_other, b_length / 2,
                          width / 2, sign_byte, fill_byte);
}

// A result from the work area written over its field (`width` field bytes).
inline void put_result(uint8_t type, uint8_t* field, const uint8_t* place, uint32_t width) {
  if (wide(type)) {
    widen(type, field, place, width / 2);
  } else {
    std::memcpy(field, place, width);
  }
}

}  // namespace sumrec
