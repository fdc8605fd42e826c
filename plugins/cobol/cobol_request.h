// Sending one request to the COBOL run-time library and reading its status.
//
// A request is built item by item into the session's message buffer and
// handed over with FileManager; its reply is read from the same buffer.
// Every step that fails writes its own fixed text into the status block and
// returns -1 at once; nothing is undone (the next request starts the buffer
// afresh).
//
//   start_request   InitReqMsgBuild on the session's buffer.
//   add_number      one number item (BldNumParm).
//   add_string      one string item (BldStrParm).
//   add_flags       one flag item (BldFlagParm).
//   send_request    FileManager with the record area (or none).
//   read_status     InitMsgScan and the status item 1.
//   fail_status     a nonzero status: detail code and status text, -1.
//   read_item       any further item of the reply.
#pragma once

#include <cstdint>

#include "dravonix/dvxplugin.h"
#include "plugins/cobol/cobol_session.h"

namespace cobol {

// One conversation: the session and the status block that takes the texts.
struct Call {
  CobolRuntimeSession* session;
  PluginStatusBlock* status;
};

// An item of a reply.
struct ReplyItem {
  uint32_t length;     // bytes of the item
  uint8_t* bytes;      // its bytes (inside the message buffer)
  int32_t value;       // its value (the detail code of a status item)
};

inline void start_request(const Call& call) {
  call.session->init_req_msg_build(call.session->message, cobfs::kMessageAnnounced);
}

// Each returns 0, or -1 with text as the failure text.
int32_t add_number(const Call& call, uint32_t item, int32_t value, const char* text);
int32_t add_string(const Call& call, uint32_t item, uint32_t length, const uint8_t* bytes, const char* text);
int32_t add_flags(const Call& call, uint32_t item, uint32_t count, const uint8_t* flags, const char* text);

// FileManager with record_area (nullptr for requests without a record):
// 0, or -1 with "send message".
int32_t send_request(const Call& call, uint8_t* record_area);

// Starts reading the reply (scan_text when the buffer holds none: "read
// message", or "reed message" in the read-variable entry point of the
// relative and sequential plug-ins) and takes the status item
// (status_text when it is missing or empty). 0 with *first the first
// status byte and *item the whole item, or -1.
int32_t read_status(const Call& call, const char* scan_text, const char* status_text, uint8_t* first,
                    ReplyItem* item);

// A failing status: detail_code := the item's value, error_text := its
// status text. Always -1.
int32_t fail_status(PluginStatusBlock* status, const ReplyItem& item);

// A further reply item: true with *item set, false when it is missing.
bool read_item(const Call& call, uint32_t code, ReplyItem* item);

// The common texts of the request steps.
constexpr const char* kTextSend = "send message";
constexpr const char* kTextReadMessage = "read message";
constexpr const char* kTextReedMessage = "reed message";
constexpr const char* kTextErrorCode = "get error-code";
constexpr const char* kTextErrorCodeBlank = "get error code";

}  // namespace cobol
