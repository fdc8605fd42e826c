// How both commands print the catalogue messages they report themselves
// (the engine reports its own failures): the numbers are the names of
// common/msgnum.h, printed at level 2; message 43 carries result code 250
// (RC_LOGIC_ERROR), the others 0.
#pragma once

#include "common/msgnum.h"

constexpr int kCommandMessageLevel = MSGLEVEL_ERROR;
