// The open files of the run-time stand-in and what each file organisation
// provides (indexed, relative, sequential): a table of routines per
// organisation, chosen once at the open.
#pragma once

#include <cstdint>
#include <string>

#include "plugins/cobol/runtime/file_io.h"
#include "plugins/cobol/runtime/message.h"

namespace klx {

// What item 22 of an open asks for, in any of its forms (a number of bits,
// three flag bytes or the preview's four).
struct OpenFlags {
  bool output;     // a new file is written (else an existing one is read)
  bool variable;   // variable-length records
  bool line;       // line-sequential records (sequential organisation)
};

// The session an open belongs to.
struct SessionInfo {
  uint32_t id;         // the handle InitFileManager gave
  int32_t code_set;    // item 19 of the open-session request (2 when not given)
};

// The routines of one organisation. Each works on the organisation's own
// state, which open creates and close or discard destroys.
struct OrganisationOps {
  int32_t organisation;                                       // item 3 value
  Outcome (*open)(void** state, const std::string& path, const Request& request, const OpenFlags& flags,
                  const SessionInfo& session);
  // Reads the next record into area (room bytes); *got its length.
  Outcome (*read)(void* state, uint8_t* area, uint32_t room, uint32_t* got);
  // Writes one record of n bytes.
  Outcome (*write)(void* state, const uint8_t* record, uint32_t n);
  // Ends the file: an input is closed, an output gets its name.
  Outcome (*close)(void* state);
  // Ends the file without keeping anything written.
  void (*discard)(void* state);
};

extern const OrganisationOps kIndexedOps;
extern const OrganisationOps kRelativeOps;
extern const OrganisationOps kSequentialOps;

// An open file of the library.
struct RuntimeFile {
  bool in_use = false;
  uint32_t session = 0;            // the session that opened it
  uint32_t generation = 0;         // tells a handle of an earlier use of this slot
  bool output = false;             // written (else read)
  std::string path;                // the name it was opened under
  const OrganisationOps* ops = nullptr;
  void* state = nullptr;           // the organisation's own state
};

// An Outcome for a request the library cannot carry out as sent.
inline Outcome invalid_request() { return {0x30, 22}; }

}  // namespace klx
