// File-name operands (part of kzr8exoprand).
//
//   kzr8exoprfile       file= of -input and -output, tmpdir= of -option:
//                       names into the first empty slots of a NameList.
//   convert_owner_names filesys=btrv/owner,...: the Btrieve owner names of
//                       an input group, one slot per file name.
//
// A name runs to the next comma, blank or NUL outside a quoted part. A
// quote starts a quoted part that runs to the next single quote; inside it
// a comma (and a blank that joined two words) belongs to the name. Two
// quotes in a row stand for one quote, inside and outside quoted parts; a
// blank marker stands for a blank. An empty name between two commas is
// kept as an empty name.
//
// Example: file=a,'b,c',d'' fills three slots with a, b,c and d'.
#include <cstring>

#include "commands/dravoex/converter_text.h"
#include "commands/dravoex/ex_messages.h"
#include "commands/dravoex/operand_converters.h"
#include "common/pool.h"

namespace {

constexpr char kFileConverter[] = "kzr8exoprfile";

}  // namespace

int kzr8exoprfile(NameList* list, const char* text, ExCommandContext* ctx) {
  uint32_t slot = 0;
  while (slot < list->count && list->names[slot] != nullptr) ++slot;
  if (slot >= list->count) return ex_fail_logic(ctx, kFileConverter, kExLogicNoRoom);

  auto* buffer = static_cast<char*>(pool_alloc(ctx, POOL_SORT_WORK, std::strlen(text) + 1));
  if (buffer == nullptr) return EX_FAILED;
  char* w = buffer;
  list->names[slot] = w;
  bool quoted = false;
  for (const char* p = text;;) {
    const char c = *p;
    if (c == '\0') {
      if (quoted) return ex_fail_logic(ctx, kFileConverter, kExLogicOpenQuote);
      break;
    }
    if (c == '\'') {
      if (p[1] == '\'') {
        *w++ = '\'';
        p += 2;
      } else {
        quoted = !quoted;
        ++p;
      }
      continue;
    }
    if (!quoted && c == ' ') break;
    if (!quoted && c == ',') {
      *w++ = '\0';
      if (++slot >= list->count) return ex_fail_logic(ctx, kFileConverter, kExLogicNoRoom);
      list->names[slot] = w;
      ++p;
      continue;
    }
    *w++ = c == kBlankMarker ? ' ' : c;
    ++p;
  }
  *w = '\0';
  return EX_OK;
}

int convert_owner_names(NameList* owners, const char* text, ExCommandContext* ctx) {
  size_t n = 0;
  while (text[n] != '\0' && text[n] != ' ' && text[n] != '\t') ++n;
  auto* buffer = static_cast<char*>(pool_alloc(ctx, POOL_SORT_WORK, n + 1));
  if (buffer == nullptr) return EX_FAILED;
  std::memcpy(buffer, text, n);
  buffer[n] = '\0';

  char* name = buffer;
  for (uint32_t slot = 0; slot < owners->count; ++slot) {
    owners->names[slot] = name;   // the empty text at the buffer's end once the names run out
    char* comma = std::strchr(name, ',');
    if (comma == nullptr) {
      name += std::strlen(name);
    } else {
      *comma = '\0';
      name = comma + 1;
    }
  }
  return EX_OK;
}
