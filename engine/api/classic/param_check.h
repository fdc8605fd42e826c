// The classic parameter check (kzr5achk).
#pragma once

#include "dravonix/drvo.h"

struct SortContext;

// Checks DRVOPRIM field by field, fills the request's fields, creates the
// input and output file groups from DRVOFILE and checks and builds the
// selection, summation and reconstruction tables from DRVOOPT. 0, or -1
// after a reported refusal. file and opt may be nullptr.
int kzr5achk(SortContext* ctx, const DRVOPRIM* prim, const DRVOFILE* file, const DRVOOPT* opt);
