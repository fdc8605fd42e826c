// Reconstruction items (kzr8exoprrcon, part of kzr8exoprand).
//
// Each item of reconst= becomes one 32-byte ExReconstructionItem:
//   position.length          kind 240, the field (a length of 0 is refused)
//   position, position.END   kind 244, from the position to the end of the
//                            record
//   'text'.length type       kind 241, a character literal: asc, ebc, sji,
//                            uc2 or ut8, padded with blanks of its kind
//   xhh....length type       kind 241, a hexadecimal literal: asc, ebc, uc2
//                            or ut8, padded likewise
//   d[+|-]digits.length type kind 241, a numeric literal of one of the 16
//                            numeric types, built right-aligned
// The literal bytes are built by the shared constant encoders under the
// rules of reconst= (which code sets each character type may go with,
// length limits, shortest binary forms) for the record set-up of DRVOPRIM
// and go into pool kind 4. The literal type byte is the type's code; a uc2
// literal keeps 213 even when its bytes are big endian. After every item
// only a blank marker, comma, blank or NUL may follow.
//
// Examples: 'AB'.4asc builds 41 42 20 20; d-5.3zdl under code set 237
// builds 30 30 55; x4142.3asc builds 41 42 20; 5 and 5.END give kind 244.
#include <cstring>

#include "commands/dravoex/converter_text.h"
#include "commands/dravoex/ex_messages.h"
#include "commands/dravoex/name_tables.h"
#include "commands/dravoex/operand_converters.h"
#include "common/constant_encode.h"
#include "common/pool.h"
#include "dravonix/dvxfield.h"

namespace {

bool ends_item(char c) { return c == kBlankMarker || c == ',' || ends_operand(c); }

struct LiteralReader {
  ExCommandContext* ctx;   // the command: UCS-2 byte order, pool for the literal bytes
  ConstantEnv env;         // code set, EBCDIC variant and record kind the literals are built for
};

// ".length type" behind a literal's text: the written length and the type
// code (uc2 as written, 213); *p moves behind the type name.
bool read_length_and_type(const char** p, uint32_t* length, int* type) {
  const char* q = *p;
  if (*q != '.') return false;
  ++q;
  if (!read_digits(&q, kLargest31Bit, length)) return false;
  size_t width = 0;
  *type = name_code_prefix(kExFieldTypes, q, &width);
  if (*type < 0) return false;
  *p = q + width;
  return true;
}

enum ReadResult { READ_BAD = 0, READ_OK = 1, READ_NO_MEMORY = 2 };

// A literal at *p (its first byte is a quote, x or d) into item.
ReadResult read_literal(const LiteralReader& r, const char** p, ExReconstructionItem* item) {
  const char* q = *p;
  ConstantSource source{};
  uint8_t text[kConstantMaxBytes];
  if (*q == '\'') {
    uint32_t size = 0;
    const int used = scan_quoted_text(q, kBlankMarker, kConstantMaxBytes, text, &size);
    if (used < 0) return READ_BAD;
    q += used;
    source.form = CONST_CHARACTER;
    source.bytes = text;
    source.size = size;
  } else if (*q == 'x') {
    ++q;
    source.form = CONST_HEX;
    source.bytes = reinterpret_cast<const uint8_t*>(q);
    source.size = count_hex_digits(q);
    q += source.size;
  } else {
    ++q;
    const size_t used = scan_decimal(q, &source.decimal);
    if (used == 0) return READ_BAD;
    q += used;
    source.form = CONST_DECIMAL;
  }

  int type = 0;
  if (!read_length_and_type(&q, &source.length, &type)) return READ_BAD;
  source.type = static_cast<uint8_t>(type);
  if (source.form == CONST_CHARACTER && type == FT_UC2 && r.ctx->ucs2_byte_order == EX_UCS2_BIG_ENDIAN) {
    source.type = FT_UC2_BE;
  }
  ConstantBytes built;
  if (constant_build(kRulesExReconstruction, source, r.env, &built) != CONST_OK) return READ_BAD;

  auto* copy = static_cast<uint8_t*>(pool_alloc(r.ctx, POOL_SORT_WORK, built.size));
  if (copy == nullptr) return READ_NO_MEMORY;
  std::memcpy(copy, built.bytes, built.size);
  item->source.constant = copy;
  item->length = built.size;
  item->kind = RECON_CONSTANT;
  item->type = static_cast<uint8_t>(type);
  *p = q;
  return READ_OK;
}

// A field or a field to the end of the record at *p into item.
ReadResult read_field(const char** p, ExReconstructionItem* item) {
  const char* q = *p;
  uint32_t position = 0;
  if (!read_digits(&q, kLargest31Bit, &position)) return READ_BAD;
  item->source.position = position;
  if (*q == '.' && std::strncmp(q + 1, "END", 3) == 0 && ends_item(q[4])) {
    q += 4;
    item->kind = RECON_TO_END;
  } else if (*q == '.') {
    ++q;
    uint32_t length = 0;
    if (!read_digits(&q, kLargest31Bit, &length) || length == 0) return READ_BAD;
    item->length = length;
    item->kind = RECON_FIELD;
  } else {
    item->kind = RECON_TO_END;
  }
  *p = q;
  return READ_OK;
}

}  // namespace

int kzr8exoprrcon(ExReconstructionBlock* table, const char* text, uint8_t cdmode, uint8_t altmode,
                  ExCommandContext* ctx) {
  const uint8_t fieldmode = ctx->prim->fieldmode;
  const bool text_records = fieldmode == FIELDMODE_SPLIT || fieldmode == FIELDMODE_FIXED;
  const LiteralReader reader{ctx, ConstantEnv{cdmode, altmode, static_cast<uint8_t>(text_records ? 1 : 0), 0}};
  const char* p = text;
  for (;;) {
    skip_separators(&p);
    const uint32_t index = reconstruction_items_used(table);
    if (index >= table->count && !ends_operand(*p)) {
      return ex_fail_logic(ctx, "kzr8exoprrcon", kExLogicNoRoom);
    }
    ExReconstructionItem scratch{};
    ExReconstructionItem* item = index < table->count ? &table->items[index] : &scratch;
    ReadResult result = READ_BAD;
    if (is_digit(*p)) {
      result = read_field(&p, item);
    } else if (*p == '\'' || *p == 'x' || *p == 'd') {
      result = read_literal(reader, &p, item);
    }
    if (result == READ_NO_MEMORY) return EX_FAILED;   // the pool has reported it
    if (result == READ_BAD || !ends_item(*p)) return ex_fail_index(ctx, MSG_RECONSTRUCTION_FIELD, index);
    if (ends_operand(*p)) return EX_OK;
  }
}

uint32_t reconstruction_items_used(const ExReconstructionBlock* table) {
  uint32_t used = 0;
  while (used < table->count && table->items[used].kind != 0) ++used;
  return used;
}
