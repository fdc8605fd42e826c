// A scripted fake of the COBOL file system's run-time library for the
// plug-ins' protocol tests. It exports the library's entry points, logs
// every call and every request it is sent, and answers each FileManager
// call with the next reply a test has queued (status 00 alone when none
// is queued). Tests reach its controls (fake_*) through the loader; the
// plug-in loads the same file, so both see one instance.
//
// Built twice: complete, and without ScanParmType (FAKE_WITHOUT_SCAN) for
// the missing-entry case.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

// C linkage keeps the plain names that dlsym is asked for, and default visibility exports them
// even if the build hides symbols.
#define FAKE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

struct ReplyItem {
  uint32_t code;
  std::string bytes;
  int32_t value;
};

struct Reply {
  std::vector<ReplyItem> items;
  std::string record;   // copied into the record area of a read
};

// A reply moves from g_building to the back of this queue, and FileManager takes it from the front
// into g_current for the scan.
std::deque<Reply> g_queue;
Reply g_building;                 // the reply being queued
Reply g_current;                  // the reply the scanner reads
// FileManager clears it and InitMsgScan sets it, so items can be fetched only once the scan of the
// present reply has been started.
bool g_scanning = false;
std::vector<std::string> g_calls;
std::vector<std::string> g_requests;
std::string g_request;            // the request being built
int32_t g_request_code = -1;
uint32_t g_request_length = 0;    // its item 30
uint32_t g_session = 7;
int32_t g_term_result = 0;
int32_t g_next_manager_result = 0;
bool g_fail_next_scan = false;
// Wider than an item number, so that -1 matches none. Once set, it fails that item each time until
// fake_reset, unlike the two failures above, which are used up.
int64_t g_fail_builder_item = -1;
// Holds the text behind the pointer that fake_calls and fake_requests return. The next call of
// either replaces it, so a caller must copy the text first.
std::string g_text;

// Quotes, backslashes and bytes outside printable ASCII become \xHH, so an A and a zero byte give
// "A\x00". Line ends are escaped too, which keeps each request on one line for the tests that
// split the log by lines.
std::string show_bytes(const uint8_t* p, uint32_t n) {
  std::string out = "\"";
  for (uint32_t i = 0; i < n; ++i) {
    if (p[i] >= 0x20 && p[i] < 0x7F && p[i] != '"' && p[i] != '\\') {
      out += static_cast<char>(p[i]);
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", p[i]);
      out += hex;
    }
  }
  return out + "\"";
}

void add_part(const std::string& part) {
  if (!g_request.empty()) g_request += ' ';
  g_request += part;
}

std::string joined(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& l : lines) out += l + "\n";
  return out;
}

}  // namespace

// ---- the library's entry points ----

FAKE_EXPORT uint32_t InitFileManager() {
  g_calls.push_back("InitFileManager");
  return g_session;
}

FAKE_EXPORT void InitReqMsgBuild(uint8_t* buffer, uint32_t size) {
  // The buffer is only compared with null, never written, as the request is kept as text in
  // g_request. Code and length are reset so that FileManager cannot take them from the request
  // before.
  g_calls.push_back("InitReqMsgBuild(" + std::to_string(size) + (buffer != nullptr ? ")" : ", no buffer)"));
  g_request.clear();
  g_request_code = -1;
  g_request_length = 0;
}

FAKE_EXPORT uint8_t BldNumParm(uint32_t item, int32_t value) {
  g_calls.push_back("BldNumParm(" + std::to_string(item) + ")");
  // The call is already logged here, so a refused item shows among the calls but not in the
  // request.
  if (static_cast<int64_t>(item) == g_fail_builder_item) return 0;
  add_part(std::to_string(item) + "=" + std::to_string(value));
  // Items 0 and 30 are also kept as numbers, because FileManager uses them to tell a write and the
  // length of its record area.
  if (item == 0) g_request_code = value;
  if (item == 30) g_request_length = static_cast<uint32_t>(value);
  return 1;
}

FAKE_EXPORT uint8_t BldStrParm(uint32_t item, uint32_t length, const uint8_t* bytes) {
  g_calls.push_back("BldStrParm(" + std::to_string(item) + ")");
  if (static_cast<int64_t>(item) == g_fail_builder_item) return 0;
  add_part(std::to_string(item) + "=" + show_bytes(bytes, length));
  return 1;
}

FAKE_EXPORT uint8_t BldFlagParm(uint32_t item, uint32_t count, const uint8_t* flags) {
  g_calls.push_back("BldFlagParm(" + std::to_string(item) + ")");
  if (static_cast<int64_t>(item) == g_fail_builder_item) return 0;
  std::string part = std::to_string(item) + "=[";
  for (uint32_t i = 0; i < count; ++i) {
    char hex[4];
    std::snprintf(hex, sizeof hex, "%02X", flags[i]);
    if (i != 0) part += ' ';
    part += hex;
  }
  add_part(part + "]");
  return 1;
}

