// The input read-ahead of a sort (input_ahead.cpp).
//
// Order of calls, inside the input control's loop over one file
// (kzr5ictl, sort_control.cpp): after a block has been read and looked at
// (window message, counts, skipping) and before the sort takes its
// records, input_ahead_post starts the read of the file's next block into
// the other buffer; input_ahead_take then answers that read's result and
// makes its buffer the file's block. input_ahead_finish ends a file whose
// reading stops (its end, a failure, a cancel), input_ahead_close the
// input.
#pragma once

#include "dravonix/dvxplugin.h"

struct SortContext;
struct InputAhead;

// A read-ahead for this sort's input files, or null when there is none to
// be had (no native input, no helper, no memory): the caller then reads in
// place.
// `engine_block` is the sort's input buffer; the second one is taken
// outside the request's memory, with the same size.
InputAhead* input_ahead_open(SortContext* ctx, RunBlockDescriptor* engine_block);

// Starts the read of `file`'s next block (group's plug-in) into the buffer
// that `current` is not; `file->io_block` becomes that buffer.
// REQUIRES: no read in flight.
void input_ahead_post(InputAhead* ahead, SortContext* ctx, FileGroup* group, FileControlBlock* file,
                      RunBlockDescriptor* current);

// Waits for the read in flight and answers the plug-in's result; *block
// becomes the buffer it read into.
PluginResult input_ahead_take(InputAhead* ahead, RunBlockDescriptor** block);

// 1 when a read is in flight.
int input_ahead_pending(const InputAhead* ahead);

// The file's reading ends: a read in flight is waited for and its result
// dropped (the plain loop would never have made it). Answers the engine's
// buffer, which the file (and the next file) go on with.
RunBlockDescriptor* input_ahead_finish(InputAhead* ahead, FileControlBlock* file);

// Ends the read-ahead (a read in flight waited for): the second buffer
// goes. Null allowed.
void input_ahead_close(InputAhead* ahead);
