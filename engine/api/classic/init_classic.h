// The classic initialiser.
//
// kzr5init (declared with the other entry points in dravonix/drvo.h) is the
// init slot of every classic interface word: it creates the request's
// context, runs the set-up steps in their fixed order and drives the request
// as far as one call can take it. The banner it writes first is
// run/banner.h.
#pragma once

#include "dravonix/drvo.h"
