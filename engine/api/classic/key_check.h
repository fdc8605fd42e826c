// Key and file cross-checks of a classic request (kzr5xchk).
#pragma once

#include "dravonix/drvo.h"

struct SortContext;

// Weighs the parameters against what the plug-ins found, settles the
// record geometry, binds the groups' per-file routines, sizes the work
// memory, builds the key table and refuses unsupported combinations.
// 0, or -1 after a reported refusal. key and opt may be nullptr.
int kzr5xchk(SortContext* ctx, const DRVOPRIM* prim, const DRVOKEY* key, const DRVOOPT* opt);
