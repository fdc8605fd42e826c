// klxfrm.so: our stand-in for the COBOL file system's run-time library.
//
// The COBOL plug-ins and the record preview reach COBOL files only through
// this library's ten entry points and its request messages. The real
// library belongs to another product and does not exist on Linux; this one
// is ours, written from what its callers expect, with file formats of its
// own (see the organisation files) except for the head of an indexed file,
// which the callers read themselves.
//
// Entry points (all extern "C"):
//   InitFileManager()                      a new session; its handle (never 0)
//   InitReqMsgBuild(buffer, size)          starts a request in buffer
//   BldNumParm(item, value)                adds a number item        -> 1, or 0
//   BldStrParm(item, length, bytes)        adds a string item        -> 1, or 0
//   BldFlagParm(item, count, flags)        adds flag bytes           -> 1, or 0
//   FileManager(session, record area, buffer, size, 0)
//                                          carries out the request in buffer and
//                                          writes the reply over it -> 0; -1 for an
//                                          unknown session, -2 for a buffer that
//                                          holds no well-formed request or whose
//                                          reply would not fit
//   InitMsgScan(buffer, 2, size)           starts reading a reply    -> 1, or 0
//   ScanParmType(item, &length, &bytes, &value)
//                                          finds a reply item        -> 1, or 0
//   TermFileManager(session)               ends a session: 0, or 1 for an unknown one
//   COBFS_GET_VER()                        the version, 1
// The builders and the scanner work on the buffer of the last
// InitReqMsgBuild and InitMsgScan (the layout is in message.h).
//
// Requests (item 0) and what they carry:
//   16 open session   19 code set (kept for new indexed files), 34, 35
//   17 release session: every file the session still has open is ended; an
//      output that was never closed is discarded, never given its name
//   1 open            3 organisation (6 indexed, 4 relative, 2 sequential),
//                     6 path, 22 open flags, then the organisation's items;
//                     the reply carries 5 the handle (8 bytes) and 3 the
//                     organisation (one byte)
//   10 read           3, 5 handle, 25, 30 the record area's length; the
//                     record goes into the record area, never more bytes
//                     than item 30; the reply carries 30 the length read
//   14 write indexed, 15 write relative or sequential
//                     3, 5, (26), 30 the record's length, 37; the record
//                     comes from the record area
//   3 close           3, 5
// Item 22 comes in three forms: a number of bits (the indexed plug-in:
// 0x80 output, 0x100 input, 0x400000 variable records), three flag bytes
// (the relative and sequential plug-ins) or four (the record preview): the
// first byte's 0x80 means output and its 0x06 bits line sequential, the
// third byte's 0x40 variable records.
//
// Every reply begins with the status item 1: one status byte, a two-digit
// COBOL file status in BCD, and as its value a detail code, errno for
// failures of the file system:
//   00 success            10 end of file          22 duplicate key
//   23 not found          30 I/O error (also a request this library cannot
//                            carry out as sent: detail EINVAL)
//   34 no space left      35 no such file         37 no permission
//   39 open items that do not match the file (or describe no usable file)
//   41 an output opened twice at once              42 a handle of no open file
//   44 a record length outside the file's limits   96 indexed read after the end
//
// Outputs take their name only when they are closed, complete (file_io.h);
// outputs still open when their session ends, when TermFileManager is
// called or when the library is unloaded are dropped, their targets left
// as they were.
//
// The library keeps its sessions and open files in process-wide tables; it
// is called from one thread only.
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "common/cobol_protocol.h"
#include "plugins/cobol/runtime/message.h"
#include "plugins/cobol/runtime/runtime_files.h"

#define KLX_EXPORT extern "C" __attribute__((visibility("default")))

