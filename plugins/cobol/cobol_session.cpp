// The file-manager session shared by the COBOL plug-ins (see
// cobol_session.h).
//
// First load (use count 0, at the group's first file):
//   1. the session area and the message buffer from the request pool (-2);
//   2. the run-time library through lib_load with the status block's
//      library name ("load library");
//   3. its nine entry points ("get function address");
//   4. InitFileManager ("initiarize filemanager");
//   5. the open-session request 0 = 16, 19 = 2, 34 = 5, 35 = 1 and its
//      status; a nonzero status gives its text and detail code;
//   6. type code, use count 1.
// A first load that fails after step 4 terminates the session it started
// before answering -1, so no session stays open in the library. The
// library itself stays loaded until the delete, which frees it and clears
// the handle: a second delete (another group on the same status block)
// finds nothing left to free.
//
// Delete: a count below 0 fails ("library is not opened"); at 0 (no load
// succeeded) a library still held is freed; otherwise the count goes down,
// and at 0 the release request 0 = 17 is sent (its reply is not read),
// TermFileManager ends the session ("close filemanager") and the library is
// freed.
#include "plugins/cobol/cobol_session.h"

#include <cstring>

#include "common/libload.h"
#include "common/plugin_error.h"
#include "common/pool.h"
#include "plugins/cobol/cobol_request.h"

namespace {

constexpr int32_t kSessionCodeSet = 2;
constexpr int32_t kSessionVersion = 5;
constexpr int32_t kSessionFlag = 1;

void* request_block(PluginStatusBlock* status, uint64_t size) {
  if (status->context == nullptr) return nullptr;
  void* block = pool_alloc(status->context, POOL_REQUEST, size);
  if (block != nullptr) std::memset(block, 0, size);
  return block;
}

template <typename Fn>
bool resolve(void* module, const char* name, Fn* out) {
  void* entry = nullptr;
  if (kzr0saddr(&entry, module, name) != 0) return false;
  *out = reinterpret_cast<Fn>(entry);
  return true;
}

bool resolve_entries(void* module, CobolRuntimeSession* s) {
  return resolve(module, "InitFileManager", &s->init_file_manager) &&
         resolve(module, "InitReqMsgBuild", &s->init_req_msg_build) &&
         resolve(module, "BldNumParm", &s->bld_num_parm) && resolve(module, "FileManager", &s->file_manager) &&
         resolve(module, "InitMsgScan", &s->init_msg_scan) &&
         resolve(module, "ScanParmType", &s->scan_parm_type) &&
         resolve(module, "TermFileManager", &s->term_file_manager) &&
         resolve(module, "BldStrParm", &s->bld_str_parm) && resolve(module, "BldFlagParm", &s->bld_flag_parm);
}

void free_library(PluginStatusBlock* status) {
  kzr0sdelt(status->library_handle);
  status->library_handle = nullptr;
}

// The open-session request and its status: 0 or -1.
int32_t open_session(const cobol::Call& call) {
  cobol::start_request(call);
  if (cobol::add_number(call, cobfs::ITEM_REQUEST, cobfs::REQ_OPEN_SESSION, "set open-session") != 0 ||
      cobol::add_number(call, cobfs::ITEM_CODE_SET, kSessionCodeSet, "set code") != 0 ||
      cobol::add_number(call, cobfs::ITEM_VERSION, kSessionVersion, "set version") != 0 ||
      cobol::add_number(call, cobfs::ITEM_SESSION_FLAG, kSessionFlag, "set session-flag") != 0 ||
      cobol::send_request(call, nullptr) != 0)
    return -1;
  uint8_t first = 0;
  cobol::ReplyItem item{};
  if (cobol::read_status(call, cobol::kTextReadMessage, cobol::kTextErrorCode, &first, &item) != 0) return -1;
  if (first != cobfs::ST_OK) return cobol::fail_status(call.status, item);
  return 0;
}

// The first load's steps 2 to 6. -1 with the text set; the caller undoes.
int32_t start_session(const CobolPluginKind& kind, CobolRuntimeSession* s, PluginStatusBlock* status,
                      bool* session_started) {
  status->library_handle = lib_load(status->library_name);
  if (status->library_handle == nullptr) return plugin_error_text(status, "load library");
  if (!resolve_entries(status->library_handle, s)) return plugin_error_text(status, "get function address");
  s->session = s->init_file_manager();
  if (s->session == 0) return plugin_error_text(status, "initiarize filemanager");
  *session_started = true;
  if (open_session(cobol::Call{s, status}) != 0) return -1;
  status->type_code = kind.type_code;
  status->use_count = 1;
  return 0;
}

}  // namespace

PluginResult cobol_load(const CobolPluginKind& kind, FileGroup* group, FileControlBlock* file,
                        PluginStatusBlock* status) {
  // The engine deletes once per group: count its first file only.
  if (group != nullptr && file != group->file) return PLUGIN_OK;
  if (status->use_count != 0) {
    status->use_count += 1;
    return PLUGIN_OK;
  }

  auto* s = static_cast<CobolRuntimeSession*>(request_block(status, sizeof(CobolRuntimeSession)));
  if (s == nullptr) {
    if (kind.memory_text) plugin_error_text(status, "memory alloc");
    return PLUGIN_NO_MEMORY;
  }
  status->private_area = s;
  s->message = static_cast<uint8_t*>(request_block(status, cobfs::kMessageBufferBytes));
  if (s->message == nullptr) {
    if (kind.memory_text) plugin_error_text(status, "memory alloc");
    return PLUGIN_NO_MEMORY;
  }

  // A library left by an earlier failed load is not loaded a second time.
  free_library(status);
  bool session_started = false;
  if (start_session(kind, s, status, &session_started) == 0) return PLUGIN_OK;
  // The library stays for the delete to free; a session it started does not.
  if (session_started) s->term_file_manager(s->session);
  return PLUGIN_ERROR;
}

PluginResult cobol_delete(PluginStatusBlock* status) {
  if (status->use_count < 0) return plugin_error_text(status, "library is not opened");
  if (status->use_count == 0) {
    free_library(status);
    return PLUGIN_OK;
  }
  status->use_count -= 1;
  if (status->use_count > 0) return PLUGIN_OK;

  auto* s = static_cast<CobolRuntimeSession*>(status->private_area);
  const cobol::Call call{s, status};
  cobol::start_request(call);
  if (cobol::add_number(call, cobfs::ITEM_REQUEST, cobfs::REQ_RELEASE_SESSION, "set release-session") != 0 ||
      cobol::send_request(call, nullptr) != 0)
    return PLUGIN_ERROR;
  if (s->term_file_manager(s->session) != 0) return plugin_error_text(status, "close filemanager");
  free_library(status);
  return PLUGIN_OK;
}

void kzr0hextoa(char* text, const uint8_t* status, uint32_t count) {
  static const char kDigits[] = "0123456789ABCDEF";
  if (count > kStatusTextBytes) count = kStatusTextBytes;
  char* p = text;
  *p++ = '0';
  *p++ = 'x';
  for (uint32_t i = 0; i < count; ++i) {
    *p++ = kDigits[status[i] >> 4];
    *p++ = kDigits[status[i] & 0x0F];
  }
  *p = '\0';
}
