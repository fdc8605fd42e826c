// The classic initialiser and the banner.
//
// kzr5init (declared with the other entry points in dravonix/drvo.h) is the
// init slot of every classic interface word: it creates the request's
// context, runs the set-up steps in their fixed order and drives the request
// as far as one call can take it. print_banner writes the product banner at
// the start and at the end of a request.
#pragma once

#include <cstdint>

#include "dravonix/drvo.h"

struct SortContext;

// The banner (message 1052) with the product version, date and time; at the
// start of a request (at_end 0) also the system and memory figures
// (messages 1162, 1163, 1164).
void print_banner(SortContext* ctx, int at_end);
