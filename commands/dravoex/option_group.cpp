// The -option group (analyse_option_group, part of kzr8exanlzfunc).
//
//   fifo             DRVOOPT optfunc B1h: equal keys keep their input order
//   icode=code       cdmode: au 237, eb 236, ac 238, ar 239, af 239, u2 240
//                    (242 under the BIG_ENDIAN byte order), u8 241
//   iconv=0|1|2      altmode: the ASCII-to-EBCDIC variant
//   msglevel=0..5    msglevel 1..6, applied to the command's own messages
//                    at once
//   chklevel=0..7    chklevel 1..8
//   memsize=kb       memsize in bytes (2097152 KB and more: 7FFFFC00h;
//                    empty: 0)
//   msgfile=name     the engine's message file
//   supfile=name     the start-up file
//   tmpdir=dirs      the temporary folders (a later tmpdir= replaces them)
//   colseq=xxyy,...  entry xx of the collating table takes the weight yy
// A keyword given twice (in any -option group) is refused with message 3
// naming it; a second msglevel= first puts the level back to 2, so that
// the refusal is printed.
//
// Example: -option icode=eb iconv=1 memsize=4096 colseq=4142,4241.
#include <cstring>

#include "commands/dravoex/converter_text.h"
#include "commands/dravoex/ex_messages.h"
#include "commands/dravoex/file_groups.h"
#include "commands/dravoex/group_items.h"
#include "commands/dravoex/name_tables.h"
#include "commands/dravoex/operand_converters.h"
#include "commands/dravoex/other_groups.h"
#include "commands/dravoex/size_values.h"
#include "common/msg.h"
#include "common/msgnum.h"
#include "dravonix/drvo.h"
#include "dravonix/dvxplugin.h"