namespace klx {

namespace {

constexpr int32_t kVersion = 1;
constexpr int32_t kDefaultCodeSet = 2;
constexpr uint32_t kHandleBytes = 8;
constexpr uint32_t kNumberForm = FORM_NUMBER;

// Open-flag bits of the number form.
constexpr uint32_t kFlagOutput = 0x80;
constexpr uint32_t kFlagInput = 0x100;
constexpr uint32_t kFlagVariable = 0x400000;
// Open-flag bits of the byte forms.
constexpr uint8_t kByteOutput = 0x80;     // first byte
constexpr uint8_t kByteLine = 0x06;       // first byte
constexpr uint8_t kByteVariable = 0x40;   // third byte

struct Session {
  bool in_use = false;
  SessionInfo info{};
};

std::vector<Session> g_sessions;    // index = handle - 1
// Never destroyed: the files still open are ended at exit
// (g_end_files_at_exit), whatever order the exit-time cleanup takes.
std::vector<RuntimeFile>& g_files = *new std::vector<RuntimeFile>;  // slot of every open file

Session* find_session(uint32_t id) {
  if (id == 0 || id > g_sessions.size() || !g_sessions[id - 1].in_use) return nullptr;
  return &g_sessions[id - 1];
}

const OrganisationOps* organisation_ops(int32_t organisation) {
  switch (organisation) {
    case cobfs::ORG_INDEXED: return &kIndexedOps;
    case cobfs::ORG_RELATIVE: return &kRelativeOps;
    case cobfs::ORG_SEQUENTIAL: return &kSequentialOps;
    default: return nullptr;
  }
}

bool decode_open_flags(const Item* item, OpenFlags* flags) {
  if (item == nullptr) return false;
  if (item->form == FORM_NUMBER) {
    const uint32_t bits = static_cast<uint32_t>(item->value);
    flags->output = (bits & kFlagOutput) != 0;
    if (flags->output == ((bits & kFlagInput) != 0)) return false;
    flags->variable = (bits & kFlagVariable) != 0;
    flags->line = false;
    return true;
  }
  if (item->length != 3 && item->length != 4) return false;
  flags->output = (item->bytes[0] & kByteOutput) != 0;
  flags->line = (item->bytes[0] & kByteLine) == kByteLine;
  flags->variable = (item->bytes[2] & kByteVariable) != 0;
  return true;
}

void handle_bytes(uint32_t slot, uint32_t generation, uint8_t* out) {
  for (int i = 0; i < 4; ++i) {
    out[i] = static_cast<uint8_t>(slot >> (8 * i));
    out[4 + i] = static_cast<uint8_t>(generation >> (8 * i));
  }
}

// The open file a request's handle names for this session, or nullptr.
RuntimeFile* file_of(const Request& request, uint32_t session) {
  const Item* item = request.find(cobfs::ITEM_HANDLE);
  if (item == nullptr || item->length != kHandleBytes) return nullptr;
  uint32_t slot = 0, generation = 0;
  for (int i = 3; i >= 0; --i) {
    slot = slot << 8 | item->bytes[i];
    generation = generation << 8 | item->bytes[4 + i];
  }
  if (slot >= g_files.size()) return nullptr;
  RuntimeFile* file = &g_files[slot];
  if (!file->in_use || file->generation != generation || file->session != session) return nullptr;
  return file;
}

void release(RuntimeFile* file) {
  file->in_use = false;
  file->state = nullptr;
  file->ops = nullptr;
  file->path.clear();
}

// Ends every file of a session (every file when session is 0): inputs are
// closed, outputs discarded.
void end_files(uint32_t session) {
  for (RuntimeFile& file : g_files) {
    if (!file.in_use || (session != 0 && file.session != session)) continue;
    file.ops->discard(file.state);
    release(&file);
  }
}

Outcome do_open(const Request& request, const Session& session, ReplyWriter* reply) {
  int32_t organisation = 0;
  if (!request.number(cobfs::ITEM_ORGANISATION, &organisation)) return {cobfs::ST_MISMATCH, 0};
  const OrganisationOps* ops = organisation_ops(organisation);
  const Item* name = request.find(cobfs::ITEM_FILE_NAME);
  OpenFlags flags{};
  if (ops == nullptr || name == nullptr || name->length == 0 || !decode_open_flags(request.find(cobfs::ITEM_OPEN_FLAGS), &flags))
    return {cobfs::ST_MISMATCH, 0};
  const std::string path(reinterpret_cast<const char*>(name->bytes), name->length);
  if (path.find('\0') != std::string::npos) return {cobfs::ST_MISMATCH, 0};
  if (flags.output) {
    // Two outputs of one name would both be renamed to it: one would be lost.
    for (const RuntimeFile& file : g_files) {
      if (file.in_use && file.output && file.path == path) return {cobfs::ST_ALREADY_OPEN, 0};
    }
  }
  void* state = nullptr;
  const Outcome opened = ops->open(&state, path, request, flags, session.info);
  if (opened.status != 0) return opened;

  uint32_t slot = 0;
  while (slot < g_files.size() && g_files[slot].in_use) ++slot;
  if (slot == g_files.size()) g_files.emplace_back();
  RuntimeFile& file = g_files[slot];
  file.in_use = true;
  file.session = session.info.id;
  file.generation += 1;
  file.output = flags.output;
  file.path = path;
  file.ops = ops;
  file.state = state;
  uint8_t handle[kHandleBytes];
  handle_bytes(slot, file.generation, handle);
  reply->status(cobfs::ST_OK, 0);
  reply->bytes(cobfs::ITEM_HANDLE, handle, kHandleBytes);
  reply->byte_item(cobfs::ITEM_ORGANISATION, static_cast<uint8_t>(organisation));
  return kDone;
}

Outcome do_read(const Request& request, uint32_t session, uint8_t* area, ReplyWriter* reply) {
  RuntimeFile* file = file_of(request, session);
  if (file == nullptr || file->output) return {cobfs::ST_NOT_OPEN, 0};
  int32_t organisation = 0, room = 0;
  if (!request.number(cobfs::ITEM_ORGANISATION, &organisation) || organisation != file->ops->organisation ||
      !request.number(cobfs::ITEM_RECORD_LENGTH, &room) || room < 0 || area == nullptr)
    return invalid_request();
  uint32_t got = 0;
  const Outcome r = file->ops->read(file->state, area, static_cast<uint32_t>(room), &got);
  if (r.status != 0) return r;
  reply->status(cobfs::ST_OK, 0);
  reply->number(cobfs::ITEM_RECORD_LENGTH, static_cast<int32_t>(got));
  return kDone;
}

Outcome do_write(const Request& request, int32_t code, uint32_t session, const uint8_t* area) {
  RuntimeFile* file = file_of(request, session);
  if (file == nullptr || !file->output) return {cobfs::ST_NOT_OPEN, 0};
  int32_t organisation = 0, length = 0;
  const bool indexed = file->ops->organisation == cobfs::ORG_INDEXED;
  if (indexed != (code == cobfs::REQ_WRITE_INDEXED)) return invalid_request();
  if (!request.number(cobfs::ITEM_ORGANISATION, &organisation) || organisation != file->ops->organisation ||
      !request.number(cobfs::ITEM_RECORD_LENGTH, &length) || length < 0 || (area == nullptr && length != 0))
    return invalid_request();
  return file->ops->write(file->state, area, static_cast<uint32_t>(length));
}

Outcome do_close(const Request& request, uint32_t session) {
  RuntimeFile* file = file_of(request, session);
  if (file == nullptr) return {cobfs::ST_NOT_OPEN, 0};
  const Outcome r = file->ops->close(file->state);
  release(file);
  return r;
}

Outcome carry_out(const Request& request, Session* session, uint8_t* area, ReplyWriter* reply) {
  int32_t code = 0;
  if (request.count == 0 || request.items[0].code != cobfs::ITEM_REQUEST || request.items[0].form != kNumberForm)
    return invalid_request();
  code = request.items[0].value;
  switch (code) {
    case cobfs::REQ_OPEN_SESSION: {
      int32_t code_set = kDefaultCodeSet;
      request.number(cobfs::ITEM_CODE_SET, &code_set);
      session->info.code_set = code_set;
      return kDone;
    }
    case cobfs::REQ_RELEASE_SESSION:
      end_files(session->info.id);
      return kDone;
    case cobfs::REQ_OPEN: return do_open(request, *session, reply);
    case cobfs::REQ_READ: return do_read(request, session->info.id, area, reply);
    case cobfs::REQ_WRITE_INDEXED:
    case cobfs::REQ_WRITE: return do_write(request, code, session->info.id, area);
    case cobfs::REQ_CLOSE: return do_close(request, session->info.id);
    default: return invalid_request();
  }
}

// Outputs still open when the library is unloaded or the process ends are
// removed, not left behind.
struct EndFilesAtExit {
  ~EndFilesAtExit() { end_files(0); }
} g_end_files_at_exit;

}  // namespace

}  // namespace klx

