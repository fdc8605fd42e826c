// The record preview's readers of COBOL inputs (cobol_preview.h): loading
// the run-time, the session, open, read, close and session-end requests,
// and the indexed reader's look at the file's header and key blocks.
//
//   Conversation   one call's run-time: module, entry points, session,
//                  message buffer, file handle and fill position.
//   bind_runtime   loads the library and resolves the nine entry points.
//   session_start  InitFileManager and the session request.
//   open_plain / open_indexed, read_records, close_file, session_end
//                  the requests of cobol_preview.h.
//   read_head      the indexed file's header and key description.
#include "gui/cobolpreview/cobol_preview.h"

#include <cerrno>
#include <cstring>
#include <vector>

#include "common/cobol_index_blocks.h"
#include "common/cobol_protocol.h"
#include "common/libload.h"
#include "platform/fileio.h"

namespace {

// The input formats (FileFormatCode) the readers serve.
constexpr uint8_t kSeqFixed = 0xE5;
constexpr uint8_t kSeqVariable = 0xE6;
constexpr uint8_t kIdxFixed = 0xE8;
constexpr uint8_t kIdxVariable = 0xE9;
constexpr uint8_t kRelFixed = 0xEB;
constexpr uint8_t kRelVariable = 0xEC;

constexpr uint32_t kLengthWord = 4;          // the length word of a variable record
constexpr int32_t kPreviewOpen = 2;           // item 16 of the preview's open
constexpr int32_t kSessionCodeSet = 2;        // item 19 of the session start
constexpr int32_t kSessionVersion = 5;        // item 34
constexpr int32_t kSessionFlag = 1;           // item 35
constexpr uint8_t kReadFlag = 0x80;           // item 25 of a read
constexpr uint8_t kFixedOpenFlags[4] = {0x00, 0x09, 0x08, 0x00};
constexpr uint8_t kVariableOpenFlags[4] = {0x00, 0x09, 0x48, 0x00};

struct Conversation {
  void* module = nullptr;
  InitFileManagerProc init_file_manager = nullptr;  // the nine entry points, in the order they are resolved
  InitReqMsgBuildProc init_req_msg_build = nullptr;
  BldNumParmProc bld_num_parm = nullptr;
  FileManagerProc file_manager = nullptr;
  InitMsgScanProc init_msg_scan = nullptr;
  ScanParmTypeProc scan_parm_type = nullptr;
  TermFileManagerProc term_file_manager = nullptr;
  BldStrParmProc bld_str_parm = nullptr;
  BldFlagParmProc bld_flag_parm = nullptr;
  CobfsSession session = 0;
  std::vector<uint8_t> message = std::vector<uint8_t>(cobfs::kMessageBufferBytes, 0);
  uint8_t handle[cobfs::kHandleMax] = {};
  uint32_t handle_length = 0;
  int32_t organisation = 0;
};

template <typename Proc>
bool resolve(void* module, const char* name, Proc* out) {
  void* entry = nullptr;
  if (kzr0saddr(&entry, module, name) != 0) return false;
  *out = reinterpret_cast<Proc>(entry);
  return true;
}

bool bind_runtime(Conversation& c) {
  c.module = lib_load_product_cobol_runtime();
  return c.module != nullptr;
}

bool resolve_entries(Conversation& c) {
  return resolve(c.module, "InitFileManager", &c.init_file_manager) &&
         resolve(c.module, "InitReqMsgBuild", &c.init_req_msg_build) &&
         resolve(c.module, "BldNumParm", &c.bld_num_parm) && resolve(c.module, "FileManager", &c.file_manager) &&
         resolve(c.module, "InitMsgScan", &c.init_msg_scan) &&
         resolve(c.module, "ScanParmType", &c.scan_parm_type) &&
         resolve(c.module, "TermFileManager", &c.term_file_manager) &&
         resolve(c.module, "BldStrParm", &c.bld_str_parm) && resolve(c.module, "BldFlagParm", &c.bld_flag_parm);
}

bool start(Conversation& c, int32_t request) {
  c.init_req_msg_build(c.message.data(), cobfs::kMessageAnnounced);
  return c.bld_num_parm(cobfs::ITEM_REQUEST, request) != 0;
}

bool number(Conversation& c, uint32_t item, int32_t value) { return c.bld_num_parm(item, value) != 0; }
bool string(Conversation& c, uint32_t item, const void* bytes, uint32_t length) {
  return c.bld_str_parm(item, length, static_cast<const uint8_t*>(bytes)) != 0;
}
bool flags(Conversation& c, uint32_t item, const uint8_t* bytes, uint32_t count) {
  return c.bld_flag_parm(item, count, bytes) != 0;
}

// Sends the request and reads the reply's status. *first is the first
// status byte.
bool exchange(Conversation& c, uint8_t* record_area, uint8_t* first) {
  if (c.file_manager(c.session, record_area, c.message.data(), cobfs::kMessageAnnounced, 0) != 0) return false;
  if (c.init_msg_scan(c.message.data(), cobfs::kScanMode, cobfs::kMessageAnnounced) == 0) return false;
  uint32_t length = 0;
  uint8_t* bytes = nullptr;
  int32_t value = 0;
  if (c.scan_parm_type(cobfs::ITEM_STATUS, &length, &bytes, &value) == 0 || length == 0 || bytes == nullptr)
    return false;
  *first = bytes[0];
  return true;
}

bool session_start(Conversation& c) {
  if (!resolve_entries(c)) return false;
  c.session = c.init_file_manager();
  if (c.session == 0) return false;
  if (!start(c, cobfs::REQ_OPEN_SESSION) || !number(c, cobfs::ITEM_CODE_SET, kSessionCodeSet) ||
      !number(c, cobfs::ITEM_VERSION, kSessionVersion) ||
      !number(c, cobfs::ITEM_SESSION_FLAG, kSessionFlag))
    return false;
  uint8_t first = 0xFF;
  return exchange(c, nullptr, &first) && first == cobfs::ST_OK;
}

// Sends 17 and ends the session.
bool session_end(Conversation& c) {
  const bool sent = start(c, cobfs::REQ_RELEASE_SESSION) &&
                    c.file_manager(c.session, nullptr, c.message.data(), cobfs::kMessageAnnounced, 0) == 0;
  const bool ended = c.term_file_manager(c.session) == 0;
  return sent && ended;
}

// Sends a built open request and keeps the handle of its reply.
bool finish_open(Conversation& c, bool indexed) {
  uint8_t first = 0xFF;
  if (!exchange(c, nullptr, &first) || first != cobfs::ST_OK) return false;
  uint32_t length = 0;
  uint8_t* bytes = nullptr;
  int32_t value = 0;
  if (c.scan_parm_type(cobfs::ITEM_HANDLE, &length, &bytes, &value) == 0) return false;
  if (length > cobfs::kHandleMax || (length > 0 && bytes == nullptr)) return false;
  if (length > 0) std::memcpy(c.handle, bytes, length);
  c.handle_length = length;
  if (indexed) {
    if (c.scan_parm_type(cobfs::ITEM_ORGANISATION, &length, &bytes, &value) == 0 || length == 0 ||
        bytes == nullptr || bytes[0] != cobfs::ORG_INDEXED)
      return false;
  }
  return true;
}

bool open_plain(Conversation& c, const CobolPreviewTarget& t, bool variable) {
  if (!start(c, cobfs::REQ_OPEN) || !number(c, cobfs::ITEM_ORGANISATION, c.organisation) ||
      !number(c, cobfs::ITEM_PREVIEW_OPEN, kPreviewOpen) ||
      !string(c, cobfs::ITEM_FILE_NAME, t.input_name.data(), static_cast<uint32_t>(t.input_name.size())) ||
      !flags(c, cobfs::ITEM_OPEN_FLAGS, variable ? kVariableOpenFlags : kFixedOpenFlags, 4) ||
      !number(c, cobfs::ITEM_MAX_LENGTH, static_cast<int32_t>(t.record_length)))
    return false;
  return finish_open(c, false);
}

// What the indexed open request carries, from the file's header.
struct IndexedHead {
  cobol_index::IndexHeader header{};
  std::vector<uint8_t> keys;       // 4 bytes per key item
};

bool open_indexed(Conversation& c, const CobolPreviewTarget& t, const IndexedHead& head, bool variable) {
  const cobol_index::IndexHeader& h = head.header;
  if (!start(c, cobfs::REQ_OPEN) || !number(c, cobfs::ITEM_ORGANISATION, cobfs::ORG_INDEXED) ||
      !string(c, cobfs::ITEM_FILE_NAME, t.input_name.data(), static_cast<uint32_t>(t.input_name.size())) ||
      !flags(c, cobfs::ITEM_OPEN_FLAGS, variable ? kVariableOpenFlags : kFixedOpenFlags, 4) ||
      !number(c, cobfs::ITEM_MAX_LENGTH, h.max_length) || !number(c, cobfs::ITEM_MIN_LENGTH, h.min_length) ||
      !string(c, cobfs::ITEM_KEYS, head.keys.data(), static_cast<uint32_t>(head.keys.size())) ||
      !number(c, cobfs::ITEM_CODE_SET, h.code_set) || !number(c, cobfs::ITEM_COLLATING, h.collating) ||
      !number(c, cobfs::ITEM_BLOCK_SIZE, h.block_size_a) ||
      !number(c, cobfs::ITEM_DATA_COMPRESSION, h.data_compression) ||
      !number(c, cobfs::ITEM_KEY_COMPRESSION, h.key_compression))
    return false;
  return finish_open(c, true);
}

// One read request into area. 1 a record of *length bytes, 0 the end, -1 a
// failure.
int read_one(Conversation& c, const CobolPreviewTarget& t, uint8_t* area, uint32_t* length) {
  if (!start(c, cobfs::REQ_READ) || !number(c, cobfs::ITEM_ORGANISATION, c.organisation) ||
      !string(c, cobfs::ITEM_HANDLE, c.handle, c.handle_length) || !flags(c, cobfs::ITEM_READ_FLAG, &kReadFlag, 1) ||
      !number(c, cobfs::ITEM_RECORD_LENGTH, static_cast<int32_t>(t.record_length)))
    return -1;
  uint8_t first = 0xFF;
  if (!exchange(c, area, &first)) return -1;
  if (first == cobfs::ST_END) return 0;
  if (first != cobfs::ST_OK) return -1;
  uint32_t item_length = 0;
  uint8_t* bytes = nullptr;
  int32_t value = 0;
  if (c.scan_parm_type(cobfs::ITEM_RECORD_LENGTH, &item_length, &bytes, &value) == 0 || value < 0) return -1;
  *length = static_cast<uint32_t>(value);
  return 1;
}

// Reads whole records into raw_data until the end of the file or until the
// room for one more is gone.
bool read_records(Conversation& c, CobolPreviewTarget& t, bool variable) {
  uint8_t* fill = t.raw_data;
  uint8_t* const limit = t.raw_data + t.raw_size;
  const uint64_t room_needed = uint64_t{t.record_length} + (variable ? kLengthWord : 0);
  while (static_cast<uint64_t>(limit - fill) >= room_needed) {
    uint32_t length = 0;
    const int got = read_one(c, t, variable ? fill + kLengthWord : fill, &length);
    if (got < 0) return false;
    if (got == 0) break;
    if (variable) {
      if (length > t.record_length) return false;
      const uint8_t word[kLengthWord] = {static_cast<uint8_t>(length), static_cast<uint8_t>(length >> 8),
                                         static_cast<uint8_t>(length >> 16), static_cast<uint8_t>(length >> 24)};
      std::memcpy(fill, word, kLengthWord);
      fill += kLengthWord + length;
    } else {
      if (length != t.record_length) return false;
      fill += length;
    }
  }
  t.data_length = static_cast<uint32_t>(fill - t.raw_data);
  return true;
}

bool close_file(Conversation& c) {
  if (!start(c, cobfs::REQ_CLOSE) || !number(c, cobfs::ITEM_ORGANISATION, c.organisation) ||
      !string(c, cobfs::ITEM_HANDLE, c.handle, c.handle_length))
    return false;
  uint8_t first = 0xFF;
  return exchange(c, nullptr, &first) && first == cobfs::ST_OK;
}

// Session, open, read, close and end, with what each failure still owes
// the run-time. The library is freed in any case.
int converse(Conversation& c, CobolPreviewTarget& t, bool variable,
             bool (*open)(Conversation&, const CobolPreviewTarget&, const IndexedHead*, bool),
             const IndexedHead* head) {
  bool ok = false;
  if (!session_start(c)) {
    // A session that was begun but not opened is ended all the same.
    if (c.session != 0 && c.term_file_manager != nullptr) c.term_file_manager(c.session);
  } else {
    if (!open(c, t, head, variable)) {
      session_end(c);
    } else if (!read_records(c, t, variable)) {
      close_file(c);
      session_end(c);
    } else if (!close_file(c)) {
      session_end(c);
    } else {
      ok = session_end(c);
    }
  }
  kzr0sdelt(c.module);
  c.module = nullptr;
  if (!ok) t.preview_failed = true;
  return ok ? 1 : 0;
}

bool open_plain_step(Conversation& c, const CobolPreviewTarget& t, const IndexedHead*, bool variable) {
  return open_plain(c, t, variable);
}
bool open_indexed_step(Conversation& c, const CobolPreviewTarget& t, const IndexedHead* head, bool variable) {
  return open_indexed(c, t, *head, variable);
}

// The block reader of the key chain over the file's descriptor.
bool read_block(void* source, uint64_t offset, uint8_t* buffer, uint32_t size) {
  const int fd = *static_cast<int*>(source);
  std::memset(buffer, 0, size);
  uint32_t done = 0;
  while (done < size) {
    const ssize_t n = file_pread(fd, buffer + done, size - done, static_cast<off_t>(offset + done));
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (n == 0) break;
    done += static_cast<uint32_t>(n);
  }
  return true;
}

// Reads and checks the header and the key description of an indexed input.
bool read_head(CobolPreviewTarget& t, bool variable, IndexedHead* head) {
  // Only a regular file: a FIFO or a device is refused, never waited on.
  const int fd = file_open_regular(t.input_name.c_str(), UINT64_MAX);
  if (fd < 0) return false;
  uint8_t header[cobol_index::kHeaderBytes] = {};
  bool ok = false;
  ssize_t got;
  do {
    got = file_pread(fd, header, sizeof header, 0);
  } while (got < 0 && errno == EINTR);
  if (got <= 0) {
    t.data_length = 0;
  } else if (cobol_index::parse_index_header(header, &head->header)) {
    cobol_index::HeaderChecks checks{};
    checks.record_form = variable ? 'v' : 'f';
    checks.fixed_length = t.record_length;
    if (cobol_index::index_header_usable(head->header, checks)) {
      std::vector<uint8_t> block(head->header.block_size());
      head->keys.assign(size_t{head->header.key_count} * cobfs::kKeyEntryBytes, 0);
      cobol_index::EntryChecks entry_checks{};
      entry_checks.refuse_national = true;
      entry_checks.key_span_limit = head->header.max_length;
      int source = fd;
      ok = cobol_index::read_key_chain(head->header, read_block, &source, block.data(), entry_checks,
                                       head->keys.data()) == cobol_index::CHAIN_OK;
    }
  }
  file_close(fd);
  return ok;
}

bool usable_target(const CobolPreviewTarget& t) {
  return t.raw_data != nullptr && t.record_length > 0 && !t.input_name.empty();
}

}  // namespace

