// The analysers of the file groups -input and -output (module
// kzr8exanlzfile).
#pragma once

#include "commands/dravoex/ex_context.h"

// Reads the text behind "-input" twice: first to check the items and count
// names and reconstruction items, then, with the attribute record, the
// name list, the owner block and the reconstruction table allocated, to
// convert them into the input entry. The number of file names is added to
// prim->input_string. EX_OK, or EX_FAILED after one message.
int kzr8exanlzinput(DVINFILE_ENTRY* entry, DRVOPRIM_EX* prim, const char* text, ExCommandContext* ctx);

// The same for the text behind "-output" and one output entry. case_chain
// holds the negation of every case= condition of the outputs before this
// one (nullptr before the first); case=other takes it as the output's
// selection, and an output with case= extends it.
int kzr8exanlzoutput(DVOUTFILE_ENTRY* entry, DRVOPRIM_EX* prim, const char* text,
                     const ExSelectionBlock** case_chain, ExCommandContext* ctx);

// The file-system code of a filesys= value: the names of both groups, and
// for inputs also mfcidx and btrv; -1 for another value.
int file_system_code(const char* begin, const char* end, bool input);

// A zero-filled block of pool kind 4; nullptr after the pool has reported.
void* new_block(ExCommandContext* ctx, uint64_t size);
// A NameList with room for count names, all null.
NameList* new_name_list(ExCommandContext* ctx, uint32_t count);
// A reconstruction table with room for count items.
ExReconstructionBlock* new_reconstruction_table(ExCommandContext* ctx, uint32_t count);
// Room for the reconstruction items of one reconst= value: one, plus one
// per comma or blank marker outside quotes.
uint32_t count_reconstruction_items(const char* value, const char* end);
