// The -record group (analyse_record_group, part of kzr8exanlzfunc).
//
//   recform=fix|var|txtfix|txtflt  recform 'f', 'v', or text records with
//                                  fieldmode F4h (fields at fixed
//                                  positions) or F3h (fields split by the
//                                  separator); once only
//   fldsep=chars                   the field separator in the input code
//                                  set: UTF-16 ended by a 16-bit zero for
//                                  240 and 242 (big endian under the
//                                  BIG_ENDIAN byte order), UTF-8 for 241,
//                                  else the bytes as typed
//   fldsepx=hexdigits              the separator's bytes, not converted
// fldsep= and fldsepx= together give one separator; a second is refused.
// The -option groups are analysed first, so cdmode is known here.
//
// Example: fldsep=, under icode=u2 gives 2C 00 00 00; fldsepx=2c09 gives
// 2C 09.
#include <cstring>
#include <vector>

#include "commands/dravoex/converter_text.h"
#include "commands/dravoex/ex_messages.h"
#include "commands/dravoex/file_groups.h"
#include "commands/dravoex/group_items.h"
#include "commands/dravoex/other_groups.h"
#include "common/text_convert.h"
#include "dravonix/dvxfield.h"
#include "dravonix/dvxplugin.h"

namespace {

enum RecordKeyword { REC_FLDSEP, REC_FLDSEPX, REC_RECFORM };
constexpr KeywordSpec kRecordKeywords[] = {
    {"fldsep=", VALUE_PLAIN, REC_FLDSEP}, {"fldsepx=", VALUE_PLAIN, REC_FLDSEPX}, {"recform=", VALUE_PLAIN, REC_RECFORM}};
constexpr char kGroupName[] = "-record";
constexpr size_t kTerminatorRoom = 4;   // zero bytes behind a separator: a 16-bit zero at any alignment

// The separator's bytes in the code set, zero-terminated for the engine's
// reading (a zero byte, or a zero 16-bit unit under 240 and 242).
int store_separator(ExCommandContext* ctx, const std::vector<uint8_t>& bytes) {
  auto* copy = static_cast<uint8_t*>(new_block(ctx, bytes.size() + kTerminatorRoom));
  if (copy == nullptr) return EX_FAILED;
  if (!bytes.empty()) std::memcpy(copy, bytes.data(), bytes.size());
  ctx->prim->fldsep = reinterpret_cast<const char*>(copy);
  return EX_OK;
}

int take_fldsep(ExCommandContext* ctx, const GroupItem& item) {
  if (ctx->prim->fldsep != nullptr) return ex_fail_naming(ctx, MSG_OPTION_DUPLICATE, "fldsep(-record)");
  if (item.value == item.end) return refuse_item(ctx, item);
  const std::string typed = shown_text(item.value, item.end);
  std::vector<uint8_t> bytes;
  const uint8_t cdmode = ctx->prim->cdmode;
  if (cdmode == CODESET_UCS2_LE || cdmode == CODESET_UCS2_BE) {
    const bool big = ctx->ucs2_byte_order == EX_UCS2_BIG_ENDIAN;
    for (uint16_t unit : text_to_utf16(typed.c_str())) {
      bytes.push_back(static_cast<uint8_t>(big ? unit >> 8 : unit & 0xFF));
      bytes.push_back(static_cast<uint8_t>(big ? unit & 0xFF : unit >> 8));
    }
  } else if (cdmode == CODESET_UTF8) {
    bytes = utf16_to_utf8(text_to_utf16(typed.c_str()));
  } else {
    bytes.assign(typed.begin(), typed.end());
  }
  return store_separator(ctx, bytes);
}

int take_fldsepx(ExCommandContext* ctx, const GroupItem& item) {
  if (ctx->prim->fldsep != nullptr) return ex_fail_naming(ctx, MSG_OPTION_DUPLICATE, "fldsepx(-record)");
  const size_t digits = static_cast<size_t>(item.end - item.value);
  if (digits == 0 || digits % 2 != 0) return refuse_item(ctx, item);
  std::vector<uint8_t> bytes;
  for (size_t i = 0; i < digits; i += 2) {
    const int high = hex_digit_value(item.value[i]);
    const int low = hex_digit_value(item.value[i + 1]);
    if (high < 0 || low < 0) return refuse_item(ctx, item);
    bytes.push_back(static_cast<uint8_t>(high << 4 | low));
  }
  return store_separator(ctx, bytes);
}

int take_recform(DRVOPRIM_EX* prim, ExCommandContext* ctx, const GroupItem& item) {
  if (ctx->recform_given) return ex_fail_naming(ctx, MSG_OPTION_DUPLICATE, "recform(-record)");
  struct Form {
    const char* name;    // the value of recform=
    uint8_t recform;     // DRVOPRIM recform it sets
    uint8_t fieldmode;   // DRVOPRIM fieldmode it sets
  };
  static constexpr Form kForms[] = {{"fix", 'f', 0}, {"var", 'v', 0}, {"txtfix", 0, FIELDMODE_FIXED}, {"txtflt", 0, FIELDMODE_SPLIT}};
  for (const Form& form : kForms) {
    if (value_is(item.value, item.end, form.name)) {
      prim->recform = form.recform;
      prim->fieldmode = form.fieldmode;
      ctx->recform_given = 1;
      return EX_OK;
    }
  }
  return refuse_item(ctx, item);
}

}  // namespace

int analyse_record_group(DRVOPRIM_EX* prim, const char* text, ExCommandContext* ctx) {
  const char* cursor = text;
  GroupItem item;
  for (int r; (r = next_group_item(ctx, &cursor, kRecordKeywords, kGroupName, &item)) != 0;) {
    if (r < 0) return EX_FAILED;
    int status;
    switch (item.id) {
      case REC_FLDSEP: status = take_fldsep(ctx, item); break;
      case REC_FLDSEPX: status = take_fldsepx(ctx, item); break;
      case REC_RECFORM: status = take_recform(prim, ctx, item); break;
      default: status = refuse_item(ctx, item); break;
    }
    if (status != EX_OK) return EX_FAILED;
  }
  return EX_OK;
}
