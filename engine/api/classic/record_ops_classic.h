// Classic checks and builders of the record-operation tables: the
// SelectionTable, SummationTable and ReconstructionTable made from the
// caller's DRVOOPT blocks inside kzr5achk.
#pragma once

#include "dravonix/drvo.h"

struct SortContext;

// Each returns 0, or -1 after a reported refusal (messages 8, 9, 10, 31).
int build_classic_summation(SortContext* ctx, const DRVOPRIM* prim, const DRVOOPT* opt);
int build_classic_reconstruction(SortContext* ctx, const DRVOPRIM* prim, const DRVOOPT* opt);
int build_classic_selection(SortContext* ctx, const DRVOPRIM* prim, const DRVOOPT* opt);

// The input group that carries the selection of records the caller puts
// (the selection numbers records by their input file): one group with one
// file record, or for a merge with merge_input_count chained file records.
// It becomes SortContext.input_groups. 0, or -1 after a memory failure.
int build_caller_input_group(SortContext* ctx);
