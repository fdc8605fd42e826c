// Message set-up and file status checks of an extended request
// (extended_messages.cpp).
#pragma once

#include <cstdint>

#include "dravonix/drvo.h"

struct SortContext;

// Sets up the request's messages from DRVOPRIM_EX (level; optionfunc 0x80
// sends console messages to standard error) and DRVOFILE_EX (message file),
// refuses a message file that is one of the request's files or the
// DRAVO_USERATTR file (message 28, result 205: naming the message file when
// it does not exist yet, the other file otherwise) and opens it for
// appending (message 32, result 208). 0, or -1 after a reported failure.
// file may be nullptr.
int init_request_messages(SortContext* ctx, const DRVOPRIM_EX* prim, const DRVOFILE_EX* file, uint32_t word);

// Asks every input file (unless the caller puts the records or they come
// from standard input) and every output file (unless the caller gets them
// or they go to standard output) for its status through its plug-in. 0, or
// -1 after a reported failure (or a plug-in's silent memory failure on an
// input).
int check_file_status(SortContext* ctx);