using namespace klx;

KLX_EXPORT CobfsSession InitFileManager() {
  for (size_t i = 0; i < g_sessions.size(); ++i) {
    if (!g_sessions[i].in_use) {
      g_sessions[i].in_use = true;
      g_sessions[i].info = SessionInfo{static_cast<uint32_t>(i + 1), kDefaultCodeSet};
      return static_cast<CobfsSession>(i + 1);
    }
  }
  Session s;
  s.in_use = true;
  s.info = SessionInfo{static_cast<uint32_t>(g_sessions.size() + 1), kDefaultCodeSet};
  g_sessions.push_back(s);
  return s.info.id;
}

KLX_EXPORT void InitReqMsgBuild(uint8_t* buffer, uint32_t size) { build_start(buffer, size); }

KLX_EXPORT uint8_t BldNumParm(uint32_t item, int32_t value) { return build_item(item, FORM_NUMBER, value, nullptr, 0); }

KLX_EXPORT uint8_t BldStrParm(uint32_t item, uint32_t length, const uint8_t* bytes) {
  return build_item(item, FORM_STRING, 0, bytes, length);
}

KLX_EXPORT uint8_t BldFlagParm(uint32_t item, uint32_t count, const uint8_t* flags) {
  return build_item(item, FORM_FLAGS, 0, flags, count);
}

