// The file-manager session that every COBOL plug-in (indexed, relative,
// both sequential ones) shares, and the pieces of their common code.
//
// The engine gives every COBOL kind one status block whose underlying
// library is "COBOL File System". The session lives there: the first load
// of a request loads the run-time library, resolves its entry points,
// starts a session and sends the open-session request; later loads only
// count; the delete that takes the count back to 0 releases the session
// and frees the library. So all COBOL files of a request, whatever their
// organisation, talk through one session and one message buffer.
//
// The engine loads every file of a group but deletes once per group; the
// count is therefore taken once per group, at the load of the group's first
// file, so a divided output releases the session exactly once.
//
//   cobol_load     kzrfload of every COBOL plug-in.
//   cobol_delete   kzrfdelete of every COBOL plug-in.
//   cobol_session  the session of a loaded status block.
//   kzr0hextoa     the text of a status item ("0x" and two hex digits
//                  per status byte).
#pragma once

#include <cstdint>

#include "dravonix/dvxplugin.h"
#include "common/cobol_protocol.h"

// The plug-ins' private area, hung from the status block's private_area.
struct CobolRuntimeSession {
  InitFileManagerProc init_file_manager;   // the nine entry points, in the order they are resolved
  InitReqMsgBuildProc init_req_msg_build;
  BldNumParmProc bld_num_parm;
  FileManagerProc file_manager;
  InitMsgScanProc init_msg_scan;
  ScanParmTypeProc scan_parm_type;
  TermFileManagerProc term_file_manager;
  BldStrParmProc bld_str_parm;
  BldFlagParmProc bld_flag_parm;
  uint8_t* message;                        // the message buffer (kMessageBufferBytes)
  CobfsSession session;                    // from InitFileManager
};

// What tells one COBOL plug-in's load from another's.
struct CobolPluginKind {
  uint8_t type_code;       // FileSystemTypeCode reported at the first load
  bool memory_text;        // an allocation failure also sets "memory alloc"
};

// kzrfload: 0, -1 with a text (and, for a status, the detail code), or -2
// when the session area or the message buffer cannot be allocated. Only the
// group's first file counts (a null group counts every call).
PluginResult cobol_load(const CobolPluginKind& kind, FileGroup* group, FileControlBlock* file,
                        PluginStatusBlock* status);

// kzrfdelete: 0, or -1 with a text.
PluginResult cobol_delete(PluginStatusBlock* status);

// The session of a status block that has been loaded; nullptr otherwise.
inline CobolRuntimeSession* cobol_session(PluginStatusBlock* status) {
  return status->use_count > 0 ? static_cast<CobolRuntimeSession*>(status->private_area) : nullptr;
}

// Most status bytes a status text shows: "0x", two characters each, NUL.
constexpr uint32_t kStatusTextBytes = 14;

// Writes "0x" and two characters per status byte (at most
// kStatusTextBytes of them; a longer item shows its first ones), high
// half-byte first, then NUL. Half-bytes above 9 are written as the
// capital letters A to F: {0x35} gives "0x35", {0x10, 0x00} "0x1000",
// {0x9E} "0x9E". text must hold 2 + 2 * kStatusTextBytes + 1 bytes.
void kzr0hextoa(char* text, const uint8_t* status, uint32_t count);
