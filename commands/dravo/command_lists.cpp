// The growing lists of dravo's parameter records.
//
//   command_lists_create  first block of every list, records pointed at them.
//   list_next_slot        zero-filled slot for the next entry, growing the
//                         list (double the room) when it is full.
//   list_commit           counts that slot.
//   list_reserve          room for a given number of entries.
//   list_replace          a new empty block in place of the list.
//   add_input_file        appends an input name (the word itself).
//   add_output_file       appends an output entry for a -o operand.
//
// The shape of each list (where its count sits, how long its head and its
// entries are) is one row of kShapes; the records name each list by its
// own type (drvo.h). A moved list leaves its old block in the pool, which
// is freed whole when the command ends.
#include "commands/dravo/command_lists.h"

#include <cstring>

#include "common/pool.h"

namespace {

struct ListShape {
  size_t count_offset;   // byte offset of the 32-bit count in the block
  size_t head_size;      // bytes before the first entry
  size_t entry_size;     // bytes per entry
};

constexpr ListShape kShapes[LIST_KIND_COUNT] = {
    {offsetof(NameList, count), offsetof(NameList, names), sizeof(const char*)},
    {offsetof(FileSystemCodeList, count), offsetof(FileSystemCodeList, codes), sizeof(uint8_t)},
    {offsetof(OutputList, count), offsetof(OutputList, entries), sizeof(OutputListEntry*)},
    {offsetof(NameList, count), offsetof(NameList, names), sizeof(const char*)},
    {offsetof(IndexDescription, count), offsetof(IndexDescription, items), sizeof(IndexKeyItem)},
    {offsetof(DRVOKEY, count), offsetof(DRVOKEY, keys), sizeof(KeyEntry)},
    {offsetof(SummationBlock, count), offsetof(SummationBlock, fields), sizeof(SummationField)},
    {offsetof(SelectionBlock, count), offsetof(SelectionBlock, conditions), sizeof(SelectionCondition)},
    {offsetof(ReconstructionBlock, count), offsetof(ReconstructionBlock, items), sizeof(ReconstructionItem)},
};

constexpr uint32_t kFirstRoom = 8;   // entries of a list's first block

uint32_t* count_of(void* block, CommandListKind kind) {
  return reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(block) + kShapes[kind].count_offset);
}

size_t block_size(CommandListKind kind, uint32_t room) {
  return kShapes[kind].head_size + kShapes[kind].entry_size * room;
}

// Points the records (and the owner block) at the current blocks.
void publish_lists(CommandContext* ctx) {
  ctx->file->input_list = input_names(ctx);
  ctx->file->input_fs_codes = input_fs_codes(ctx);
  ctx->file->output_list = output_list(ctx);
  ctx->file->index_description = index_items(ctx);
  ctx->key = static_cast<DRVOKEY*>(ctx->lists[LIST_KEYS].block);
  ctx->opt->summation = static_cast<SummationBlock*>(ctx->lists[LIST_SUM_FIELDS].block);
  ctx->opt->selection = static_cast<SelectionBlock*>(ctx->lists[LIST_SELECTIONS].block);
  ctx->opt->reconstruction = static_cast<ReconstructionBlock*>(ctx->lists[LIST_RECONSTRUCTIONS].block);
  if (ctx->owner_block != nullptr) ctx->owner_block->btrieve.owner_names = owner_names(ctx);
}

// Moves a list to a zero-filled block with room for `room` entries.
int move_list(CommandContext* ctx, CommandListKind kind, uint32_t room) {
  CommandList& list = ctx->lists[kind];
  void* block = pool_alloc(ctx, POOL_SORT_WORK, block_size(kind, room));
  if (block == nullptr) return -1;
  std::memset(block, 0, block_size(kind, room));
  if (list.block != nullptr) {
    std::memcpy(block, list.block, block_size(kind, *count_of(list.block, kind)));
  }
  list.block = block;
  list.room = room;
  publish_lists(ctx);
  return 0;
}

}  // namespace

int command_lists_create(CommandContext* ctx) {
  for (int kind = 0; kind < LIST_KIND_COUNT; ++kind) {
    if (move_list(ctx, static_cast<CommandListKind>(kind), kFirstRoom) != 0) return -1;
  }
  return 0;
}

uint32_t list_count(const CommandContext* ctx, CommandListKind kind) {
  return *count_of(ctx->lists[kind].block, kind);
}

int list_reserve(CommandContext* ctx, CommandListKind kind, uint32_t room) {
  if (ctx->lists[kind].room >= room) return 0;
  return move_list(ctx, kind, room);
}

int list_replace(CommandContext* ctx, CommandListKind kind, uint32_t room) {
  CommandList& list = ctx->lists[kind];
  void* old = list.block;
  list.block = nullptr;   // nothing of the old block is copied
  if (move_list(ctx, kind, room == 0 ? 1 : room) == 0) return 0;   // a list grows by doubling its room
  list.block = old;       // memory ran out: the records keep the old list
  return -1;
}

void* list_next_slot(CommandContext* ctx, CommandListKind kind) {
  const uint32_t count = list_count(ctx, kind);
  if (count == ctx->lists[kind].room && move_list(ctx, kind, count * 2) != 0) return nullptr;
  uint8_t* slot = static_cast<uint8_t*>(ctx->lists[kind].block) + block_size(kind, count);
  std::memset(slot, 0, kShapes[kind].entry_size);
  return slot;
}

void list_commit(CommandContext* ctx, CommandListKind kind) {
  ++*count_of(ctx->lists[kind].block, kind);
}

int add_input_file(CommandContext* ctx, const char* word) {
  auto* slot = static_cast<const char**>(list_next_slot(ctx, LIST_INPUT_NAMES));
  if (slot == nullptr) return STEP_FATAL;
  *slot = word;
  list_commit(ctx, LIST_INPUT_NAMES);
  return STEP_OK;
}

int add_output_file(CommandContext* ctx, const char* name) {
  auto* entry = static_cast<OutputListEntry*>(pool_alloc(ctx, POOL_SORT_WORK, sizeof(OutputListEntry)));
  if (entry == nullptr) return STEP_FATAL;
  std::memset(entry, 0, sizeof *entry);
  entry->file.path = name;
  auto* slot = static_cast<OutputListEntry**>(list_next_slot(ctx, LIST_OUTPUTS));
  if (slot == nullptr) return STEP_FATAL;
  *slot = entry;
  list_commit(ctx, LIST_OUTPUTS);
  return STEP_OK;
}
