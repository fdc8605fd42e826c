// Message set-up of a classic request (kzr5msgini), and the steps the
// extended initialiser takes alike.
#pragma once

#include "engine/core/helpers/file_identity.h"

#include <cstdint>

#include "dravonix/drvo.h"

struct SortContext;

// Sets up the request's messages from DRVOPRIM (level, console stream) and
// DRVOFILE (message file), refuses a message file that is one of the
// request's data files and opens it for appending. 0, or -1 after a
// reported failure. file may be nullptr.
int kzr5msgini(SortContext* ctx, const DRVOPRIM* prim, const DRVOFILE* file, uint32_t word);

// The first step of both initialisers: the message level, the console
// stream (optionfunc 0x80 sends the console messages to standard error) and
// the message file (nullptr: none); from here on the request's messages are
// set up. 0, or -1 when the messages could not be set up.
int begin_request_messages(SortContext* ctx, const char* message_file, uint8_t msglevel, uint8_t optionfunc);

// The message file, looked up once for all the names compared with it.
struct MessageFileCheck {
  const char* name;  // the message file
  PathIdentity id;   // the file it really opens, once known
  bool known;        // id has been looked up
};

// Whether other names the message file: 0 not (or other is nullptr), 1 it
// does (message 28, result 205, naming reported), -1 a name could not be
// resolved (reported by resolve_file_identity).
int same_as_message_file(SortContext* ctx, MessageFileCheck* message, const char* other, const char* reported);

// Opens the message file (msg_file_name, here name) for appending: 0, or
// -1 after message 32 (result 208) naming it with the system error number.
int open_message_file(SortContext* ctx, const char* name);

// The last step of both initialisers once the request's own files are
// compared with the message file: refuses a DRAVO_USERATTR file that is the
// message file (message 28 naming the message file when report_message_file,
// the DRAVO_USERATTR file otherwise), then opens the message file for
// appending (message 32, result 208). 0, or -1 after a reported failure
// (or when the environment could not be read for want of memory).
int finish_request_messages(SortContext* ctx, const char* message_file, bool report_message_file);
