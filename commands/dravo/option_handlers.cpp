// Handlers of the options that set single fields of DRVOPRIM (pass 2).
//
//   option_sort            -s: function 's'.
//   option_help            -h: usage text and exit code 0 after the pass.
//   option_record_length   -z recsize: reclen.
//   option_record_form     -Z f|v: recform.
//   option_message_level   -l 0..5: msglevel, one more than the digit.
//   option_memory_size     -y kilobytes: memsize in bytes, at most 0x7FFFFC00.
//   option_line_delimiter  -L lf|cr|cl: linedlmt 1, 2, 3.
//   option_text_fields     -T flt|fix[,letters]: fieldmode and key options.
//   option_output_file     -o outfile: one more output entry.
//   option_argument_file   -a: already expanded before the pass.
//
// Each refusal names the option: message 3 for a second use where only one
// is allowed, 5 for a value that is not one, 4 for anything else wrong.
#include <cstring>

#include "commands/dravo/command_lists.h"
#include "commands/dravo/command_messages.h"
#include "commands/dravo/option_operands.h"
#include "commands/dravo/option_table.h"

namespace {

constexpr uint32_t kLargestMemorySize = 0x7FFFFC00;   // bytes: the largest memsize, 2^31 - 1 KiB
constexpr uint8_t kFieldModeSplit = 243;              // flt: fields split at the separator
constexpr uint8_t kFieldModeFixed = 244;              // fix: fields at byte positions
constexpr uint8_t kLineLF = 1;
constexpr uint8_t kLineCR = 2;
constexpr uint8_t kLineCRLF = 3;

// -T letters: keyoption bits, and w for keyoption2.
constexpr char kTextKeyLetters[] = "bdijnN";
constexpr uint8_t kTextKeyBits[] = {0x01, 0x02, 0x04, 0x08, 0x10, 0x40};
constexpr char kWideLetter = 'w';
constexpr uint8_t kWideBit = 0x02;

// A numeric operand: STEP_OK with *out, or the refusal.
int number_operand(CommandContext* ctx, const OptionSpec& spec, const char* operand, uint32_t* out) {
  switch (scan_number_operand(operand, kLargestSigned32, out)) {
    case NUMBER_OK:
      return STEP_OK;
    case NUMBER_TRAILING:
      return option_error(ctx, MSG_OPTION_INVALID, spec.name);
    default:
      return option_error(ctx, MSG_VALUE_INVALID, spec.name);
  }
}

// What a -T operand says.
struct TextFieldOperand {
  uint8_t fieldmode;     // 243 flt or 244 fix
  uint8_t keyoption;     // bits of b d i j n N
  uint8_t keyoption2;    // 0x02 for w
  bool letters;          // a comma and letters followed the mode
};

// Reads "flt" or "fix", optional blanks, then the end or a comma, optional
// blanks or tabs and at least one letter, every character up to the end a
// letter. false for anything else.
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
  out->letters = true;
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

int option_sort(CommandContext* ctx, const OptionSpec&, const OptionUse&) {
  ctx->prim->function = 's';
  ctx->sort_given = 1;
  return STEP_OK;
}

int option_help(CommandContext* ctx, const OptionSpec&, const OptionUse&) {
  ctx->help_given = 1;
  return STEP_OK;
}

int option_record_length(CommandContext* ctx, const OptionSpec& spec, const OptionUse& use) {
  if (ctx->reclen_given) return option_error(ctx, MSG_OPTION_DUPLICATE, spec.name);
  uint32_t length = 0;
  int status = number_operand(ctx, spec, use.operand, &length);
  if (status != STEP_OK) return status;
  ctx->prim->reclen = length;
  ctx->reclen_given = 1;
  return STEP_OK;
}

int option_record_form(CommandContext* ctx, const OptionSpec& spec, const OptionUse& use) {
  if (ctx->prim->recform != 0) return option_error(ctx, MSG_OPTION_DUPLICATE, spec.name);
  const char* form = use.operand;
  if ((form[0] != 'f' && form[0] != 'v') || form[1] != '\0') {
    return option_error(ctx, MSG_OPTION_INVALID, spec.name);
  }
  ctx->prim->recform = static_cast<uint8_t>(form[0]);
  return STEP_OK;
}

int option_message_level(CommandContext* ctx, const OptionSpec& spec, const OptionUse& use) {
  const char digit = use.operand[0];
  if (digit < '0' || digit > '5') return option_error(ctx, MSG_VALUE_INVALID, spec.name);
  if (*skip_blanks(use.operand + 1) != '\0') return option_error(ctx, MSG_OPTION_INVALID, spec.name);
  ctx->prim->msglevel = static_cast<uint8_t>(digit - '0' + 1);
  return STEP_OK;
}

int option_memory_size(CommandContext* ctx, const OptionSpec& spec, const OptionUse& use) {
  // After -y 0 the size is still unset, so a second -y is accepted then.
  if (ctx->prim->memsize != 0) return option_error(ctx, MSG_OPTION_DUPLICATE, spec.name);
  uint32_t kilobytes = 0;
  int status = number_operand(ctx, spec, use.operand, &kilobytes);
  if (status != STEP_OK) return status;
  const uint64_t bytes = static_cast<uint64_t>(kilobytes) * 1024;
  ctx->prim->memsize = bytes > kLargestMemorySize ? kLargestMemorySize : static_cast<uint32_t>(bytes);
  ctx->configured_memsize = ctx->prim->memsize;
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

int option_text_fields(CommandContext* ctx, const OptionSpec& spec, const OptionUse& use) {
  TextFieldOperand text{};
  if (!read_text_field_operand(use.operand, &text)) {
    return option_error(ctx, MSG_VALUE_INVALID, spec.name);
  }
  // Split fields and the text key options are not built yet: the operand
  // is read in full (so a bad one is message 5 already) and refused here.
  if (text.fieldmode != kFieldModeFixed || text.letters) {
    return option_error(ctx, MSG_OPTION_INVALID, spec.name);
  }
  ctx->prim->fieldmode = text.fieldmode;
  ctx->prim->keyoption |= text.keyoption;
  ctx->prim->keyoption2 |= text.keyoption2;
  return STEP_OK;
}

int option_output_file(CommandContext* ctx, const OptionSpec&, const OptionUse& use) {
  return add_output_file(ctx, use.operand);
}

int option_argument_file(CommandContext*, const OptionSpec&, const OptionUse&) {
  return STEP_OK;
}
