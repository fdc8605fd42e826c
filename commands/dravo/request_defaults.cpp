// The last touches to dravo's records (end of parsing).
//
//   complete_records  defaults, empty lists made null, the field separator
//                     in the code set of the data.
//   keys_for_engine   the key list, or null when it is empty.
//
// The field separator is typed in the command line's code page. For UCS-2
// data (code sets 240 and 242) it becomes UTF-16 ending in a 16-bit zero,
// big endian for 242; for UTF-8 data (241) it goes through UTF-16 into
// UTF-8. For every other code set it stays as typed.
#include "commands/dravo/request_defaults.h"

#include <cstring>

#include "commands/dravo/command_codes.h"
#include "commands/dravo/command_lists.h"
#include "common/pool.h"
#include "common/text_convert.h"

namespace {

constexpr uint8_t kOutputsDivided = 2;

// A zero-filled block of pool kind 4 holding bytes, with room for the
// terminator behind them.
void* copy_into_pool(CommandContext* ctx, const void* bytes, size_t length, size_t terminator) {
  void* block = pool_alloc(ctx, POOL_SORT_WORK, length + terminator);
  if (block == nullptr) return nullptr;
  std::memset(block, 0, length + terminator);
  if (length > 0) std::memcpy(block, bytes, length);
  return block;
}

int convert_field_separator(CommandContext* ctx) {
  DRVOPRIM* prim = ctx->prim;
  if (prim->fldsep == nullptr) return STEP_OK;
  const uint8_t code_set = prim->cdmode;
  void* block = nullptr;
  if (code_set == CODESET_UCS2_LE || code_set == CODESET_UCS2_BE) {
    std::vector<uint16_t> units = text_to_utf16(prim->fldsep);
    std::vector<uint8_t> bytes;
    for (uint16_t unit : units) {
      const uint8_t low = static_cast<uint8_t>(unit & 0xFF);
      const uint8_t high = static_cast<uint8_t>(unit >> 8);
      bytes.push_back(code_set == CODESET_UCS2_BE ? high : low);
      bytes.push_back(code_set == CODESET_UCS2_BE ? low : high);
    }
    block = copy_into_pool(ctx, bytes.data(), bytes.size(), 2);
  } else if (code_set == CODESET_UTF8) {
    std::vector<uint8_t> bytes = utf16_to_utf8(text_to_utf16(prim->fldsep));
    block = copy_into_pool(ctx, bytes.data(), bytes.size(), 1);
  } else {
    return STEP_OK;
  }
  if (block == nullptr) return STEP_FATAL;
  prim->fldsep = static_cast<const char*>(block);
  return STEP_OK;
}

}  // namespace

int complete_records(CommandContext* ctx) {
  DRVOPRIM* prim = ctx->prim;
  DRVOFILE* file = ctx->file;
  DRVOOPT* opt = ctx->opt;
  if (prim->function == 0) prim->function = 's';

  if (list_count(ctx, LIST_INPUT_FS_CODES) == 0) file->input_fs_codes = nullptr;
  if (list_count(ctx, LIST_INDEX_ITEMS) == 0) file->index_description = nullptr;
  if (list_count(ctx, LIST_SUM_FIELDS) == 0) opt->summation = nullptr;
  if (list_count(ctx, LIST_SELECTIONS) == 0) opt->selection = nullptr;
  if (list_count(ctx, LIST_RECONSTRUCTIONS) == 0) opt->reconstruction = nullptr;
  if (file->output_option == 0 && list_count(ctx, LIST_OUTPUTS) > 1) file->output_option = kOutputsDivided;

  return convert_field_separator(ctx);
}

DRVOKEY* keys_for_engine(CommandContext* ctx) {
  return list_count(ctx, LIST_KEYS) == 0 ? nullptr : ctx->key;
}