int load_cobol_preview(CobolPreviewTarget& t) {
  const uint8_t f = t.input_format_code;
  const bool known = f == kSeqFixed || f == kSeqVariable || f == kRelFixed || f == kRelVariable;
  Conversation c;
  if (!known || !usable_target(t) || !bind_runtime(c)) {
    t.preview_failed = true;
    return 0;
  }
  c.organisation = (f == kRelFixed || f == kRelVariable) ? cobfs::ORG_RELATIVE : cobfs::ORG_SEQUENTIAL;
  const bool variable = f == kSeqVariable || f == kRelVariable;
  return converse(c, t, variable, open_plain_step, nullptr);
}

int load_cobol_indexed_preview(CobolPreviewTarget& t) {
  const uint8_t f = t.input_format_code;
  Conversation c;
  if ((f != kIdxFixed && f != kIdxVariable) || !usable_target(t) || !bind_runtime(c)) {
    t.preview_failed = true;
    return 0;
  }
  const bool variable = f == kIdxVariable;
  IndexedHead head;
  if (!read_head(t, variable, &head)) {
    kzr0sdelt(c.module);
    t.preview_failed = true;
    return 0;
  }
  c.organisation = cobfs::ORG_INDEXED;
  return converse(c, t, variable, open_indexed_step, &head);
}
