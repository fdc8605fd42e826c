// Extended checks and builders of the record-operation tables, and the
// tables of records passed through the caller (set_record_operations).
// The extended initialiser calls the checkers before their builders for its
// option record, each input group and each output; a builder assumes a
// checked block.
#pragma once

#include <cstdint>

#include "dravonix/drvo.h"

struct SortContext;
struct SelectionTable;
struct SummationTable;
struct ReconstructionTable;

// Selection: 0, or -1 after message 10 (result 63). A count of 0 passes.
int kzr5ex_sele(SortContext* ctx, const ExSelectionBlock* block);
// The new SelectionTable, or nullptr after a memory failure.
SelectionTable* kzr5ex_set_sele(SortContext* ctx, const ExSelectionBlock* block);

// Summation: 0, or -1 after message 8 (result 60). A count of 0 passes.
int kzr5ex_sum(SortContext* ctx, const SummationBlock* block);
SummationTable* kzr5ex_set_sum(SortContext* ctx, const SummationBlock* block);

// Reconstruction: the rebuilt record length, or 0 after message 9 (result
// 64); a block with a count of 0 also gives 0, without a message.
uint32_t kzr5ex_rcon(SortContext* ctx, const ExReconstructionBlock* block, uint32_t record_length);
// The new ReconstructionTable, or nullptr after a memory failure. What its
// items read of their source records goes to the input side's limits
// (reconstruction_field_count, recon_max_position, recon_reads_input), or
// with output_side to an output's own (output_recon_field_count,
// out_recon_max_position, out_recon_reads_input); the field count is this
// table's alone, the other two gather over the side's tables.
ReconstructionTable* kzr5ex_set_rcon(SortContext* ctx, const ExReconstructionBlock* block, uint32_t record_length,
                                     bool output_side);

// The tables of the records the caller puts (DRVOREC.put_side_operations)
// and gets (DRVOREC.get_side_operations). A block with a count of 0
// names nothing. 0, or -1 after a reported failure.
int set_record_operations(SortContext* ctx, const DRVOREC* rec, uint32_t record_length);