FAKE_EXPORT int32_t FileManager(uint32_t session, uint8_t* record_area, uint8_t* buffer, uint32_t size,
                                int32_t reserved) {
  g_calls.push_back("FileManager(" + std::to_string(session) + ", " + (record_area ? "area" : "0") + ", " +
                    (buffer ? "buffer" : "0") + ", " + std::to_string(size) + ", " + std::to_string(reserved) + ")");
  std::string line = g_request;
  // For codes 14 and 15 the area is input and its bytes are logged. For other codes only its
  // presence is logged, and the reply may fill it.
  const bool write = g_request_code == 14 || g_request_code == 15;
  if (write && record_area != nullptr) line += " area=" + show_bytes(record_area, g_request_length);
  else if (record_area != nullptr) line += " +area";
  g_requests.push_back(line);
  g_scanning = false;
  // A failure is used once and returns before the queue is touched, so the next queued reply is
  // still there for the following call.
  if (g_next_manager_result != 0) {
    const int32_t r = g_next_manager_result;
    g_next_manager_result = 0;
    return r;
  }
  if (g_queue.empty()) {
    g_current = Reply{{{1, std::string(1, '\0'), 0}}, ""};
  } else {
    g_current = g_queue.front();
    g_queue.pop_front();
  }
  // The record is copied at its own length, so a test must keep it within the area the caller
  // passes. An empty one leaves the area as it was.
  if (!write && record_area != nullptr && !g_current.record.empty())
    std::memcpy(record_area, g_current.record.data(), g_current.record.size());
  return 0;
}

FAKE_EXPORT uint8_t InitMsgScan(uint8_t* /*buffer*/, uint32_t mode, uint32_t size) {
  g_calls.push_back("InitMsgScan(" + std::to_string(mode) + ", " + std::to_string(size) + ")");
  if (g_fail_next_scan) {
    g_fail_next_scan = false;
    return 0;
  }
  g_scanning = true;
  return 1;
}

#ifndef FAKE_WITHOUT_SCAN
FAKE_EXPORT uint8_t ScanParmType(uint32_t item, uint32_t* length, uint8_t** bytes, int32_t* value) {
  g_calls.push_back("ScanParmType(" + std::to_string(item) + ")");
  if (!g_scanning) return 0;
  // Taken by reference because the pointer handed out leads into g_current itself and holds until
  // that reply is replaced. The first item with the code wins; with none, the outputs stay
  // untouched.
  for (ReplyItem& r : g_current.items) {
    if (r.code != item) continue;
    *length = static_cast<uint32_t>(r.bytes.size());
    *bytes = reinterpret_cast<uint8_t*>(r.bytes.data());
    *value = r.value;
    return 1;
  }
  return 0;
}
#endif

FAKE_EXPORT int32_t TermFileManager(uint32_t session) {
  g_calls.push_back("TermFileManager(" + std::to_string(session) + ")");
  return g_term_result;
}

FAKE_EXPORT int32_t COBFS_GET_VER() { return 1; }

// ---- controls for the tests ----

FAKE_EXPORT void fake_reset() {
  // The globals live as long as the library stays loaded, so without this a test could meet
  // replies and logs of the one before.
  g_queue.clear();
  g_building = Reply();
  g_current = Reply();
  g_scanning = false;
  g_calls.clear();
  g_requests.clear();
  g_request.clear();
  g_session = 7;
  g_term_result = 0;
  g_next_manager_result = 0;
  g_fail_next_scan = false;
  g_fail_builder_item = -1;
}

FAKE_EXPORT void fake_set_session(uint32_t session) { g_session = session; }
FAKE_EXPORT void fake_set_term_result(int32_t result) { g_term_result = result; }
FAKE_EXPORT void fake_fail_next_manager(int32_t result) { g_next_manager_result = result; }
FAKE_EXPORT void fake_fail_next_scan() { g_fail_next_scan = true; }
FAKE_EXPORT void fake_fail_builder(int64_t item) { g_fail_builder_item = item; }

FAKE_EXPORT void fake_reply_item(uint32_t code, const uint8_t* bytes, uint32_t length, int32_t value) {
  g_building.items.push_back({code, std::string(reinterpret_cast<const char*>(bytes), length), value});
}
FAKE_EXPORT void fake_reply_record(const uint8_t* bytes, uint32_t length) {
  g_building.record.assign(reinterpret_cast<const char*>(bytes), length);
}
FAKE_EXPORT void fake_queue_reply() {
  // A reply queued without items still counts: its scan finds nothing, whereas an empty queue
  // makes FileManager supply a status item.
  g_queue.push_back(g_building);
  g_building = Reply();
}
FAKE_EXPORT uint32_t fake_queued() { return static_cast<uint32_t>(g_queue.size()); }

FAKE_EXPORT const char* fake_calls() {
  g_text = joined(g_calls);
  return g_text.c_str();
}
FAKE_EXPORT const char* fake_requests() {
  g_text = joined(g_requests);
  return g_text.c_str();
}