KLX_EXPORT int32_t FileManager(CobfsSession session_id, uint8_t* record_area, uint8_t* buffer, uint32_t size,
                               int32_t /*reserved*/) {
  Session* session = find_session(session_id);
  if (session == nullptr) return -1;
  // The request's bytes are kept aside: the reply overwrites the buffer.
  static Request request;
  static std::vector<uint8_t> copy;
  if (!read_request(buffer, size, &request)) return -2;
  const uint32_t used = message_bytes(buffer);
  copy.assign(buffer, buffer + used);
  for (uint32_t i = 0; i < request.count; ++i) {
    Item& item = request.items[i];
    if (item.bytes != nullptr) item.bytes = copy.data() + (item.bytes - buffer);
  }
  ReplyWriter reply(buffer, size);
  const Outcome outcome = carry_out(request, session, record_area, &reply);
  if (outcome.status != 0 || !reply.ok()) {
    ReplyWriter failed(buffer, size);
    failed.status(outcome.status != 0 ? outcome.status : static_cast<uint8_t>(cobfs::ST_IO_ERROR),
                  outcome.status != 0 ? outcome.detail : EOVERFLOW);
    return failed.ok() ? 0 : -2;
  }
  // A reply of its own (open, read) starts with its status; the others get
  // just the status.
  if (reply.empty()) reply.status(cobfs::ST_OK, 0);
  return reply.ok() ? 0 : -2;
}

KLX_EXPORT uint8_t InitMsgScan(uint8_t* buffer, uint32_t mode, uint32_t size) { return scan_start(buffer, mode, size); }

KLX_EXPORT uint8_t ScanParmType(uint32_t item, uint32_t* length, uint8_t** bytes, int32_t* value) {
  return scan_item(item, length, bytes, value);
}

KLX_EXPORT int32_t TermFileManager(CobfsSession session_id) {
  Session* session = find_session(session_id);
  if (session == nullptr) return 1;
  end_files(session_id);
  session->in_use = false;
  return 0;
}

KLX_EXPORT int32_t COBFS_GET_VER() { return kVersion; }
