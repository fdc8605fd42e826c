// Sending one request to the COBOL run-time library and reading its status
// (see cobol_request.h).
#include "plugins/cobol/cobol_request.h"

#include <cstring>

#include "common/plugin_error.h"

namespace cobol {

// Adapts the library's calls to a single convention, 0 for success and -1 with a text in the
// status block, so callers can chain steps with || and stop at the first failure. Request and
// reply share the session's one message buffer, so a reply must be used before the next request is
// started.
int32_t add_number(const Call& call, uint32_t item, int32_t value, const char* text) {
  if (call.session->bld_num_parm(item, value) == 0) return plugin_error_text(call.status, text);
  return 0;
}

int32_t add_string(const Call& call, uint32_t item, uint32_t length, const uint8_t* bytes, const char* text) {
  if (call.session->bld_str_parm(item, length, bytes) == 0) return plugin_error_text(call.status, text);
  return 0;
}

int32_t add_flags(const Call& call, uint32_t item, uint32_t count, const uint8_t* flags, const char* text) {
  if (call.session->bld_flag_parm(item, count, flags) == 0) return plugin_error_text(call.status, text);
  return 0;
}

int32_t send_request(const Call& call, uint8_t* record_area) {
  CobolRuntimeSession* s = call.session;
  // The test is reversed here: FileManager reports failure with a nonzero result, the build and
  // scan calls with 0.
  if (s->file_manager(s->session, record_area, s->message, cobfs::kMessageAnnounced, 0) != 0)
    return plugin_error_text(call.status, kTextSend);
  return 0;
}

// A 0 result only means that a status was found; the caller must still compare *first with the
// good status and pass *item to fail_status otherwise.
int32_t read_status(const Call& call, const char* scan_text, const char* status_text, uint8_t* first,
                    ReplyItem* item) {
  CobolRuntimeSession* s = call.session;
  if (s->init_msg_scan(s->message, cobfs::kScanMode, cobfs::kMessageAnnounced) == 0)
    return plugin_error_text(call.status, scan_text);
  // A status item without a byte carries no status: it counts as missing.
  if (!read_item(call, cobfs::ITEM_STATUS, item) || item->length == 0 || item->bytes == nullptr)
    return plugin_error_text(call.status, status_text);
  *first = item->bytes[0];
  return 0;
}

int32_t fail_status(PluginStatusBlock* status, const ReplyItem& item) {
  status->detail_code = item.value;
  std::memset(status->error_text, 0, sizeof status->error_text);
  // At most 14 status bytes are written, so the text needs no more than 2 + 28 + 1 = 31 bytes.
  kzr0hextoa(status->error_text, item.bytes, item.length);
  return PLUGIN_ERROR;
}

// The fields are cleared before the scan so that a reused item cannot carry over an earlier item's
// values.
bool read_item(const Call& call, uint32_t code, ReplyItem* item) {
  item->length = 0;
  item->bytes = nullptr;
  item->value = 0;
  return call.session->scan_parm_type(code, &item->length, &item->bytes, &item->value) != 0;
}

}  // namespace cobol
