// The -sort, -merge and -copy groups (analyse_function_group, part of
// kzr8exanlzfunc).
//
// The group word sets DRVOPRIM.function ('s', 'm', 'c'). Its items:
//   key=ALL[letters]  the whole record is the key; letters b d i j n N set
//                     keyoption 01h 02h 04h 08h 10h 80h, w keyoption2 02h,
//                     a ascending, r descending (optionfunc 40h); a digit
//                     ends the letters
//   key=defs          key definitions (kzr8exoprkey), one per '.'
//   vok=defs          kanji key definitions (kzr8exoprvok), one per std,
//                     dic or tel
// The first pass counts; key=ALL with key definitions or vok= is refused
// (message 3 "key,vok,ALL"). Then DRVOKEY is replaced by a list sized for
// the counted keys and the items are converted. Finally each kanji key
// (option 20h) gets the next vok= definition in its table word; when the
// definitions run out the remaining kanji keys share the last one.
//
// Example: -sort key=ALLrb sorts on the whole record, descending, with
// keyoption 01h; -sort key=1.4zdl,5.2ascr gives two keys.
#include <cstring>

#include "commands/dravoex/ex_messages.h"
#include "commands/dravoex/file_groups.h"
#include "commands/dravoex/group_items.h"
#include "commands/dravoex/name_tables.h"
#include "commands/dravoex/operand_converters.h"
#include "commands/dravoex/other_groups.h"
#include "dravonix/dvxfield.h"

namespace {

enum FunctionKeyword { FN_KEY, FN_VOK };
constexpr KeywordSpec kFunctionKeywords[] = {{"key=", VALUE_PLAIN, FN_KEY}, {"vok=", VALUE_PLAIN, FN_VOK}};
constexpr char kGroupName[] = "-sort, -merge, -copy";
constexpr char kWholeRecord[] = "ALL";
constexpr size_t kWholeRecordLength = sizeof kWholeRecord - 1;

struct FunctionCounts {
  const char* whole_record;   // the letters behind the first key=ALL; nullptr none
  const char* whole_end;      // the end of that item
  uint32_t keys;              // key definitions counted
  uint32_t kanji;             // vok= definitions counted
  bool vok_given;             // a vok= item came
};

uint32_t count_dictionaries(const char* begin, const char* end) {
  uint32_t n = 0;
  for (const char* p = begin; p + 3 <= end; ++p) {
    if (std::strncmp(p, "std", 3) == 0 || std::strncmp(p, "dic", 3) == 0 || std::strncmp(p, "tel", 3) == 0) ++n;
  }
  return n;
}

int first_pass(ExCommandContext* ctx, const char* text, FunctionCounts* c) {
  const char* cursor = text;
  GroupItem item;
  for (int r; (r = next_group_item(ctx, &cursor, kFunctionKeywords, kGroupName, &item)) != 0;) {
    if (r < 0) return EX_FAILED;
    if (item.id == FN_KEY && static_cast<size_t>(item.end - item.value) >= kWholeRecordLength &&
        std::strncmp(item.value, kWholeRecord, kWholeRecordLength) == 0) {
      if (c->whole_record == nullptr) {
        c->whole_record = item.value + kWholeRecordLength;
        c->whole_end = item.end;
      }
    } else if (item.id == FN_KEY) {
      const uint32_t points = count_bytes(item.value, item.end, '.');
      c->keys += points > 0 ? points : 1;
    } else if (item.id == FN_VOK) {
      const uint32_t n = count_dictionaries(item.value, item.end);
      c->kanji += n > 0 ? n : 1;
      c->vok_given = true;
    } else {
      return refuse_item(ctx, item);
    }
  }
  if (c->whole_record != nullptr && (c->keys > 0 || c->vok_given)) {
    return ex_fail_naming(ctx, MSG_OPTION_DUPLICATE, "key,vok,ALL");
  }
  return EX_OK;
}

// The letters behind key=ALL into the whole-record options.
int read_whole_record_letters(ExCommandContext* ctx, const FunctionCounts& c, const char* text) {
  DRVOPRIM_EX* prim = ctx->prim;
  bool order_given = false;
  for (const char* p = c.whole_record; p < c.whole_end && !(*p >= '0' && *p <= '9'); ++p) {
    size_t width = 0;
    const int bit = name_code_prefix(kExWholeKeyLetters, p, &width);
    if (bit >= 0) {
      prim->keyoption |= static_cast<uint8_t>(bit);
    } else if (*p == 'w') {
      prim->keyoption2 |= CHARFORM_CHARS;
    } else if (*p == 'a' || *p == 'r') {
      if (order_given) return ex_fail_naming(ctx, MSG_OPTION_DUPLICATE, "ascnd,reverse");
      order_given = true;
      if (*p == 'r') prim->optionfunc = DRVO_OPT_REVERSE;
    } else {
      const char* shown = text;
      while (*shown == ' ') ++shown;
      return ex_fail_naming(ctx, MSG_OPERAND_INVALID, shown);
    }
  }
  return EX_OK;
}

// Each kanji key gets the next definition; the last one serves the rest.
void attach_kanji_definitions(DRVOKEY* keys, KanjiDefinitions* defs) {
  uint32_t next = 0;
  for (uint32_t i = 0; i < keys->count; ++i) {
    if ((keys->keys[i].options & KEYATTR_KANJI) == 0) continue;
    keys->keys[i].extra.kanji = &defs->definitions[next];
    if (next + 1 < defs->count) ++next;
  }
}

}  // namespace

int analyse_function_group(ExCommandContext* ctx, const char* group_text) {
  const char* text = group_text;
  if (std::strncmp(group_text, "-sort", 5) == 0) {
    ctx->prim->function = 's';
    text += 5;
  } else if (std::strncmp(group_text, "-merge", 6) == 0) {
    ctx->prim->function = 'm';
    text += 6;
  } else {
    ctx->prim->function = 'c';
    text += 5;
  }

  FunctionCounts counts{};
  if (first_pass(ctx, text, &counts) != EX_OK) return EX_FAILED;
  if (counts.whole_record != nullptr) return read_whole_record_letters(ctx, counts, text);
  if (counts.keys == 0 && counts.kanji == 0) return EX_OK;

  KanjiDefinitions* kanji = nullptr;
  if (counts.keys > 0) {
    auto* keys = static_cast<DRVOKEY*>(new_block(ctx, sizeof(DRVOKEY) + sizeof(KeyEntry) * uint64_t{counts.keys}));
    if (keys == nullptr) return EX_FAILED;
    keys->count = counts.keys;
    ctx->key = keys;
  }
  if (counts.kanji > 0) {
    kanji = static_cast<KanjiDefinitions*>(
        new_block(ctx, sizeof(KanjiDefinitions) + sizeof(DVKANJI) * uint64_t{counts.kanji}));
    if (kanji == nullptr) return EX_FAILED;
    kanji->count = counts.kanji;
  }

  const char* cursor = text;
  GroupItem item;
  for (int r; (r = next_group_item(ctx, &cursor, kFunctionKeywords, kGroupName, &item)) != 0;) {
    if (r < 0) return EX_FAILED;
    if (value_empty(item)) return refuse_item(ctx, item);
    const int status = item.id == FN_KEY ? kzr8exoprkey(ctx->key, item.value, ctx)
                                         : kzr8exoprvok(kanji, item.value, ctx);
    if (status != EX_OK) return EX_FAILED;
  }
  if (kanji != nullptr) attach_kanji_definitions(ctx->key, kanji);
  return EX_OK;
}