namespace {

enum OptionKeyword {
  OPT_FIFO, OPT_ICODE, OPT_ICONV, OPT_MSGLEVEL, OPT_CHKLEVEL, OPT_MEMSIZE, OPT_MSGFILE, OPT_SUPFILE,
  OPT_TMPDIR, OPT_COLSEQ,
};
constexpr KeywordSpec kOptionKeywords[] = {
    {"fifo", VALUE_NONE, OPT_FIFO},          {"icode=", VALUE_PLAIN, OPT_ICODE},
    {"iconv=", VALUE_PLAIN, OPT_ICONV},      {"msglevel=", VALUE_PLAIN, OPT_MSGLEVEL},
    {"chklevel=", VALUE_PLAIN, OPT_CHKLEVEL}, {"memsize=", VALUE_PLAIN, OPT_MEMSIZE},
    {"msgfile=", VALUE_PLAIN, OPT_MSGFILE},  {"supfile=", VALUE_PLAIN, OPT_SUPFILE},
    {"tmpdir=", VALUE_QUOTED, OPT_TMPDIR},   {"colseq=", VALUE_PLAIN, OPT_COLSEQ},
};
constexpr char kGroupName[] = "-option";
constexpr uint64_t kLargestMemsize = 2147483647u;   // kilobytes
constexpr uint64_t kMemsizeCeilingKb = 2097152u;    // from here on the ceiling applies
constexpr uint32_t kMemsizeCeiling = 0x7FFFFC00u;   // bytes
constexpr size_t kCollatingTableSize = 256;

// Per group: keywords whose repetition is judged within the group.
struct GroupState {
  bool iconv_seen;      // iconv= came earlier in this group
  bool msglevel_seen;   // msglevel= came earlier in this group
};

// A single digit from '0' to highest, alone in the value.
int single_digit(const GroupItem& item, char highest) {
  if (item.end - item.value != 1 || *item.value < '0' || *item.value > highest) return -1;
  return *item.value - '0';
}

// A value with blank markers turned into blanks, in pool kind 4.
const char* copy_name(ExCommandContext* ctx, const GroupItem& item) {
  const std::string shown = shown_text(item.value, item.end);
  auto* copy = static_cast<char*>(new_block(ctx, shown.size() + 1));
  if (copy != nullptr) std::memcpy(copy, shown.c_str(), shown.size() + 1);
  return copy;
}

int take_colseq(ExCommandContext* ctx, const GroupItem& item) {
  if (value_empty(item)) return refuse_item(ctx, item);
  if (ctx->collating_table == nullptr) {
    ctx->collating_table = static_cast<uint8_t*>(new_block(ctx, kCollatingTableSize));
    if (ctx->collating_table == nullptr) return EX_FAILED;
    for (size_t i = 0; i < kCollatingTableSize; ++i) ctx->collating_table[i] = static_cast<uint8_t>(i);
  }
  const char* p = item.value;
  while (p < item.end) {
    while (p < item.end && (*p == ',' || *p == kBlankMarker)) ++p;
    if (p == item.end) break;
    const char* q = p;
    while (q < item.end && *q != ',' && *q != kBlankMarker) ++q;
    int digits[4];
    if (q - p != 4) return refuse_item(ctx, item);
    for (int i = 0; i < 4; ++i) {
      digits[i] = hex_digit_value(p[i]);
      if (digits[i] < 0) return refuse_item(ctx, item);
    }
    ctx->collating_table[digits[0] << 4 | digits[1]] = static_cast<uint8_t>(digits[2] << 4 | digits[3]);
    p = q;
  }
  return EX_OK;
}

int take_tmpdir(ExCommandContext* ctx, const GroupItem& item) {
  if (item.value == item.end || !item.quotes_closed) return refuse_item(ctx, item);
  NameList* list = new_name_list(ctx, count_names(item.value, item.end));
  if (list == nullptr) return EX_FAILED;
  ctx->file->temporary_files = list;
  return kzr8exoprfile(list, item.value, ctx);
}

int take_msglevel(ExCommandContext* ctx, const GroupItem& item, GroupState* state) {
  if (state->msglevel_seen || ctx->prim->msglevel != 0) {
    ctx->prim->msglevel = MSGLEVEL_ERROR;
    msg_init(ctx, nullptr, MSGLEVEL_ERROR, 1, 0);
    return ex_fail_naming(ctx, MSG_OPTION_DUPLICATE, "msglevel");
  }
  state->msglevel_seen = true;
  const int digit = single_digit(item, '5');
  if (digit < 0) return refuse_item(ctx, item);
  ctx->prim->msglevel = static_cast<uint8_t>(digit + 1);
  msg_init(ctx, nullptr, digit + 1, 1, 0);
  return EX_OK;
}

int take_memsize(ExCommandContext* ctx, const GroupItem& item) {
  if (ctx->memsize_given) return ex_fail_naming(ctx, MSG_OPTION_DUPLICATE, "memsize");
  uint64_t kilobytes = 0;
  if (item.value != item.end && !parse_decimal(item.value, item.end, kLargestMemsize, &kilobytes)) {
    return refuse_item(ctx, item);
  }
  ctx->configured_memsize = kilobytes < kMemsizeCeilingKb ? static_cast<uint32_t>(kilobytes * 1024) : kMemsizeCeiling;
  ctx->prim->memsize = ctx->configured_memsize;
  ctx->memsize_given = 1;
  return EX_OK;
}

int take_option(ExCommandContext* ctx, const GroupItem& item, GroupState* state) {
  DRVOPRIM_EX* prim = ctx->prim;
  switch (item.id) {
    case OPT_FIFO:
      if ((ctx->opt->optfunc & DRVO_EX_KEEP_INPUT_ORDER) == DRVO_EX_KEEP_INPUT_ORDER) {
        return ex_fail_naming(ctx, MSG_OPTION_DUPLICATE, "fifo");
      }
      ctx->opt->optfunc |= DRVO_EX_KEEP_INPUT_ORDER;
      return EX_OK;
    case OPT_ICODE: {
      if (prim->cdmode != 0) return ex_fail_naming(ctx, MSG_OPTION_DUPLICATE, "icode");
      int code = name_code_exact(kExCodeSets, item.value, item.end);
      if (code < 0) return refuse_item(ctx, item);
      if (code == CODESET_UCS2_LE && ctx->ucs2_byte_order == EX_UCS2_BIG_ENDIAN) code = CODESET_UCS2_BE;
      prim->cdmode = static_cast<uint8_t>(code);
      return EX_OK;
    }
    case OPT_ICONV: {
      if (state->iconv_seen || prim->altmode != 0) return ex_fail_naming(ctx, MSG_OPTION_DUPLICATE, "iconv");
      state->iconv_seen = true;
      const int digit = single_digit(item, '2');
      if (digit < 0) return refuse_item(ctx, item);
      prim->altmode = static_cast<uint8_t>(digit);
      return EX_OK;
    }
    case OPT_MSGLEVEL: return take_msglevel(ctx, item, state);
    case OPT_CHKLEVEL: {
      if (prim->chklevel != 0) return ex_fail_naming(ctx, MSG_OPTION_DUPLICATE, "chklevel");
      const int digit = single_digit(item, '7');
      if (digit < 0) return refuse_item(ctx, item);
      prim->chklevel = static_cast<uint8_t>(digit + 1);
      return EX_OK;
    }
    case OPT_MEMSIZE: return take_memsize(ctx, item);
    case OPT_MSGFILE:
    case OPT_SUPFILE: {
      const char** name = item.id == OPT_MSGFILE ? &ctx->file->message_file : &ctx->file->startup_file;
      if (*name != nullptr) return ex_fail_naming(ctx, MSG_OPTION_DUPLICATE, item.id == OPT_MSGFILE ? "msgfile" : "supfile");
      if (item.value == item.end) return refuse_item(ctx, item);
      *name = copy_name(ctx, item);
      return *name == nullptr ? EX_FAILED : EX_OK;
    }
    case OPT_TMPDIR: return take_tmpdir(ctx, item);
    case OPT_COLSEQ: return take_colseq(ctx, item);
    default: return refuse_item(ctx, item);
  }
}

}  // namespace

int analyse_option_group(ExCommandContext* ctx, const char* text) {
  GroupState state{};
  const char* cursor = text;
  GroupItem item;
  for (int r; (r = next_group_item(ctx, &cursor, kOptionKeywords, kGroupName, &item)) != 0;) {
    if (r < 0 || take_option(ctx, item, &state) != EX_OK) return EX_FAILED;
  }
  return EX_OK;
}
