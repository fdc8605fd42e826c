// -define: plain byte substitution of @KEY names in the keyword groups
// (start-up step 11).
#pragma once

#include "commands/dravoex/ex_context.h"

// Applies the definition groups to the ordered GroupList and replaces it by
// the rewritten groups, without the definitions. EX_FAILED after message 5
// naming "-define" (a malformed, repeated or empty definition) or after the
// pool has reported that memory ran out.
int apply_defines(ExCommandContext* ctx, TextList* groups);

// A copy of text in pool kind 5 with every occurrence of key replaced by
// definition, searching on behind each inserted definition; text itself
// when the key does not occur; nullptr when memory runs out (reported).
char* substitute_key(const char* text, const char* key, const char* definition, ExCommandContext* ctx);

// The first occurrence of pattern in text, or nullptr.
const char* find_text(const char* text, const char* pattern);
