// Handlers of the options about text records and code sets (pass 2).
//
//   option_field_separator  -t chars: fldsep, a copy of the text as typed
//                           (a later -t replaces it; it is put into the
//                           code set of the data after the checks).
//   option_text_fields      -T flt|fix[,letters]: fieldmode and the key
//                           options of the whole record.
//   option_line_delimiter   -L lf|cr|cl: linedlmt 1, 2, 3.
//   option_code_set         -q au|ac|ar|af|eb|u2|u8: cdmode.
//   option_ebcdic_variant   -Q 0|1|2: altmode.
//
// -T operand: "flt" or "fix", optional blanks, then the end, or a comma,
// optional blanks or tabs and at least one letter, every character up to
// the end a letter:
//   b d i j n N   keyoption 0x01 0x02 0x04 0x08 0x10 0x40
//   w             keyoption2 0x02 (wide characters)
// "fix,nw" passes here; the checks after the pass refuse n with w.
#include <cstring>

#include "commands/dravo/command_codes.h"
#include "commands/dravo/command_messages.h"
#include "commands/dravo/option_operands.h"
#include "commands/dravo/option_table.h"
#include "common/pool.h"

namespace {

constexpr uint8_t kLineLF = 1;
constexpr uint8_t kLineCR = 2;
constexpr uint8_t kLineCRLF = 3;

// -T letters: keyoption bits, and w for keyoption2.
constexpr char kTextKeyLetters[] = "bdijnN";
constexpr uint8_t kTextKeyBits[] = {0x01, 0x02, 0x04, 0x08, 0x10, 0x40};
constexpr char kWideLetter = 'w';
constexpr uint8_t kWideBit = 0x02;

// -q names and their code sets; u2 is big endian under that byte order.
struct CodeSetName {
  char name[3];   // two letters
  uint8_t code;   // cdmode
};
constexpr CodeSetName kCodeSets[] = {
    {"au", CODESET_ASCII},      {"ac", CODESET_ASCII_ZONE37}, {"ar", CODESET_ASCII_OVERPUNCH},
    {"af", CODESET_ASCII_OVERPUNCH}, {"eb", CODESET_EBCDIC},      {"u2", CODESET_UCS2_LE},
    {"u8", CODESET_UTF8},
};

constexpr char kHighestEbcdicVariant = '2';

// What a -T operand says.
struct TextFieldOperand {
  uint8_t fieldmode;     // 243 flt or 244 fix
  uint8_t keyoption;     // bits of b d i j n N
  uint8_t keyoption2;    // 0x02 for w
};

// Reads a -T operand; false for anything the grammar does not allow.
bool read_text_field_operand(const char* text, TextFieldOperand* out) {
  *out = TextFieldOperand{};
  if (std::strncmp(text, "flt", 3) == 0) {
    out->fieldmode = kFieldModeSplit;
  } else if (std::strncmp(text, "fix", 3) == 0) {
    out->fieldmode = kFieldModeFixed;
  } else {
    return false;
  }
  const char* p = text + 3;
  while (*p == ' ') ++p;
  if (*p == '\0') return true;
  if (*p != ',') return false;
  p = skip_blanks(p + 1);
  if (*p == '\0') return false;
  for (; *p != '\0'; ++p) {
    if (*p == kWideLetter) {
      out->keyoption2 |= kWideBit;
      continue;
    }
    const char* at = std::strchr(kTextKeyLetters, *p);
    if (at == nullptr) return false;
    out->keyoption |= kTextKeyBits[at - kTextKeyLetters];
  }
  return true;
}

}  // namespace

int option_field_separator(CommandContext* ctx, const OptionSpec&, const OptionUse& use) {
  const size_t length = std::strlen(use.operand);
  auto* copy = static_cast<char*>(pool_alloc(ctx, POOL_SORT_WORK, length + 1));
  if (copy == nullptr) return STEP_FATAL;
  std::memcpy(copy, use.operand, length + 1);
  ctx->prim->fldsep = copy;
  return STEP_OK;
}

int option_text_fields(CommandContext* ctx, const OptionSpec& spec, const OptionUse& use) {
  TextFieldOperand text{};
  if (!read_text_field_operand(use.operand, &text)) {
    return option_error(ctx, MSG_VALUE_INVALID, spec.name);
  }
  ctx->prim->fieldmode = text.fieldmode;
  ctx->prim->keyoption |= text.keyoption;
  ctx->prim->keyoption2 |= text.keyoption2;
  return STEP_OK;
}

int option_line_delimiter(CommandContext* ctx, const OptionSpec& spec, const OptionUse& use) {
  // Only the first two characters are looked at.
  const char* text = use.operand;
  if (std::strncmp(text, "lf", 2) == 0) {
    ctx->prim->linedlmt = kLineLF;
  } else if (std::strncmp(text, "cr", 2) == 0) {
    ctx->prim->linedlmt = kLineCR;
  } else if (std::strncmp(text, "cl", 2) == 0) {
    ctx->prim->linedlmt = kLineCRLF;
  } else {
    return option_error(ctx, MSG_VALUE_INVALID, spec.name);
  }
  return STEP_OK;
}

int option_code_set(CommandContext* ctx, const OptionSpec& spec, const OptionUse& use) {
  const char* text = use.operand;
  const CodeSetName* found = nullptr;
  for (const CodeSetName& entry : kCodeSets) {
    if (std::strncmp(text, entry.name, 2) == 0) found = &entry;
  }
  if (found == nullptr) return option_error(ctx, MSG_VALUE_INVALID, spec.name);
  if (text[2] != '\0') return option_error(ctx, MSG_OPTION_INVALID, spec.name);
  uint8_t code = found->code;
  if (code == CODESET_UCS2_LE && ctx->ucs2_byte_order == UCS2_ORDER_BIG_ENDIAN) code = CODESET_UCS2_BE;
  ctx->prim->cdmode = code;
  return STEP_OK;
}

int option_ebcdic_variant(CommandContext* ctx, const OptionSpec& spec, const OptionUse& use) {
  const char digit = use.operand[0];
  if (digit < '0' || digit > kHighestEbcdicVariant) return option_error(ctx, MSG_VALUE_INVALID, spec.name);
  if (use.operand[1] != '\0') return option_error(ctx, MSG_OPTION_INVALID, spec.name);
  ctx->prim->altmode = static_cast<uint8_t>(digit - '0');
  return STEP_OK;
}
