// Constants of the key Reconstruct of a procedure-definition file
// (parse_recon_constant, part of pass 5). Each carries its length; what the
// value does not fill is padded, what does not fit is dropped from the end
// (characters, hexadecimal bytes) or from the left (digits).
//
//   'AB'.4asc     41 42 20 20      characters (two quotes stand for one),
//   'AB'.4euc     41 42 20 20      code word asc or euc; eu2, eu4 refused
//   x41.3asc      41 20 20         an even number of hexadecimal digits
//   x1F.3pdl      00 00 1F         pdl, fbi, ufb: the digits' bytes right-aligned
//   x1F.3zdl      30 31 40         zdl: the digits as a positive zoned number
//   d-12.4zdl     30 30 31 52      zoned, sign +0x10 / +0x20 in the last byte
//   d123.2pdl     12 3C            packed, sign nibble C / D; at most 16 bytes
//   d-1.4fbi      FF FF FF FF      binary big endian, 1 to 8 bytes; ufb no minus;
//                                  at most ten digits
//
// Lengths are 1 to 256. The bytes come from the shared constant builder
// under the rules of this file (common/constant_encode.h) and are
// copied into a block of exactly their length in the reader's work area.
#include <cstring>
#include <vector>

#include "commands/dravo/command_codes.h"
#include "commands/dravo/name_tables.h"
#include "commands/dravo/procdef_state.h"
#include "common/constant_encode.h"
#include "common/field_types.h"

namespace {

constexpr uint32_t kMostDigits = 10;
constexpr uint32_t kMostBinaryDigits = 10;   // digits of an fbi or ufb value
constexpr uint8_t kCharacterTypes[] = {FT_ASC, FT_KANJI_FIELD};   // 'characters'.length asc or euc
constexpr uint8_t kHexTextTypes[] = {FT_ASC};                     // x hex.length asc: characters

// '.', the length and the three-letter word behind it, at *p.
bool read_length_and_word(const char** p, uint32_t* length, const char** word) {
  const char* q = *p;
  if (*q++ != '.') return false;
  if (!procdef_digits(&q, kMostDigits, length)) return false;
  if (std::strlen(q) < 3) return false;
  *word = q;
  *p = q + 3;
  return true;
}

bool character_constant(const char* text, ConstantSource* src, std::vector<uint8_t>* chars) {
  const char* p = text + 1;
  for (;; ++p) {
    if (*p == '\0') return false;
    if (*p == '\'') {
      if (p[1] != '\'') break;
      ++p;
    }
    chars->push_back(static_cast<uint8_t>(*p));
  }
  ++p;   // the closing quote; the point must follow it directly
  const char* word = nullptr;
  if (!read_length_and_word(&p, &src->length, &word)) return false;
  const FieldType* type = field_type_in(kCharacterTypes, word);
  if (type == nullptr) return false;
  src->type = type->code;
  src->form = CONST_CHARACTER;
  src->bytes = chars->data();
  src->size = static_cast<uint32_t>(chars->size());
  return true;
}

// x hex.length word: asc, or a number type whose image the digits give
// (the bytes right-aligned for pdl, fbi and ufb; zoned digits for zdl), as
// the front end builds them.
bool hex_constant(const CommandContext* ctx, const char* text, ConstantSource* src) {
  const char* p = text + 1;
  const uint32_t digits = count_hex_digits(p);
  src->form = CONST_HEX;
  src->type = FT_ASC;
  src->bytes = reinterpret_cast<const uint8_t*>(p);
  src->size = digits;
  p += digits;
  const char* word = nullptr;
  if (!read_length_and_word(&p, &src->length, &word)) return false;
  if (field_type_in(kHexTextTypes, word) != nullptr) return true;
  const int code = name_code(ctx->names->reconstruction_numeric_types, word);
  if (code < 0) return false;
  src->type = static_cast<uint8_t>(code);
  return true;
}

bool decimal_constant(const CommandContext* ctx, const char* text, ConstantSource* src) {
  const char* p = text + 1;
  const size_t used = scan_decimal(p, &src->decimal);
  if (used == 0) return false;
  p += used;
  const char* word = nullptr;
  if (!read_length_and_word(&p, &src->length, &word)) return false;
  const int code = name_code(ctx->names->reconstruction_numeric_types, word);
  if (code < 0) return false;
  // A binary value is written with at most ten digits, leading zeros
  // included: d00000000001.4fbi is refused although its value fits.
  if ((code == FT_FBI || code == FT_UFB) && src->decimal.count > kMostBinaryDigits) return false;
  src->form = CONST_DECIMAL;
  src->type = static_cast<uint8_t>(code);   // the builder takes fbi, ufb, pdl and zdl only
  return true;
}

}  // namespace

bool parse_recon_constant(ProcdefReader* r, const char* text, const uint8_t** bytes, uint32_t* length) {
  const CommandContext* ctx = r->ctx;
  ConstantSource src{};
  std::vector<uint8_t> chars;
  bool read = false;
  switch (text[0]) {
    case '\'':
      read = character_constant(text, &src, &chars);
      break;
    case 'x':
    case 'X':
      read = hex_constant(ctx, text, &src);
      break;
    case 'd':
    case 'D':
      read = decimal_constant(ctx, text, &src);
      break;
    default:
      break;
  }
  if (!read) return false;

  const DRVOPRIM* prim = ctx->prim;
  ConstantEnv env{};
  env.cdmode = prim->cdmode;
  env.altmode = prim->altmode;
  env.text_records = prim->fieldmode == kFieldModeSplit || prim->fieldmode == kFieldModeFixed;
  ConstantBytes built{};
  if (constant_build(kRulesProcdefReconstruction, src, env, &built) != CONST_OK) return false;

  auto* block = static_cast<uint8_t*>(procdef_alloc(r, built.size));
  if (block == nullptr) return false;
  std::memcpy(block, built.bytes, built.size);
  *bytes = block;
  *length = built.size;
  return true;
}
