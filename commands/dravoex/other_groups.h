// The analysers of the groups that are not file groups (module
// kzr8exanlzfunc): -sort / -merge / -copy, -record, -option, -summary and
// -debug. Each returns EX_OK, or EX_FAILED after one message.
#pragma once

#include "commands/dravoex/ex_context.h"

// The whole group text of -sort, -merge or -copy: function, key= (or
// key=ALL with whole-record letters) and vok=.
int analyse_function_group(ExCommandContext* ctx, const char* group_text);

// The text behind "-record": recform=, fldsep=, fldsepx=.
int analyse_record_group(DRVOPRIM_EX* prim, const char* text, ExCommandContext* ctx);

// The text behind "-option": fifo, icode=, iconv=, msglevel=, chklevel=,
// memsize=, msgfile=, supfile=, tmpdir=, colseq=.
int analyse_option_group(ExCommandContext* ctx, const char* text);

// The text behind "-summary": field=, suppress, first, last (checked by
// the first pass of the group analysis).
int analyse_summary_group(DRVOOPT_EX* opt, const char* text, ExCommandContext* ctx);

// The text behind "-debug": exactly tmpkeep.
int analyse_debug_group(ExCommandContext* ctx, const char* text);
