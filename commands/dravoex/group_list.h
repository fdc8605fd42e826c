// The keyword groups of dravoex (GroupList): a word that begins with '-'
// joined by single blanks with the words that follow it up to the next
// word that begins with '-' (start-up steps 9, 10 and 12).
#pragma once

#include "commands/dravoex/ex_context.h"

// Step 9: the groups of the words, in pool kind 5. The first word begins
// with '-' (checked before). EX_FAILED when memory runs out (reported).
int build_groups(ExCommandContext* ctx, const TextList& words, TextList* groups);

// Step 10: every group whose text begins with "-option" moves to the
// front, then every one that begins with "-record"; each kind keeps its
// order, and so do all other groups.
void order_groups(TextList* groups);

// Step 12: appends the group "-output" when no group begins with
// "-output". EX_FAILED when memory runs out (reported).
int ensure_output_group(ExCommandContext* ctx, TextList* groups);

// Whether a group text is the group word or begins with it followed by a
// blank.
bool group_is(const char* text, const char* word);
