// Small entries of the engine library.
//
// drvounicode, drvomanagedmem, drvothrsafe  capability probes: each
//                                           answers 0 (no program of the
//                                           suite calls them).
// dvx_set_message_pump                      registers (or with nullptr
//                                           removes) the window-message pump
//                                           hook of a windowed caller in the
//                                           engine library; the engine's
//                                           long loops then handle one
//                                           pending message per pass and
//                                           honour the cancel flag.
#include "dravonix/drvo.h"
#include "platform/msgpump.h"

int32_t drvounicode(void) { return 0; }
int32_t drvomanagedmem(void) { return 0; }
int32_t drvothrsafe(void) { return 0; }

void dvx_set_message_pump(int (*pump)(void* user), void* user) { msgpump_set(pump, user); }
