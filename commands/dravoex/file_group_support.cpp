// What the two file-group analysers share (part of kzr8exanlzfile).
//
//   file_system_code            the filesys= names: dos 16, cobseq 25,
//                               cobrel 19, cobidx 18, mfcseq 21, mfcrel 23,
//                               vql 5, cobs64 32, zpfseq 35, zpfrel 36,
//                               zpfidx 37, and for inputs mfcidx 22 and
//                               btrv 20; a name matches only as the whole
//                               value.
//   new_block, new_name_list, new_reconstruction_table
//                               zero-filled tables of pool kind 4.
//   count_reconstruction_items  the room one reconst= value needs.
#include <cstring>

#include "commands/dravoex/ex_context.h"
#include "commands/dravoex/file_groups.h"
#include "commands/dravoex/name_tables.h"
#include "common/pool.h"

int file_system_code(const char* begin, const char* end, bool input) {
  const int code = name_code_exact(kExOutputFileSystems, begin, end);
  if (code >= 0 || !input) return code;
  return name_code_exact(kExInputOnlyFileSystems, begin, end);
}

void* new_block(ExCommandContext* ctx, uint64_t size) {
  void* block = pool_alloc(ctx, POOL_SORT_WORK, size);
  if (block != nullptr) std::memset(block, 0, size);
  return block;
}

NameList* new_name_list(ExCommandContext* ctx, uint32_t count) {
  auto* list = static_cast<NameList*>(new_block(ctx, sizeof(NameList) + sizeof(const char*) * uint64_t{count}));
  if (list != nullptr) list->count = count;
  return list;
}

ExReconstructionBlock* new_reconstruction_table(ExCommandContext* ctx, uint32_t count) {
  auto* table = static_cast<ExReconstructionBlock*>(
      new_block(ctx, sizeof(ExReconstructionBlock) + sizeof(ExReconstructionItem) * uint64_t{count}));
  if (table != nullptr) table->count = count;
  return table;
}

uint32_t count_reconstruction_items(const char* value, const char* end) {
  uint32_t items = 1;
  bool quoted = false;
  for (const char* p = value; p < end; ++p) {
    if (*p == '\'') quoted = !quoted;
    if (!quoted && (*p == ',' || *p == kBlankMarker)) ++items;
  }
  return items;
}
