// The group analysis of dravoex (kzr8exanalyze).
#pragma once

#include "commands/dravoex/ex_context.h"

// Allocates the six parameter records, reads every group twice (first to
// check and count, then to convert), sizes the input, output and
// summation tables from the counts and hands each group to its analyser.
// EX_OK, or EX_FAILED after one message.
int kzr8exanalyze(ExCommandContext* ctx, const TextList& groups);
