// The classic key table: DRVOKEY turned into the request's KeyTable.
#pragma once

#include "dravonix/drvo.h"

struct SortContext;

// Builds SortContext.key_table, the SortRecord layout and (with summation)
// the SummationTable entries from the caller's summation block, then
// chooses encoders and restorers (kzr1setf). 0, or -1 after a reported
// refusal. key and opt may be nullptr.
int build_classic_key_table(SortContext* ctx, const DRVOPRIM* prim, const DRVOKEY* key, const DRVOOPT* opt);
