// Reading the pieces the operand converters share.
//
//   read_field_type       a type name of key= and field=.
//
// The digits of positions and lengths are read by the shared bounded
// reader (common/number_text.h).
#include "commands/dravoex/converter_text.h"

#include <cstddef>

#include "commands/dravoex/name_tables.h"

int read_field_type(const ExCommandContext* ctx, const char** p) {
  size_t width = 0;
  int type = name_code_prefix(kExFieldTypes, *p, &width);
  if (type < 0) return -1;
  if (type == FT_UC2 && ctx->ucs2_byte_order == EX_UCS2_BIG_ENDIAN) type = FT_UC2_BE;
  *p += width;
  return type;
}
