// The lists of dravo's parameter records, grown while the command line is
// read.
//
// Every list is a block from pool kind 4 that starts with its 32-bit count
// and is followed by its entries. A parser asks for the next slot (a
// zero-filled entry behind the last counted one, moving the list to a
// larger block when it is full), fills it and commits it; an item that
// fails half way stays in the block but is not counted. After every move
// the records point at the new block, so the records are consistent after
// every option.
#pragma once

#include <cstdint>

#include "commands/dravo/command_context.h"

// Allocates the first block of every list and points the records at them.
// 0, or -1 when memory ran out (the pool has reported message 23).
int command_lists_create(CommandContext* ctx);

// The zero-filled slot behind the last counted entry; nullptr when memory
// ran out (reported).
void* list_next_slot(CommandContext* ctx, CommandListKind kind);

// Counts the slot list_next_slot gave.
void list_commit(CommandContext* ctx, CommandListKind kind);

uint32_t list_count(const CommandContext* ctx, CommandListKind kind);

// Gives the list room for at least `room` entries (count unchanged, new
// entries zero). 0, or -1 when memory ran out (reported).
int list_reserve(CommandContext* ctx, CommandListKind kind, uint32_t room);

// Replaces the list by a new zero-filled block with room for `room`
// entries and the count 0 (what was in the old block is dropped). 0, or -1
// when memory ran out (reported).
int list_replace(CommandContext* ctx, CommandListKind kind, uint32_t room);

// The lists by their record types.
inline NameList* input_names(CommandContext* ctx) {
  return static_cast<NameList*>(ctx->lists[LIST_INPUT_NAMES].block);
}
inline FileSystemCodeList* input_fs_codes(CommandContext* ctx) {
  return static_cast<FileSystemCodeList*>(ctx->lists[LIST_INPUT_FS_CODES].block);
}
inline OutputList* output_list(CommandContext* ctx) {
  return static_cast<OutputList*>(ctx->lists[LIST_OUTPUTS].block);
}
inline NameList* owner_names(CommandContext* ctx) {
  return static_cast<NameList*>(ctx->lists[LIST_OWNER_NAMES].block);
}
inline IndexDescription* index_items(CommandContext* ctx) {
  return static_cast<IndexDescription*>(ctx->lists[LIST_INDEX_ITEMS].block);
}

// Appends an input file name (the command-line word itself). STEP_OK or
// STEP_FATAL.
int add_input_file(CommandContext* ctx, const char* word);

// Appends an output entry naming the operand of -o. STEP_OK or STEP_FATAL.
int add_output_file(CommandContext* ctx, const char* name);
