// The choice of a summation field's adder.
//
//   field_adder  the adder of a fixed-format type, or nullptr (called for
//                each field of each pair of equal-key records)
//
// An adder goes by how the field's bytes hold its value, not by the type's
// name: "zdl" and "ato" are both zoned with the sign in the last byte,
// "fbm" and "fbl" both little-endian two's complement. So the adders are
// the adder column of the table of field types (common/field_types.h),
// keyed by its normal form: one adder per FieldForm, and a type's adder is
// the one of its row's form. The forms that hold no number (characters,
// floating point, the years, ...) have none.
//
// Example: "ato" (166) has the form FORM_ZONED_SIGN_LAST, whose adder is
// add_zoned.
#include "common/field_types.h"
#include "engine/records/sum_adders.h"

namespace {

struct FormAdder {
  FieldForm form;
  FieldAdderFn adder;
};

constexpr FormAdder kFormAdders[] = {
    {FORM_ZONED_SIGN_LAST, add_zoned},
    {FORM_ZONED_SIGN_FIRST, add_zoned_leading},
    {FORM_ZONED_UNSIGNED, add_zoned_unsigned},
    {FORM_SIGN_LEADING, add_sign_leading},
    {FORM_SIGN_TRAILING, add_sign_trailing},
    {FORM_DIGITS_SIGN, add_digits_signed},
    {FORM_DIGITS, add_digits_unsigned},
    {FORM_PACKED, add_packed},
    {FORM_PACKED_F, add_packed_f},
    {FORM_PACKED_UNSIGNED, add_packed_unsigned},
    {FORM_BINARY_BE, add_binary_be},
    {FORM_BINARY_BE_UNSIGNED, add_binary_be_unsigned},
    {FORM_BINARY_LE, add_binary_le},
    {FORM_BINARY_LE_UNSIGNED, add_binary_le_unsigned},
};

// The adders by form, so that the choice per field is two look-ups.
struct AdderByForm {
  FieldAdderFn adder[FORM_COUNT];
};

constexpr AdderByForm by_form() {
  AdderByForm t{};
  for (const FormAdder& a : kFormAdders) t.adder[a.form] = a.adder;
  return t;
}

constexpr AdderByForm kAdderByForm = by_form();

}  // namespace

FieldAdderFn field_adder(uint8_t type) {
  const FieldType* t = field_type_row(type);
  return t == nullptr ? nullptr : kAdderByForm.adder[t->form];
}
