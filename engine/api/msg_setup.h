// Message set-up of a classic request (kzr5msgini).
#pragma once

#include <cstdint>

#include "dravonix/drvo.h"

struct SortContext;

// Sets up the request's messages from DRVOPRIM (level, console stream) and
// DRVOFILE (message file), refuses a message file that is one of the
// request's data files and opens it for appending. 0, or -1 after a
// reported failure. file may be nullptr.
int kzr5msgini(SortContext* ctx, const DRVOPRIM* prim, const DRVOFILE* file, uint32_t word);
