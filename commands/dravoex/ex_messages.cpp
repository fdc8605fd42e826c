// How dravoex reports its own failures: one catalogue message at level 2
// with result code 0 (250 for the logic-error message 43), every piece of
// the command line shown with its blank markers turned back into blanks.
#include "commands/dravoex/ex_messages.h"

#include <cstring>

#include "common/msg.h"
#include "common/msgnum.h"

std::string shown_text(const char* begin, const char* end) {
  std::string text(begin, static_cast<size_t>(end - begin));
  for (char& c : text) {
    if (c == kBlankMarker) c = ' ';
  }
  return text;
}

std::string shown_text(const char* text) { return shown_text(text, text + std::strlen(text)); }

int ex_fail(ExCommandContext* ctx, MessageNumber msg) {
  msg_put(ctx, 0, msg, kCommandMessageLevel);
  return EX_FAILED;
}

int ex_fail_naming(ExCommandContext* ctx, MessageNumber msg, const char* text) {
  const std::string shown = shown_text(text);
  msg_put(ctx, 0, msg, kCommandMessageLevel, shown.c_str());
  return EX_FAILED;
}

int ex_fail_piece(ExCommandContext* ctx, MessageNumber msg, const char* begin, const char* end) {
  const std::string shown = shown_text(begin, end);
  msg_put(ctx, 0, msg, kCommandMessageLevel, shown.c_str());
  return EX_FAILED;
}

int ex_fail_exclusive(ExCommandContext* ctx, const char* first, const char* second) {
  msg_put(ctx, 0, MSG_OPTIONS_EXCLUSIVE, kCommandMessageLevel, first, second);
  return EX_FAILED;
}

int ex_fail_index(ExCommandContext* ctx, MessageNumber msg, uint32_t index) {
  msg_put(ctx, 0, msg, kCommandMessageLevel, static_cast<int>(index));
  return EX_FAILED;
}

int ex_fail_logic(ExCommandContext* ctx, const char* routine, int number) {
  msg_put(ctx, RC_LOGIC_ERROR, MSG_LOGIC_ERROR, kCommandMessageLevel, routine, number);
  return EX_FAILED;
}
