// Reading the pieces the operand converters share.
//
//   read_number31         decimal digits bounded to 31 bits.
//   read_position_length  "position.length".
//   read_field_type       a type name of key= and field=.
#include "commands/dravoex/converter_text.h"

#include <cstddef>

#include "commands/dravoex/name_tables.h"

bool read_number31(const char** p, uint32_t* value) {
  const char* q = *p;
  if (!is_digit(*q)) return false;
  uint32_t v = 0;
  for (; is_digit(*q); ++q) {
    const uint32_t digit = static_cast<uint32_t>(*q - '0');
    if (v > (kLargest31Bit - digit) / 10) return false;
    v = v * 10 + digit;
  }
  *value = v;
  *p = q;
  return true;
}

bool read_position_length(const char** p, uint32_t* position, uint32_t* length) {
  const char* q = *p;
  if (!read_number31(&q, position) || *q != '.') return false;
  ++q;
  if (!read_number31(&q, length)) return false;
  *p = q;
  return true;
}

int read_field_type(const ExCommandContext* ctx, const char** p) {
  size_t width = 0;
  int type = name_code_prefix(kExFieldTypes, *p, &width);
  if (type < 0) return -1;
  if (type == EX_TYPE_UC2 && ctx->ucs2_byte_order == EX_UCS2_BIG_ENDIAN) type = EX_TYPE_UC2_BIG;
  *p += width;
  return type;
}
