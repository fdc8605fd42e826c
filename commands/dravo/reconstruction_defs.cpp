// Reconstruction items of -e (parse_reconstruction_defs): how each output
// record is rebuilt from fields of the input record and constants.
//
// Every use of -e on the command line adds its recon-defs, in order, to
// the ReconstructionBlock of DRVOOPT; commas, blanks and tabs separate
// them. A recon-def is chosen by its first character:
//   10.5        digits: a field, kind 0xF0 (position 10, length 5, at least 1)
//   21.END, 21  to the end of the record, kind 0xF4, length 0; the bare
//               position must be followed by the end, a blank, a comma or
//               a tab
//   'AB'.4asc   a character constant of the given length, kind 0xF1,
//               padded in the code set; code names asc ebc sji uc2 ut8
//   x0D0A.2asc  a hexadecimal constant; code names asc ebc uc2 ut8
//   d-12.4zdl   a decimal constant; the 16 numeric reconstruction types
// The constants are built under the rules kRulesDravoReconstruction of the
// shared constant encoders: which code name each code set allows, padding,
// lengths and ranges. A uc2 character constant is big endian under the
// BIG_ENDIAN byte order.
//
// A fault is message 9 with the number of items accepted before it over
// all -e uses; a stray character behind a complete recon-def therefore
// counts as the next one. A use without an operand is message 5 "-e".
#include <algorithm>

#include "commands/dravo/command_codes.h"
#include "commands/dravo/command_lists.h"
#include "commands/dravo/command_messages.h"
#include "commands/dravo/late_parsers.h"
#include "commands/dravo/name_tables.h"
#include "commands/dravo/option_operands.h"
#include "commands/dravo/option_table.h"
#include "dravonix/dvxfield.h"

namespace {

size_t round_up4(size_t n) { return (n + 3) & ~size_t{3}; }

bool ends_bare_position(char c) { return c == '\0' || c == ' ' || c == ',' || c == '\t'; }

// A field at *p: position, then ".length", ".END" or nothing.
bool read_field(const char** p, ReconstructionItem* item) {
  const char* q = *p;
  uint32_t position = 0;
  if (!read_digits(&q, kLargestSigned32, &position)) return false;
  item->source.position = position;
  if (*q == '.' && is_digit(q[1])) {
    ++q;
    uint32_t length = 0;
    if (!read_digits(&q, kLargestSigned32, &length) || length == 0) return false;
    item->length = length;
    item->kind = RECON_FIELD;
  } else if (q[0] == '.' && q[1] == 'E' && q[2] == 'N' && q[3] == 'D') {
    q += 4;
    item->kind = RECON_TO_END;
  } else if (ends_bare_position(*q)) {
    item->kind = RECON_TO_END;
  } else {
    return false;
  }
  *p = q;
  return true;
}

// The pieces of a constant at *p: its value, ".length" and the code or type
// name. false when the text breaks that form.
bool read_constant_source(const CommandContext* ctx, const char** p, ConstantSource* src,
                          uint8_t* text_buffer) {
  const char* q = *p;
  const CommandNameTables& names = *ctx->names;
  if (*q == '\'') {
    uint32_t size = 0;
    const int used = scan_quoted_text(q, '\0', kConstantMaxBytes, text_buffer, &size);
    if (used < 0) return false;
    src->form = CONST_CHARACTER;
    src->bytes = text_buffer;
    src->size = size;
    q += used;
  } else if (*q == 'x') {
    ++q;
    src->form = CONST_HEX;
    src->bytes = reinterpret_cast<const uint8_t*>(q);
    src->size = count_hex_digits(q);
    q += src->size;
  } else if (*q == 'd') {
    ++q;
    const size_t used = scan_decimal(q, &src->decimal);
    if (used == 0) return false;
    src->form = CONST_DECIMAL;
    q += used;
  } else {
    return false;
  }

  if (*q != '.' || !is_digit(q[1])) return false;
  ++q;
  if (!read_digits(&q, kLargestSigned32, &src->length)) return false;

  if (src->form == CONST_DECIMAL) {
    const int type = name_code(names.reconstruction_numeric_types, q);
    if (type < 0) return false;
    src->type = static_cast<uint8_t>(type);
    q += names.reconstruction_numeric_types.width;
  } else {
    const int index = name_lookup(names.reconstruction_code_sets, q);
    if (index < 0) return false;
    src->type = kReconstructionCodeSetTypes[index];
    if (src->type == FT_UC2 && ctx->ucs2_byte_order == UCS2_ORDER_BIG_ENDIAN) src->type = FT_UC2_BE;
    q += names.reconstruction_code_sets.width;
  }
  *p = q;
  return true;
}

// A constant at *p into item. STEP_OK, STEP_ERROR (not reported) or
// STEP_FATAL.
int read_constant(CommandContext* ctx, const char** p, ReconstructionItem* item) {
  ConstantSource src{};
  uint8_t text[kConstantMaxBytes];
  if (!read_constant_source(ctx, p, &src, text)) return STEP_ERROR;
  ConstantBytes bytes;
  if (constant_build(kRulesDravoReconstruction, src, late_constant_env(ctx), &bytes) != CONST_OK) {
    return STEP_ERROR;
  }
  // A character constant's block keeps a NUL behind its text.
  const size_t room = src.form == CONST_CHARACTER
                          ? round_up4(std::max<size_t>(src.size, bytes.size) + 1)
                          : round_up4(bytes.size);
  const uint8_t* block = keep_constant(ctx, bytes, room);
  if (block == nullptr) return STEP_FATAL;
  item->source.constant = block;
  item->length = bytes.size;
  item->kind = RECON_CONSTANT;
  return STEP_OK;
}

// The recon-defs of one -e use.
int parse_one_use(CommandContext* ctx, const OptionUse& use, void*) {
  const char* p = late_operand(use);
  if (p == nullptr) return option_error(ctx, MSG_VALUE_INVALID, "-e");
  while (*p != '\0') {
    auto* item = static_cast<ReconstructionItem*>(list_next_slot(ctx, LIST_RECONSTRUCTIONS));
    if (item == nullptr) return STEP_FATAL;
    int status = is_digit(*p) ? (read_field(&p, item) ? STEP_OK : STEP_ERROR)
                              : read_constant(ctx, &p, item);
    if (status == STEP_FATAL) return status;
    if (status != STEP_OK) {
      msg_put(ctx, 0, MSG_RECONSTRUCTION_FIELD, kCommandMessageLevel,
              static_cast<int>(list_count(ctx, LIST_RECONSTRUCTIONS)));
      return STEP_ERROR;
    }
    list_commit(ctx, LIST_RECONSTRUCTIONS);
    p = skip_separators(p);
  }
  return STEP_OK;
}

}  // namespace

int parse_reconstruction_defs(CommandContext* ctx, const CommandLine& line) {
  ctx->prim->optionfunc |= DRVO_OPT_RECONSTRUCTION;
  return for_each_option_use(ctx, line, 'e', parse_one_use, nullptr);
}
