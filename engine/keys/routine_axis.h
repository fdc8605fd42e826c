// Routine sets: the few routines one type has for one use, and what of the
// request picks among them.
//
// A key's encoder (encoder_choice.cpp, once per request) and a selection
// operand's encoder (select_encode_choice.cpp, once per condition) often
// depend on one property of the request beside the type: the code set's
// zones, whether it is EBCDIC, its UTF-16 byte order, the EBCDIC variant,
// or the character form. A RoutineSet holds up to four routines in slots
// and names that property (its axis); routine_slot turns the request and
// the form into the slot. So a type's row in those tables lists its
// routines side by side, and picking one is a few compares, no switch over
// the types.
//
//   RoutineAxis     what picks the slot, with the order of the slots
//   RoutineSet      an axis and its slots
//   routine_slot    the slot (0 to 3) of an axis for a request and a form
//   routine_of      the routine of a set for a request and a form
//
// Example: "zdl" keys have the set {AXIS_ZONES, encode_zoned_ebcdic,
// encode_zoned_ascii, encode_zoned_zone7, encode_zoned_overpunch}; under
// code set 238 routine_slot answers 2, so encode_zoned_zone7 is chosen.
#pragma once

#include <cstdint>

#include "dravonix/dvxfield.h"
#include "engine/context/code_set.h"
#include "engine/context/sort_context.h"

enum RoutineAxis : uint8_t {
  AXIS_NONE = 0,       // one routine: slot 0
  AXIS_ZONES,          // the code set's zones: 236 / 237, 240, 241, 242 and any other / 238 / 239
  AXIS_EBCDIC,         // the code set: 236 / any other
  AXIS_UCS2,           // the code set: 240 / 242 / any other
  AXIS_VARIANT,        // the EBCDIC variant: 0 and any other / 1 / 2
  AXIS_FORM,           // the character form: 0 / 1 / 2 / any other
  AXIS_FORM_ENCODING,  // form 0 / no image (form 1, or form 2 without a character encoding) /
                       // form 2 with Shift-JIS-style text on either side / form 2 with three-byte text
};

template <typename Fn>
struct RoutineSet {
  RoutineAxis axis;  // what picks the slot
  Fn slot[4];        // the routines; nullptr where the type has none
};

// The slot of `axis` for the request and the character form.
inline uint32_t routine_slot(const SortContext* ctx, RoutineAxis axis, uint8_t form) {
  const uint8_t cs = ctx->attributes.code_set;
  switch (axis) {
    case AXIS_NONE:
      return 0;
    case AXIS_ZONES:
      return cs == CODESET_EBCDIC ? 0 : cs == CODESET_ASCII_ZONE37 ? 2 : cs == CODESET_ASCII_OVERPUNCH ? 3 : 1;
    case AXIS_EBCDIC:
      return cs == CODESET_EBCDIC ? 0 : 1;
    case AXIS_UCS2:
      return cs == CODESET_UCS2_LE ? 0 : cs == CODESET_UCS2_BE ? 1 : 2;
    case AXIS_VARIANT:
      return ctx->ebcdic_variant == 1 ? 1 : ctx->ebcdic_variant == 2 ? 2 : 0;
    case AXIS_FORM:
      return form <= CHARFORM_CHARS ? form : 3;
    case AXIS_FORM_ENCODING:
      if (form == CHARFORM_PLAIN) return 0;
      if (form != CHARFORM_CHARS) return 1;
      if (ctx->input_text_encoding == TEXTENC_SHIFT_JIS || ctx->output_text_encoding == TEXTENC_SHIFT_JIS) return 2;
      if (ctx->input_text_encoding == TEXTENC_THREE_BYTE || ctx->output_text_encoding == TEXTENC_THREE_BYTE) return 3;
      return 1;
  }
  return 0;
}

// The routine of `set` for the request and the character form; a set of
// one routine answers it without looking at the request.
template <typename Fn>
inline Fn routine_of(const SortContext* ctx, const RoutineSet<Fn>& set, uint8_t form) {
  return set.axis == AXIS_NONE ? set.slot[0] : set.slot[routine_slot(ctx, set.axis, form)];
}
